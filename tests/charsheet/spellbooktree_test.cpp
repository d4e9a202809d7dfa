// The spell tree's keys, node names and pictures, detail lines and steps.
#include "charsheet/spellbooktree.h"
#include "refdata/clsspell.h"
#include "refdata/clstable.h"
#include "tests/support/qtprinters.h"

#include <gtest/gtest.h>

namespace {

namespace sp = charsheet::spells;

// Builds a table of two rows, headers in row 1 and data in row 2, which is why the tests below ask
// DetailLines for row 2. Cells are addressed by column, then row, both from 1, while the string
// lists count from 0.
clsTable Table(const QStringList& headers, const QStringList& row) {
    TableCells cells(headers.size(), 2);
    for (int c = 0; c < headers.size(); ++c) {
        cells.Set(c + 1, 1, headers[c]);
        // value() gives an empty string when the row has fewer entries than the headers, where
        // indexing would run past the end.
        cells.Set(c + 1, 2, row.value(c));
    }
    clsTable table;
    table.AllData(cells);
    return table;
}

// "Mage" is padded with two blanks to the length of "Priest", so a key can be cut at the same
// place for both types. The branch key is 14 + 6 = 20 characters, and "-Level-" or "-Spell-" adds
// 7 to make 27.
TEST(SpellTreeKeys, BothTypesShareEveryPrefixLength) {
    EXPECT_EQ(sp::BranchKey(sp::kMage), QStringLiteral("KEY:SpellRoot-Mage  "));
    for (const QString& type : {sp::kMage, sp::kPriest}) {
        EXPECT_EQ(sp::BranchKey(type).size(), 20);
        EXPECT_EQ(sp::LevelFolderPrefix(type).size(), 27);
        EXPECT_EQ(sp::SpellNodePrefix(type).size(), 27);
        EXPECT_EQ(sp::DetailsPrefix(type).size(), 24);
    }
    EXPECT_EQ(sp::LevelPlaceholderKey(sp::kPriest, 3), QStringLiteral("NoPriestSpells:3"));
    EXPECT_EQ(sp::TypeOfAllSpellsKey(QStringLiteral("KEY:SpellRoot-Mage  -Spell-12")), sp::kMage);
    EXPECT_EQ(sp::NumberAfter(QStringLiteral("KEY:SpellRoot-Mage  -Spell-12"),
                              sp::SpellNodePrefix(sp::kMage)),
              12);
    EXPECT_TRUE(sp::IsLevelFolderKey(QStringLiteral("KEY:SpellRoot-Priest-Level-7")));
    // A key may contain "Spell-" and still be no spell node; what counts is how it begins.
    EXPECT_FALSE(sp::IsSpellNodeKey(QStringLiteral("KEY:InBookSpell-Mage-Sleep")));
}

struct LookCase {
    int quantity;
    bool showLevel;
    const char* text;
    int image;
};

class NodeLooks : public ::testing::TestWithParam<LookCase> {};

// The number shown is one less than the quantity but not below zero: 5 shows 4, while 1 and 0 both
// show 0. The picture tells those two apart, a page for 0 and a closed book for 1.
TEST_P(NodeLooks, CountNameAndPicture) {
    clsSpell spell;
    spell.sSpellName = QStringLiteral("Sleep");
    spell.nSpellLevel = 1;
    spell.nSpellQuantity = GetParam().quantity;
    const sp::NodeLook look = sp::SpellNodeLook(spell, GetParam().showLevel);
    EXPECT_EQ(look.text, QString::fromUtf8(GetParam().text));
    EXPECT_EQ(look.image, GetParam().image);
}

INSTANTIATE_TEST_SUITE_P(Looks, NodeLooks,
                         ::testing::Values(LookCase{0, false, "0: Sleep", sp::kPage},
                                           LookCase{1, false, "0: Sleep", sp::kClosedBook},
                                           LookCase{1, true, "(Lvl 1)  0: Sleep", sp::kClosedBook},
                                           LookCase{5, false, "4: Sleep", sp::kOpenBook},
                                           LookCase{5, true, "(Lvl 1)  4: Sleep", sp::kOpenBook}));

// The label "Description = " counts towards the first line: 14 + 60 + 76 makes 150 characters, cut
// into 70, 70 and 10. Lines after the first are indented by 11 blanks that do not count towards
// the 70, so the last is 11 + 10 = 21 long.
TEST(SpellDetails, AHundredFiftyCharacterColumnGivesThreeLines) {
    const QString head = QString(60, u'a');
    const QString text = QStringLiteral("Description = ") + head;
    // 150 characters in all, no blank after the 60th.
    const QString cell = QString(150 - QStringLiteral("Description = ").size() - 60, u'b');
    // The cell holds the text without its label, which DetailLines adds from the header. The
    // filled Level and Spell columns give no lines, or there would be more than three.
    const clsTable table = Table({"Level", "Spell", "Description"}, {"1", "X", head + cell});
    const QStringList lines = sp::DetailLines(table, 2);
    const QString whole = text + cell;
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], whole.left(70));
    EXPECT_EQ(lines[1], QString(11, u' ') + whole.mid(70, 70));
    EXPECT_EQ(lines[2], QString(11, u' ') + whole.mid(140));
    EXPECT_EQ(lines[2].size(), 21);
}

// A cell of blanks is treated like an empty one, so Range and Macro both drop out. The header is
// copied as written, without spelling out "Spl Pts".
TEST(SpellDetails, BlankCellsAddNothingAndHeadersStandAsTheyAre) {
    const clsTable table =
        Table({"Level", "Spell", "Spl Pts", "Range", "Macro"}, {"1", "Sleep", "3", "  ", ""});
    EXPECT_EQ(sp::DetailLines(table, 2), QStringList{QStringLiteral("Spl Pts = 3")});
}

struct StepCase {
    bool left;
    // Compared as a whole value, not as a single bit: 1 gives a step of five, but 3 and 5, which
    // also have the lowest bit set, give a step of one.
    int shift;
    int step;
};

class Steps : public ::testing::TestWithParam<StepCase> {};

TEST_P(Steps, LeftAddsOtherButtonsTakeShiftAloneMakesFive) {
    EXPECT_EQ(sp::QuantityStep(GetParam().left, GetParam().shift), GetParam().step);
}

INSTANTIATE_TEST_SUITE_P(Buttons, Steps,
                         ::testing::Values(StepCase{true, 0, 1}, StepCase{true, 1, 5},
                                           StepCase{true, 3, 1}, StepCase{false, 0, -1},
                                           StepCase{false, 1, -5}, StepCase{false, 5, -1}));

} // namespace
