/*
 * Holds the classes in a vector of key and shared pointer, filled from the table by Init and then
 * changed in memory by AddClass and RemoveClass. Lookups and removals compare the id inside each
 * class; the key serves only the duplicate test in AddClass.
 */
#include "refdata/clsclasses.h"

#include "platform/basic.h"
#include "platform/errors.h"
#include "platform/recordset.h"
#include "platform/trap.h"

clsClasses g_oClasses;

void clsClasses::AddClass(std::shared_ptr<clsClass> oClass) {
    veld::Trap(QStringLiteral("clsClasses.AddClass"), [&] {
        const QString key = QString::number(oClass->m_nClassID);
        for (const auto& entry : m_entries) {
            // Entries from Init have an empty key and are passed over: adding id 3 when Init
            // loaded a 3 succeeds, but adding 3 through here twice raises error 457.
            if (!entry.first.isEmpty() && entry.first == key)
                throw veld::VeldError(
                    457, QStringLiteral(
                             "This key is already associated with an element of this collection"));
        }
        m_entries.emplace_back(key, std::move(oClass));
    });
}

void clsClasses::RemoveClass(std::int32_t nClassID) {
    // Takes out every entry with the id, whether loaded or added; shared pointers held elsewhere
    // stay valid.
    std::erase_if(m_entries,
                  [nClassID](const auto& entry) { return entry.second->m_nClassID == nClassID; });
}

void clsClasses::PopulateWithList(const ListTarget& target) const {
    veld::Trap(QStringLiteral("clsClasses.PopulateWithList"), [&] {
        if (target.clear)
            target.clear();
        for (const auto& entry : m_entries)
            target.addItemWithKey(entry.second->m_sClassName,
                                  QString::number(entry.second->m_nClassID));
    });
}

void clsClasses::Init(const veld::ConnectionPtr& dbVLD) {
    veld::Trap(QStringLiteral("clsClasses.Init"), [&] {
        m_entries.clear();
        const auto rs =
            TeskUtility::OpenRecordset(dbVLD, QStringLiteral("SELECT nClassID FROM Classes"));
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
            auto oClass = std::make_shared<clsClass>();
            oClass->Load(dbVLD, vb::CLng(rs->Field(QStringLiteral("nClassID"))));
            m_entries.emplace_back(QString(), std::move(oClass));
        }
    });
}

std::shared_ptr<clsClass> clsClasses::GetClassByID(std::int32_t nClassID) const {
    std::shared_ptr<clsClass> found;
    veld::Trap(QStringLiteral("clsClasses.GetClassByID"), [&] {
        for (const auto& entry : m_entries) {
            // No early exit: of two entries with id 3, the later one is returned.
            if (entry.second->m_nClassID == nClassID)
                found = entry.second;
        }
    });
    return found;
}
