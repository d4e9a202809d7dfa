// The match rule every rule lookup rests on, and the searches built on it.
#include "platform/teskerrorhandler.h"
#include "refdata/clstable.h"

#include <gtest/gtest.h>

namespace {

// The search is a QVariant because callers pass both numbers and texts, and the rule has to treat
// 16.6 and "16.6" alike. The cell is plain text, as tables hold it.
struct MatchCase {
    QVariant search;
    QString cell;
    bool matches;
};

// GoogleTest finds this printer through the argument's namespace, so it has to stay beside
// MatchCase. The angle brackets make outer blanks in a cell visible in a failure message.
void PrintTo(const MatchCase& c, std::ostream* os) {
    *os << c.search.toString().toStdString() << " vs <" << c.cell.toStdString() << ">";
}

class MatchRule : public ::testing::TestWithParam<MatchCase> {};

// The two arguments are not interchangeable: the searched value or pattern comes first, the cell
// with its threshold or range second.
TEST_P(MatchRule, AnswersTheCase) {
    EXPECT_EQ(clsTable::CompareTwoValues(GetParam().search, GetParam().cell), GetParam().matches);
}

// The searched number is rounded before it is compared: 16.6 becomes 17 and meets "17+", while
// 16.5 goes to the even 16 and fails. In "-5+" the leading minus belongs to the number, so -3 is
// enough.
INSTANTIATE_TEST_SUITE_P(Thresholds, MatchRule,
                         ::testing::Values(MatchCase{17, "17+", true}, MatchCase{18, "17+", true},
                                           MatchCase{100, "17+", true}, MatchCase{16, "17+", false},
                                           MatchCase{16.6, "17+", true},
                                           MatchCase{"16.6", "17+", true},
                                           MatchCase{16.5, "17+", false},
                                           MatchCase{-3, "-5+", true}));

// Both ends belong to the range, and blanks around the hyphen do not matter. Rounding applies here
// too: 5.5 becomes 6 and falls outside "3-5", while 4.5 becomes 4 and stays inside.
INSTANTIATE_TEST_SUITE_P(Ranges, MatchRule,
                         ::testing::Values(MatchCase{3, "3-5", true}, MatchCase{4, "3-5", true},
                                           MatchCase{5, "3-5", true}, MatchCase{2, "3-5", false},
                                           MatchCase{6, "3-5", false}, MatchCase{4.5, "3-5", true},
                                           MatchCase{5.5, "3-5", false},
                                           MatchCase{"12", "10-11", false},
                                           MatchCase{11, " 10 - 11 ", true}));

// Equal values match even when they are written differently, as 5 and "05" or 2 and "+2". A
// trailing minus is a sign and not an open range, so "5-" equals -5.
INSTANTIATE_TEST_SUITE_P(Numbers, MatchRule,
                         ::testing::Values(MatchCase{5, "05", true}, MatchCase{5.4, "5", true},
                                           MatchCase{"5", "5", true}, MatchCase{5, "6", false},
                                           MatchCase{-2, "-2", true}, MatchCase{2, "+2", true},
                                           MatchCase{-5, "5-", true}, MatchCase{20, "20 ", true}));

// The whole text has to agree, apart from case and outer blanks. "18/76" is text, so neither 18
// nor "18" may be confused with it. "# of Lang." has to match itself although # as a pattern
// character stands for a digit, so plain equality counts as well as the pattern.
INSTANTIATE_TEST_SUITE_P(
    Texts, MatchRule,
    ::testing::Values(MatchCase{"fighter", "  Fighter ", true},
                      MatchCase{"Fighter", "Fighters", false}, MatchCase{5, "Half-Elf", false},
                      MatchCase{"half-elf", "Half-Elf", true}, MatchCase{"18/76", "18/76", true},
                      MatchCase{18, "18/76", false}, MatchCase{"18/76", "18", false},
                      MatchCase{"18/00", "18/00", true},
                      MatchCase{"# of Lang.", "# of Lang.", true}, MatchCase{"abc", "17+", false},
                      MatchCase{"Level", "LEVEL", true}));

// Pattern characters work in the searched value, and case is ignored inside brackets too:
// "[A-C]at" finds "bat". A star may stand for nothing, as in "Fighter*", yet it does not match an
// empty cell. An unclosed bracket matches nothing, not even the same text.
INSTANTIATE_TEST_SUITE_P(
    Patterns, MatchRule,
    ::testing::Values(MatchCase{"Fi*", "Fighter", true}, MatchCase{"*", "anything", true},
                      MatchCase{"*", "", false}, MatchCase{"F?ghter", "fighter", true},
                      MatchCase{"#", "7", true}, MatchCase{"#", "x", false},
                      MatchCase{"[A-C]at", "bat", true}, MatchCase{"[!A-C]at", "Bat", false},
                      MatchCase{"[!A-C]at", "Rat", true}, MatchCase{"Fighter*", "Fighter", true},
                      MatchCase{"[abc", "[abc", false}));

// An empty cell is not read as zero, and empty does not match empty. 3e10 exceeds the range of a
// 32-bit integer; such a number has to answer false instead of letting an error out, even against
// "5+", which it would exceed.
INSTANTIATE_TEST_SUITE_P(Failures, MatchRule,
                         ::testing::Values(MatchCase{5, "abc+", false}, MatchCase{0, "", false},
                                           MatchCase{"", "", false}, MatchCase{3e10, "5", false},
                                           MatchCase{3e10, "5+", false}));

TEST(MatchRuleErrors, NumberAgainstPlusAfterTextLogsTheMismatch) {
    // The handler's counters are shared by the whole process, so without this reset errors from
    // earlier tests would be counted here.
    TeskErrorHandler::ResetCounters();
    // The plus promises a threshold, but "abc" is no number. The comparison logs that and answers
    // false, so the caller sees an ordinary mismatch and no exception.
    EXPECT_FALSE(clsTable::CompareTwoValues(5, QStringLiteral("abc+")));
    EXPECT_EQ(TeskErrorHandler::HandledCount(), 1);
    EXPECT_EQ(TeskErrorHandler::LastError().description,
              QStringLiteral("Searching for <5> in column <abc+> came to a type mismatch"));
    EXPECT_EQ(TeskErrorHandler::LastError().source,
              QStringLiteral("Veldmoran.clsTable.CompareTwoValues"));
}

TEST(MatchRuleErrors, EmptyCellIsNoErrorAndNoMatch) {
    TeskErrorHandler::ResetCounters();
    // Blank cells are ordinary in a table, so a wildcard that meets one has to say no without
    // leaving an entry in the error log.
    EXPECT_FALSE(clsTable::CompareTwoValues(QStringLiteral("*"), QString()));
    EXPECT_EQ(TeskErrorHandler::HandledCount(), 0);
}

// A small table: keys in column 1, row 1 the headers.
clsTable MakeTable(int cols, const QStringList& cells) {
    TableCells data(cols, 0);
    for (int i = 0; i < cells.size(); ++i) {
        // A row has to exist before its cells are set. With three columns, index 4 is set after
        // the appends at 0 and 3, so it lands in column 4 % 3 + 1 = 2 of row 2.
        if (i % cols == 0)
            data.AppendRow();
        data.Set(i % cols + 1, data.Rows(), cells[i]);
    }
    clsTable table;
    table.AllData(data);
    // FindValue quotes this name when it reports a missing value.
    table.m_sNodeName = QStringLiteral("Sample");
    return table;
}

TEST(TableSearch, RowsFromTwoColumnsFromOne) {
    const clsTable table =
        MakeTable(3, {"Level", "Name", "Bonus", "1-2", "Low", "1", "3+", "High", "2"});
    // The key column may hold ranges and thresholds: 1 falls into "1-2" in row 2, and 9 meets "3+"
    // in row 3.
    EXPECT_EQ(table.FindRow(1, 1), 2);
    EXPECT_EQ(table.FindRow(9, 1), 3);
    EXPECT_EQ(table.FindRow(QStringLiteral("Level"), 1), -1); // the header row is never searched
    EXPECT_EQ(table.FindColumn(QStringLiteral("level"), 1), 1);
    EXPECT_EQ(table.FindColumn(QStringLiteral("Bonus"), 1), 3);
    EXPECT_EQ(table.FindColumn(QStringLiteral("Missing"), 1), -1);
    // Both data rows match the star; the first one from the top wins.
    EXPECT_EQ(table.FindRow(QStringLiteral("*"), 2), 2);
}

TEST(TableSearch, WildcardSkipsAnEmptyFirstCell) {
    const clsTable table = MakeTable(2, {"Key", "Note", "a", "", "b", "filled"});
    EXPECT_EQ(table.FindRow(QStringLiteral("*"), 2), 3);
}

TEST(TableSearch, GoesOnAfterAFailedComparison) {
    TeskErrorHandler::ResetCounters();
    const clsTable table = MakeTable(1, {"Key", "odd+", "7"});
    // Comparing 7 with "odd+" fails and is logged once. That counts as no match for row 2 only,
    // and the search must still reach row 3.
    EXPECT_EQ(table.FindRow(7, 1), 3);
    EXPECT_EQ(TeskErrorHandler::HandledCount(), 1);
}

TEST(TableSearch, ColumnOutsideTheTableFindsNothing) {
    const clsTable table = MakeTable(2, {"Key", "Value", "a", "1"});
    // Columns and rows count from 1, so both 5 and 0 lie outside. Searching there gives -1 and
    // reading gives an empty string.
    EXPECT_EQ(table.FindRow(QStringLiteral("a"), 5), -1);
    EXPECT_EQ(table.Data(5, 2), QString());
    EXPECT_EQ(table.Data(0, 1), QString());
}

TEST(TableSearch, TableWithoutCells) {
    // A table that was given no cells has not even a header row, so searches, copies and sorting
    // all have to cope with zero rows and columns.
    const clsTable table;
    EXPECT_EQ(table.Rows(), 0);
    EXPECT_EQ(table.Cols(), 0);
    EXPECT_EQ(table.FindRow(1, 1), -1);
    EXPECT_EQ(table.FindColumn(QStringLiteral("x"), 1), -1);
    EXPECT_TRUE(table.varTable().IsEmpty());
    EXPECT_TRUE(table.ReturnSorted(1).IsEmpty());
}

TEST(TableSearch, FindValueByRowKeyAndHeader) {
    TeskErrorHandler::ResetCounters();
    const clsTable table = MakeTable(
        3, {"Score", "Hit Prob.", "Damage Adj.", "3-5", "-2", "-1", "16", "Normal", "+1"});
    // The key "4" is matched by the rule and not by equality, so it finds the row "3-5"; the
    // header is found without regard to case.
    EXPECT_EQ(table.FindValue(QStringLiteral("4"), QStringLiteral("hit prob.")),
              QStringLiteral("-2"));
    EXPECT_EQ(table.FindValue(QStringLiteral("16"), QStringLiteral("Damage Adj.")),
              QStringLiteral("+1"));
    EXPECT_EQ(table.FindValue(QStringLiteral("16"), QStringLiteral("Nothing")), QString());
    EXPECT_EQ(table.FindValue(QStringLiteral("99"), QStringLiteral("Hit Prob.")), QString());
    // This reads the error left by the last search, the one for 99. An absent value comes back as
    // an empty string, and the log entry tells which key and header were asked for.
    EXPECT_EQ(TeskErrorHandler::LastError().description,
              QStringLiteral("Table value in table Sample not found <99,Hit Prob.>"));
}

// Collects a column from top to bottom with its header, so the expected lists below start with the
// header text.
QStringList Column(const TableCells& cells, int col) {
    QStringList out;
    for (int row = 1; row <= cells.Rows(); ++row)
        out << cells.At(col, row);
    return out;
}

TEST(TableSort, ByCharacterCodesKeepingTies) {
    const clsTable table = MakeTable(2, {"Cost", "Name", "9", "nine", "10", "ten", "100", "hundred",
                                         "10", "ten again", "B", "b"});
    // Cells are compared as text: "10" comes before "100" because it is its prefix, and both come
    // before "9". The header stays on top although "Cost" would sort after "B", and the two rows
    // with "10" keep their order.
    const TableCells sorted = table.ReturnSorted(1);
    EXPECT_EQ(Column(sorted, 1), (QStringList{"Cost", "10", "10", "100", "9", "B"}));
    EXPECT_EQ(Column(sorted, 2), (QStringList{"Name", "ten", "ten again", "hundred", "nine", "b"}));
    // The table itself keeps its order.
    EXPECT_EQ(Column(table.varTable(), 1), (QStringList{"Cost", "9", "10", "100", "10", "B"}));
}

TEST(TableSort, UpperCaseBeforeLowerCaseAndOutsideColumnKeepsOrder) {
    const clsTable table = MakeTable(1, {"Name", "b", "a", "B"});
    EXPECT_EQ(Column(table.ReturnSorted(1), 1), (QStringList{"Name", "B", "a", "b"}));
    // A column outside the table gives a copy in the order of the table, not an empty result.
    EXPECT_EQ(Column(table.ReturnSorted(7), 1), (QStringList{"Name", "b", "a", "B"}));
}

TEST(TableSort, NumbersAsNumbersBeforeTextsKeepingTies) {
    const clsTable table = MakeTable(2, {"Weight", "Name", "10", "ten", "9", "nine", "n/a", "none",
                                         "2.5", "light", "10", "ten again", "", "blank"});
    EXPECT_EQ(Column(table.ReturnSorted(1, true), 2),
              (QStringList{"Name", "light", "nine", "ten", "ten again", "blank", "none"}));
    // The result holds row numbers of the unsorted table without the header: 2.5 is in row 5, 9 in
    // row 3, the two 10s in rows 2 and 6. The texts follow, the blank of row 7 before "n/a" of row
    // 4.
    const std::vector<int> rows = table.SortedRows(1, true);
    EXPECT_EQ(rows, (std::vector<int>{5, 3, 2, 6, 7, 4}));
    // Without the switch the order stays the one of character codes.
    EXPECT_EQ(Column(table.ReturnSorted(1), 1),
              (QStringList{"Weight", "", "10", "10", "2.5", "9", "n/a"}));
}

} // namespace
