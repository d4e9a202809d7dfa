// NameLists compared by whole entries; slot captions and entry texts.
#include "charsheet/namelist.h"
#include "charsheet/slotcaption.h"
#include "tests/support/qtprinters.h"

#include <gtest/gtest.h>

namespace {

using namespace charsheet;

struct EntryCase {
    const char* list;
    const char* name;
    bool has;
    // The whole list expected after RemoveEntry; it equals the input list when the name is not an
    // entry.
    const char* removed;
};

class NameListCases : public ::testing::TestWithParam<EntryCase> {};

// Runs the lookup and the removal on the same pair, so both must agree on what an entry is: the
// full text before a "<S>" mark. Removal keeps the marks of the entries that stay.
TEST_P(NameListCases, WholeEntriesOnly) {
    const EntryCase& c = GetParam();
    const QString list = QString::fromUtf8(c.list);
    const QString name = QString::fromUtf8(c.name);
    EXPECT_EQ(HasEntry(list, name), c.has);
    EXPECT_EQ(RemoveEntry(list, name), QString::fromUtf8(c.removed));
}

// "Hobgoblin" ends in the name, capitals aside, and "Goblin Tongue" begins with it, yet neither
// counts as "Goblin". When the name stands twice, both entries go:
// "Goblin<S>Hobgoblin<S>Goblin<S>" leaves "Hobgoblin<S>".
INSTANTIATE_TEST_SUITE_P(
    Entries, NameListCases,
    ::testing::Values(EntryCase{"", "Goblin", false, ""},
                      EntryCase{"Goblin<S>", "Goblin", true, ""},
                      EntryCase{"Hobgoblin<S>", "Goblin", false, "Hobgoblin<S>"},
                      EntryCase{"Hobgoblin<S>Goblin<S>", "Goblin", true, "Hobgoblin<S>"},
                      EntryCase{"Goblin<S>Hobgoblin<S>Goblin<S>", "Goblin", true, "Hobgoblin<S>"},
                      EntryCase{"Goblin Tongue<S>", "Goblin", false, "Goblin Tongue<S>"},
                      EntryCase{"Ancient Imperial<S>", "Ancient Imperial", true, ""}));

// The mark closes the last entry too, so a new one is appended as name plus mark with no separator
// before it.
TEST(NameList, AddAppendsOneMarkedEntry) {
    EXPECT_EQ(AddEntry(QStringLiteral("Common<S>"), QStringLiteral("Elvish")),
              QStringLiteral("Common<S>Elvish<S>"));
}

struct GroupCase {
    // Holds either entries closed by "<S>" or a comma list, and HasGroup has to read both forms.
    const char* groups;
    const char* group;
    bool has;
};

class GroupCases : public ::testing::TestWithParam<GroupCase> {};

TEST_P(GroupCases, NameListsAndTheSchemasCommaLists) {
    const GroupCase& c = GetParam();
    EXPECT_EQ(HasGroup(QString::fromUtf8(c.groups), QString::fromUtf8(c.group)), c.has);
}

// The comma lists come with and without a trailing ", ", so the last group must be found either
// way. An empty list has no groups.
INSTANTIATE_TEST_SUITE_P(Groups, GroupCases,
                         ::testing::Values(GroupCase{"Warrior, General, ", "General", true},
                                           GroupCase{"Rogue, General", "General", true},
                                           GroupCase{"Rogue, General", "Rogue", true},
                                           GroupCase{"Priest<S>General<S>", "Priest", true},
                                           GroupCase{"Priest<S>General<S>", "Wizard", false},
                                           GroupCase{"", "General", false}));

// Using exactly the allowance is still within it: 5 of 4 gives colour 250, while 4 of 4 gives 0.
TEST(SlotCaption, RedOnlyWhenUsedIsAboveTheAllowance) {
    EXPECT_EQ(MakeSlotCaption(kWeapSlotsPrefix, 5, 4).text,
              QStringLiteral("Weap Prof. Slots:  5/4"));
    EXPECT_EQ(MakeSlotCaption(kWeapSlotsPrefix, 5, 4).color, 250L);
    EXPECT_EQ(MakeSlotCaption(kLanguageSlotsPrefix, 4, 4).color, 0L);
    EXPECT_EQ(MakeSlotCaption(kNonWeapSlotsPrefix, 0, 3).text,
              QStringLiteral("Non-Weap Prof. Slots:  0/3"));
}

// "(General)" and three blanks take 12 characters, and the name padded with blanks takes 23, so
// the bracket starts at index 35. The ability is cut to three letters, "Wisdom" to "Wis". A name
// of 40 characters must be shortened, as its bracket has to start at 35 as well.
TEST(EntryText, AvailableProficiencyColumns) {
    const QString text =
        AvailableProficiencyText(QStringLiteral("General"), QStringLiteral("Animal Handling"),
                                 QStringLiteral("1"), QStringLiteral("Wisdom"));
    EXPECT_EQ(text, QStringLiteral("(General)   Animal Handling        (1,Wis)"));
    EXPECT_EQ(AvailableProficiencyText(QStringLiteral("Warrior"), QString(40, u'x'),
                                       QStringLiteral("2"), QStringLiteral("Str"))
                  .indexOf(QStringLiteral("(2,Str)")),
              35);
}

} // namespace
