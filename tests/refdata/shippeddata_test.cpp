// The shipped reference data: every table of the index loads, and every table,
// header and key that the program asks for is there in the form it reads.
#include "core/dice.h"
#include "core/globals.h"
#include "platform/basic.h"
#include "platform/dialogs.h"
#include "platform/teskerrorhandler.h"
#include "refdata/clstables.h"
#include "refdata/findspell.h"
#include "refdata/requiredtables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// Points the global paths and the global table store at the shipped data for the whole suite and
// puts them back afterwards. The tests share the tables loaded so far, so none of them may depend
// on a fresh store.
class ShippedData : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_savedData = g_sDataPath;
        s_savedApp = g_sAppPath;
        g_sAppPath = QStringLiteral(VELD_TEST_SCRATCH);
        g_sDataPath = QStringLiteral(VELD_SOURCE_APPDATA) + QStringLiteral("Data/");
        // Reset after the path has changed, so that no table read from the former folder is handed
        // out. The teardown resets again so that the shipped tables do not leak into other suites.
        g_oTables.Reset();
    }
    static void TearDownTestSuite() {
        g_oTables.Reset();
        g_sDataPath = s_savedData;
        g_sAppPath = s_savedApp;
    }
    // Several tests end by asking that no error was handled, so the count has to start at zero for
    // each of them.
    void SetUp() override { TeskErrorHandler::ResetCounters(); }
    static const clsTable* Get(const refdata::RequiredTable& r) {
        return r.byFile ? g_oTables->GetTableByFile(r.name) : g_oTables->GetTableByNode(r.name);
    }
    // A missing table fails the test but still gives the caller an empty table to go on with, so
    // the loops below run over no rows and nothing reads through a null pointer.
    static const clsTable& File(const QString& name) {
        const clsTable* t = g_oTables->GetTableByFile(name);
        EXPECT_NE(t, nullptr) << name.toStdString();
        static const clsTable empty;
        return t ? *t : empty;
    }
    static bool IsNumber(const QString& cell) { return vb::IsNumeric(cell); }

    // Takes the place of real message boxes, which would block the run, and records the questions
    // asked. Loading the tables must ask none.
    veld::ScopedScriptedDialogs m_dialogs;
    static QString s_savedData;
    static QString s_savedApp;
};
QString ShippedData::s_savedData;
QString ShippedData::s_savedApp;

TEST_F(ShippedData, EveryIndexedTableLoads) {
    const TeskKeyedList& index = g_oTables->GetIndex();
    // Guards the loop: with an empty index it would check nothing and still pass.
    ASSERT_GT(index.Count(), 30);
    for (int i = 0; i < index.Count(); ++i) {
        // The index keeps node names as items and file names as keys, at matching positions
        // counted from 0.
        const clsTable* table = g_oTables->GetTableByNode(index.Items().at(i));
        ASSERT_NE(table, nullptr) << index.Items().at(i).toStdString();
        // Row 1 holds the headers, so more than one row means that there is data.
        EXPECT_GT(table->Rows(), 1) << index.Items().at(i).toStdString();
        // Both ways in have to give the same object, not two copies of one table.
        EXPECT_EQ(table, g_oTables->GetTableByFile(index.Keys().at(i)));
    }
    EXPECT_EQ(TeskErrorHandler::HandledCount(), 0);
    EXPECT_TRUE(m_dialogs->asked().empty());
}

TEST_F(ShippedData, EveryTableHeaderAndKeyTheProgramAsksFor) {
    for (const refdata::RequiredTable& r : refdata::RequiredTables()) {
        SCOPED_TRACE(r.name.toStdString());
        const clsTable* table = Get(r);
        ASSERT_NE(table, nullptr);
        EXPECT_GE(table->Cols(), r.minColumns);
        for (const QString& header : r.headers)
            EXPECT_NE(table->FindColumn(header, 1), -1) << header.toStdString();
        for (const QVariant& key : r.rowKeys)
            EXPECT_NE(table->FindRow(key, 1), -1) << key.toString().toStdString();
        // Column keys have to be found right of column 1, because column 1 holds the row keys.
        for (const QVariant& key : r.columnKeys)
            EXPECT_GT(table->FindColumn(key, 1), 1) << key.toString().toStdString();
        // A count of 0 means that the number of rows is not fixed. The header row is not counted.
        if (r.exactDataRows > 0)
            EXPECT_EQ(table->Rows() - 1, r.exactDataRows);
    }
    EXPECT_EQ(TeskErrorHandler::HandledCount(), 0);
}

