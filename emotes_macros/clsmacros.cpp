/*
 * Keeps a list of macros in step with the database: Load fills it, Save writes it back, and the
 * removals delete a stored row before dropping the list entry. m_nCharacterID, set by Load or
 * SetScope, decides whether they work on the macros themselves (-1) or on a character's
 * assignments. The removals use g_oDB and the macros' records are bound to it, so the connection
 * given to Load and Save must be that same one.
 */
#include "emotes_macros/clsmacros.h"
#include "core/recordsets.h"
#include "platform/basic.h"
#include "platform/errors.h"
#include "platform/recordset.h"
#include "platform/trap.h"

#include <QScopeGuard>
#include <functional>

clsMacros g_oMacros;

namespace {
const QString kSource = QStringLiteral("Veldmoran.clsMacros");

// Turns a missing connection into an error the caller's Trap can report; dereferencing the null
// pointer could not be caught.
veld::Connection& database(const veld::ConnectionPtr& connection) {
    if (!connection)
        veld::RaiseError(QStringLiteral("No database connection"), kSource);
    return *connection;
}
} // namespace

// The result lives outside the lambda, so no match gives a null pointer, which callers must test.
clsMacros::MacroPtr clsMacros::GetMacroByGUID(const QString& sGUID) const {
    MacroPtr found;
    veld::Trap(QStringLiteral("clsMacros.GetMacroByGUID"), [&] {
        for (const auto& [key, macro] : m_colMacros)
            if (macro->m_sGUID == sGUID)
                found = macro;
    });
    return found;
}

// Unsaved macros and spell macros share the id -1, so asking for -1 gives whichever comes first;
// such macros are told apart by GUID.
clsMacros::MacroPtr clsMacros::GetMacroByID(int nID) const {
    MacroPtr found;
    veld::Trap(QStringLiteral("clsMacros.GetMacroByID"), [&] {
        for (const auto& [key, macro] : m_colMacros)
            if (macro->m_nMacroID == nID) {
                found = macro;
                return;
            }
    });
    return found;
}

bool clsMacros::Add(const MacroPtr& oMacro) {
    return veld::Trap(QStringLiteral("clsMacros.Add"),
                      [&] { m_colMacros.Add(oMacro, oMacro->m_sGUID); });
}

void clsMacros::RemoveByID(int nMacroID) {
    veld::Trap(QStringLiteral("clsMacros.RemoveByID"), [&] {
        const MacroPtr macro = GetMacroByID(nMacroID);
        if (!macro)
            veld::RaiseError(QStringLiteral("Unable to locate macro with id ") +
                                 QString::number(nMacroID),
                             kSource + QStringLiteral(".RemoveByID"));
        // The global list deletes the macro itself; a character's list deletes just the assignment
        // row, and the macro stays in Macros. A macro not yet assigned (-1) has no such row.
        if (m_nCharacterID == -1)
            macro->Delete(g_oDB);
        else if (macro->m_nCharMacroID != -1)
            database(g_oDB).Execute(
                QStringLiteral("DELETE FROM CharacterMacros WHERE nCharacterMacroID = ?"),
                {macro->m_nCharMacroID});
        m_colMacros.Remove(macro->m_sGUID);
    });
}

void clsMacros::RemoveByGUID(const QString& sGUID) {
    veld::Trap(QStringLiteral("clsMacros.RemoveByGUID"), [&] {
        const MacroPtr macro = GetMacroByGUID(sGUID);
        if (!macro)
            veld::RaiseError(QStringLiteral("Unable to locate macro <") + sGUID + u'>',
                             kSource + QStringLiteral(".RemoveByGUID"));
        // Deletes by id and not through the macro's record, so it also works for an object whose
        // record holds no row, such as one made by Copy.
        if (m_nCharacterID == -1)
            database(g_oDB).Execute(QStringLiteral("DELETE FROM Macros WHERE nMacroID = ?"),
                                    {macro->m_nMacroID});
        else
            database(g_oDB).Execute(
                QStringLiteral("DELETE FROM CharacterMacros WHERE nCharacterMacroID = ?"),
                {macro->m_nCharMacroID});
        m_colMacros.Remove(sGUID);
    });
}

namespace {
// Walks the rows of a query, raising when it cannot be read.
void forEachRow(const veld::ConnectionPtr& db, const QString& sql, const QVariantList& values,
                const std::function<void(const veld::Recordset&)>& use) {
    const auto rs = GlobalFunctions::OpenMyRecordset(db, sql, values);
    if (!rs)
        veld::RaiseError(QStringLiteral("Unable to read the macros"),
                         kSource + QStringLiteral(".Load"));
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
        use(*rs);
}
} // namespace

