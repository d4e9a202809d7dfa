// Saving a macro list (one transaction, one row each through TeskRecord) and
// reading rows through a record set, beside the floor: the same rows written and
// read by bare prepared statements on the same connection.
#include "bench/benchdatabase.h"
#include "core/playerdbschema.h"
#include "emotes_macros/clsmacros.h"
#include "platform/recordset.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 50;

using Database = BenchDatabase;

void BM_FloorBareInserts(benchmark::State& state) {
    Database d;
    for (auto _ : state) {
        veld::TransactionGuard tx(*d.db);
        for (int i = 0; i < kRows; ++i)
            d.db->Execute(QStringLiteral("INSERT INTO Macros (sMacroName, sMacroEvent, sMacroCode) "
                                         "VALUES (?, '', ?)"),
                          {QStringLiteral("Macro %1").arg(i), QStringLiteral("Send(1)<VBCRLF>")});
        tx.Commit();
    }
}
BENCHMARK(BM_FloorBareInserts);

void BM_MacroListSave(benchmark::State& state) {
    Database d;
    g_oDB = d.db;
    for (auto _ : state) {
        clsMacros list;
        for (int i = 0; i < kRows; ++i) {
            auto m = std::make_shared<clsMacro>();
            m->m_sMacroName = QStringLiteral("Macro %1").arg(i);
            m->m_sMacroCode = QStringLiteral("Send(1)\r\n");
            list.Add(m);
        }
        benchmark::DoNotOptimize(list.Save(d.db));
    }
    g_oDB.reset();
}
BENCHMARK(BM_MacroListSave);

void BM_FloorBareSelect(benchmark::State& state) {
    Database d;
    for (int i = 0; i < kRows; ++i)
        d.db->Execute(QStringLiteral("INSERT INTO Macros (sMacroName) VALUES ('m')"));
    for (auto _ : state)
        benchmark::DoNotOptimize(d.db->Select(QStringLiteral("SELECT * FROM Macros")).size());
}
BENCHMARK(BM_FloorBareSelect);

void BM_RecordsetWalk(benchmark::State& state) {
    Database d;
    for (int i = 0; i < kRows; ++i)
        d.db->Execute(QStringLiteral("INSERT INTO Macros (sMacroName) VALUES ('m')"));
    for (auto _ : state) {
        auto rs = TeskUtility::OpenRecordset(d.db, QStringLiteral("SELECT * FROM Macros"));
        int n = 0;
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
            n += rs->Field(QStringLiteral("sMacroName")).toString().size();
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_RecordsetWalk);

} // namespace