TEST_F(ShippedData, SpellTablesByNodeAndFileAreOneTable) {
    EXPECT_EQ(g_oTables->GetTableByNode(QStringLiteral("Mage Spells")),
              g_oTables->GetTableByFile(QStringLiteral("MageSpells.DAT")));
    EXPECT_EQ(g_oTables->GetTableByNode(QStringLiteral("Priest Spells")),
              g_oTables->GetTableByFile(QStringLiteral("PriestSpells.DAT")));
    EXPECT_EQ(g_oTables->GetTableByNode(QStringLiteral("Monster Manual")),
              g_oTables->GetTableByFile(QStringLiteral("Monsters.DAT")));
}

TEST_F(ShippedData, AbilityCellsReadAsNumbersOrTheirZeroWord) {
    const clsTable& str = *g_oTables->GetTableByNode(QStringLiteral("Strength"));
    const int hit = str.FindColumn(QStringLiteral("Hit Prob."), 1);
    const int dmg = str.FindColumn(QStringLiteral("Damage Adj."), 1);
    for (int row = 2; row <= str.Rows(); ++row) {
        // "Normal" here and "None" in the damage column are the words the table uses for zero. Any
        // other word would fail.
        EXPECT_TRUE(str.Data(hit, row) == u"Normal" || IsNumber(str.Data(hit, row))) << row;
        EXPECT_TRUE(str.Data(dmg, row) == u"None" || IsNumber(str.Data(dmg, row))) << row;
    }
    // The rows the rules' examples name.
    EXPECT_EQ(str.Data(dmg, str.FindRow(QStringLiteral("18/76"), 1)), QStringLiteral("+4"));
    EXPECT_EQ(str.Data(hit, str.FindRow(QStringLiteral("18/00"), 1)), QStringLiteral("+3"));
    // The number 18 has to find the plain row "18" and not one of the "18/.." rows, whose bonuses
    // are higher.
    EXPECT_EQ(str.Data(dmg, str.FindRow(18, 1)), QStringLiteral("+2"));
    const clsTable& dex = *g_oTables->GetTableByNode(QStringLiteral("Dexterity"));
    for (int row = 2; row <= dex.Rows(); ++row)
        for (int col = 2; col <= dex.Cols(); ++col)
            EXPECT_TRUE(IsNumber(dex.Data(col, row))) << row << "," << col;
    EXPECT_EQ(dex.Data(dex.FindColumn(QStringLiteral("Defensive Adj."), 1), dex.FindRow(17, 1)),
              QStringLiteral("-3"));
}

TEST_F(ShippedData, ClassTablesHoldNumbers) {
    const clsTable& thaco = *g_oTables->GetTableByNode(QStringLiteral("THACOs"));
    // The value for a level stands in column level + 1, since column 1 names the class group. So
    // column 8 below is level 7, where a warrior has 14.
    for (int row = 2; row <= thaco.Rows(); ++row)
        for (int level = 1; level <= 20; ++level)
            EXPECT_TRUE(IsNumber(thaco.Data(level + 1, row)));
    EXPECT_EQ(thaco.Data(8, thaco.FindRow(QStringLiteral("Warrior"), 1)), QStringLiteral("14"));
    for (const QString& file : refdata::kLevelTables) {
        const clsTable& t = File(file);
        // Starts at row 3 because each row is compared with the one above it. The thresholds must
        // rise strictly, and the first of them, in row 2, has to be 0.
        for (int row = 3; row <= t.Rows(); ++row)
            EXPECT_GT(vb::CDbl(t.Data(2, row)), vb::CDbl(t.Data(2, row - 1))) << file.toStdString();
        EXPECT_EQ(t.Data(2, 2), QStringLiteral("0"));
    }
    for (const QString& file : refdata::kSaveTables) {
        const clsTable& t = File(file);
        for (int row = 2; row <= t.Rows(); ++row)
            for (int col = 2; col <= 6; ++col)
                EXPECT_TRUE(IsNumber(t.Data(col, row))) << file.toStdString();
    }
}

