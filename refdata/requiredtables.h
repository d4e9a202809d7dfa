#pragma once
// Every reference table, header and row key that the program's rules and windows
// ask for. The shipped data must answer each of them; the data test walks this
// list, so a missing column or key fails a test instead of a roll at the table.
// Add a line here whenever code starts asking a table for something new.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace refdata {

struct RequiredTable {
    QString name;            // node name, or file name when byFile
    bool byFile = false;     // asked for by file name (GetTableByFile)
    QStringList headers;     // found with FindColumn(header, 1)
    QVariantList rowKeys;    // found with FindRow(key, 1)
    QVariantList columnKeys; // found with FindColumn(key, 1) (level columns)
    int minColumns = 1;      // columns read by position
    int exactDataRows = 0;   // when above 0: the number of data rows
};

inline QVariantList Numbers(int from, int to) {
    QVariantList keys;
    for (int n = from; n <= to; ++n)
        keys << n;
    return keys;
}

// The exceptional-strength keys the character record builds: "18/" and the
// percentile as typed (two digits, "00" for 100) or as the DM window lists it.
inline QVariantList StrengthKeys() {
    QVariantList keys = Numbers(3, 25);
    for (int pct = 1; pct <= 99; ++pct)
        keys << QStringLiteral("18/%1").arg(pct, 2, 10, QLatin1Char('0'));
    keys << QStringLiteral("18/00") << QStringLiteral("18/01-50") << QStringLiteral("18/51-75")
         << QStringLiteral("18/76-90") << QStringLiteral("18/91-99");
    return keys;
}

inline const QStringList kClassGroups = {QStringLiteral("Wizard"), QStringLiteral("Rogue"),
                                         QStringLiteral("Priest"), QStringLiteral("Warrior")};
// Level and saving-throw tables of the classes a new player database holds.
inline const QStringList kLevelTables = {
    QStringLiteral("MageLevels.DAT"),   QStringLiteral("ThiefLevels.DAT"),
    QStringLiteral("PriestLevels.DAT"), QStringLiteral("WorriorLevels.DAT"),
    QStringLiteral("DruidLevels.DAT"),  QStringLiteral("PaladinLevels.DAT")};
inline const QStringList kSaveTables = {
    QStringLiteral("MageSaves.DAT"), QStringLiteral("ThiefSaves.DAT"),
    QStringLiteral("PriestSaves.DAT"), QStringLiteral("WorriorSaves.DAT"),
    QStringLiteral("ClericSaves.DAT")};
inline const QStringList kClassSpellPointTables = {
    QStringLiteral("PaladinSpellPoints.DAT"), QStringLiteral("RangerSpellPoints.DAT"),
    QStringLiteral("BardSpellPoints.DAT"), QStringLiteral("SpecialistSpellPoints.DAT")};
inline const QStringList kSpellHeaders = {QStringLiteral("Level"), QStringLiteral("Spell"),
                                          QStringLiteral("Spl Pts"), QStringLiteral("Macro")};

