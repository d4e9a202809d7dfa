// A character record asking for more dice or attacks than the game ever uses
// is told apart at receipt, its item weapons included, and an honest record
// at the game's bounds passes.
#include "characters/clscharacter.h"
#include "network/messagelimits.h"
#include "refdata/clsitem.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

namespace {

struct Case {
    const char* what;
    std::function<void(clsCharacter&)> edit;
    bool beyond;
};

void Carry(clsCharacter& c, std::int32_t dice, std::int32_t sides, std::int32_t plus) {
    auto item = std::make_shared<clsItem>();
    item->m_nItemID = 5;
    item->m_nWeapon_NumDice = dice;
    item->m_nWeapon_DiceSides = sides;
    item->m_nWeapon_Damage = plus;
    c.m_oItems.Add(item);
}

TEST(RecordBounds, DiceAndAttacksBeyondTheGameAreToldApart) {
    const Case cases[] = {
        {"a fresh character", [](clsCharacter&) {}, false},
        {"both weapons at the bounds",
         [](clsCharacter& c) {
             c.nCombatNumDice1 = c.nCombatDice1 = c.nCombatNumOfAttacks1 = 100;
             c.nCombatNumDice2 = c.nCombatDice2 = c.nCombatNumOfAttacks2 = 100;
         },
         false},
        {"101 dice", [](clsCharacter& c) { c.nCombatNumDice1 = 101; }, true},
        {"2^31-1 dice", [](clsCharacter& c) { c.nCombatNumDice1 = INT_MAX; }, true},
        {"a d101", [](clsCharacter& c) { c.nCombatDice1 = 101; }, true},
        {"101 attacks", [](clsCharacter& c) { c.nCombatNumOfAttacks1 = 101; }, true},
        {"weapon 2's dice", [](clsCharacter& c) { c.nCombatNumDice2 = 101; }, true},
        {"weapon 2's sides", [](clsCharacter& c) { c.nCombatDice2 = INT_MAX; }, true},
        {"weapon 2's attacks", [](clsCharacter& c) { c.nCombatNumOfAttacks2 = INT_MAX; }, true},
        {"an item at the bounds", [](clsCharacter& c) { Carry(c, 100, 100, -100); }, false},
        {"an item of 2^31-1 dice", [](clsCharacter& c) { Carry(c, INT_MAX, 6, 0); }, true},
        {"an item d101", [](clsCharacter& c) { Carry(c, 1, 101, 0); }, true},
        {"an item +101", [](clsCharacter& c) { Carry(c, 1, 8, 101); }, true},
        {"an item -2^31", [](clsCharacter& c) { Carry(c, 1, 8, INT_MIN); }, true},
    };
    for (const Case& t : cases) {
        clsCharacter c;
        t.edit(c);
        const auto fields = veld::msg::CharacterRecordFields(c.Serialize(true));
        EXPECT_EQ(veld::msg::CharacterRecordBeyondPlay(fields).has_value(), t.beyond) << t.what;
    }
}

// Without its item part a record is judged by its own dice alone, and a
// field that is no number is left to the record's reader.
TEST(RecordBounds, ARecordWithoutItemsOrNumbers) {
    clsCharacter c;
    Carry(c, INT_MAX, 6, 0);
    EXPECT_FALSE(
        veld::msg::CharacterRecordBeyondPlay(veld::msg::CharacterRecordFields(c.Serialize(false)))
            .has_value());
    QStringList fields = veld::msg::CharacterRecordFields(c.Serialize(false));
    for (QString& field : fields)
        field = QStringLiteral("x");
    EXPECT_FALSE(veld::msg::CharacterRecordBeyondPlay(fields).has_value());
    EXPECT_FALSE(veld::msg::CharacterRecordBeyondPlay({}).has_value());
}

} // namespace
