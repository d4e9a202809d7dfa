// A new character's defaults and identity, and the CharacterRecord text form.

#include "characters/clscharacter.h"
#include "core/settings.h"
#include "platform/fonttext.h"
#include "platform/random.h"
#include "platform/randomname.h"
#include "refdata/recordtext.h"
#include "tests/core/programfolder.h"

#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Relies on a record closing each field with the terminator, so the split leaves one empty string
// behind the last field; it is checked and dropped to make the list size equal the field count.
// The check does not stop the test, so a record without its closing terminator loses its last real
// field here as well as failing.
QStringList Fields(const QString& record) {
    QStringList fields = record.split(veld::kFieldEnd);
    EXPECT_EQ(fields.last(), QString());
    fields.removeLast();
    return fields;
}

// Reverses Fields. The extra terminator after the join matters, because a last field without one
// counts as cut off and is not read; ShortRecords builds its cut case from exactly that.
QString Join(const QStringList& fields) {
    return fields.join(veld::kFieldEnd) + veld::kFieldEnd;
}

using CharacterRecord = ProgramFolder;

// Pins the order in which the constructor draws, since each fixed roll is meant for one value. An
// added or reordered draw shifts the rolls behind it and shows up as a wrong colour, name or hit
// points.
TEST_F(CharacterRecord, NewCharacterDefaults) {
    // The GUID's draw, three colour draws, the name (given, family), the hit points.
    veld::ScopedRandom rolls(
        std::make_unique<veld::FixedRolls>(std::initializer_list<int>{50, 10, 99, 20, 0, 1, 37}));
    // The constructor itself draws, so the fixed rolls have to be in place before this line.
    clsCharacter c;
    EXPECT_EQ(c.nCharID, 0);
    // Draws 10, 99 and 20 become 19, 188 and 38, which is 1.9 times the draw rounded down. The
    // first one lands in the lowest byte, the second is multiplied by 256 and the third by 65536.
    EXPECT_EQ(c.m_nFontColor, 19 + 256 * 188 + 65536 * 38);
    // The fifth and sixth rolls, 0 and 1, are used directly as indexes into the two name lists.
    EXPECT_EQ(c.sName, TeskUtility::GivenNames()[0] + u' ' + TeskUtility::FamilyNames()[1]);
    // One roll fills both values, so a new character starts at full hit points.
    EXPECT_EQ(c.nHP, 37);
    EXPECT_EQ(c.nMaxHP, 37);
    for (int v : {c.nStr, c.nDex, c.nCon, c.nInt, c.nWis, c.nChr, c.nCom, c.nPer, c.nDeath, c.nRod,
                  c.nPoly, c.nBreath, c.nSpell})
        EXPECT_EQ(v, 10);
    EXPECT_EQ(c.nLevel1, 1);
    EXPECT_EQ(c.nClassID1, 1);
    // -1 stands for no second class; IsDualClassed turns true once a real class number such as 2
    // is stored.
    EXPECT_EQ(c.nClassID2, -1);
    EXPECT_EQ(c.nCombatNumDice1, 1);
    EXPECT_EQ(c.nCombatDice1, 10);
    EXPECT_EQ(c.nCombatNumOfAttacks1, 1);
    EXPECT_EQ(c.nCombatNumOfAttacksEvery1, 1);
    for (int v : {c.nCombatNumDice2, c.nCombatDice2, c.nCombatDamagePlus2, c.nCombatTHACOBonus2,
                  c.nCombatNumOfAttacks2, c.nCombatNumOfAttacksEvery2})
        EXPECT_EQ(v, 0);
    EXPECT_EQ(c.sState, u"UnUsed");
    EXPECT_EQ(c.sCondition, u"BM_Token_Normal.bmp");
    EXPECT_TRUE(c.bCombatAIOn);
    EXPECT_TRUE(c.bWillAttackParty);
    EXPECT_FALSE(c.bRangedCombat);
    EXPECT_TRUE(c.bShowToUsers);
    EXPECT_FALSE(c.bCanLootMinion);
    EXPECT_FALSE(c.bGoesAwayWhenLooted);
    // The spaces on both sides are part of the default text.
    EXPECT_EQ(c.AttackText1(), u" Attacks ");
    EXPECT_EQ(c.StoredAttackText2(), u" Attacks ");
    EXPECT_EQ(c.m_oFont, g_oDefaultCharFont);
    EXPECT_FALSE(c.sName.trimmed().isEmpty());
    // Name() answers the class name, not the character's own sName, which was drawn at random.
    EXPECT_EQ(c.Name(), u"clsCharacter");
    EXPECT_EQ(c.m_oItems.Col().Count(), 0);
    EXPECT_EQ(c.m_oSpells.Col().Count(), 0);
}

