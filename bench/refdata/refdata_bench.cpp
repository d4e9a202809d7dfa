// Loading every reference table and the rule lookups on them, each beside its
// floor in the same run: a plain read of the same files, and an exact-key
// lookup in the same table.
#include "bench/floorratio.h"
#include "core/globals.h"
#include "platform/textfile.h"
#include "refdata/clstables.h"

#include <QCoreApplication>
#include <QDir>
#include <benchmark/benchmark.h>

namespace {

using veld::bench::Check;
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

// What the index cannot answer, a number against the scores of a table (a
// Dexterity score), beside the floor of an exact-key lookup in the same table. Each side runs a
// batch of lookups, so that the clock's own cost is no part of either.
void BM_NumericRowLookup(benchmark::State& state) {
    constexpr int kBatch = 100;
    g_sDataPath = DataPath();
    clsTables tables;
    const clsTable& dex = *tables.GetTableByNode(QStringLiteral("Dexterity"));
    const QVariant score(17);
    const QVariant key(QStringLiteral("Score"));
    Check(dex.FindRow(score, 1) == 18 && dex.FindColumn(key, 1) == 1, "wrong rows found");
    RatioToFloor(
        state,
        [&] {
            return Seconds([&] {
                for (int i = 0; i < kBatch; ++i)
                    benchmark::DoNotOptimize(dex.FindRow(score, 1));
            });
        },
        [&] {
            return Seconds([&] {
                for (int i = 0; i < kBatch; ++i)
                    benchmark::DoNotOptimize(dex.FindColumn(key, 1));
            });
        },
        kBatch);
}
BENCHMARK(BM_NumericRowLookup)->UseManualTime()->Unit(benchmark::kMicrosecond);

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
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
