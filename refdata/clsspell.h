#pragma once
// One mage or priest spell of a character's spell book, and its SpellKey text:
// level, ";", type, ";", name.

#include <QString>
#include <cstdint>

class clsSpell {
public:
    clsSpell();

    QString sGUID;
    QString sSpellType;
    QString sSpellName;
    std::int32_t nSpellLevel = 0;
    std::int32_t nSpellQuantity = 0;
    std::int32_t nCost = 0;

    QString GetKey() const;
    bool IsMage() const;
    bool IsPriest() const;
};

// The three parts of a SpellKey. The name is everything after the second ";",
// so a spell name that holds ";" comes back whole (a key of an older name reads
// as before).
struct SpellKeyParts {
    QString level;
    QString type;
    QString name;
};
SpellKeyParts SplitSpellKey(const QString& key);
