/*
 * Keeps a spell book in memory, keyed by spell GUID, and exchanges it with the Spells table as a
 * whole. Load clears the book and reads the rows of one character; Save deletes that character's
 * rows and inserts the present book. Both depend on m_nCharacterID, which must be right before
 * Save since it picks the rows to delete as well as the owner of the new ones.
 */
#include "refdata/clsspells.h"

#include "platform/basic.h"
#include "platform/errors.h"
#include "platform/recordset.h"
#include "platform/trap.h"

void clsSpells::RemoveSpell(const std::shared_ptr<clsSpell>& oSpell) {
    veld::Trap(QStringLiteral("clsSpells.RemoveSpell"), [&] {
        // Only the GUID counts: another spell object with the same name and type does not remove
        // this one.
        if (!m_col.Remove(oSpell->sGUID))
            throw veld::VeldError(veld::kErrInvalidCall,
                                  QStringLiteral("Invalid procedure call or argument"));
    });
}

void clsSpells::AddSpell(std::shared_ptr<clsSpell> oSpell) {
    veld::Trap(QStringLiteral("clsSpells.AddSpell"), [&] {
        const QString key = oSpell->sGUID;
        m_col.Add(std::move(oSpell), key);
    });
}

std::shared_ptr<clsSpell> clsSpells::FindSpell(const QString& sName, const QString& sType) const {
    std::shared_ptr<clsSpell> found;
    veld::Trap(QStringLiteral("clsSpells.FindSpell"), [&] {
        const QString name = vb::Trim(sName);
        const QString type = vb::Trim(sType);
        // The loop does not stop at a hit, which is what makes the last match win; case must
        // agree.
        for (const auto& entry : m_col) {
            if (vb::Trim(entry.second->sSpellName) == name &&
                vb::Trim(entry.second->sSpellType) == type)
                found = entry.second;
        }
    });
    return found;
}

std::int32_t clsSpells::SPUsed() const {
    std::int32_t total = 0;
    veld::Trap(QStringLiteral("clsSpells.SPUsed"), [&] {
        // Adds the cost once per entry, whatever its quantity: costs 5 and 10 give 15.
        for (const auto& entry : m_col)
            total += entry.second->nCost;
    });
    return total;
}

void clsSpells::Load(const veld::ConnectionPtr& dbVLD, std::int32_t nCharacterID) {
    veld::Trap(QStringLiteral("clsSpells.Load"), [&] {
        m_col.Clear();
        // Set before the query, so the book belongs to the new character even when reading fails.
        m_nCharacterID = nCharacterID;
        const auto rs = TeskUtility::OpenRecordset(
            dbVLD, QStringLiteral("SELECT * FROM Spells WHERE CharacterID = ?"), {nCharacterID});
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
            auto spell = std::make_shared<clsSpell>();
            spell->sSpellType = rs->Field(QStringLiteral("SpellType")).toString();
            // A null name or quantity ends the load at this row; spells added from earlier rows
            // stay in the book.
            if (rs->IsNull(QStringLiteral("SpellName")) ||
                rs->IsNull(QStringLiteral("SpellQuantity")))
                throw veld::VeldError(94, QStringLiteral("Invalid use of Null"));
            spell->sSpellName = rs->Field(QStringLiteral("SpellName")).toString();
            // Rows older than the SpellType column carry the type as a name prefix.
            for (const QString& type : {QStringLiteral("Mage"), QStringLiteral("Priest")}) {
                const QString prefix = type + QStringLiteral("Spell");
                // "MageSpellFireball" becomes name "Fireball" and type "Mage", whatever the
                // SpellType column held. The break keeps a second prefix from being cut off.
                if (spell->sSpellName.startsWith(prefix, Qt::CaseSensitive)) {
                    spell->sSpellName = spell->sSpellName.mid(prefix.size());
                    spell->sSpellType = type;
                    break;
                }
            }
            spell->nSpellLevel = vb::CLng(rs->Field(QStringLiteral("SpellLevel")));
            spell->nSpellQuantity = vb::CLng(rs->Field(QStringLiteral("SpellQuantity")));
            spell->nCost = vb::CLng(rs->Field(QStringLiteral("Cost")));
            AddSpell(std::move(spell));
        }
    });
}

void clsSpells::Save(const veld::ConnectionPtr& dbVLD) {
    veld::Trap(QStringLiteral("clsSpells.Save"), [&] {
        // The delete and the inserts stand or fall together: a failure part-way
        // leaves the stored book as it was, never half of it.
        veld::TransactionGuard transaction(*dbVLD);
        // Must precede the inserts, which would otherwise be deleted with the old rows. GUIDs are
        // not stored, so each loaded spell has the one from its constructor.
        dbVLD->Execute(QStringLiteral("DELETE FROM Spells WHERE CharacterID = ?"),
                       {m_nCharacterID});
        for (const auto& entry : m_col) {
            const clsSpell& spell = *entry.second;
            dbVLD->Execute(QStringLiteral("INSERT INTO Spells (CharacterID, SpellName, "
                                          "SpellQuantity, SpellLevel, Cost, SpellType) "
                                          "VALUES (?, ?, ?, ?, ?, ?)"),
                           {m_nCharacterID, spell.sSpellName, spell.nSpellQuantity,
                            spell.nSpellLevel, spell.nCost, spell.sSpellType});
        }
        transaction.Commit();
    });
}
