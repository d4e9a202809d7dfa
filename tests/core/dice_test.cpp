/*
 * Tests the reading of dice text and the rolling of dice, with fixed draws in place of random ones
 * so that totals and lines can be compared exactly. IsDiceFormat splits text such as 2D8+1 into
 * count, sides and plus; RollIt takes such numbers, returns the total and, if given a list, adds
 * its lines at the top. Tables hold the ordinary cases, and separate tests cover a list with older
 * lines, no list and overflow.
 */
#include "core/dice.h"
#include "platform/random.h"
#include "programfolder.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

struct DiceTextCase {
    const char* text;
    bool read;
    int count, sides, plus; // after the call; the caller's values are 7, 7, 7
};

class DiceText : public ::testing::TestWithParam<DiceTextCase> {};

TEST_P(DiceText, ReadsCountSidesAndPlus) {
    const DiceTextCase& c = GetParam();
    // A 7 left afterwards marks a value the call did not write. Text without a plus part leaves
    // plus alone, so the caller must set it beforehand.
    int count = 7, sides = 7, plus = 7;
    EXPECT_EQ(GlobalFunctions::IsDiceFormat(QString::fromUtf8(c.text), count, sides, plus), c.read);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(sides, c.sides);
    EXPECT_EQ(plus, c.plus);
}

