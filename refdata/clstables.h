#pragma once
// The program-wide cache of reference tables. The index (Data/OnlineR.DAT) lists
// every table with its node name and file name; a table is read from its file at
// the first request by either name and shared, unchanged, for the rest of the run.

#include "platform/keyedcollection.h"
#include "platform/teskkeyedlist.h"
#include "refdata/clstable.h"

#include <QString>
#include <memory>

class clsTables {
public:
    // Reads the index; a missing or unreadable index is logged and leaves the
    // entries read so far (none when the file is missing).
    clsTables();

    veld::KeyedCollection<std::unique_ptr<clsTable>>& Col() { return m_colTables; }
    // Items are node names, keys file names, in the order of the index.
    const TeskKeyedList& GetIndex() const { return m_oIndex; }
    // Nothing (nullptr) when the table cannot be had; the failure is reported.
    clsTable* GetTableByFile(const QString& sFileName);
    clsTable* GetTableByNode(const QString& sNodeName);
    // Reads the node's file without looking in the cache first.
    clsTable* LoadTableByNode(const QString& sNodeName);

private:
    TeskKeyedList m_oIndex;
    veld::KeyedCollection<std::unique_ptr<clsTable>> m_colTables;
};

// g_oTables comes into being at its first use (which reads the index) and lives
// to the end of the run: g_oTables->GetTableByNode("THACOs").
class clsTablesInstance {
public:
    clsTables* operator->() { return &get(); }
    clsTables& operator*() { return get(); }
    // Drops the cache so that the next use reads the index again (tests only).
    void Reset() { m_tables.reset(); }

private:
    clsTables& get() {
        if (!m_tables)
            m_tables = std::make_unique<clsTables>();
        return *m_tables;
    }
    std::unique_ptr<clsTables> m_tables;
};
extern clsTablesInstance g_oTables;

namespace veld {
// The table a lookup needs: raises "Object variable or With block variable not
// set" (91) for nothing, so the caller's trap takes the missing table.
const clsTable& RequireTable(const clsTable* table);
} // namespace veld

namespace GlobalFunctions {
// The File of the first table record of the index named sNodeName, read afresh
// from the index file; empty when there is none or the index is missing.
QString GetFileNameForNodeName(const QString& sNodeName);
} // namespace GlobalFunctions
