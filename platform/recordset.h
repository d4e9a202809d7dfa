#pragma once
// A client-side record set in place of ADO's: the query's rows are read at
// once, counted, walked, and (for a query over one table) edited and added to.
//
//   auto rs = TeskUtility::OpenRecordset(g_oDB, "SELECT * FROM Spells WHERE CharacterID = ?",
//   {id}); for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) use(rs->Field("SpellName"));
//   rs->AddNew(); rs->SetField("SpellName", name); rs->Update(); rs->Close();
//
// A NULL field reads as its column type's default. Moving off a row with
// unsaved changes saves them first, as ADO does; Close drops them.

#include "platform/database.h"

#include <QHash>
#include <optional>

namespace veld {

class Recordset {
public:
    Recordset(ConnectionPtr connection, const QString& sql, const QVariantList& values);

    int RecordCount() const { return static_cast<int>(m_rows.size()); }
    bool Eof() const { return m_position >= RecordCount(); }
    void MoveFirst();
    void MoveNext();
    // The value of a column of the current row (NULL as the type's default).
    QVariant Field(const QString& column) const;
    // True when the current row holds NULL in that column.
    bool IsNull(const QString& column) const;

    // Editing: SetField on the current row (or on a row begun with AddNew),
    // then Update writes it. Only a query over one table can be edited.
    bool IsUpdatable() const { return !m_table.isEmpty(); }
    void AddNew();
    void SetField(const QString& column, const QVariant& value);
    void Update();
    void CancelUpdate();
    void Close();

private:
    const QSqlRecord& current() const;
    int columnIndex(const QString& column) const;
    void refreshRow(qint64 rowid, std::optional<int> replaceAt);

    ConnectionPtr m_connection;
    QString m_table;   // empty: read-only
    QString m_columns; // the query's column list, to re-read edited rows
    std::vector<QSqlRecord> m_rows;
    QSqlRecord m_shape; // the columns, also when there are no rows
    int m_position = 0;
    bool m_adding = false;
    std::vector<std::pair<QString, QVariant>> m_pending;
};

using RecordsetPtr = std::unique_ptr<Recordset>;

} // namespace veld

namespace TeskUtility {
// Opens a record set for a query whose values are bound in order to its "?".
veld::RecordsetPtr OpenRecordset(const veld::ConnectionPtr& connection, const QString& sql,
                                 const QVariantList& values = {});
} // namespace TeskUtility