// Checks the top of the ranges with fixed rolls first, then repeats with fifty freshly drawn
// characters, where just the limits can be asserted.
TEST_F(CharacterRecord, RandomValuesStayInTheirRanges) {
    veld::ScopedRandom rolls(
        std::make_unique<veld::FixedRolls>(std::initializer_list<int>{99, 99, 99, 99, 99, 99, 99}));
    clsCharacter c;
    // The highest draw of 99 gives 188 per colour byte (99 * 1.9 = 188.1), so a random colour
    // stays short of full white.
    EXPECT_EQ(c.m_nFontColor, 188 + 256 * 188 + 65536 * 188);
    EXPECT_EQ(c.nHP, 99);
    EXPECT_EQ(c.nMaxHP, 99);
    for (int i = 0; i < 50; ++i) {
        // The seven fixed rolls belong to c, so the source is replaced before each further
        // character draws its values.
        veld::SetRandomSource(nullptr);
        clsCharacter r;
        EXPECT_GE(r.nHP, 0);
        EXPECT_LE(r.nHP, 99);
        // Shifting by 0, 8 and 16 bits and masking with 0xFF takes the three colour bytes apart
        // again.
        for (int shift : {0, 8, 16})
            EXPECT_LE((r.m_nFontColor >> shift) & 0xFF, 189);
    }
}

// The number in brackets counts the GUIDs made by one character. The constructor makes the first,
// a call to MakeNewGUID the second, and another character starts again at 1, so the counter is not
// shared between objects.
TEST_F(CharacterRecord, GuidFormAndCounter) {
    clsCharacter c;
    static const QRegularExpression form(QStringLiteral(R"(^Character:[0-9.]+\(1\)$)"));
    EXPECT_TRUE(form.match(c.sGUID).hasMatch()) << c.sGUID.toStdString();
    c.MakeNewGUID();
    EXPECT_TRUE(c.sGUID.endsWith(u"(2)"));
    clsCharacter other;
    EXPECT_TRUE(other.sGUID.endsWith(u"(1)"));

    // The timer text is not cut to a fixed number of decimals: 48434.734375 keeps seven
    // significant digits and ends as 48434.73, while 0.0001 keeps all four decimals and is not
    // written with an exponent. Whole seconds such as 3600 get no decimal point.
    const struct {
        double seconds;
        const char* text;
    } timers[] = {{48434.734375, "48434.73"}, {3600, "3600"},   {0.5, "0.5"},
                  {86399.99, "86399.99"},     {12.25, "12.25"}, {0.0001, "0.0001"}};
    for (const auto& t : timers)
        EXPECT_EQ(CharacterGUIDTimerText(t.seconds), QString::fromUtf8(t.text)) << t.text;
}

