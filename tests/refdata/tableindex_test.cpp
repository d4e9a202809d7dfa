// The indexes that answer exact text keys must answer exactly as the match rule
// does when it walks the cells: the first matching row or column, or -1.
#include "core/globals.h"
#include "platform/teskerrorhandler.h"
#include "refdata/clstables.h"

#include <gtest/gtest.h>

namespace {

int FirstRowByRule(const clsTable& t, const QVariant& value, int col) {
    for (int row = 2; row <= t.Rows(); ++row)
        if (clsTable::CompareTwoValues(value, t.Data(col, row)))
            return row;
    return -1;
}

int FirstColumnByRule(const clsTable& t, const QVariant& value) {
    for (int col = 1; col <= t.Cols(); ++col)
        if (clsTable::CompareTwoValues(value, t.Data(col, 1)))
            return col;
    return -1;
}

TEST(TableIndex, AnswersAsTheMatchRuleForTextKeysCaseAndBlanks) {
    TableCells cells(3, 7);
    const char* grid[7][3] = {{"Key", "Name", " Value "},
                              {"alpha", "Half-Elf", "1"},
                              {" Alpha ", "x", "2"}, // the same key again: the first wins
                              {"", "", "3"},         // empty cells never match
                              {"  ", "y", "4"},      // a blank cell matches a blank text
                              {"17+", "z", "5"},
                              {"Beta", "HALF-ELF", "6"}};
    for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 3; ++col)
            cells.Set(col + 1, row + 1, QString::fromUtf8(grid[row][col]));
    clsTable t;
    t.AllData(cells);
    const QStringList keys = {"alpha", "ALPHA", " alpha", "beta",     "Beta ",
                              "gamma", "",      " ",      "half-elf", "Half-Elf",
                              "17+",   "z",     "value",  "VALUE",    "name"};
    for (const QString& key : keys) {
        for (int col = 1; col <= 3; ++col)
            EXPECT_EQ(t.FindRow(key, col), FirstRowByRule(t, key, col))
                << key.toStdString() << " in column " << col;
        EXPECT_EQ(t.FindColumn(key, 1), FirstColumnByRule(t, key)) << key.toStdString();
    }
    EXPECT_EQ(t.FindRow(QStringLiteral("ALPHA"), 1), 2);
    EXPECT_EQ(t.FindRow(QStringLiteral(" "), 1), 5);
    EXPECT_EQ(t.FindRow(QStringLiteral("HALF-ELF"), 2), 2);
    // What no index answers keeps the rule: patterns and numbers.
    EXPECT_EQ(t.FindRow(QStringLiteral("B*"), 1), 7);
    EXPECT_EQ(t.FindRow(20, 1), 6);
    EXPECT_EQ(t.FindRow(QStringLiteral("18"), 1), 6);
}

// Numbers are matched through each column's rules read once; every answer is
// the rule's own, the first matching row, also for cells the rules leave to
// the full comparison (texts, patterns, a threshold that is no number) and for
// search values beyond the whole-number range.
TEST(TableIndex, NumbersFindTheRowTheMatchRuleFinds) {
    const std::vector<QString> column = {"Score", "1",  "3-5",         "6",      "",      "7+",
                                         "x-y",   "9-", "12+",         "a+",     "Half",  "*",
                                         "13-15", "20", "99999999999", "16-17+", "18/00", "18+"};
    TableCells cells(1, static_cast<int>(column.size()));
    for (size_t row = 0; row < column.size(); ++row)
        cells.Set(1, static_cast<int>(row) + 1, column[row]);
    clsTable t;
    t.AllData(cells);
    TeskErrorHandler::ResetCounters();
    std::vector<QVariant> values;
    for (int n = -12; n <= 25; ++n)
        values.insert(values.end(), {n, QString::number(n), n + 0.5});
    values.insert(values.end(), {QStringLiteral("17+"), QStringLiteral("-9"), 1e12,
                                 QStringLiteral("&H10"), true});
    for (const QVariant& value : values) {
        const int before = TeskErrorHandler::HandledCount();
        const int ruleRow = FirstRowByRule(t, value, 1);
        const int byRule = TeskErrorHandler::HandledCount() - before;
        EXPECT_EQ(t.FindRow(value, 1), ruleRow) << value.toString().toStdString();
        // The same errors are logged on the way as by the rule itself.
        EXPECT_EQ(TeskErrorHandler::HandledCount() - before - byRule, byRule)
            << value.toString().toStdString();
    }
}

