// Field access by name: every accepted name, the conversions of written values,
// and the names that reach no field.

#include "platform/basic.h"
#include "tests/characters/rulesfixture.h"

#include <gtest/gtest.h>

namespace {

using FieldAccess = RulesTest;

// Names that Item() maps to a field, each written to and read back on a fresh character. The first
// letter matters, because the test picks the value to write from it: s for text, b for true or
// false, n for a whole number. A new name must keep that pattern and also raise the expected count
// of 70.
const QStringList kAccepted = {"sName",
                               "nHP",
                               "nMaxHP",
                               "nSP",
                               "nMaxSP",
                               "nExperience1",
                               "nLevel1",
                               "nLevel",
                               "nExpForNextLevel1",
                               "nExperience2",
                               "nLevel2",
                               "nExpForNextLevel2",
                               "nPhysicialAge",
                               "nActualAge",
                               "sRace",
                               "nHeight",
                               "nWeight",
                               "sMarks",
                               "sEyeColor",
                               "sHairColor",
                               "nStr",
                               "sExceptionalStr",
                               "nDex",
                               "nCon",
                               "nInt",
                               "nWis",
                               "nChr",
                               "nCom",
                               "nPer",
                               "nDeath",
                               "nRod",
                               "nPoly",
                               "nBreath",
                               "nSpell",
                               "nTHACOBonus",
                               "sNotes",
                               "sPicture",
                               "sSex",
                               "sAlignment",
                               "nCombatNumDice1",
                               "nCombatDice1",
                               "nCombatDamagePlus1",
                               "nCombatTHACOBonus1",
                               "nCombatNumOfAttacks1",
                               "nCombatNumOfAttacksEvery1",
                               "nCombatNumDice2",
                               "nCombatDice2",
                               "nCombatDamagePlus2",
                               "nCombatTHACOBonus2",
                               "nCombatNumOfAttacks2",
                               "nCombatNumOfAttacksEvery2",
                               "nCombatInitModifier",
                               "nCombatACBonus",
                               "nAC",
                               "sAttackText1",
                               "sAttackText2",
                               "bCombatAIOn",
                               "bWillAttackParty",
                               "bRangedCombat",
                               "nTargetChoice",
                               "nOwnerNumber",
                               "nClassID1",
                               "nClassID2",
                               "sProficiencies",
                               "sLanguages",
                               "nWeaponID1",
                               "nWeaponID2",
                               "nCombatDamageBonus",
                               "sWeapProf",
                               "nMR"};

TEST_F(FieldAccess, EveryAcceptedNameReadsAndWritesItsField) {
    // Pins the length of the list, so adding or dropping an entry takes a deliberate change here
    // too.
    ASSERT_EQ(kAccepted.size(), 70);
    for (const QString& name : kAccepted) {
        // A new character for each name keeps writes apart; nLevel and nLevel1, for instance,
        // share one field.
        auto c = Character();
        // Passing kNothing as the value makes the call a read. An unknown name would answer
        // kNotAStat, and the ASSERT then ends the whole loop, leaving later names unchecked.
        const QVariant before = c->Item(name, kNothing);
        ASSERT_NE(before, QVariant(kNotAStat)) << name.toStdString();
        // Armour class can be read but refuses writes, which ArmourClassIsReadOnly covers.
        if (name == u"nAC")
            continue;
        // Each value is spelled the way CStr renders it after conversion, so the text comparisons
        // below hold: a stored false comes back as "False" and 37 needs no rounding.
        const QString value = name.startsWith(u's')   ? QStringLiteral("Text of ") + name
                              : name.startsWith(u'b') ? QStringLiteral("False")
                                                      : QStringLiteral("37");
        // Writing under the upper-case name, such as NHP for nHP, shows that lookup ignores case.
        // The call returns the stored value, and the later read under the normal spelling shows it
        // reached the same field.
        const QVariant written = c->Item(name.toUpper(), value);
        EXPECT_EQ(vb::CStr(written), value) << name.toStdString();
        EXPECT_EQ(vb::CStr(c->Item(name, kNothing)), value) << name.toStdString();
    }
}

// Several of these are real members of the character, such as sGUID, nX and sState, yet Item()
// must not expose them. "nStr " and "Str" show that a name is neither trimmed nor completed with
// its prefix.
TEST_F(FieldAccess, NamesThatReachNoField) {
    for (const char* name :
         {"sGUID", "nX", "nY", "nDirection", "sCondition", "sState", "bShowToUsers", "nCharID",
          "bLoadedLastTime", "nLastRoundAttackedFor", "nStr ", "Str", ""}) {
        auto c = Character();
        // The GUID differs per character, so it is copied before the write; the other members are
        // compared with their initial values.
        const QString guid = c->sGUID;
        EXPECT_EQ(c->Item(QString::fromUtf8(name), QStringLiteral("5")), QVariant(kNotAStat))
            << name;
        EXPECT_EQ(c->sGUID, guid);
        EXPECT_EQ(c->nX, 0);
        EXPECT_EQ(c->sState, QStringLiteral("UnUsed"));
        EXPECT_TRUE(c->bShowToUsers);
    }
}

// Each case writes text through Item() and checks both the returned value and what the field holds
// afterwards. A failed conversion returns an invalid QVariant, which is different from the
// kNotAStat given for an unknown name.
TEST_F(FieldAccess, WrittenValuesAreConverted) {
    struct Case {
        const char* name;
        const char* value;
        QVariant stored; // invalid: the write failed and the field kept its value
        QVariant field;
    };
    // Halves round to the even neighbour: 7.5 gives 8, but 6.5 gives 6. Spaces around a number are
    // accepted, while 3000000000 fails because it exceeds the 32-bit limit of 2147483647. Empty
    // text is an error for a number but a valid value for a name.
    const Case cases[] = {
        {"nHP", "7.5", 8, 8},
        {"nHP", "6.5", 6, 6},
        {"nHP", " -3 ", -3, -3},
        {"nHP", "many", QVariant(), 20},
        {"nHP", "", QVariant(), 20},
        {"nHP", "3000000000", QVariant(), 20},
        {"nLevel", "3", 3, 3},
        {"bRangedCombat", "tRUE", true, true},
        {"bRangedCombat", "1", true, true},
        {"bRangedCombat", "0", false, false},
        {"bRangedCombat", "maybe", QVariant(), false},
        {"sName", "<NOTHING>", QStringLiteral("<NOTHING>"), QStringLiteral("<NOTHING>")},
        {"sName", "", QString(), QString()},
    };
    for (const Case& t : cases) {
        auto c = Character();
        // These starting values differ from what the successful writes store, and 20 is what the
        // failed nHP cases must still find.
        c->nHP = 20;
        c->sName = QStringLiteral("Old");
        const QString name = QString::fromUtf8(t.name);
        const QVariant result = c->Item(name, QString::fromUtf8(t.value));
        EXPECT_EQ(result.isValid(), t.stored.isValid()) << t.name << " " << t.value;
        // The text is compared only for successful writes; for a failed one, validity is the whole
        // expectation.
        if (t.stored.isValid())
            EXPECT_EQ(vb::CStr(result), vb::CStr(t.stored)) << t.name << " " << t.value;
        EXPECT_EQ(vb::CStr(c->Item(name, kNothing)), vb::CStr(t.field)) << t.name << " " << t.value;
    }
    // nLevel is another name for nLevel1. The table reads back through the same name it wrote, so
    // only this direct look at the member proves the link.
    auto c = Character();
    c->Item(QStringLiteral("nLevel"), QStringLiteral("4"));
    EXPECT_EQ(c->nLevel1, 4);
}

TEST_F(FieldAccess, ArmourClassIsReadOnly) {
    auto c = Character();
    // Armour class is worked out from the character, not stored: without armour, Dexterity 17
    // takes 3 off the base of 10, giving 7.
    c->nDex = 17;
    EXPECT_EQ(c->Item(QStringLiteral("nAC"), kNothing), QVariant(7));
    // The lower-case name still finds armour class, so the refusal is an invalid result plus a
    // logged error, not kNotAStat.
    EXPECT_FALSE(c->Item(QStringLiteral("nac"), QStringLiteral("2")).isValid());
    EXPECT_TRUE(
        errorLines().last().endsWith(QStringLiteral("clsCharacter.Item.AC is a read-only value")));
    EXPECT_EQ(c->Item(QStringLiteral("nAC"), kNothing), QVariant(7));
}

// Item() gives the raw stored text, while AttackText1() replaces an empty one with " Attacks ".
// The spaces around " Claws " survive because the text is joined into a sentence as it stands.
TEST_F(FieldAccess, AttackTextsReadAsStored) {
    auto c = Character();
    c->Item(QStringLiteral("sAttackText1"), QString());
    EXPECT_EQ(c->Item(QStringLiteral("sAttackText1"), kNothing), QVariant(QString()));
    EXPECT_EQ(c->AttackText1(), QStringLiteral(" Attacks "));
    c->Item(QStringLiteral("sAttackText2"), QStringLiteral(" Claws "));
    EXPECT_EQ(c->AttackText2(), QStringLiteral(" Claws "));
}

} // namespace