TEST_F(ShippedData, ProficiencyAndSpecialistCells) {
    const clsTable& slotTable = File(QStringLiteral("Table34_ProficiencySlots.DAT"));
    // Column 4 is left out on purpose of this check, so a text there does not fail it.
    for (int row = 2; row <= slotTable.Rows(); ++row)
        for (int col : {2, 3, 5, 6})
            EXPECT_TRUE(IsNumber(slotTable.Data(col, row)));
    const clsTable& profs = File(QStringLiteral("Table37_Proficiencies.DAT"));
    const QSet<QString> groups = {"General", "Priest", "Rogue", "Warrior", "Wizard"};
    for (int row = 2; row <= profs.Rows(); ++row) {
        EXPECT_TRUE(groups.contains(profs.Data(1, row))) << profs.Data(1, row).toStdString();
        EXPECT_TRUE(IsNumber(profs.Data(3, row)));
    }
    // Every specialty group is a column of the attacks table, every cell N/M.
    const clsTable& weapons = File(QStringLiteral("Table37_WeaponProficiencies.DAT"));
    const clsTable& attacks = File(QStringLiteral("Table35_SpecialistAttacksPerRound.DAT"));
    // One digit from 1 to 9 on either side: "3/2" passes, while "10/1" or a plain "2" does not.
    static const QRegularExpression form(QStringLiteral("^[1-9]/[1-9]$"));
    for (int row = 2; row <= weapons.Rows(); ++row) {
        // The weapon's group in column 2 serves as a header of the attacks table. The result has
        // to be above 1 because column 1 holds the levels.
        const int col = attacks.FindColumn(weapons.Data(2, row), 1);
        ASSERT_GT(col, 1) << weapons.Data(2, row).toStdString();
        for (int level = 1; level <= 20; ++level)
            EXPECT_TRUE(form.match(attacks.Data(col, attacks.FindRow(level, 1))).hasMatch());
    }
    const clsTable& bonuses = File(QStringLiteral("SpecialistBonuses.DAT"));
    for (int row = 2; row <= bonuses.Rows(); ++row) {
        // Row 2 answers to level 0 and row 6 to level 4. A repeated or overlapping key further up
        // would be found first and break this.
        EXPECT_EQ(bonuses.FindRow(row - 2, 1), row); // levels 0 to 4 in order
        for (int col = 3; col <= 5; ++col)
            EXPECT_TRUE(IsNumber(bonuses.Data(col, row)));
    }
}