// Each question is answered from one field, so the test changes a single field and asks again
// before and after.
TEST_F(CharacterRecord, OneFieldTests) {
    clsCharacter c;
    EXPECT_FALSE(c.IsMinion());
    // Both 0, the number of a new character, and a positive number mean no minion; -1 does.
    c.nCharID = 5;
    EXPECT_FALSE(c.IsMinion());
    c.nCharID = -1;
    EXPECT_TRUE(c.IsMinion());
    EXPECT_FALSE(c.IsDualWeaponUser());
    // Using two weapons depends on the number of attacks with weapon 2, not on an item being
    // assigned to it.
    c.nCombatNumOfAttacks2 = 1;
    EXPECT_TRUE(c.IsDualWeaponUser());
    EXPECT_FALSE(c.IsItemWeapon1User());
    c.nWeaponID1 = 3;
    EXPECT_TRUE(c.IsItemWeapon1User());
    c.nWeaponID2 = 4;
    EXPECT_TRUE(c.IsItemWeapon2User());
    EXPECT_FALSE(c.IsDualClassed());
    c.nClassID2 = 2;
    EXPECT_TRUE(c.IsDualClassed());
    // An empty text brings back the default, whereas a single space is a text of its own and is
    // kept.
    c.SetAttackText1(QString());
    EXPECT_EQ(c.AttackText1(), u" Attacks ");
    c.SetAttackText1(QStringLiteral(" "));
    EXPECT_EQ(c.AttackText1(), u" ");
}

// A character whose every record field holds a value of its own.
void FillKnown(clsCharacter& c) {
    // Replaces the GUID made by the constructor, which depends on time and a roll, so that the
    // record can be compared with a constant.
    c.sGUID = "Character:48434.737056(1)";
    // The outer spaces show that names pass through the record untrimmed.
    c.sName = " Aldric ";
    int n = 1;
    // The pointers stand in record order, so the running number gives neighbouring fields
    // different values and two swapped fields are noticed. nMaxHP comes before nHP, but nSP before
    // nMaxSP.
    for (std::int32_t* field :
         {&c.nMaxHP, &c.nHP, &c.nSP, &c.nMaxSP, &c.nExperience1, &c.nLevel1, &c.nExpForNextLevel1,
          &c.nExperience2, &c.nLevel2, &c.nExpForNextLevel2, &c.nStr})
        *field = n++; // 1..11
    c.sExceptionalStr = "51-75";
    for (std::int32_t* field :
         {&c.nDex, &c.nCon, &c.nInt, &c.nWis, &c.nChr, &c.nCom, &c.nPer, &c.nDeath, &c.nRod,
          &c.nPoly, &c.nBreath, &c.nSpell, &c.nPhysicialAge, &c.nActualAge})
        *field = n++; // 12..25
    c.sRace = "Elf";
    c.nHeight = 60;
    c.nWeight = -150;
    c.sMarks = "scar";
    c.sEyeColor = "green";
    c.sHairColor = "red";
    c.nTHACOBonus = -2;
    c.sPicture = "elf.bmp";
    c.sSex = "Female";
    c.sAlignment = "CG";
    // Starts again at 31 so the combat numbers cannot be mistaken for the 1 to 25 used above.
    n = 31;
    for (std::int32_t* field :
         {&c.nCombatNumDice1, &c.nCombatDice1, &c.nCombatDamagePlus1, &c.nCombatTHACOBonus1,
          &c.nCombatNumOfAttacks1, &c.nCombatNumOfAttacksEvery1, &c.nCombatNumDice2,
          &c.nCombatDice2, &c.nCombatDamagePlus2, &c.nCombatTHACOBonus2, &c.nCombatNumOfAttacks2,
          &c.nCombatNumOfAttacksEvery2, &c.nCombatACBonus, &c.nCombatInitModifier})
        *field = n++; // 31..44
    c.SetAttackText1(" hacks ");
    c.SetAttackText2(" bites ");
    c.bCombatAIOn = false;
    c.bWillAttackParty = true;
    c.nTargetChoice = 2;
    c.nOwnerNumber = 3;
    c.nX = 100;
    c.nY = 200;
    c.nDirection = 1;
    c.sCondition = "BM_Token_Hurt.bmp";
    c.sState = "Normal";
    c.bRangedCombat = true;
    c.m_nFontColor = 255;
    // The last two flags are strikeout, then underline, while the text form writes underline
    // before strikeout. That is why false, true here appears as True,False in the expected record.
    c.m_oFont = TeskUtility::MakeFont("Courier New", 12, true, false, false, true);
    c.nClassID1 = 3;
    c.nClassID2 = 4;
    c.nWeaponID1 = 7;
    c.nWeaponID2 = 8;
    c.nCombatDamageBonus = 9;
    c.nMR = 15;
    c.bShowToUsers = false;
    c.bCanLootMinion = true;
    c.bGoesAwayWhenLooted = true;
    // The notes, the proficiencies and the character number have no place in the record. They are
    // filled so that the tests can show them staying behind.
    c.sNotes = "not carried";
    c.sProficiencies = "Swimming<S>";
    c.nCharID = 12;
}

