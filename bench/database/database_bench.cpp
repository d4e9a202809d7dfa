// Saving a macro list (one transaction, one row each through TeskRecord) beside
// the floor in the same run: the same rows inserted through one bare prepared
// statement in one transaction; and reading rows through a record set beside a
// bare select on the same connection.
#include "bench/benchdatabase.h"
#include "bench/floorratio.h"
#include "core/playerdbschema.h"
#include "emotes_macros/clsmacros.h"
#include "platform/recordset.h"

#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

using veld::bench::Check;
using veld::bench::RatioToFloor;
using veld::bench::Seconds;

// Both sides of the save benchmark write this many rows, so the ratio compares equal work, and the
// check after the save expects exactly this count.
constexpr int kRows = 50;
const QString kCode = QStringLiteral("Send(1)\r\n");

using Database = BenchDatabase;

void BM_MacroListSave(benchmark::State& state) {
    Database d;
    BareDatabase bare;
    // RatioToFloor catches what a failed Check throws, so the reset after it is reached on failure
    // too and the global does not keep this database beyond the benchmark.
    g_oDB = d.db;
    RatioToFloor(
        state,
        [&] {
            clsMacros list;
            for (int i = 0; i < kRows; ++i) {
                auto m = std::make_shared<clsMacro>();
                m->m_sMacroName = QStringLiteral("Macro %1").arg(i);
                m->m_sMacroCode = kCode;
                list.Add(m);
            }
            // Emptied before the clock starts: rows left from the previous iteration would break
            // the row count checked below.
            d.db->Execute(QStringLiteral("DELETE FROM Macros"));
            // Seconds covers the save and nothing else; building the list, the delete and the
            // reading back stay outside the figure.
            const double seconds = Seconds([&] { Check(list.Save(d.db), "the save failed"); });
            // Read back in the order of nMacroID, so row i has to be the i-th macro added to the
            // list.
            const auto rows = d.db->Select(
                QStringLiteral("SELECT sMacroName, sMacroCode FROM Macros ORDER BY nMacroID"));
            Check(rows.size() == kRows, "the macros are not all stored");
            for (int i = 0; i < kRows; ++i)
                Check(rows[i].value(0).toString() == QStringLiteral("Macro %1").arg(i),
                      "a macro row differs");
            return seconds;
        },
        [&] {
            QSqlDatabase db = bare.Handle();
            QSqlQuery(QStringLiteral("DELETE FROM Macros"), db);
            // The floor's time includes preparing the statement and the commit, not the delete
            // above.
            return Seconds([&] {
                QSqlQuery insert(db);
                insert.prepare(QStringLiteral("INSERT INTO Macros (sMacroName, sMacroEvent, "
                                              "sMacroCode) VALUES (?, '', ?)"));
                // Without this each insert would be committed by itself, and the floor would no
                // longer be one transaction as the save is.
                db.transaction();
                for (int i = 0; i < kRows; ++i) {
                    insert.bindValue(0, QStringLiteral("Macro %1").arg(i));
                    insert.bindValue(1, kCode);
                    Check(insert.exec(), "a bare insert failed");
                }
                Check(db.commit(), "the bare commit failed");
            });
        });
    g_oDB.reset();
}
BENCHMARK(BM_MacroListSave)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FloorBareSelect(benchmark::State& state) {
    Database d;
    for (int i = 0; i < kRows; ++i)
        d.db->Execute(QStringLiteral("INSERT INTO Macros (sMacroName) VALUES ('m')"));
    for (auto _ : state)
        benchmark::DoNotOptimize(d.db->Select(QStringLiteral("SELECT * FROM Macros")).size());
}
BENCHMARK(BM_FloorBareSelect);

// The query is opened again in each iteration, so the time holds the select and the walk and can
// be set against BM_FloorBareSelect. Each name is the one letter m, so n ends at 50.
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
