// Saving a character that carries 100 items (its record and every item row,
// as each statistic edit on the sheet does), first stored and saved again, each
// beside the floor in the same run: for the first save the same 100 item rows
// inserted bare through one prepared statement in one transaction, on the same
// kind of database; for saving again the same rows updated so.
#include "bench/benchdatabase.h"
#include "bench/floorratio.h"
#include "bench/minimumratio.h"
#include "characters/clscharacter.h"
#include "core/playerdbschema.h"
#include "refdata/clsitem.h"

#include <benchmark/benchmark.h>

namespace {

using veld::bench::Check;
using veld::bench::MinimumRatioToFloor;
using veld::bench::RatioToFloor;
using veld::bench::Seconds;

constexpr int kItems = 100;
const QString kMacros = QStringLiteral("Use<IM ö>Send(1)\r\n<IM ö><IM ö>");

// The player's database, also as g_oDB: the lists' own helpers reach it so.
struct Database : BenchDatabase {
    Database() { g_oDB = db; }
    ~Database() { g_oDB.reset(); }
};

std::unique_ptr<clsCharacter> CharacterWithItems(int items = kItems) {
    auto hero = std::make_unique<clsCharacter>();
    hero->sName = QStringLiteral("Packrat");
    hero->nClassID1 = 4;
    for (int i = 0; i < items; ++i) {
        auto item = std::make_shared<clsItem>();
        item->m_sIdentifiedName = QStringLiteral("Item %1").arg(i);
        item->m_sMacros = kMacros;
        hero->m_oItems.Add(item);
    }
    return hero;
}

// What the database holds for the character is what it carries.
void CheckStored(const veld::ConnectionPtr& db, clsCharacter& hero, int count = kItems) {
    const auto info = db->Select(QStringLiteral("SELECT Name, HP FROM CharacterInfo WHERE "
                                                "CharacterID = ?"),
                                 {hero.nCharID});
    Check(info.size() == 1 && info[0].value(1).toInt() == hero.nHP, "the record is not stored");
    auto& items = hero.m_oItems.Col();
    Check(items.Count() == count, "the character lost items");
    for (int i = 1; i <= count; ++i) {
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

// The floor of saving again: the same rows and columns updated bare through
// prepared statements in one transaction on the same kind of database: the
// character's row (every column the save writes), the clearing of its spell
// book (the save writes the book anew) and every item row.
struct UpdateFloor {
    BareDatabase d;
    QSqlQuery character{d.Handle()};
    QSqlQuery spells{d.Handle()};
    QSqlQuery item{d.Handle()};
    QVariantList characterRow; // every column but the key, then the key
    std::vector<QVariantList> itemRows;
    QStringList itemColumns; // of itemRows, before the key
    int hp = 0;

    // The rows as the program stored them.
    UpdateFloor(const veld::ConnectionPtr& stored, const clsCharacter& hero) {
        QSqlDatabase db = d.Handle();
        // Every row of the table (the database holds this character only).
        const auto copyRows = [&](const QString& table, const QString& key, QSqlQuery& update) {
            const auto rows = stored->Select("SELECT * FROM " + table + " ORDER BY " + key);
            Check(!rows.empty(), "nothing stored in " + table.toStdString());
            QStringList columns;
            for (int c = 0; c < rows.front().count(); ++c)
                if (rows.front().fieldName(c) != key)
                    columns << rows.front().fieldName(c);
            std::vector<QVariantList> values;
            for (const QSqlRecord& row : rows) {
                QSqlQuery insert(db);
                insert.prepare("INSERT INTO " + table + " (" + key + ',' + columns.join(u',') +
                               ") VALUES (?" + QStringLiteral(", ?").repeated(columns.size()) +
                               ')');
                QVariantList v;
                insert.addBindValue(row.value(key));
                for (const QString& c : columns) {
                    insert.addBindValue(row.value(c));
                    v << row.value(c);
                }
                Check(insert.exec(), "the floor's rows could not be stored");
                v << row.value(key);
                values.push_back(v);
            }
            update.prepare("UPDATE " + table + " SET " + columns.join(QStringLiteral(" = ?, ")) +
                           " = ? WHERE " + key + " = ?");
            if (table == QStringLiteral("CharacterItems"))
                itemColumns = columns;
            return values;
        };
        characterRow =
            copyRows(QStringLiteral("CharacterInfo"), QStringLiteral("CharacterID"), character)
                .front();
        itemRows = copyRows(QStringLiteral("CharacterItems"), QStringLiteral("ItemID"), item);
        Check(characterRow.back() == hero.nCharID &&
                  itemRows.size() == static_cast<size_t>(hero.m_oItems.Col().Count()),
              "the floor holds other rows");
        spells.prepare(QStringLiteral("DELETE FROM Spells WHERE CharacterID = ?"));
        hp = hero.nHP;
    }

    // The same edit of an item as the path's: a new description and weight.
    void EditItem(size_t item, const QString& description, int weight) {
        itemRows[item][itemColumns.indexOf(QStringLiteral("Description"))] = description + u' ';
        itemRows[item][itemColumns.indexOf(QStringLiteral("Weight"))] = weight;
    }

    double operator()() {
        return Seconds([&] {
            QSqlDatabase db = d.Handle();
            db.transaction();
            characterRow[2] = ++hp; // HP, as the path's edit
            const auto run = [](QSqlQuery& query, const QVariantList& values) {
                for (int c = 0; c < values.size(); ++c)
                    query.bindValue(c, values[c]);
                Check(query.exec(), "a bare update failed");
            };
            run(character, characterRow);
            run(spells, {characterRow.back()});
            for (const QVariantList& row : itemRows)
                run(item, row);
            Check(db.commit(), "the bare commit failed");
        });
    }
};

// Saving again after an edit of a statistic: the record and every item row.
// Each run edits another statistic value and redescribes and reweighs a few other
// items (the floor makes the same edits). Loaded: the character is read from
// the database before each save, as a sheet opened anew saves it.
void BM_CharacterSaveAgain(benchmark::State& state) {
    const int items = static_cast<int>(state.range(0));
    const bool loaded = state.range(1) != 0;
    Database d;
    auto hero = CharacterWithItems(items);
    hero->Save(d.db);
    // Its items are stored under it, as the sheet stores them: they load with it.
    for (int i = 1; i <= items; ++i)
        hero->m_oItems.Col().At(i)->m_nCharID = hero->nCharID;
    hero->Save(d.db);
    UpdateFloor floor(d.db, *hero);
    int edits = 0;
    MinimumRatioToFloor(
        state,
        [&] {
            if (loaded) {
                const std::int32_t id = hero->nCharID;
                const int hp = hero->nHP;
                hero = std::make_unique<clsCharacter>();
                hero->Load(d.db, id);
                Check(hero->nHP == hp, "the character did not load");
            }
            ++hero->nHP; // an edit of a statistic, saved with every item
            ++edits;
            auto& list = hero->m_oItems.Col();
            for (int k = 0; k < 3; ++k) {
                const int at = (edits * 7 + k * 31) % items;
                const QString description = QStringLiteral("Dented in fight %1").arg(edits);
                const int weight = (edits + k) % 50;
                list.At(at + 1)->m_sDescription = description;
                list.At(at + 1)->m_nWeight = weight;
                floor.EditItem(static_cast<size_t>(at), description, weight);
            }
            const double seconds = Seconds([&] { Check(hero->Save(d.db), "the save failed"); });
            if (edits % 16 == 1)
                CheckStored(d.db, *hero, items);
            return seconds;
        },
        floor);
    if (floor.hp != hero->nHP && !state.error_occurred())
        state.SkipWithError("the floor did not make the same edits");
}
BENCHMARK(BM_CharacterSaveAgain)
    ->MinTime(1.5) // the disk's flushes vary: more runs for a steady minimum
    ->ArgsProduct({{100, 1000}, {0, 1}})
    ->ArgNames({"items", "loaded"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
