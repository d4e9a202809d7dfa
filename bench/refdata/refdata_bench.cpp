// Loading every reference table and the rule lookups on them, each beside its
// floor in the same run: a plain read of the same files, and an exact-key
// lookup in the same table.
#include "bench/floorratio.h"
#include "bench/minimumratio.h"
#include "core/globals.h"
#include "platform/basic.h"
#include "platform/teskerrorhandler.h"
#include "platform/textfile.h"
#include "refdata/clstables.h"

#include <QCoreApplication>
#include <QDir>
#include <benchmark/benchmark.h>

namespace {

using veld::bench::Check;
using veld::bench::MinimumRatioToFloor;
using veld::bench::RatioToFloor;
using veld::bench::Seconds;

QString DataPath() {
    return QStringLiteral(VELD_SOURCE_APPDATA) + QStringLiteral("Data/");
}

// Every cell of the table, row after row, is found in the file's text in that
// order, and the cells are as many as the file's items: the table holds what the
// file says and nothing else.
void CheckTableEqualsFile(const clsTable& table) {
    QString text = veld::ReadTextFile(DataPath() + table.m_sFileName);
    text.replace(u'\t', u' ');
    const std::string name = table.m_sFileName.toStdString();
    qsizetype at = text.indexOf(u'\n'); // after the column count
    Check(at > 0 && table.Rows() >= 1, name + ": no rows");
    for (int row = 1; row <= table.Rows(); ++row)
        for (int col = 1; col <= table.Cols(); ++col) {
            const QString cell = table.Data(col, row);
            const qsizetype found = text.indexOf(cell, at);
            Check(found >= 0, name + ": a cell is not in the file");
            at = found + cell.size();
        }
    // Nothing but blanks, line ends and the quotes and commas of the last cells is left.
    Check(text.mid(at).remove(u'"').remove(u',').trimmed().isEmpty(),
          name + ": the file has more rows");
}

void BM_LoadAllTables(benchmark::State& state) {
    g_sDataPath = DataPath();
    const QStringList files = QDir(DataPath()).entryList({QStringLiteral("*.DAT")}, QDir::Files);
    bool checked = false;
    RatioToFloor(
        state,
        [&] {
            clsTables tables;
            const double seconds = Seconds([&] {
                clsTables loaded;
                for (const QString& node : loaded.GetIndex().Items())
                    benchmark::DoNotOptimize(loaded.GetTableByNode(node));
            });
            if (!checked) {
                for (const QString& node : tables.GetIndex().Items()) {
                    const clsTable* table = tables.GetTableByNode(node);
                    Check(table != nullptr, node.toStdString() + " did not load");
                    CheckTableEqualsFile(*table);
                }
                Check(tables.GetIndex().Count() + 1 == files.size(),
                      "the index and the folder list different tables");
                checked = true;
            }
            return seconds;
        },
        [&] {
            return Seconds([&] {
                qsizetype bytes = 0;
                for (const QString& f : files)
                    bytes += veld::ReadTextFile(DataPath() + f).size();
                benchmark::DoNotOptimize(bytes);
            });
        });
}
BENCHMARK(BM_LoadAllTables)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RuleLookups(benchmark::State& state) {
    g_sDataPath = DataPath();
    clsTables tables;
    const clsTable& str = *tables.GetTableByNode(QStringLiteral("Strength"));
    const clsTable& thaco = *tables.GetTableByNode(QStringLiteral("THACOs"));
    const clsTable& spells = *tables.GetTableByFile(QStringLiteral("MageSpells.DAT"));
    const clsTable& monsters = *tables.GetTableByNode(QStringLiteral("Monster Manual"));
    for (auto _ : state) {
        benchmark::DoNotOptimize(str.Data(str.FindColumn(QStringLiteral("Damage Adj."), 1),
                                          str.FindRow(QStringLiteral("18/76"), 1)));
        benchmark::DoNotOptimize(thaco.FindRow(QStringLiteral("Warrior"), 1));
        benchmark::DoNotOptimize(spells.FindRow(QStringLiteral("Wish"), 2));
        benchmark::DoNotOptimize(monsters.FindRow(QStringLiteral("Zombie (Monster)"), 1));
    }
}
BENCHMARK(BM_RuleLookups);

// One exact-key lookup of each kind the rules make: a monster by name, a spell
// by name in its name column, a column by its header (where: the column
// searched, or 0 for the header row).
void BM_ExactKeyLookup(benchmark::State& state, const char* node, const char* key, int where) {
    g_sDataPath = DataPath();
    clsTables tables;
    const clsTable& table = *tables.GetTableByNode(QString::fromUtf8(node));
    const QVariant value(QString::fromUtf8(key));
    auto lookup = [&] {
        return where > 0 ? table.FindRow(value, where) : table.FindColumn(value, 1);
    };
    if (lookup() == -1) // a miss would measure nothing but the miss
        state.SkipWithError("key not in the table");
    for (auto _ : state)
        benchmark::DoNotOptimize(lookup());
}
BENCHMARK_CAPTURE(BM_ExactKeyLookup, monster, "Monster Manual", "Zombie (Monster)", 1);
BENCHMARK_CAPTURE(BM_ExactKeyLookup, spell, "Mage Spells", "Wish", 2);
BENCHMARK_CAPTURE(BM_ExactKeyLookup, header, "Strength", "Damage Adj.", 0);

// Numbers searched in every shipped table, as the rules search them (a level in
// the first column, a level in the header row), beside the floor of as many
// exact-key lookups in the same table: a text key of its first column (or, where
// that column holds only numbers, a text it does not hold) and a header. The
// numbers vary between lookups, hits and misses (0 to 29, some written as
// texts), and so do the keys. Warm: the table has been searched before; first:
// each lookup is the first in a table just loaded, on either side.
struct LookupKeys {
    std::vector<QVariant> numbers;
    std::vector<QString> rowKeys;
    std::vector<QString> headers;
    bool numbersInColumn = true;
};

// A key the index answers: a text, no number, no pattern.
bool ExactKey(const QString& text) {
    return !text.trimmed().isEmpty() && !vb::IsNumeric(text) &&
           std::none_of(text.begin(), text.end(),
                        [](QChar c) { return c == u'?' || c == u'*' || c == u'#' || c == u'['; });
}

LookupKeys KeysOf(const clsTable& table) {
    LookupKeys keys;
    for (int n = 0; n < 30; ++n)
        keys.numbers.push_back(n % 4 == 3 ? QVariant(QString::number(n)) : QVariant(n));
    // A number is shuffled in among its neighbours so that no two runs search alike.
    for (size_t i = 0; i < keys.numbers.size(); i += 3)
        std::swap(keys.numbers[i], keys.numbers[(i * 7 + 5) % keys.numbers.size()]);
    for (int row = 2; row <= table.Rows(); ++row)
        if (const QString key = table.Data(1, row); ExactKey(key))
            keys.rowKeys.push_back(key);
    if (keys.rowKeys.empty())
        for (int n = 0; n < 30; ++n)
            keys.rowKeys.push_back(QStringLiteral("Row %1").arg(n));
    for (int col = 1; col <= table.Cols(); ++col)
        if (const QString header = table.Data(col, 1); ExactKey(header))
            keys.headers.push_back(header);
    // The first column of Turn Undead names undead, one of them "11+": a number
    // searched there is a type mismatch the rule reports, no lookup, and the rules
    // search its levels in the header row only.
    const int before = TeskErrorHandler::HandledCount();
    for (const QVariant& n : keys.numbers)
        table.FindRow(n, 1);
    keys.numbersInColumn = TeskErrorHandler::HandledCount() == before;
    return keys;
}

constexpr int kLookups = 60;

// kLookups numbers from the i-th on, each searched in the first column and the header row.
int NumberLookups(const clsTable& table, const LookupKeys& keys, int i, int count = kLookups) {
    int found = 0;
    for (int k = 0; k < count; ++k) {
        const QVariant& n = keys.numbers[static_cast<size_t>(i + k) % keys.numbers.size()];
        if (keys.numbersInColumn)
            found += table.FindRow(n, 1) > 0 ? 1 : 0;
        found += table.FindColumn(n, 1) > 0 ? 1 : 0;
    }
    return found;
}

int ExactLookups(const clsTable& table, const LookupKeys& keys, int i, int count = kLookups) {
    int found = 0;
    for (int k = 0; k < count; ++k) {
        const auto at = static_cast<size_t>(i + k);
        if (keys.numbersInColumn)
            found += table.FindRow(keys.rowKeys[at % keys.rowKeys.size()], 1) > 0 ? 1 : 0;
        found += table.FindColumn(keys.headers[at % keys.headers.size()], 1) > 0 ? 1 : 0;
    }
    return found;
}

// The answers of the lookups are the rule's own: the first matching cell.
void CheckNumberAnswers(const clsTable& table, const LookupKeys& keys) {
    for (const QVariant& n : keys.numbers) {
        int row = -1;
        for (int r = 2; r <= table.Rows() && row < 0 && keys.numbersInColumn; ++r)
            row = clsTable::CompareTwoValues(n, table.Data(1, r)) ? r : -1;
        int col = -1;
        for (int c = 1; c <= table.Cols() && col < 0; ++c)
            col = clsTable::CompareTwoValues(n, table.Data(c, 1)) ? c : -1;
        Check((!keys.numbersInColumn || table.FindRow(n, 1) == row) &&
                  table.FindColumn(n, 1) == col,
              table.m_sFileName.toStdString() + ": a number found another cell");
    }
}

std::unique_ptr<clsTable> FreshCopy(const clsTable& table) {
    auto copy = std::make_unique<clsTable>();
    copy->m_sFileName = table.m_sFileName;
    copy->AllData(table.varTable());
    return copy;
}

void BM_NumericLookup(benchmark::State& state, const QString& node, bool first) {
    clsTables tables;
    const clsTable& table = *tables.GetTableByNode(node);
    const LookupKeys keys = KeysOf(table);
    CheckNumberAnswers(*FreshCopy(table), keys);
    int i = 0;
    if (!first) {
        MinimumRatioToFloor(
            state,
            [&] {
                i += 7;
                return Seconds([&] { benchmark::DoNotOptimize(NumberLookups(table, keys, i)); });
            },
            [&] {
                return Seconds([&] { benchmark::DoNotOptimize(ExactLookups(table, keys, i)); });
            },
            kLookups);
        return;
    }
    constexpr int kTables = 20;
    const auto freshTables = [&] {
        std::vector<std::unique_ptr<clsTable>> fresh;
        for (int t = 0; t < kTables; ++t)
            fresh.push_back(FreshCopy(table));
        return fresh;
    };
    MinimumRatioToFloor(
        state,
        [&] {
            const auto fresh = freshTables();
            i += 7;
            return Seconds([&] {
                for (int t = 0; t < kTables; ++t)
                    benchmark::DoNotOptimize(NumberLookups(*fresh[t], keys, i + t, 1));
            });
        },
        [&] {
            const auto fresh = freshTables();
            return Seconds([&] {
                for (int t = 0; t < kTables; ++t)
                    benchmark::DoNotOptimize(ExactLookups(*fresh[t], keys, i + t, 1));
            });
        },
        kTables);
}

// One benchmark per shipped table, warm and first, registered once the tables are known.
void RegisterNumericLookups() {
    clsTables tables;
    for (const QString& node : tables.GetIndex().Items()) {
        for (const bool first : {false, true}) {
            const std::string name = "BM_NumericLookup/" +
                                     QString(node).remove(u' ').toStdString() +
                                     (first ? "/first" : "/warm");
            benchmark::RegisterBenchmark(name.c_str(), BM_NumericLookup, node, first)
                ->UseManualTime()
                ->Unit(benchmark::kMicrosecond);
        }
    }
}

// Numbers that a table's key column does not hold, looked up there: levels 1
// to 14 in the first column of Turn Undead, which names undead (one of them
// "Lich or 11+ HD", a cell that a number cannot be compared with: the rule
// reports it). 100 numbers per run, in another order each run, some written as
// texts; beside as many lookups of its headers. Warm: the column was searched
// before; first: each run searches tables just loaded.
constexpr int kMisses = 100;

QVariant MissingNumber(int start, int n) {
    const int level = (start * 5 + n * 3) % 14 + 1;
    return n % 4 == 1 ? QVariant(QString::number(level)) : QVariant(level);
}

void BM_NumericMiss(benchmark::State& state, bool first) {
    clsTables loaded;
    const clsTable& model = *loaded.GetTableByNode(QStringLiteral("Turn Undead"));
    const LookupKeys keys = KeysOf(model);
    Check(!keys.headers.empty(), "no header to look up");
    for (int n = 0; n < kMisses; ++n)
        Check(FreshCopy(model)->FindRow(MissingNumber(0, n), 1) == -1,
              "a number found a row of undead");
    const int tables = first ? 20 : 1;
    int start = 0;
    const auto fresh = [&] {
        std::vector<std::unique_ptr<clsTable>> copies;
        for (int t = 0; t < tables; ++t)
            copies.push_back(FreshCopy(model));
        return copies;
    };
    const std::vector<std::unique_ptr<clsTable>> warm = fresh();
    MinimumRatioToFloor(
        state,
        [&] {
            const auto copies = first ? fresh() : std::vector<std::unique_ptr<clsTable>>{};
            const auto& use = first ? copies : warm;
            start += 1;
            int found = 0;
            const double seconds = Seconds([&] {
                for (const auto& table : use)
                    for (int n = 0; n < kMisses; ++n)
                        found += table->FindRow(MissingNumber(start, n), 1) > 0;
            });
            Check(found == 0, "a number found a row of undead");
            return seconds;
        },
        [&] {
            const auto copies = first ? fresh() : std::vector<std::unique_ptr<clsTable>>{};
            const auto& use = first ? copies : warm;
            int found = 0;
            const double seconds = Seconds([&] {
                for (const auto& table : use)
                    for (int n = 0; n < kMisses; ++n)
                        found += table->FindColumn(
                                     keys.headers[size_t(start + n) % keys.headers.size()], 1) > 0;
            });
            Check(found == tables * kMisses, "a header was not found");
            return seconds;
        },
        tables * kMisses);
}
BENCHMARK_CAPTURE(BM_NumericMiss, warm, false)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_NumericMiss, first, true)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_SortMonsterTable(benchmark::State& state) {
    g_sDataPath = DataPath();
    clsTables tables;
    const clsTable& monsters = *tables.GetTableByNode(QStringLiteral("Monster Manual"));
    for (auto _ : state)
        benchmark::DoNotOptimize(monsters.ReturnSorted(2));
}
BENCHMARK(BM_SortMonsterTable);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    g_sAppPath = QDir::tempPath() + QStringLiteral("/");
    g_sDataPath = DataPath();
    benchmark::Initialize(&argc, argv);
    RegisterNumericLookups();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