// The expected fields in record order, 76 in all. Indexes here start at 0, while the tests'
// comments and messages count from 1, so index 71, the "15" of nMR, is field 72. The second attack
// text stands twice, as fields 54 and 73.
const QStringList kKnownRecord = {"Character:48434.737056(1)",
                                  " Aldric ",
                                  "1",
                                  "2",
                                  "3",
                                  "4",
                                  "5",
                                  "6",
                                  "7",
                                  "8",
                                  "9",
                                  "10",
                                  "11",
                                  "51-75",
                                  "12",
                                  "13",
                                  "14",
                                  "15",
                                  "16",
                                  "17",
                                  "18",
                                  "19",
                                  "20",
                                  "21",
                                  "22",
                                  "23",
                                  "24",
                                  "25",
                                  "Elf",
                                  "60",
                                  "-150",
                                  "scar",
                                  "green",
                                  "red",
                                  "-2",
                                  "elf.bmp",
                                  "Female",
                                  "CG",
                                  "31",
                                  "32",
                                  "33",
                                  "34",
                                  "35",
                                  "36",
                                  "37",
                                  "38",
                                  "39",
                                  "40",
                                  "41",
                                  "42",
                                  "43",
                                  "44",
                                  " hacks ",
                                  " bites ",
                                  "False",
                                  "True",
                                  "2",
                                  "3",
                                  "100",
                                  "200",
                                  "1",
                                  "BM_Token_Hurt.bmp",
                                  "Normal",
                                  "True",
                                  "255",
                                  "Courier New,12,True,False,True,False",
                                  "3",
                                  "4",
                                  "7",
                                  "8",
                                  "9",
                                  "15",
                                  " bites ",
                                  "False",
                                  "True",
                                  "True"};

TEST_F(CharacterRecord, KnownCharacterFieldByField) {
    clsCharacter c;
    FillKnown(c);
    const QStringList fields = Fields(c.Serialize(false));
    // Stops the test on a wrong count, because the loop below indexes the list up to 75.
    ASSERT_EQ(fields.size(), 76);
    for (int i = 0; i < 76; ++i)
        EXPECT_EQ(fields[i], kKnownRecord[i]) << "field " << i + 1;
}

// Reading overwrites just what the record carries. The target therefore gets values of its own
// beforehand, and those outside the record must survive.
TEST_F(CharacterRecord, RoundTripWithoutItemsLeavesUncarriedFields) {
    clsCharacter source;
    FillKnown(source);
    clsCharacter target;
    target.sNotes = "mine";
    target.nCharID = 77;
    target.m_oItems.Add(std::make_shared<clsItem>());
    // DeSerialize returns the text it has not consumed, so an empty answer means the whole record
    // was read.
    EXPECT_EQ(target.DeSerialize(source.Serialize(false)), QString());
    EXPECT_EQ(Fields(target.Serialize(false)), kKnownRecord);
    EXPECT_EQ(target.nCharID, 77);
    EXPECT_EQ(target.sNotes, u"mine");
    EXPECT_EQ(target.sProficiencies, QString());
    EXPECT_EQ(target.m_oItems.Col().Count(), 1); // no item part: items untouched
    EXPECT_EQ(target.m_oFont.family(), u"Courier New");
    EXPECT_TRUE(target.m_oFont.bold());
    EXPECT_TRUE(target.m_oFont.underline());
}

