// The initiative list's model: the texts of initiatives (every digit kept),
// the numeric order (negatives first), replacing entries and their marks, and
// the captions of rounds.
#include "chat/combattracking.h"
#include "chat/initiativelist.h"
#include "tests/support/qtprinters.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

using veld::combat::InitiativeList;

// Keeps the order in which Entries() hands them out and sorts nothing itself, so comparing against
// its result checks the order of the list as well as the texts.
QStringList Texts(const InitiativeList& list) {
    QStringList out;
    for (const auto& entry : list.Entries())
        out << entry.Text();
    return out;
}

// The padding counts characters, sign included: 7 becomes "07", but -3 already fills two places
// and stays "-3", not "-03".
TEST(InitiativeText, TwoDigitsAtLeastAndEveryDigitOfALargerValue) {
    const struct {
        int initiative;
        const char* text;
    } cases[] = {{7, "07"},    {12, "12"},   {0, "00"},    {-3, "-3"},
                 {105, "105"}, {-12, "-12"}, {123, "123"}, {10, "10"}};
    for (const auto& c : cases)
        EXPECT_EQ(veld::combat::InitiativeText(c.initiative), QString::fromLatin1(c.text))
            << c.initiative;
    EXPECT_EQ(veld::combat::EntryText(3, QStringLiteral("Monsters")), "03 - Monsters");
    EXPECT_EQ(veld::combat::EntryText(5, QStringLiteral("Kara")), "05 - Kara");
}

// The initiatives go in as 10, -3, 105, 7, -12, 2, so a list that merely kept insertion order
// would fail, and -12 ahead of -3 rules out ordering by size without the sign.
TEST(InitiativeListOrder, LowestFirstInNumericOrderWithNegativesAndLargeValues) {
    InitiativeList list;
    list.Set(QStringLiteral("a"), 10, QStringLiteral("Ann"));
    list.Set(QStringLiteral("b"), -3, QStringLiteral("Bors"));
    list.Set(QStringLiteral("c"), 105, QStringLiteral("Cid"));
    // A null string serves as a key like any other; here it marks the monsters' shared entry.
    list.Set(QString(), 7, QStringLiteral("Monsters"));
    list.Set(QStringLiteral("d"), -12, QStringLiteral("Dax"));
    list.Set(QStringLiteral("e"), 2, QStringLiteral("Eve"));
    EXPECT_EQ(Texts(list), (QStringList{"-12 - Dax", "-3 - Bors", "02 - Eve", "07 - Monsters",
                                        "10 - Ann", "105 - Cid"}));
}

// A comparison by character code would put "Kara" first, since capital letters come before small
// ones there; the expected order has "bors" ahead of it.
TEST(InitiativeListOrder, EqualInitiativesStandByNameWhateverTheirLetterCase) {
    InitiativeList list;
    list.Set(QStringLiteral("z"), 4, QStringLiteral("zork"));
    list.Set(QStringLiteral("k"), 4, QStringLiteral("Kara"));
    list.Set(QStringLiteral("b"), 4, QStringLiteral("bors"));
    EXPECT_EQ(Texts(list), (QStringList{"04 - bors", "04 - Kara", "04 - zork"}));
}

TEST(InitiativeListEntries, ANewRollReplacesTheEntryOfItsKeyAndDropsItsMark) {
    InitiativeList list;
    list.Set(QStringLiteral("k"), 4, QStringLiteral("Kara"));
    list.Set(QString(), 6, QStringLiteral("Monsters"));
    EXPECT_TRUE(list.SetChecked(QStringLiteral("k"), true));
    EXPECT_TRUE(list.Checked(QStringLiteral("k")));
    // The 1 matches Kara's zero-based place after the change: Monsters with 6 stands at 0 and she
    // follows with 9.
    EXPECT_EQ(list.Set(QStringLiteral("k"), 9, QStringLiteral("Kara")), 1);
    EXPECT_FALSE(list.Checked(QStringLiteral("k")));
    // The monsters' entry is one, however often it arrives.
    list.Set(QString(), 2, QStringLiteral("Monsters"));
    list.Set(QString(), 2, QStringLiteral("Monsters"));
    EXPECT_EQ(Texts(list), (QStringList{"02 - Monsters", "09 - Kara"}));
    // Marking or removing under a key that has no entry reports false and leaves the list as it
    // was, which the last comparison confirms.
    EXPECT_FALSE(list.SetChecked(QStringLiteral("nobody"), true));
    EXPECT_TRUE(list.Remove(QString()));
    EXPECT_FALSE(list.Remove(QString()));
    EXPECT_EQ(Texts(list), QStringList{"09 - Kara"});
}

// The ending depends on the whole number, not on its last digit: 1 gives "1st", while 21 gives
// "21th" and 22 gives "22th".
TEST(RoundCaptions, OrdinalsForTheFirstThreeAndThForEveryOtherRound) {
    const struct {
        int round;
        const char* caption;
    } cases[] = {{1, "1st Round"},   {2, "2nd Round"},   {3, "3rd Round"},  {4, "4th Round"},
                 {11, "11th Round"}, {21, "21th Round"}, {22, "22th Round"}};
    for (const auto& c : cases)
        EXPECT_EQ(veld::combat::RoundCaption(c.round), QString::fromLatin1(c.caption));
    EXPECT_EQ(veld::combat::ChatRoomCaption(1), "Chat Room      <Combat: Round 1>");
    EXPECT_EQ(veld::combat::ChatRoomCaption(12), "Chat Room      <Combat: Round 12>");
    // A round of -1 stands for no combat, so the caption loses its whole bracketed part.
    EXPECT_EQ(veld::combat::ChatRoomCaption(-1), "Chat Room");
}

} // namespace