inline std::vector<RequiredTable> RequiredTables() {
    auto groups = [] {
        QVariantList keys;
        for (const QString& g : kClassGroups)
            keys << g;
        return keys;
    };
    std::vector<RequiredTable> list = {
        // Ability adjustments of the combat values and the sheet.
        {QStringLiteral("Strength"),
         false,
         {QStringLiteral("Hit Prob."), QStringLiteral("Damage Adj.")},
         StrengthKeys(),
         {},
         3,
         0},
        {QStringLiteral("Dexterity"),
         false,
         {QStringLiteral("Defensive Adj."), QStringLiteral("Reaction Adj.")},
         Numbers(3, 25),
         {},
         3,
         0},
        {QStringLiteral("Intelligence.DAT"),
         true,
         {QStringLiteral("# of Lang.")},
         Numbers(3, 25),
         {},
         2,
         0},
        // THAC0 of level L in column L + 1.
        {QStringLiteral("THACOs"), false, {}, groups(), {}, 21, 0},
        {QStringLiteral("Turn Undead"), false, {}, {}, Numbers(1, 20), 2, 0},
        // Proficiencies, specialisation and languages.
        {QStringLiteral("Table34_ProficiencySlots.DAT"), true, {}, groups(), {}, 6, 0},
        {QStringLiteral("Table37_Proficiencies.DAT"), true, {}, {}, {}, 3, 0},
        {QStringLiteral("Table37_WeaponProficiencies.DAT"),
         true,
         {},
         {QStringLiteral("Single Weapon Proficiency")},
         {},
         2,
         0},
        // A column per specialty group that the weapon proficiency table names.
        {QStringLiteral("Table35_SpecialistAttacksPerRound.DAT"),
         true,
         {QStringLiteral("Melee Weapon"), QStringLiteral("Light Crossbow"),
          QStringLiteral("Heavy Crossbow"), QStringLiteral("Thrown Dagger"),
          QStringLiteral("Thrown Dart"), QStringLiteral("Bow"), QStringLiteral("Other Missile")},
         Numbers(1, 20),
         {},
         2,
         0},
        {QStringLiteral("SpecialistBonuses.DAT"), true, {}, Numbers(0, 4), {}, 5, 5},
        {QStringLiteral("Languages.DAT"), true, {}, {}, {}, 1, 0},
        // Spell points of the auto-leveler.
        {QStringLiteral("MageSpellPoints.DAT"),
         true,
         {QStringLiteral("Spell Points")},
         Numbers(1, 20),
         {},
         2,
         0},
        {QStringLiteral("PriestSpellPoints.DAT"),
         true,
         {QStringLiteral("Spell Points")},
         Numbers(1, 20),
         {},
         2,
         0},
        {QStringLiteral("MageIntelliganceSpellPointBonus.DAT"),
         true,
         {QStringLiteral("Bonus Spell Points")},
         Numbers(3, 25),
         {},
         2,
         0},
        {QStringLiteral("PriestWisdomSpellPointBonus.DAT"),
         true,
         {},
         Numbers(3, 25),
         Numbers(1, 20),
         2,
         0},
        // Spells, by file and by node (both must give the same table).
        {QStringLiteral("MageSpells.DAT"), true, kSpellHeaders, {}, {}, 3, 0},
        {QStringLiteral("PriestSpells.DAT"), true, kSpellHeaders, {}, {}, 3, 0},
        {QStringLiteral("Mage Spells"), false, kSpellHeaders, {}, {}, 3, 0},
        {QStringLiteral("Priest Spells"), false, kSpellHeaders, {}, {}, 3, 0},
        // Monsters: the minion maker reads columns 1 to 12; the combat map's tree
        // reads the pictures by file name (an empty cell: no picture).
        {QStringLiteral("Monster Manual"), false, {QStringLiteral("Creature")}, {}, {}, 12, 0},
        {QStringLiteral("Monsters.DAT"), true, {QStringLiteral("Picture")}, {}, {}, 12, 0},
    };
    // Row r holds level r - 1, column 2 the experience; the last row also the
    // experience of each level past it.
    for (const QString& file : kLevelTables)
        list.push_back({file, true, {QStringLiteral("Exp. Per Level Past 20")}, {}, {}, 2, 20});
    // The spell points of the classes with tables of their own.
    for (const QString& file : kClassSpellPointTables)
        list.push_back({file, true, {QStringLiteral("Spell Points")}, Numbers(1, 20), {}, 2, 20});
    for (const QString& file : kSaveTables) // columns 2 to 6: the five saves
        list.push_back({file, true, {}, Numbers(1, 20), {}, 6, 0});
    return list;
}

// Equipment tables are those whose file names begin with "Equip"; an item is
// made from a row's COST, PICTURE, WEIGHT, DAMAGE and AC cells.
inline const QString kEquipmentPrefix = QStringLiteral("Equip");
inline const QStringList kEquipmentHeaders = {QStringLiteral("COST"), QStringLiteral("PICTURE"),
                                              QStringLiteral("WEIGHT")};

} // namespace refdata