// With items requested, the record gains a 77th field that holds the whole item list. Items use
// terminators of their own inside it, so splitting the record at the field terminator still works.
TEST_F(CharacterRecord, ItemPartTravelsWithTIMarker) {
    clsCharacter source;
    FillKnown(source);
    auto sword = std::make_shared<clsItem>();
    sword->m_sIdentifiedName = "Sword";
    source.m_oItems.Add(sword);
    source.m_oItems.Add(std::make_shared<clsItem>());
    const QString record = source.Serialize(true);
    const QStringList fields = Fields(record);
    ASSERT_EQ(fields.size(), 77);
    EXPECT_FALSE(fields[76].contains(veld::kFieldEnd));
    // Two items with 26 fields each make 52 item field ends.
    EXPECT_EQ(fields[76].count(veld::kItemFieldEnd), 52);
    EXPECT_EQ(fields[76].count(veld::kItemEnd), 2);

    clsCharacter target;
    // Text behind the record comes back untouched, which lets a caller read several records from
    // one string.
    EXPECT_EQ(target.DeSerialize(record + "next record"), u"next record");
    ASSERT_EQ(target.m_oItems.Col().Count(), 2);
    // At counts from 1, so this is the sword, the first item added.
    EXPECT_EQ(target.m_oItems.Col().At(1)->m_sGUID, sword->m_sGUID);
    EXPECT_EQ(target.m_oItems.Col().At(1)->m_sIdentifiedName, u"Sword");

    // An empty list ends with two terminators and empties the target's items.
    clsCharacter empty;
    const QString emptyRecord = empty.Serialize(true);
    EXPECT_TRUE(emptyRecord.endsWith(veld::kFieldEnd + veld::kFieldEnd));
    // An item part that is present but empty replaces the two items read before, unlike a record
    // without the part, which leaves the list alone.
    target.DeSerialize(emptyRecord);
    EXPECT_EQ(target.m_oItems.Col().Count(), 0);
}

// A record may stop after any of the lengths tried here. The fields that are there are taken, the
// rest keep their values, and no text is left over.
TEST_F(CharacterRecord, ShortRecords) {
    clsCharacter source;
    FillKnown(source);
    const QStringList all = Fields(source.Serialize(false));

    clsCharacter upTo72;
    EXPECT_EQ(upTo72.DeSerialize(Join(all.mid(0, 72))), QString());
    EXPECT_EQ(upTo72.nMR, 15);
    EXPECT_TRUE(upTo72.bShowToUsers); // fields 73-76 keep their old values
    // The text still arrives although field 73 is missing, because field 54 carries it too.
    EXPECT_EQ(upTo72.StoredAttackText2(), u" bites ");

    clsCharacter upTo71;
    upTo71.nMR = 3;
    EXPECT_EQ(upTo71.DeSerialize(Join(all.mid(0, 71))), QString());
    EXPECT_EQ(upTo71.nCombatDamageBonus, 9);
    EXPECT_EQ(upTo71.nMR, 3);

    // A cut in the middle of a field, and a number field that holds text.
    clsCharacter cut;
    // Four complete fields are followed by a "5" without terminator. nHP, the fourth, is taken;
    // the unfinished fifth, nSP, is not.
    EXPECT_EQ(cut.DeSerialize(Join(all.mid(0, 4)) + "5"), QString());
    EXPECT_EQ(cut.nHP, 2);
    EXPECT_NE(cut.nSP, 5);
    QStringList bad = all;
    // Index 4 is nSP. Text in a number field reads as 0 and does not stop the reading, so its
    // neighbour nHP still gets its 2.
    bad[4] = "five";
    clsCharacter wrong;
    EXPECT_EQ(wrong.DeSerialize(Join(bad)), QString());
    EXPECT_EQ(wrong.nHP, 2);
    EXPECT_EQ(wrong.nSP, 0);
    bad = all;
    bad[2] = "";
    EXPECT_EQ(wrong.DeSerialize(Join(bad)), QString());
}