TEST_F(ShippedData, SpellRowsNameTheirSpellsOnce) {
    // FindRow reads a name as a pattern, where characters such as *, ?, # and [ would match other
    // rows.
    static const QRegularExpression unsafe(QStringLiteral("[-*?#\\[\\]\"]"));
    for (const auto& [file, top] : {std::pair{QStringLiteral("MageSpells.DAT"), 9},
                                    std::pair{QStringLiteral("PriestSpells.DAT"), 7}}) {
        SCOPED_TRACE(file.toStdString());
        const clsTable& t = File(file);
        const int level = t.FindColumn(QStringLiteral("Level"), 1);
        const int spell = t.FindColumn(QStringLiteral("Spell"), 1);
        const int cost = t.FindColumn(QStringLiteral("Spl Pts"), 1);
        const int macro = t.FindColumn(QStringLiteral("Macro"), 1);
        // These two columns must keep their places, as other code, including a test further down,
        // reads level and spell by number and not by header.
        EXPECT_EQ(level, 1);
        EXPECT_EQ(spell, 2);
        QSet<QString> names;
        QSet<int> levels;
        int macros = 0;
        for (int row = 2; row <= t.Rows(); ++row) {
            const QString name = t.Data(spell, row);
            // Names are keys in the book and the spell tree: no hyphen, no pattern character.
            EXPECT_FALSE(unsafe.match(name).hasMatch()) << name.toStdString();
            // This set tells upper from lower case. The FindRow check below does not, so it also
            // catches two names that differ in case alone.
            EXPECT_FALSE(names.contains(name)) << name.toStdString();
            names.insert(name);
            levels.insert(vb::CLng(t.Data(level, row)));
            // The cost has to be a whole number: CLng rounds, so 2.5 would differ from its rounded
            // 2.
            EXPECT_EQ(vb::CDbl(t.Data(cost, row)), vb::CLng(t.Data(cost, row)));
            EXPECT_EQ(t.FindRow(name, spell), row);
            const QString code = t.Data(macro, row);
            // A quote or a line break inside a cell would clash with the quoted, line-based form
            // of the data files. Line breaks are written as the marker <CRLF> instead.
            EXPECT_FALSE(code.contains(u'"') || code.contains(u'\r') || code.contains(u'\n'));
            if (!code.isEmpty()) {
                ++macros;
                EXPECT_TRUE(code.contains(QStringLiteral("<CRLF>")));
                EXPECT_TRUE(code.contains(QStringLiteral("<PAREN>")));
            }
        }
        // The set counts distinct levels: nine for the mage list and seven for the priest list.
        EXPECT_EQ(levels.size(), top);
        // Without at least one macro the checks on the markers would pass without having looked at
        // anything.
        EXPECT_GT(macros, 0);
    }
}

// A Picture cell is empty (no picture) or names a picture we ship.
bool PictureShippedOrNone(const QString& cell) {
    return cell.trimmed().isEmpty() ||
           QFileInfo::exists(QStringLiteral(VELD_SOURCE_APPDATA) +
                             QStringLiteral("Graphics/OnlineRef/") + cell.trimmed());
}

TEST_F(ShippedData, MonsterRowsMakeMinions) {
    const clsTable& t = *g_oTables->GetTableByNode(QStringLiteral("Monster Manual"));
    EXPECT_GE(t.Rows() - 1, 480);
    EXPECT_EQ(t.FindColumn(QStringLiteral("Creature"), 1), 1);
    const int picture = t.FindColumn(QStringLiteral("Picture"), 1);
    const int damageText = t.FindColumn(QStringLiteral("Damage/Attack"), 1);
    // The readable damage text needs a column of its own to the right of column 8, which holds the
    // dice; otherwise the comparison below would set a cell against itself.
    ASSERT_GT(damageText, 8);
    QSet<QString> names;
    int dice = 0;
    for (int row = 2; row <= t.Rows(); ++row) {
        const QString name = t.Data(1, row);
        SCOPED_TRACE(name.toStdString());
        // What the minion maker reads: numbers in columns 2, 3, 4, 7 and 12, and
        // dice in column 8, or the source's own text where it gives no dice (the
        // DM is asked, or a default taken).
        for (int col : {2, 3, 4, 7, 12})
            EXPECT_TRUE(IsNumber(t.Data(col, row))) << col;
        // IsDiceFormat fills these three when the text is a dice expression. Only its answer
        // matters here, for it decides which of the two forms the cell has to have.
        int count = 0, sides = 0, plus = 0;
        if (GlobalFunctions::IsDiceFormat(t.Data(8, row), count, sides, plus))
            ++dice;
        else
            EXPECT_EQ(t.Data(8, row), t.Data(damageText, row).trimmed());
        EXPECT_FALSE(names.contains(name));
        names.insert(name);
        // The name has to find its own row, so no earlier name may match it, be it through a
        // pattern character or by differing only in case.
        EXPECT_EQ(t.FindRow(name, 1), row);
        EXPECT_TRUE(PictureShippedOrNone(t.Data(picture, row)))
            << t.Data(picture, row).toStdString();
    }
    // The fallback to the source's text is meant for exceptions, so a lower limit keeps a table
    // without dice from passing.
    EXPECT_GT(dice, 400);
    // The troll, as the manual gives it.
    const int troll = t.FindRow(QStringLiteral("Troll"), 1);
    ASSERT_NE(troll, -1);
    // The value is kept as text with its thousands comma.
    EXPECT_EQ(t.Data(t.FindColumn(QStringLiteral("XP Value"), 1), troll), QStringLiteral("1,400"));
    EXPECT_EQ(t.Data(t.FindColumn(QStringLiteral("Hit Dice (Full)"), 1), troll),
              QStringLiteral("6+6"));
    EXPECT_EQ(TeskErrorHandler::HandledCount(), 0);
}

