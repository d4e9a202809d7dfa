// A character record asking for more dice or attacks than the game ever uses
// is told apart at receipt, its item weapons included, and an honest record
// at the game's bounds passes.
#include "characters/clscharacter.h"
#include "network/messagelimits.h"
#include "refdata/clsitem.h"
#include "refdata/recordtext.h"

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
        // the same bounds from below, on the record and on its items alike
        {"-3 dice", [](clsCharacter& c) { c.nCombatNumDice1 = -3; }, true},
        {"a d0", [](clsCharacter& c) { c.nCombatDice1 = 0; }, true},
        {"a d-6", [](clsCharacter& c) { c.nCombatDice1 = -6; }, true},
        {"-1 attacks", [](clsCharacter& c) { c.nCombatNumOfAttacks1 = -1; }, true},
        {"a plus of -101", [](clsCharacter& c) { c.nCombatDamagePlus1 = -101; }, true},
        {"a plus of 101", [](clsCharacter& c) { c.nCombatDamagePlus2 = 101; }, true},
        {"pluses at the bounds",
         [](clsCharacter& c) {
             c.nCombatDamagePlus1 = -100;
             c.nCombatDamagePlus2 = 100;
         },
         false},
        {"no second weapon and no first one",
         [](clsCharacter& c) {
             c.nCombatNumDice1 = c.nCombatDice1 = c.nCombatNumOfAttacks1 = 0;
             c.nCombatNumDice2 = c.nCombatDice2 = c.nCombatNumOfAttacks2 = 0;
         },
         false},
        {"weapon 2's -1 dice", [](clsCharacter& c) { c.nCombatNumDice2 = -1; }, true},
        {"an item of -1 dice", [](clsCharacter& c) { Carry(c, -1, 6, 0); }, true},
        {"an item d0 of one die", [](clsCharacter& c) { Carry(c, 1, 0, 0); }, true},
        {"an item of no dice", [](clsCharacter& c) { Carry(c, 0, 0, 0); }, false},
        {"an item -101", [](clsCharacter& c) { Carry(c, 1, 8, -101); }, true},
    };
    for (const Case& t : cases) {
        clsCharacter c;
        t.edit(c);
        const auto fields = veld::msg::CharacterRecordFields(c.Serialize(true));
        EXPECT_EQ(veld::msg::CharacterRecordBeyondPlay(fields).has_value(), t.beyond) << t.what;
    }
}

// Without its item part a record is judged by its own dice alone; a record
// too short to hold its weapons is left to the record's reader.
TEST(RecordBounds, ARecordWithoutItems) {
    clsCharacter c;
    Carry(c, INT_MAX, 6, 0);
    EXPECT_FALSE(
        veld::msg::CharacterRecordBeyondPlay(veld::msg::CharacterRecordFields(c.Serialize(false)))
            .has_value());
    EXPECT_FALSE(veld::msg::CharacterRecordBeyondPlay({}).has_value());
}

// A bounded field of a record or of one of its items holds a whole number as
// records write them, or the record is refused: whatever a reader would make
// of the rest, no copy rolls it.
TEST(RecordBounds, BoundedFieldsHoldWholeNumbersOnly) {
    const QString texts[] = {"x",    "1e2", "2147483648", "-2147483649",
                             "2.0",  " 5",  "5 ",         "+5",
                             "0x10", "",    "-",          "99999999999999999999"};
    clsCharacter plain;
    const QStringList fields = veld::msg::CharacterRecordFields(plain.Serialize(false));
    for (const int at : {38, 39, 40, 42, 44, 45, 46, 48}) {
        for (const QString& text : texts) {
            QStringList changed = fields;
            changed[at] = text;
            EXPECT_TRUE(veld::msg::CharacterRecordBeyondPlay(changed).has_value())
                << "field " << at << ": " << text.toStdString();
        }
    }
    clsCharacter carrying;
    Carry(carrying, 2, 6, 1);
    const QString record = carrying.Serialize(true);
    EXPECT_FALSE(
        veld::msg::CharacterRecordBeyondPlay(veld::msg::CharacterRecordFields(record)).has_value());
    const clsItem& item = *carrying.m_oItems.Col().begin()->second;
    for (const QString& text : texts) {
        QStringList itemFields = veld::msg::CharacterRecordFields(item.Serialize());
        for (const int at : {19, 20, 21}) {
            QStringList changed = itemFields;
            changed[at] = text;
            const QString itemRecord = changed.join(veld::kFieldEnd) + veld::kFieldEnd;
            EXPECT_TRUE(veld::msg::ItemRecordBeyondPlay(itemRecord).has_value())
                << "item field " << at << ": " << text.toStdString();
        }
    }
    EXPECT_FALSE(veld::msg::ItemRecordBeyondPlay(item.Serialize()).has_value());
}

} // namespace
