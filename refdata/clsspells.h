#pragma once
// A character's spell book, stored as the character's rows of table Spells.

#include "platform/database.h"
#include "platform/keyedcollection.h"
#include "refdata/clsspell.h"

#include <QString>
#include <cstdint>
#include <memory>

class clsSpells {
public:
    using Collection = veld::KeyedCollection<std::shared_ptr<clsSpell>>;

    void RemoveSpell(const std::shared_ptr<clsSpell>& oSpell);
    void AddSpell(std::shared_ptr<clsSpell> oSpell);
    // The last spell whose trimmed name and type equal the trimmed arguments.
    std::shared_ptr<clsSpell> FindSpell(const QString& sName, const QString& sType) const;
    std::int32_t SPUsed() const;
    Collection& Col() { return m_col; }
    const Collection& Col() const { return m_col; }
    QString Name() const { return QStringLiteral("clsSpells"); }
    // Replaces the book with the character's Spells rows and keeps the id.
    void Load(const veld::ConnectionPtr& dbVLD, std::int32_t nCharacterID);
    // Replaces the rows of the book's character id, in one transaction.
    void Save(const veld::ConnectionPtr& dbVLD);

    // The character id the rows are stored under; the character record sets it
    // after storing a new character, so its spells never go under id 0.
    std::int32_t CharacterID() const { return m_nCharacterID; }
    void SetCharacterID(std::int32_t nCharacterID) { m_nCharacterID = nCharacterID; }

private:
    Collection m_col;
    std::int32_t m_nCharacterID = 0;
};
