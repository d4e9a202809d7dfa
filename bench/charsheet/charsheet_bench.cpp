// Saving a character that carries 100 items (its record and every item row,
// as each statistic edit on the sheet does), first stored and saved again, each
// beside the floor in the same run: the same 100 item rows inserted bare through
// one prepared statement in one transaction, on the same kind of database.
#include "bench/benchdatabase.h"
#include "bench/floorratio.h"
#include "characters/clscharacter.h"
#include "core/playerdbschema.h"
#include "refdata/clsitem.h"

#include <benchmark/benchmark.h>

namespace {

using veld::bench::Check;
using veld::bench::RatioToFloor;
using veld::bench::Seconds;

constexpr int kItems = 100;
const QString kMacros = QStringLiteral("Use<IM ö>Send(1)\r\n<IM ö><IM ö>");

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
        item->m_sMacros = kMacros;
        hero->m_oItems.Add(item);
    }
    return hero;
}

// What the database holds for the character is what it carries.
void CheckStored(const veld::ConnectionPtr& db, clsCharacter& hero) {
    const auto info = db->Select(QStringLiteral("SELECT Name, HP FROM CharacterInfo WHERE "
                                                "CharacterID = ?"),
                                 {hero.nCharID});
    Check(info.size() == 1 && info[0].value(1).toInt() == hero.nHP, "the record is not stored");
    auto& items = hero.m_oItems.Col();
    Check(items.Count() == kItems, "the character lost items");
    for (int i = 1; i <= kItems; ++i) {
        const auto row = db->Select(QStringLiteral("SELECT IdentifiedName, sMacros FROM "
                                                   "CharacterItems WHERE ItemID = ?"),
                                    {items.At(i)->m_nItemID});
        Check(row.size() == 1 &&
                  row[0].value(0).toString().trimmed() == QStringLiteral("Item %1").arg(i - 1) &&
                  row[0].value(1).toString() == kMacros,
              "an item row differs");
    }
}

// The same 100 item rows, every column an item save writes, through one bare
// prepared statement in one transaction: the least work that stores them.
struct Floor {
    BareDatabase d;
    double operator()() {
        return Seconds([&] {
            QSqlDatabase db = d.Handle();
            QSqlQuery insert(db);
            insert.prepare(QStringLiteral(
                "INSERT INTO CharacterItems (bIdentified, IdentifiedName, UnIdentifiedName, "
                "Description, Weight, Bulk, sNewValue, DetectsAsMagic, TypeOfMagic, ToHitBonus, "
                "InitBonus, ACBonus, SavingThrowBonus, CharacterID, sPicture, bActive, nType, "
                "nWeapon_NumDice, nWeapon_DiceSides, nWeapon_Damage, sWeapProfType, nCharges, "
                "sMacros, sWeapon_Text) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                "?, ?, ?, ?, ?, ?, ?, ?)"));
            db.transaction();
            for (int i = 0; i < kItems; ++i) {
                const QString blank = QStringLiteral(" ");
                const QVariantList row = {false,   QStringLiteral("Item %1").arg(i),
                                          blank,   blank,
                                          0,       0,
                                          blank,   false,
                                          blank,   0,
                                          0,       0,
                                          0,       1,
                                          blank,   false,
                                          0,       0,
                                          0,       0,
                                          blank,   0,
                                          kMacros, QString()};
                for (int c = 0; c < row.size(); ++c)
                    insert.bindValue(c, row[c]);
                Check(insert.exec(), "a bare insert failed");
            }
            Check(db.commit(), "the bare commit failed");
        });
    }
};

void BM_CharacterFirstSaveWith100Items(benchmark::State& state) {
    Database d;
    Floor floor;
    RatioToFloor(
        state,
        [&] {
            auto hero = CharacterWithItems();
            const double seconds = Seconds([&] { Check(hero->Save(d.db), "the save failed"); });
            CheckStored(d.db, *hero);
            return seconds;
        },
        floor);
}
BENCHMARK(BM_CharacterFirstSaveWith100Items)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_CharacterSaveAgainWith100Items(benchmark::State& state) {
    Database d;
    Floor floor;
    auto hero = CharacterWithItems();
    hero->Save(d.db);
    RatioToFloor(
        state,
        [&] {
            ++hero->nHP; // an edit of a statistic, saved with every item
            const double seconds = Seconds([&] { Check(hero->Save(d.db), "the save failed"); });
            CheckStored(d.db, *hero);
            return seconds;
        },
        floor);
}
BENCHMARK(BM_CharacterSaveAgainWith100Items)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
