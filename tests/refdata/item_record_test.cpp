// The item's text form (ItemRecord), the list's (ItemListRecord), the type views
// and field access by name.

#include "refdata/clsitem.h"
#include "refdata/clsitems.h"
#include "refdata/recordtext.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Splits a record into its fields. Because the last field has a terminator as well, the split
// leaves one empty piece at the end, which is checked and removed; 26 fields give 27 pieces.
QStringList Fields(const QString& record) {
    QStringList fields = record.split(veld::kFieldEnd);
    EXPECT_EQ(fields.last(), QString()); // the last field is terminated too
    fields.removeLast();
    return fields;
}

TEST(ItemRecord, NewItemFieldByField) {
    clsItem item;
    EXPECT_EQ(item.ItemName(), u"New Item");
    EXPECT_TRUE(item.IsOther());
    // The position in this list is the format: fields carry no names, so adding or moving one
    // shifts all that follow for reader and writer alike. The 1 and 6 near the end are one die
    // with six sides.
    const QStringList expected = {item.m_sGUID, "True",  "New Item", "",     "0", "0", "0",
                                  "0 gp",       "False", "",         "0",    "0", "0", "0",
                                  "0",          "",      "New Item", "True", "0", "1", "6",
                                  "0",          "",      "0",        "",     ""};
    EXPECT_EQ(Fields(item.Serialize()), expected);
    EXPECT_TRUE(item.m_sGUID.startsWith(u"<Item:"));
}

TEST(ItemRecord, EveryFieldInItsPlace) {
    // Apart from the GUID, the fields get values that differ from those of a new item, so one that
    // the writer or reader leaves out shows up as a default.
    clsItem item;
    item.m_bIdentified = false;
    item.m_sIdentifiedName = " Flame Tongue ";
    item.m_sDescription = "burns";
    item.m_nItemID = 57;
    item.m_nWeight = 4;
    item.m_nBulk = -2;
    item.m_sValue = "900 gp";
    item.m_bDetectsAsMagic = true;
    item.m_sTypeOfMagic = "Fire";
    item.m_nTHACOBonus = 1;
    item.m_nInitBonus = 2;
    item.m_nACBonus = 3;
    item.m_nSavingThrowBonus = 4;
    item.m_nCharID = -1;
    item.m_sPicture = "Sword.bmp";
    item.m_sUnIdentifiedName = "Sword";
    item.m_bActive = false;
    item.m_nType = 2;
    item.m_nWeapon_NumDice = 2;
    item.m_nWeapon_DiceSides = 8;
    item.m_nWeapon_Damage = 3;
    item.m_sWeapProfType = "Long Sword";
    item.m_nCharges = 5;
    item.m_sMacros = "a<IM ö>b";
    item.m_sWeapon_Text = " slashes ";
    const QStringList expected = {item.m_sGUID, "False",      " Flame Tongue ",
                                  "burns",      "57",         "4",
                                  "-2",         "900 gp",     "True",
                                  "Fire",       "1",          "2",
                                  "3",          "4",          "-1",
                                  "Sword.bmp",  "Sword",      "False",
                                  "2",          "2",          "8",
                                  "3",          "Long Sword", "5",
                                  "a<IM ö>b",   " slashes "};
    EXPECT_EQ(Fields(item.Serialize()), expected);

    // DeSerialize returns the text left after the record, here none. Comparing the two serialised
    // forms covers the GUID as well.
    clsItem back;
    EXPECT_EQ(back.DeSerialize(item.Serialize()), QString());
    EXPECT_EQ(back.Serialize(), item.Serialize());
}

TEST(ItemRecord, TwoRecordsInARow) {
    clsItem first, second;
    first.m_sIdentifiedName = "Rope";
    second.m_sIdentifiedName = "Lantern";
    const QString text = first.Serialize() + second.Serialize();

    clsItem reader;
    // The remainder starts exactly at the next record, so a caller can read a row of records by
    // feeding each answer back in. The same object may be reused, as the second read replaces the
    // name from the first.
    const QString rest = reader.DeSerialize(text);
    EXPECT_EQ(reader.m_sIdentifiedName, u"Rope");
    EXPECT_EQ(rest, second.Serialize());
    EXPECT_EQ(reader.DeSerialize(rest + "tail"), u"tail");
    EXPECT_EQ(reader.m_sIdentifiedName, u"Lantern");
}