void clsMacros::Load(const veld::ConnectionPtr& dbVLD, int nCharacterID) {
    veld::Trap(QStringLiteral("clsMacros.Load"), [&] {
        m_colMacros.Clear();
        m_nCharacterID = nCharacterID;
        const auto loadRow = [&](int nMacroID, int nCharMacroID) {
            auto macro = std::make_shared<clsMacro>();
            macro->LoadMacro(dbVLD, nMacroID, nCharMacroID);
            Add(macro);
        };
        if (nCharacterID == -1) {
            forEachRow(dbVLD, QStringLiteral("SELECT nMacroID FROM Macros"), {},
                       [&](const veld::Recordset& rs) {
                           loadRow(vb::CLng(rs.Field(QStringLiteral("nMacroID"))), -1);
                       });
            return;
        }
        // The character's assignments of macros that still exist, then its spell macros.
        forEachRow(dbVLD,
                   QStringLiteral("SELECT CharacterMacros.nCharacterMacroID, "
                                  "CharacterMacros.nMacroID FROM CharacterMacros INNER JOIN "
                                  "Macros ON CharacterMacros.nMacroID = Macros.nMacroID "
                                  "WHERE CharacterMacros.nCharID = ?"),
                   {nCharacterID}, [&](const veld::Recordset& rs) {
                       loadRow(vb::CLng(rs.Field(QStringLiteral("nMacroID"))),
                               vb::CLng(rs.Field(QStringLiteral("nCharacterMacroID"))));
                   });
        // SaveCharacterMacro fills either nMacroID or sSpellKey, so a row it wrote answers one of
        // the two queries and no assignment is listed twice.
        forEachRow(
            dbVLD,
            QStringLiteral("SELECT nCharacterMacroID, sSpellKey FROM CharacterMacros "
                           "WHERE nCharID = ? AND sSpellKey IS NOT NULL AND sSpellKey <> ''"),
            {nCharacterID}, [&](const veld::Recordset& rs) {
                auto macro = std::make_shared<clsMacro>();
                macro->LoadSpell(rs.Field(QStringLiteral("sSpellKey")).toString(),
                                 vb::CLng(rs.Field(QStringLiteral("nCharacterMacroID"))));
                Add(macro);
            });
    });
}

bool clsMacros::Save(const veld::ConnectionPtr& dbVLD) {
    return veld::Trap(QStringLiteral("clsMacros.Save"), [&] {
        // One transaction (a savepoint within the schema upgrade's): a failed save
        // writes nothing and never undoes the caller's own work. The macros forget
        // the rows and ids they got from it, so a later save inserts them again.
        struct Before {
            MacroPtr macro;
            int macroId, charMacroId;
            bool heldRow;
        };
        // Taken before the first write. Example: a new macro has id -1 and no held row; it is
        // stored as 57, then a later macro fails. The rollback takes row 57 away, and restore sets
        // the id back to -1 and empties the record, so the next save inserts and does not try to
        // update a row that is gone.
        std::vector<Before> before;
        for (const auto& [key, macro] : m_colMacros)
            before.push_back({macro, macro->m_nMacroID, macro->m_nCharMacroID,
                              macro->m_oMacroRecord.IsLoaded()});
        // Declared after the vector it reads and ahead of tx: on an error tx is destroyed first
        // and rolls back, then this runs.
        auto restore = qScopeGuard([&before] {
            for (const Before& b : before) {
                b.macro->m_nMacroID = b.macroId;
                b.macro->m_nCharMacroID = b.charMacroId;
                if (!b.heldRow)
                    b.macro->m_oMacroRecord.NewRecord();
            }
        });
        veld::TransactionGuard tx(database(dbVLD));
        for (const auto& [key, macro] : m_colMacros) {
            if (m_nCharacterID == -1) {
                // SaveMacro traps its own error and gives false; raising again is what carries the
                // failure past Commit to the two guards.
                if (!macro->SaveMacro(dbVLD))
                    veld::RaiseError(QStringLiteral("Unable to save the macro <") +
                                         macro->m_sMacroName + u'>',
                                     kSource + QStringLiteral(".Save"));
            } else {
                macro->SaveCharacterMacro(dbVLD, m_nCharacterID);
            }
        }
        tx.Commit();
        // Dismissed after Commit, so a commit that raises still restores the ids.
        restore.dismiss();
    });
}