// Count is written as soon as it reads, sides only once the rest has read too: 3D6+ gives count 3
// but leaves sides at 7. Halves round to the even number, so 2.5 becomes 2 and 3.5 becomes 4.
INSTANTIATE_TEST_SUITE_P(
    Texts, DiceText,
    ::testing::Values(DiceTextCase{"3d6", true, 3, 6, 7}, DiceTextCase{"3D6", true, 3, 6, 7},
                      DiceTextCase{"2D8+1", true, 2, 8, 1},
                      DiceTextCase{" 2 D 8 + 1 ", true, 2, 8, 1},
                      DiceTextCase{"1d20+-2", true, 1, 20, -2},
                      DiceTextCase{"2.5D6", true, 2, 6, 7}, DiceTextCase{"3.5D6", true, 4, 6, 7},
                      // Malformed: nothing written, or only the count that read.
                      DiceTextCase{"D6", false, 7, 7, 7}, DiceTextCase{"3D", false, 3, 7, 7},
                      DiceTextCase{"3D6+", false, 3, 7, 7}, DiceTextCase{"xD6", false, 7, 7, 7},
                      DiceTextCase{"3Dx", false, 3, 7, 7}, DiceTextCase{"3D6-1", false, 3, 7, 7},
                      DiceTextCase{"", false, 7, 7, 7}, DiceTextCase{"36", false, 7, 7, 7},
                      DiceTextCase{"3D+1", false, 3, 7, 7},
                      // A number beyond 32 bits ends through the trap.
                      DiceTextCase{"99999999999D6", false, 7, 7, 7},
                      DiceTextCase{"3D99999999999", false, 3, 7, 7}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

class RollItTest : public ProgramFolder {};

// Plus is added to each die, not once to the total: draws 2, 5 and 3 become 3, 6 and 4, which
// makes 13. Lines go in at the top, so the last die comes first and older lines stay at the
// bottom.
TEST_F(RollItTest, WorkedExampleListsDiceFromTheLastUnderTheHeader) {
    veld::ScopedRandom rolls(
        std::make_unique<veld::FixedRolls>(std::initializer_list<int>{2, 5, 3}));
    QStringList lines{QStringLiteral("older line")};
    EXPECT_EQ(GlobalFunctions::RollIt(3, 6, 1, 1, false, &lines), 13);
    EXPECT_EQ(lines,
              (QStringList{QStringLiteral("3D6"), QStringLiteral("     Roll 3: 3 on a D6 + 1 = 4"),
                           QStringLiteral("     Roll 2: 5 on a D6 + 1 = 6"),
                           QStringLiteral("     Roll 1: 2 on a D6 + 1 = 3"),
                           QStringLiteral("older line")}));
}

// The draws are raw faces in rolling order, before minimum and plus are applied.
struct RollCase {
    const char* name;
    int count, sides, minimum, plus;
    bool drop;
    std::vector<int> draws;
    int total;
    QStringList lines;
};

class RollTable : public ::testing::TestWithParam<RollCase> {};

TEST_P(RollTable, TotalAndLines) {
    const RollCase& c = GetParam();
    auto fixed = std::make_unique<veld::FixedRolls>(std::initializer_list<int>{});
    // A vector does not convert to an initializer_list, so the draws are queued singly, before the
    // move below gives the object away.
    for (const int draw : c.draws)
        fixed->Queue(draw);
    veld::ScopedRandom rolls(std::move(fixed));
    QStringList lines;
    EXPECT_EQ(GlobalFunctions::RollIt(c.count, c.sides, c.minimum, c.plus, c.drop, &lines),
              c.total);
    EXPECT_EQ(lines, c.lines);
}

// A dropped die loses its plus as well: 3 + 6 + 4 without the 3 is 10. Of equal lowest dice the
// earlier one goes. A face below the minimum is raised to it, so 1 and 6 with minimum 3 give 9. A
// count of zero or less lists nothing, not even the header.
INSTANTIATE_TEST_SUITE_P(
    Rolls, RollTable,
    ::testing::Values(
        RollCase{"WorkedExampleDropped",
                 3,
                 6,
                 1,
                 1,
                 true,
                 {2, 5, 3},
                 10,
                 {"3D6", "     Roll 3: 3 on a D6 + 1 = 4", "     Roll 2: 5 on a D6 + 1 = 6",
                  "     Roll 1: 2 on a D6 + 1 = 3  (Dropped)"}},
        RollCase{"NoPlus",
                 2,
                 8,
                 1,
                 0,
                 false,
                 {8, 3},
                 11,
                 {"2D8", "     Roll 2: 3 on a D8", "     Roll 1: 8 on a D8"}},
        RollCase{
            "NegativePlus", 1, 6, 1, -2, false, {5}, 3, {"1D6", "     Roll 1: 5 on a D6 + -2 = 3"}},
        RollCase{"EarlierOfEqualLowestDropped",
                 3,
                 6,
                 1,
                 0,
                 true,
                 {4, 2, 2},
                 6,
                 {"3D6", "     Roll 3: 2 on a D6", "     Roll 2: 2 on a D6  (Dropped)",
                  "     Roll 1: 4 on a D6"}},
        RollCase{"OnlyDieDropped",
                 1,
                 6,
                 1,
                 0,
                 true,
                 {4},
                 0,
                 {"1D6", "     Roll 1: 4 on a D6  (Dropped)"}},
        RollCase{"MinimumRaisesTheFaces",
                 2,
                 6,
                 3,
                 0,
                 false,
                 {1, 6},
                 9,
                 {"2D6", "     Roll 2: 6 on a D6", "     Roll 1: 3 on a D6"}},
        RollCase{"ZeroCount", 0, 6, 1, 0, false, {}, 0, {}},
        RollCase{"NegativeCount", -2, 6, 1, 0, true, {}, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RollItTest, WithoutAListOnlyTheTotal) {
    veld::ScopedRandom rolls(std::make_unique<veld::FixedRolls>(std::initializer_list<int>{6, 6}));
    EXPECT_EQ(GlobalFunctions::RollIt(2, 6, 1, 0, false), 12);
}

TEST_F(RollItTest, OverflowAnswersZeroAndKeepsTheLinesAlreadyListed) {
    veld::ScopedRandom rolls(std::make_unique<veld::FixedRolls>(std::initializer_list<int>{2, 2}));
    QStringList lines;
    // 2 + 2147483647 exceeds an int. The list staying empty also shows that the header is not
    // added before the dice.
    EXPECT_EQ(GlobalFunctions::RollIt(2, 2, 1, 2147483647, false, &lines), 0);
    EXPECT_TRUE(lines.isEmpty()); // the first die already overflows
    EXPECT_EQ(TeskErrorHandler::HandledCount(), 1);
    EXPECT_TRUE(
        read(QStringLiteral("Error.OUT")).contains(QStringLiteral("GlobalFunctions.RollIt.")));

    veld::ScopedRandom again(std::make_unique<veld::FixedRolls>(std::initializer_list<int>{1, 1}));
    // 1 + 2147483646 is exactly the largest int, so the first die fits and is listed. Adding the
    // second fails, and the answer is 0, not the partial total.
    EXPECT_EQ(GlobalFunctions::RollIt(2, 2, 1, 2147483646, false, &lines), 0);
    EXPECT_EQ(lines.size(), 1); // the total overflows at the second die
    EXPECT_EQ(TeskErrorHandler::HandledCount(), 2);
}

} // namespace