TEST(ItemRecord, ShortOrBadRecordStopsAtTheField) {
    clsItem source;
    source.m_sIdentifiedName = "Shield";
    source.m_sDescription = "round";
    QStringList fields = Fields(source.Serialize());
    // Index 4 follows GUID, identified flag, name and description. The fields are read in order,
    // so those four are taken over before the empty id stops the reading.
    fields[4] = ""; // the item id is empty: no number
    clsItem target;
    // The source has weight 0, so a 9 that survives proves that nothing after the failing field
    // was written.
    target.m_nWeight = 9;
    // The answer is empty for a bad record too, so it does not tell a caller that reading stopped
    // early. The fields read before that point are not rolled back.
    EXPECT_EQ(target.DeSerialize(fields.join(veld::kFieldEnd) + veld::kFieldEnd), QString());
    EXPECT_EQ(target.m_sGUID, source.m_sGUID);
    EXPECT_EQ(target.m_sDescription, u"round");
    EXPECT_EQ(target.m_nWeight, 9); // after the failing field: unchanged

    clsItem shortOne;
    // Three fields are enough to set GUID, flag and name; the record simply ends there.
    EXPECT_EQ(shortOne.DeSerialize(fields.mid(0, 3).join(veld::kFieldEnd) + veld::kFieldEnd),
              QString());
    EXPECT_EQ(shortOne.m_sIdentifiedName, u"Shield");
}

TEST(ItemRecord, BooleansReadFromWordsOrNumbers) {
    clsItem source;
    QStringList fields = Fields(source.Serialize());
    const struct {
        QString text;
        bool expected;
    } cases[] = {{"true", true}, {"FALSE", false}, {"0", false}, {"-1", true}, {"2", true}};
    for (const auto& c : cases) {
        fields[1] = c.text;
        clsItem target;
        // Starts from the opposite value, so the expected one can only come from the record. Words
        // are read in any letter case shown here, and numbers other than 0 count as true.
        target.m_bIdentified = !c.expected;
        target.DeSerialize(fields.join(veld::kFieldEnd) + veld::kFieldEnd);
        EXPECT_EQ(target.m_bIdentified, c.expected) << c.text.toStdString();
    }
}

TEST(ItemRecord, MarkersInsideTextsDoNotShiftTheFields) {
    clsItem item;
    item.m_sDescription = "a [S ¶] b [M Ä] c [TI ¼] d";
    item.m_nWeight = 12;
    clsItems list;
    // The item with markers in its description sits between two plain ones, so a marker taken for
    // a boundary would change the item count or spoil the third item.
    list.Add(std::make_shared<clsItem>());
    auto added = std::make_shared<clsItem>();
    added->m_sDescription = item.m_sDescription;
    added->m_nWeight = 12;
    list.Add(added);
    list.Add(std::make_shared<clsItem>());

    clsItems back;
    back.DeSerialize(list.Serialize());
    ASSERT_EQ(back.Col().Count(), 3);
    // The weight comes after the description in the record, so 12 shows that the fields stayed in
    // step.
    EXPECT_EQ(back.Col().At(2)->m_nWeight, 12);
    // The blank inside each marker is removed, so "[S ¶]" becomes "[S¶]" and no longer reads as a
    // boundary. The text therefore does not come back exactly as it was entered.
    EXPECT_EQ(back.Col().At(2)->m_sDescription, u"a [S¶] b [MÄ] c [TI¼] d");
    EXPECT_EQ(back.Col().At(3)->m_sGUID, list.Col().At(3)->m_sGUID);
}

TEST(ItemRecord, PictureFromARecordIsABareFileName) {
    clsItem source;
    // Setting the member directly does not clean it, so the folder parts go into the record and
    // have to be removed on reading.
    source.m_sPicture = "..\\..\\Windows\\evil.bmp";
    clsItem target;
    target.DeSerialize(source.Serialize());
    EXPECT_FALSE(target.m_sPicture.contains(u'\\'));
    EXPECT_FALSE(target.m_sPicture.contains(u".."));
    // Writing through the field name cleans the picture in the same way, while a plain file name
    // passes unchanged.
    target.Item("Picture", "sub/dir/x.bmp");
    EXPECT_FALSE(target.m_sPicture.contains(u'/'));
    target.Item("Picture", "Axe.bmp");
    EXPECT_EQ(target.m_sPicture, u"Axe.bmp");
}

TEST(ItemTypes, ThreeViewsOfOneType) {
    clsItem item; // type 0
    // Clearing a view changes the type only if the item has that type: IsOther(false) turns 0 into
    // 1, IsWeapon(false) leaves 1 alone, and IsArmor(false) turns 1 back into 0. Clearing a weapon
    // also falls back to other.
    item.IsOther(false);
    EXPECT_EQ(item.m_nType, 1);
    item.IsWeapon(false);
    EXPECT_EQ(item.m_nType, 1);
    item.IsArmor(false);
    EXPECT_EQ(item.m_nType, 0);
    item.IsWeapon(true);
    EXPECT_TRUE(item.IsWeapon());
    item.IsWeapon(false);
    EXPECT_TRUE(item.IsOther());
}

TEST(ItemName, BlankNameAndKeptBlanks) {
    clsItem item;
    item.m_bIdentified = false;
    // With the identified flag off, ItemName answers from the unidentified name. A name of nothing
    // but blanks gives the placeholder, but blanks around a real name are kept.
    item.m_sUnIdentifiedName = "   ";
    EXPECT_EQ(item.ItemName(), u"[No Name]");
    item.m_sUnIdentifiedName = "  Odd Ring ";
    EXPECT_EQ(item.ItemName(), u"  Odd Ring ");
}

