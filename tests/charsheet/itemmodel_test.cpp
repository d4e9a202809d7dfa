// The item texts the sheet shows and stores: the ItemMacroList, the list row
// of an item, and stored items keeping their GUID while the program runs.
#include "characters/clscharacter.h"
#include "charsheet/itemmacrolist.h"
#include "charsheet/itemrow.h"
#include "refdata/clsitem.h"
#include "tests/core/playerdbfolder.h"

#include <gtest/gtest.h>

namespace {

using namespace charsheet;

struct MacroCase {
    // Index 0 to 3 here matches field number 1 to 4 in ItemMacroField, which is why the test
    // subtracts one.
    ItemMacroFields fields;
};

class ItemMacroListRoundTrip : public ::testing::TestWithParam<MacroCase> {};

// Joins the four fields into one text and reads each back by number, so writer and reader must
// agree on the separator. The cases hold line breaks, outer blanks and empty fields, which must
// survive untouched. "ö<IM>" shares characters with the separator "<IM ö>" without being one, so
// it must not split a field.
TEST_P(ItemMacroListRoundTrip, FieldsComeBackAsTheyWereWritten) {
    const ItemMacroFields& fields = GetParam().fields;
    const QString text = JoinItemMacros(fields);
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(ItemMacroField(text, n), fields[static_cast<size_t>(n - 1)]) << n;
}

INSTANTIATE_TEST_SUITE_P(
    Items, ItemMacroListRoundTrip,
    ::testing::Values(MacroCase{{"Heal", "Send(1)\r\nSend(2)", "Zap", "x = 1"}},
                      MacroCase{{"", "", "", ""}}, MacroCase{{"  padded  ", "\r\n", "", "ö<IM>"}},
                      MacroCase{{"Only", "one", "", ""}}));

// Four fields give three separators and none at the end. An empty text is also valid input and
// reads as empty for fields 1 to 4.
TEST(ItemMacroList, IsFourFieldsJoinedBySeparatorsOnlyBetween) {
    EXPECT_EQ(JoinItemMacros({"a", "b", "c", "d"}), QStringLiteral("a<IM ö>b<IM ö>c<IM ö>d"));
    for (int n = 1; n <= 4; ++n)
        EXPECT_TRUE(ItemMacroField(QString(), n).isEmpty()) << "a new item's empty list";
}

// The description and the AC bonus are given real values here, so their blank columns show that
// they are held back, not that they were unset.
TEST(ItemRow, AnUnidentifiedItemShowsOnlyWhatItReveals) {
    clsItem item;
    item.m_bIdentified = false;
    item.m_sUnIdentifiedName = QStringLiteral("Odd Ring");
    item.m_sDescription = QStringLiteral("Ring of Three Wishes");
    item.m_nACBonus = 2;
    // The magic column follows this flag and not the identified state: the type shows here on an
    // unidentified item, while the next test sets a type without the flag and gets an empty
    // column.
    item.m_bDetectsAsMagic = true;
    item.m_sTypeOfMagic = QStringLiteral("Conjuration");
    const QStringList row = ItemRowTexts(item);
    // Stops the test before the column constants index a row that is too short.
    ASSERT_EQ(row.size(), kItemColumns);
    EXPECT_EQ(row[kColName], QStringLiteral("Odd Ring"));
    EXPECT_EQ(row[kColMagic], QStringLiteral("Conjuration"));
    EXPECT_EQ(row[kColIdentified], QStringLiteral("False"));
    for (int c : {kColDescription, kColSaveBonus, kColACBonus, kColInitBonus, kColTHACOBonus,
                  kColValue, kColPicture})
        EXPECT_TRUE(row[c].isEmpty()) << c;
}

// m_bIdentified keeps its default here, so the test also relies on a fresh clsItem being shown as
// identified.
TEST(ItemRow, AnIdentifiedItemShowsItsInitiativeBonusUnderDamageBonus) {
    clsItem item;
    item.m_nInitBonus = 2;
    // Outer blanks are trimmed for display, so "  Sharp  " appears as "Sharp".
    item.m_sDescription = QStringLiteral("  Sharp  ");
    item.m_sTypeOfMagic = QStringLiteral("Alteration"); // not detected: not shown
    const QStringList row = ItemRowTexts(item);
    EXPECT_EQ(ItemColumnHeaders()[kColInitBonus], QStringLiteral("Dam. Bonus"));
    EXPECT_EQ(row[kColInitBonus], QStringLiteral("2"));
    EXPECT_EQ(row[kColDescription], QStringLiteral("Sharp"));
    EXPECT_TRUE(row[kColMagic].isEmpty());
    EXPECT_EQ(row[kColName], QStringLiteral("New Item"));
}

class StoredItems : public PlayerDbFolder {
protected:
    // Stores the character, then gives it one item and stores it again.
    static std::shared_ptr<clsItem> StoreWithOneItem(clsCharacter& hero) {
        hero.sName = QStringLiteral("Hero");
        hero.nClassID1 = 4;
        // Saved before the item is made, because the item is tied to the character by the nCharID
        // read two lines below.
        hero.Save(g_oDB);
        auto item = std::make_shared<clsItem>();
        item->m_nCharID = hero.nCharID;
        hero.m_oItems.Add(item);
        hero.Save(g_oDB);
        return item;
    }
};

// Two separate loads are compared with the GUID of the item first stored. If loading made new
// GUIDs, neither copy would match the sword.
TEST_F(StoredItems, KeepTheirGUIDWhenTheCharacterIsLoadedAgain) {
    clsCharacter hero;
    const auto sword = StoreWithOneItem(hero);

    clsCharacter first, second;
    first.Load(g_oDB, hero.nCharID);
    second.Load(g_oDB, hero.nCharID);
    // Guards the begin() on the first character's items, which must not be dereferenced when the
    // collection is empty.
    ASSERT_EQ(first.m_oItems.Col().Count(), 1);
    EXPECT_EQ(first.m_oItems.Col().begin()->second->m_sGUID, sword->m_sGUID);
    EXPECT_EQ(second.m_oItems.Col().begin()->second->m_sGUID, sword->m_sGUID);
}

TEST_F(StoredItems, DeletingACharacterDeletesItsItemSpellAndMacroRows) {
    clsCharacter hero;
    StoreWithOneItem(hero);
    // The helper stores just an item, so the spell and macro rows are inserted directly, bound to
    // the same character number.
    g_oDB->Execute(QStringLiteral("INSERT INTO Spells (CharacterID, SpellName) VALUES (?, 'x')"),
                   {hero.nCharID});
    g_oDB->Execute(QStringLiteral("INSERT INTO CharacterMacros (nMacroID, nCharID) VALUES (1, ?)"),
                   {hero.nCharID});
    hero.Delete(g_oDB);
    // The last table names its key column nCharID, unlike the other three, so each query spells
    // out its own condition.
    for (const char* sql : {"SELECT COUNT(*) FROM CharacterInfo WHERE CharacterID = ?",
                            "SELECT COUNT(*) FROM CharacterItems WHERE CharacterID = ?",
                            "SELECT COUNT(*) FROM Spells WHERE CharacterID = ?",
                            "SELECT COUNT(*) FROM CharacterMacros WHERE nCharID = ?"})
        EXPECT_EQ(Column(QString::fromUtf8(sql), {hero.nCharID}).value(0).toInt(), 0) << sql;
}

} // namespace