// Texts that contain the record's own markers must not end a field early. The marker in the name
// loses its inner space on the way, so it comes back as [S¶] and no longer matches.
TEST_F(CharacterRecord, MarkersInTextsDoNotShiftFields) {
    clsCharacter source;
    FillKnown(source);
    source.sName = "Bad [S ¶] Name";
    source.sMarks = "x[TI ¼]y[M Ä]";
    auto item = std::make_shared<clsItem>();
    item->m_sDescription = "inner [TI ¼] and [S ¶]";
    source.m_oItems.Add(item);
    clsCharacter target;
    EXPECT_EQ(target.DeSerialize(source.Serialize(true) + "after"), u"after");
    EXPECT_EQ(target.sName, u"Bad [S¶] Name");
    // nMaxHP directly follows the name and nMR stands near the end, so both being right shows that
    // no field moved.
    EXPECT_EQ(target.nMaxHP, 1);
    EXPECT_EQ(target.nMR, 15);
    ASSERT_EQ(target.m_oItems.Col().Count(), 1);
    EXPECT_EQ(target.m_oItems.Col().At(1)->m_nWeapon_DiceSides, 6);
}

// Picture names taken from a record come out without slashes, backslashes or double dots. Both
// fields that name a picture file are checked, on the receiving character.
TEST_F(CharacterRecord, PicturesFromRecordsStayBare) {
    clsCharacter source;
    source.sPicture = "../../etc/passwd";
    source.sCondition = "C:\\Windows\\x.bmp";
    clsCharacter target;
    target.DeSerialize(source.Serialize(false));
    for (const QString& name : {target.sPicture, target.sCondition}) {
        EXPECT_FALSE(name.contains(u'/'));
        EXPECT_FALSE(name.contains(u'\\'));
        EXPECT_FALSE(name.contains(u".."));
    }
}

// The copy matches the source field by field in the record, including the GUID, so both characters
// share one. Everything outside the record, items included, is as in a new character.
TEST_F(CharacterRecord, CopyCarriesTheRecordOnly) {
    clsCharacter source;
    FillKnown(source);
    source.sLanguages = "Elvish<S>";
    source.sWeapProf = "Bow<!>1<S>";
    source.m_oItems.Add(std::make_shared<clsItem>());
    const auto copy = source.Copy();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->sGUID, source.sGUID);
    EXPECT_EQ(Fields(copy->Serialize(false)), kKnownRecord);
    EXPECT_EQ(copy->nCharID, 0);
    EXPECT_EQ(copy->sNotes, QString());
    EXPECT_EQ(copy->sProficiencies, QString());
    EXPECT_EQ(copy->sLanguages, QString());
    EXPECT_EQ(copy->sWeapProf, QString());
    EXPECT_EQ(copy->m_oItems.Col().Count(), 0);
}

// Writes a font as family, size, bold, italic, underline and strikeout, then reads it back. The
// fractional size uses a decimal point, since a decimal comma would add a part to the
// comma-separated text.
TEST(FontText, RoundTripAndLocaleFreeSize) {
    const QFont font = TeskUtility::MakeFont("Times New Roman", 10.5, false, true, true, false);
    const QString text = TeskUtility::FontToText(font);
    EXPECT_EQ(text, u"Times New Roman,10.5,False,True,False,True");
    const QFont back = TeskUtility::TextToFont(text);
    EXPECT_EQ(back.family(), font.family());
    EXPECT_DOUBLE_EQ(back.pointSizeF(), 10.5);
    EXPECT_TRUE(back.italic());
    EXPECT_TRUE(back.strikeOut());
    EXPECT_FALSE(back.underline());
    // Refused are an empty text, missing parts, a size that is no number, a size of 0, and a flag
    // other than True or False.
    for (const char* bad : {"", "Times", "Times,x,True,False,False,False",
                            "A,0,True,True,True,True", "A,10,yes,True,True,True"})
        EXPECT_THROW(TeskUtility::TextToFont(QString::fromUtf8(bad)), veld::VeldError) << bad;
}

} // namespace