TEST(ItemFieldByName, ReadWriteAndUnknownNames) {
    clsItem item;
    // Field names are case-sensitive, so "weight" is unknown. kNothing as the value asks for a
    // read without a write.
    EXPECT_EQ(item.Item("weight", kNothing).toString(), kNotAStat);
    // A write converts the text to the field's type and answers with the value now held.
    EXPECT_EQ(item.Item("Weight", "12").toInt(), 12);
    EXPECT_EQ(item.m_nWeight, 12);
    EXPECT_EQ(item.Item("Weight", kNothing).toInt(), 12);
    // These members exist but answer like unknown names, so access by name does not reveal them.
    for (const char* hidden : {"GUID", "ItemID", "CharID", "UnIdentifiedName", "Macros"})
        EXPECT_EQ(item.Item(hidden, kNothing).toString(), kNotAStat) << hidden;

    item.m_bIdentified = false;
    item.m_sUnIdentifiedName = "Ring";
    // Writing Name changes the identified name, while the answer is the name on show. For an
    // unidentified item that is still "Ring", so the result differs from what was just written.
    EXPECT_EQ(item.Item("Name", "Ring of Warmth").toString(), u"Ring");
    EXPECT_EQ(item.m_sIdentifiedName, u"Ring of Warmth");

    EXPECT_EQ(item.Item("Active", "False").toBool(), false);
    EXPECT_EQ(item.Item("Type", 7).toInt(), 7);
    EXPECT_EQ(item.Item("Weight", QVariant()).toInt(), 12); // null writes nothing

    // Text that is no number gives an invalid QVariant, different from the kNotAStat answer for an
    // unknown name, and the field keeps its 0.
    const QVariant bad = item.Item("Bulk", "heavy");
    EXPECT_FALSE(bad.isValid());
    EXPECT_EQ(item.m_nBulk, 0);
}

TEST(ItemList, SerializeRoundTripAndRepeatedGuid) {
    clsItems list;
    EXPECT_EQ(list.Serialize(), QString());
    auto a = std::make_shared<clsItem>();
    a->m_sIdentifiedName = "A";
    auto b = std::make_shared<clsItem>();
    b->m_sIdentifiedName = "B";
    list.Add(a);
    list.Add(b);

    clsItems other;
    // The list starts with an item of its own, so a count of 2 after reading shows that
    // DeSerialize replaces the contents instead of adding to them.
    other.Add(std::make_shared<clsItem>());
    EXPECT_EQ(other.DeSerialize(list.Serialize()), QString());
    ASSERT_EQ(other.Col().Count(), 2);
    EXPECT_EQ(other.Col().At(1)->m_sGUID, a->m_sGUID);
    EXPECT_EQ(other.Col().At(2)->m_sIdentifiedName, u"B");
    // Items are removed by GUID, and the GUID kept its value through the text form, so b's still
    // finds the copy in the other list.
    other.Remove(b->m_sGUID);
    EXPECT_EQ(other.Col().Count(), 1);

    // The same GUID twice gives one item with the second text's fields.
    b->m_sGUID = a->m_sGUID;
    // Built by hand from single records: an item's own Serialize does not add the item terminator,
    // so it is put after each one here.
    const QString twice = a->Serialize() + veld::kItemEnd + b->Serialize() + veld::kItemEnd;
    other.DeSerialize(twice);
    ASSERT_EQ(other.Col().Count(), 1);
    EXPECT_EQ(other.Col().At(1)->m_sIdentifiedName, u"B");

    // The old contents are cleared even though the text holds no complete item, which leaves the
    // list empty.
    other.DeSerialize(a->Serialize()); // no item terminator: no item
    EXPECT_EQ(other.Col().Count(), 0);
}

TEST(ItemList, FindsAnswerTheLastMatch) {
    clsItems list;
    auto first = std::make_shared<clsItem>();
    auto second = std::make_shared<clsItem>();
    auto hidden = std::make_shared<clsItem>();
    hidden->m_bIdentified = false;
    hidden->m_sIdentifiedName = "Secret";
    hidden->m_sUnIdentifiedName = "Plain Cup";
    second->m_nItemID = 0;
    list.Add(first);
    list.Add(second);
    list.Add(hidden);
    // The first two items share the default name, and the later one is the answer.
    EXPECT_EQ(list.FindItemByName("New Item"), second);
    EXPECT_EQ(list.FindItemByName("Plain Cup"), hidden);
    // The search compares the name on show, so the identified name of an unidentified item finds
    // nothing and gives null.
    EXPECT_EQ(list.FindItemByName("Secret"), nullptr);
    // All three items have id 0, so the one added last is found.
    EXPECT_EQ(list.GetItemByID(0), hidden);
    EXPECT_EQ(list.FindItem(first->m_sGUID), first);
    // Removing a GUID that is not in the list does nothing, so callers need not look it up first.
    list.Remove("<Item:missing>");
    EXPECT_EQ(list.Col().Count(), 3);
}

} // namespace
