// Loading every reference table and the rule lookups on them, beside the floor:
// a plain read of the same files.
#include "core/globals.h"
#include "platform/textfile.h"
#include "refdata/clstables.h"

#include <QCoreApplication>
#include <QDir>
#include <benchmark/benchmark.h>

namespace {

QString DataPath() {
    return QStringLiteral(VELD_SOURCE_APPDATA) + QStringLiteral("Data/");
}

void BM_PlainReadOfAllTables(benchmark::State& state) {
    const QStringList files = QDir(DataPath()).entryList({QStringLiteral("*.DAT")}, QDir::Files);
    for (auto _ : state) {
        qsizetype bytes = 0;
        for (const QString& f : files)
            bytes += veld::ReadTextFile(DataPath() + f).size();
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_PlainReadOfAllTables);

void BM_LoadAllTables(benchmark::State& state) {
    g_sDataPath = DataPath();
    for (auto _ : state) {
        clsTables tables;
        for (const QString& node : tables.GetIndex().Items())
            benchmark::DoNotOptimize(tables.GetTableByNode(node));
    }
}
BENCHMARK(BM_LoadAllTables);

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

// What the index cannot answer: a number against thresholds and ranges.
void BM_NumericRowLookup(benchmark::State& state) {
    g_sDataPath = DataPath();
    clsTables tables;
    const clsTable& dex = *tables.GetTableByNode(QStringLiteral("Dexterity"));
    for (auto _ : state)
        benchmark::DoNotOptimize(dex.FindRow(17, 1));
}
BENCHMARK(BM_NumericRowLookup);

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