TEST_F(ShippedData, EveryPictureCellNamesAShippedPictureOrNone) {
    const TeskKeyedList& index = g_oTables->GetIndex();
    for (int i = 0; i < index.Count(); ++i) {
        const clsTable& t = File(index.Keys().at(i));
        const int picture = t.FindColumn(QStringLiteral("Picture"), 1);
        // Many kinds of table have no pictures, so a missing column is no failure here.
        if (picture == -1)
            continue;
        for (int row = 2; row <= t.Rows(); ++row)
            EXPECT_TRUE(PictureShippedOrNone(t.Data(picture, row)))
                << index.Keys().at(i).toStdString() << ": " << t.Data(picture, row).toStdString();
    }
    // The picture shown for a missing one.
    const QImage notFound(QStringLiteral(VELD_SOURCE_APPDATA) +
                          QStringLiteral("Graphics/PictureNotFoundPicture.bmp"));
    // The image is null when the file is missing or cannot be decoded, so this checks more than
    // that the file exists.
    EXPECT_FALSE(notFound.isNull());
    EXPECT_GE(notFound.width(), 32);
}

TEST_F(ShippedData, TheWholeSpellListsLoadAndAreFoundByTheirKeys) {
    for (const auto& [file, type, count] :
         {std::tuple{QStringLiteral("MageSpells.DAT"), QStringLiteral("Mage"), 312},
          std::tuple{QStringLiteral("PriestSpells.DAT"), QStringLiteral("Priest"), 174}}) {
        SCOPED_TRACE(file.toStdString());
        const clsTable& t = File(file);
        // The exact count without the header row. Adding or dropping a spell means changing the
        // number above as well.
        EXPECT_EQ(t.Rows() - 1, count);
        const QStringList filled = {QStringLiteral("Range"), QStringLiteral("Duration"),
                                    QStringLiteral("Saving Throw"), QStringLiteral("Description")};
        for (int row = 2; row <= t.Rows(); ++row) {
            const QString name = t.Data(2, row);
            for (const QString& header : filled)
                EXPECT_FALSE(t.Data(t.FindColumn(header, 1), row).trimmed().isEmpty())
                    << name.toStdString() << " " << header.toStdString();
            // Cleared before every search, so that a result left from the row before cannot pass
            // for a new one.
            clsTable* found = nullptr;
            int foundRow = 0;
            // The key joins level, type and name with semicolons, as in "1;Mage;Sleep", and has to
            // lead back to the very row it was built from.
            EXPECT_TRUE(GlobalFunctions::FindSpell(t.Data(1, row) + u';' + type + u';' + name,
                                                   found, foundRow))
                << name.toStdString();
            EXPECT_EQ(foundRow, row) << name.toStdString();
        }
    }
    EXPECT_EQ(TeskErrorHandler::HandledCount(), 0);
}

// The folder of the reference facts the tables are generated from, kept in
// the repository beside the generator.
QString FactsFolder() {
    return QStringLiteral(VELD_SOURCE_APPDATA) + QStringLiteral("../scripts/refdata/facts/");
}

