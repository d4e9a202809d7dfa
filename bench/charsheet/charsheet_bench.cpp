// Saving a character that carries 100 items (its record and every item row,
// as each statistic edit on the sheet does), first stored and saved again,
// beside the floor: 100 bare prepared inserts of item rows in one transaction
// on the same kind of database.
#include "bench/benchdatabase.h"
#include "characters/clscharacter.h"
#include "core/playerdbschema.h"
#include "refdata/clsitem.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kItems = 100;

// The player's database, also as g_oDB: the lists' own helpers reach it so.
struct Database : BenchDatabase {
    Database() { g_oDB = db; }
    ~Database() { g_oDB.reset(); }
};

std::unique_ptr<clsCharacter> CharacterWithItems() {
    auto hero = std::make_unique<clsCharacter>();
    hero->sName = QStringLiteral("Packrat");
    hero->nClassID1 = 4;
    for (int i = 0; i < kItems; ++i) {
        auto item = std::make_shared<clsItem>();
        item->m_sIdentifiedName = QStringLiteral("Item %1").arg(i);
        item->m_sMacros = QStringLiteral("Use<IM ö>Send(1)\r\n<IM ö><IM ö>");
        hero->m_oItems.Add(item);
    }
    return hero;
}

void BM_FloorBareItemInserts(benchmark::State& state) {
    Database d;
    for (auto _ : state) {
        veld::TransactionGuard tx(*d.db);
        for (int i = 0; i < kItems; ++i)
            d.db->Execute(QStringLiteral("INSERT INTO CharacterItems (CharacterID, IdentifiedName, "
                                         "sMacros, DetectsAsMagic) VALUES (?, ?, ?, 0)"),
                          {1, QStringLiteral("Item %1").arg(i),
                           QStringLiteral("Use<IM ö>Send(1)\r\n<IM ö><IM ö>")});
        tx.Commit();
    }
}
BENCHMARK(BM_FloorBareItemInserts)->Unit(benchmark::kMillisecond);

void BM_CharacterFirstSaveWith100Items(benchmark::State& state) {
    Database d;
    for (auto _ : state) {
        state.PauseTiming();
        auto hero = CharacterWithItems();
        state.ResumeTiming();
        benchmark::DoNotOptimize(hero->Save(d.db)); // one record and 100 item rows inserted
    }
}
BENCHMARK(BM_CharacterFirstSaveWith100Items)->Unit(benchmark::kMillisecond);

void BM_CharacterSaveAgainWith100Items(benchmark::State& state) {
    Database d;
    auto hero = CharacterWithItems();
    hero->Save(d.db);
    for (auto _ : state) {
        ++hero->nHP; // an edit of a statistic, saved with every item
        benchmark::DoNotOptimize(hero->Save(d.db));
    }
}
BENCHMARK(BM_CharacterSaveAgainWith100Items)->Unit(benchmark::kMillisecond);

} // namespace