// The same for a number searched along a row (a level in a header row): the
// first matching column, with the same errors on the way, also for a text
// cell holding the number's own text.
TEST(TableIndex, NumbersFindTheColumnTheMatchRuleFinds) {
    const std::vector<QString> row = {"Type", "1",           "3-5",    " 4 ",   "",    "7+",
                                      "x-y",  "9-",          "10",     "a+",    "*",   "13-15",
                                      "20",   "99999999999", "16-17+", "18/00", "18+", "1e1"};
    TableCells cells(static_cast<int>(row.size()), 2);
    for (size_t col = 0; col < row.size(); ++col) {
        cells.Set(static_cast<int>(col) + 1, 1, row[col]);
        cells.Set(static_cast<int>(col) + 1, 2, row[row.size() - 1 - col]);
    }
    clsTable t;
    t.AllData(cells);
    std::vector<QVariant> values;
    for (int n = -3; n <= 25; ++n)
        values.insert(values.end(),
                      {n, QString::number(n), n + 0.5, QStringLiteral(" %1 ").arg(n)});
    values.insert(values.end(), {QStringLiteral("17+"), 1e12, QStringLiteral("&H10"), true});
    for (int line = 1; line <= 2; ++line)
        for (const QVariant& value : values) {
            const int before = TeskErrorHandler::HandledCount();
            int ruleColumn = -1;
            for (int col = 1; col <= t.Cols() && ruleColumn < 0; ++col)
                ruleColumn = clsTable::CompareTwoValues(value, t.Data(col, line)) ? col : -1;
            const int byRule = TeskErrorHandler::HandledCount() - before;
            EXPECT_EQ(t.FindColumn(value, line), ruleColumn)
                << value.toString().toStdString() << " in row " << line;
            EXPECT_EQ(TeskErrorHandler::HandledCount() - before - byRule, byRule)
                << value.toString().toStdString() << " in row " << line;
        }
}

// Every number a rule may search (levels, scores), in the first column and the
// header row of every shipped table, finds what the match rule finds.
TEST(TableIndex, NumbersInTheShippedTablesFindWhatTheRuleFinds) {
    const QString saved = g_sDataPath;
    g_sDataPath = QStringLiteral(VELD_SOURCE_APPDATA) + QStringLiteral("Data/");
    g_oTables.Reset();
    const TeskKeyedList& index = g_oTables->GetIndex();
    for (int i = 0; i < index.Count(); ++i) {
        const clsTable& t = *g_oTables->GetTableByFile(index.Keys().at(i));
        for (int n = -1; n <= 30; ++n)
            for (const QVariant& value : {QVariant(n), QVariant(QString::number(n))}) {
                const std::string what =
                    index.Keys().at(i).toStdString() + ": " + value.toString().toStdString();
                EXPECT_EQ(t.FindColumn(value, 1), FirstColumnByRule(t, value)) << what;
                EXPECT_EQ(t.FindRow(value, 1), FirstRowByRule(t, value, 1)) << what;
            }
    }
    g_oTables.Reset();
    g_sDataPath = saved;
}

TEST(TableIndex, EveryKeyAndHeaderOfTheShippedTablesIsFoundAsTheRuleFindsIt) {
    const QString saved = g_sDataPath;
    g_sDataPath = QStringLiteral(VELD_SOURCE_APPDATA) + QStringLiteral("Data/");
    g_oTables.Reset();
    TeskErrorHandler::ResetCounters();
    const TeskKeyedList& index = g_oTables->GetIndex();
    int checked = 0;
    for (int i = 0; i < index.Count(); ++i) {
        const clsTable& t = *g_oTables->GetTableByFile(index.Keys().at(i));
        for (int col = 1; col <= std::min(t.Cols(), 2); ++col) {
            for (int row = 2; row <= t.Rows(); ++row) {
                const QString key = t.Data(col, row);
                ASSERT_EQ(t.FindRow(key, col), FirstRowByRule(t, key, col))
                    << index.Keys().at(i).toStdString() << ": " << key.toStdString();
                ++checked;
            }
        }
        for (int col = 1; col <= t.Cols(); ++col) {
            const QString header = t.Data(col, 1);
            ASSERT_EQ(t.FindColumn(header, 1), FirstColumnByRule(t, header))
                << index.Keys().at(i).toStdString() << ": " << header.toStdString();
        }
    }
    EXPECT_GT(checked, 2000);
    EXPECT_EQ(TeskErrorHandler::HandledCount(), 0);
    g_oTables.Reset();
    g_sDataPath = saved;
}

} // namespace