TEST_F(ShippedData, TurnUndeadIsTheHandbooksTable) {
    const QString folder = FactsFolder();
    QFile file(folder + QStringLiteral("rules.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    const QJsonObject turn = QJsonDocument::fromJson(file.readAll())
                                 .object()
                                 .value(QStringLiteral("turn_undead"))
                                 .toObject();
    const QJsonArray columns = turn.value(QStringLiteral("level_columns")).toArray();
    const QJsonArray rows = turn.value(QStringLiteral("rows")).toArray();
    const clsTable& t = *g_oTables->GetTableByNode(QStringLiteral("Turn Undead"));
    // The table has one column more than the facts, for the names of the undead, and one row more,
    // for the headers.
    ASSERT_EQ(t.Cols(), columns.size() + 1);
    ASSERT_EQ(t.Rows(), rows.size() + 1);
    // The facts count from 0 and the table from 1 with its headers in row 1, so entry 0 belongs to
    // column 2. The rows below are shifted by 2 for the same reason.
    for (int col = 0; col < columns.size(); ++col)
        EXPECT_EQ(t.Data(col + 2, 1), columns.at(col).toString());
    int cells = 0;
    for (int row = 0; row < rows.size(); ++row) {
        const QJsonArray codes = rows.at(row).toObject().value(QStringLiteral("codes")).toArray();
        for (int col = 0; col < codes.size(); ++col) {
            const QJsonValue code = codes.at(col);
            // A code is either a number or a text in the JSON, while a table cell is text, so a
            // number is turned into its digits before comparing.
            const QString expected =
                code.isDouble() ? QString::number(code.toInt()) : code.toString();
            EXPECT_EQ(t.Data(col + 2, row + 2), expected)
                << t.Data(1, row + 2).toStdString() << " at " << t.Data(col + 2, 1).toStdString();
            ++cells;
        }
    }
    // The inner loop runs over the codes present, so a shortened row would go unnoticed without
    // this count. 156 is 12 level columns times 13 rows.
    EXPECT_EQ(cells, 156);
    // Every level has a column: 1 to 9 their own, then 10-11, 12-13 and 14+.
    const int expectedColumn[21] = {0,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                    11, 12, 12, 13, 13, 13, 13, 13, 13, 13};
    // The headers are matched by the rule for cells: level 11 falls into "10-11" in column 11, and
    // 20 meets "14+" in column 13. Entry 0 of the array is a filler, as levels start at 1.
    for (int level = 1; level <= 20; ++level)
        EXPECT_EQ(t.FindColumn(level, 1), expectedColumn[level]) << level;
}

TEST_F(ShippedData, EquipmentTablesHaveItemColumns) {
    const TeskKeyedList& index = g_oTables->GetIndex();
    int equipment = 0;
    for (int i = 0; i < index.Count(); ++i) {
        // The file name prefix decides which tables count as equipment, so a table named otherwise
        // is passed over here.
        if (!index.Keys().at(i).startsWith(refdata::kEquipmentPrefix))
            continue;
        ++equipment;
        const clsTable& t = File(index.Keys().at(i));
        for (const QString& header : refdata::kEquipmentHeaders)
            EXPECT_NE(t.FindColumn(header, 1), -1) << index.Keys().at(i).toStdString();
        const int weight = t.FindColumn(QStringLiteral("WEIGHT"), 1);
        const int ac = t.FindColumn(QStringLiteral("AC"), 1);
        for (int row = 2; row <= t.Rows(); ++row) {
            // When an item is made from a row, a weight or AC that is no number ends up as text in
            // the description and the field stays 0, so these cells have to be numeric.
            EXPECT_TRUE(IsNumber(t.Data(weight, row)));
            if (ac != -1)
                EXPECT_TRUE(IsNumber(t.Data(ac, row)));
        }
    }
    // An exact number: a further equipment table in the index has to be entered here, and a
    // misspelt prefix shows up as a missing one.
    EXPECT_EQ(equipment, 3);
    EXPECT_NE(File(QStringLiteral("EquipWeapons.DAT")).FindColumn(QStringLiteral("DAMAGE"), 1), -1);
    // The loop checks AC cells where the column exists, so the armor table needs its own check
    // that the column is there at all.
    EXPECT_NE(File(QStringLiteral("EquipArmor.DAT")).FindColumn(QStringLiteral("AC"), 1), -1);
}

} // namespace
