/*
 * Creates player database files with the table layouts of older schema versions, filled with
 * characters and items the caller gives. Build starts from the version 12 layout and applies the
 * later steps up to the version asked for. The steps are cumulative and must run in ascending
 * order, since each alters or drops what earlier ones left. Rows go in between the steps, at the
 * point where the columns they fill exist, and the version number is written last.
 * BuildWithoutVersion makes a file whose DBInfo table lacks the Version column.
 */
#include "oldlayouts.h"

#include <QStringList>

namespace oldlayouts {
namespace {

// Order matters within a list: some statements drop a table or column and then create one of the
// same name.
void run(veld::Connection& db, const QStringList& statements) {
    for (const QString& s : statements)
        db.Execute(s);
}

// Version 12: the base tables, the old class and reference columns, the table
// Items and an old CharacterItems.
void version12(veld::Connection& db, const std::vector<OldCharacter>& characters) {
    // PlayerInfo gets its single row here, with a NULL password. The 'Old sword' row is seen only
    // in layouts below 15, because the next step empties Items.
    run(db, {
                "CREATE TABLE DBInfo (Version INTEGER)",
                "CREATE TABLE PlayerInfo (Password TEXT)",
                "INSERT INTO PlayerInfo (Password) VALUES (NULL)",
                "CREATE TABLE CharacterInfo (CharacterID INTEGER PRIMARY KEY AUTOINCREMENT, "
                "Name TEXT, MaxHP INTEGER, HP INTEGER, SP INTEGER, MaxSP INTEGER, "
                "Experience1 INTEGER, Level1 INTEGER, ExpForNextLevel1 INTEGER, Strength INTEGER, "
                "ExceptionalStr TEXT, Dexterity INTEGER, Constitution INTEGER, "
                "Intelligence INTEGER, Wisdom INTEGER, Charisma INTEGER, Comliness INTEGER, "
                "Perception INTEGER, Para_Pois_Death INTEGER, Rod_Staff_Wand INTEGER, "
                "Petrification_Polymorph INTEGER, BreathWeapon INTEGER, Spell INTEGER, "
                "PhysicalAge INTEGER, ActualAge INTEGER, Race TEXT, Height INTEGER, "
                "Weight INTEGER, DistinguishingMarks TEXT, EyeColor TEXT, HairColor TEXT, "
                "THAC0 INTEGER, AC INTEGER, Notes TEXT, CharPicture TEXT, Sex TEXT, "
                "Alignment TEXT, CombatNumDice1 INTEGER, CombatDice1 INTEGER, "
                "CombatDamagePlus1 INTEGER, CombatTHACOBonus1 INTEGER, "
                "CombatNumOfAttacks1 INTEGER, CombatNumOfAttacksEvery1 INTEGER, "
                "CombatACBonus INTEGER, CombatInitModifier INTEGER, Font TEXT, "
                "FontColor INTEGER, Class1 TEXT, OnlineRefLevel TEXT, OnlineRefSave TEXT, "
                "OnlineRefTHACO TEXT)",
                "CREATE TABLE Spells (CharacterID INTEGER, SpellName TEXT, "
                "SpellQuantity INTEGER, SpellLevel INTEGER, Cost INTEGER)",
                "CREATE TABLE Items (Name TEXT, Value TEXT, Weight INTEGER, Bulk INTEGER, "
                "DetectsAsMagic INTEGER, TypeOfMagic TEXT, ToHitBonus INTEGER, "
                "DamageBonus INTEGER, ACBonus INTEGER, SavingThrowBonus INTEGER)",
                "CREATE TABLE CharacterItems (CharacterID INTEGER, ItemName TEXT)",
                "INSERT INTO Items (Name, Value) VALUES ('Old sword', '3 gp')",
            });
    // The table is new, so the characters get the ids 1, 2, 3 and so on in the order of the
    // vector; an item's characterId has to follow that numbering. HP is 7 for each of them, and
    // columns not named here stay NULL.
    for (const OldCharacter& c : characters)
        db.Execute(QStringLiteral("INSERT INTO CharacterInfo (Name, HP, Class1) VALUES (?, 7, ?)"),
                   {c.name, c.class1});
}

// Version 15: second class and attack columns, Items emptied and renewed.
void version15(veld::Connection& db, const std::vector<OldCharacter>& characters) {
    // Changes Items in place: its rows go, and Name is dropped and added again, which moves it to
    // the end of the column order. CharacterID needs its default because SQLite refuses to add a
    // NOT NULL column without a non-null one. CharacterItems is dropped here, which leaves its
    // name free for the version 29 step.
    run(db, {
                "ALTER TABLE CharacterInfo ADD COLUMN Experience2 INTEGER",
                "ALTER TABLE CharacterInfo ADD COLUMN Level2 INTEGER",
                "ALTER TABLE CharacterInfo ADD COLUMN ExpForNextLevel2 INTEGER",
                "ALTER TABLE CharacterInfo ADD COLUMN Class2 TEXT",
                "ALTER TABLE CharacterInfo ADD COLUMN CombatNumDice2 INTEGER",
                "ALTER TABLE CharacterInfo ADD COLUMN CombatDice2 INTEGER",
                "ALTER TABLE CharacterInfo ADD COLUMN CombatDamagePlus2 INTEGER",
                "ALTER TABLE CharacterInfo ADD COLUMN CombatTHACOBonus2 INTEGER",
                "ALTER TABLE CharacterInfo ADD COLUMN CombatNumOfAttacks2 INTEGER",
                "ALTER TABLE CharacterInfo ADD COLUMN CombatNumOfAttacksEvery2 INTEGER",
                "DROP TABLE CharacterItems",
                "DELETE FROM Items",
                "ALTER TABLE Items ADD COLUMN Description TEXT",
                "ALTER TABLE Items ADD COLUMN CharacterID INTEGER NOT NULL DEFAULT 0",
                "ALTER TABLE Items DROP COLUMN Name",
                "ALTER TABLE Items ADD COLUMN Name TEXT",
            });
    // The rows exist since the version 12 step, so this only updates them, finding them by name.
    // Names should therefore be unique: with two characters called "Ann", both rows end up with
    // the class2 of the later one.
    for (const OldCharacter& c : characters)
        db.Execute(QStringLiteral("UPDATE CharacterInfo SET Class2 = ? WHERE Name = ?"),
                   {c.class2, c.name});
}

// Version 22: the item columns of 15-16, the classes, the spell type.
void version22(veld::Connection& db) {
    // Replaces the class names held as text by ids into the new table Classes. Nothing is carried
    // over: Class1 and Class2 are dropped and the id columns stay NULL, so the classes of an
    // OldCharacter can be read only in layouts below 22. The class rows are numbered from 1 in the
    // order listed, 'Mage' being 1 and 'Bard' 9.
    run(db, {
                "ALTER TABLE Items ADD COLUMN bIdentified INTEGER",
                "ALTER TABLE Items ADD COLUMN sNewValue TEXT",
                "ALTER TABLE Items ADD COLUMN sPicture TEXT",
                "CREATE TABLE Classes (nClassID INTEGER PRIMARY KEY AUTOINCREMENT, "
                "sClassName TEXT, sTHACO TEXT, sSaves TEXT, sLevels TEXT, bMageSpells INTEGER, "
                "bPriestSpells INTEGER)",
                "ALTER TABLE CharacterInfo ADD COLUMN nClass1ID INTEGER",
                "ALTER TABLE CharacterInfo ADD COLUMN nClass2ID INTEGER",
                "ALTER TABLE CharacterInfo DROP COLUMN Class1",
                "ALTER TABLE CharacterInfo DROP COLUMN OnlineRefLevel",
                "ALTER TABLE CharacterInfo DROP COLUMN OnlineRefSave",
                "ALTER TABLE CharacterInfo DROP COLUMN Class2",
                "ALTER TABLE CharacterInfo DROP COLUMN OnlineRefTHACO",
                "ALTER TABLE Spells ADD COLUMN SpellType TEXT",
                "INSERT INTO Classes (sClassName, sTHACO, sSaves, sLevels, bMageSpells, "
                "bPriestSpells) VALUES ('Mage', 'Wizard', 'MageSaves.DAT', 'MageLevels.DAT', 1, "
                "0), ('Theif', 'Rogue', 'ThiefSaves.DAT', 'ThiefLevels.DAT', 0, 0), ('Priest', "
                "'Priest', 'PriestSaves.DAT', 'PriestLevels.DAT', 0, 1), ('Worrior', 'Warrior', "
                "'WorriorSaves.DAT', 'WorriorLevels.DAT', 0, 0), ('Druid', 'Priest', "
                "'ClericSaves.DAT', 'DruidLevels.DAT', 0, 1), ('Paladin', 'Warrior', "
                "'WorriorSaves.DAT', 'PaladinLevels.DAT', 0, 1), ('Ranger', 'Warrior', "
                "'WorriorSaves.DAT', 'PaladinLevels.DAT', 0, 1), ('Illusionist', 'Wizard', "
                "'MageSaves.DAT', 'MageLevels.DAT', 1, 0), ('Bard', 'Rogue', 'ThiefSaves.DAT', "
                "'ThiefLevels.DAT', 1, 0)",
            });
}

// Version 23: proficiencies and languages.
void version23(veld::Connection& db) {
    // The UPDATE has no WHERE, so the nine classes from the version 22 step get the same text. The
    // two new character columns stay NULL.
    run(db, {
                "ALTER TABLE Classes ADD COLUMN sProficiencies TEXT",
                "UPDATE Classes SET sProficiencies = 'General, '",
                "ALTER TABLE CharacterInfo ADD COLUMN sProficiencies TEXT",
                "ALTER TABLE CharacterInfo ADD COLUMN sLanguages TEXT",
            });
}

// Version 29: the item table of 24-25, weapons, critical hits, loaded flags.
void version29(veld::Connection& db) {
    // Items goes with all its rows, and nothing is copied into the new CharacterItems, which
    // starts empty. Creating that table works only because the version 15 step dropped the old one
    // of the same name. DetectsAsMagic is NOT NULL without a default, so whoever inserts an item
    // must give a value for it.
    run(db, {
                "DROP TABLE Items",
                "CREATE TABLE CharacterItems (ItemID INTEGER PRIMARY KEY AUTOINCREMENT, "
                "Weight INTEGER, Bulk INTEGER, sNewValue TEXT, DetectsAsMagic INTEGER NOT NULL, "
                "TypeOfMagic TEXT, ToHitBonus INTEGER, InitBonus INTEGER, ACBonus INTEGER, "
                "SavingThrowBonus INTEGER, Description TEXT, CharacterID INTEGER, "
                "IdentifiedName TEXT, UnIdentifiedName TEXT, bIdentified INTEGER, "
                "sPicture TEXT, bActive INTEGER, nType INTEGER, nWeapon_NumDice INTEGER, "
                "nWeapon_DiceSides INTEGER, nWeapon_Damage INTEGER, sWeapProfType TEXT)",
                "ALTER TABLE CharacterInfo ADD COLUMN nWeaponID1 INTEGER",
                "ALTER TABLE CharacterInfo ADD COLUMN nWeaponID2 INTEGER",
                "ALTER TABLE CharacterInfo ADD COLUMN nCombatDamageBonus INTEGER",
                "ALTER TABLE Classes ADD COLUMN nCritOn INTEGER",
                "ALTER TABLE CharacterInfo ADD COLUMN bLoadedLastTime INTEGER",
                "ALTER TABLE CharacterInfo ADD COLUMN sWeapProf TEXT",
            });
}

// Version 36: maps, charges, item macros, distribution notes.
void version36(veld::Connection& db) {
    // Both map tables start empty. MapItems refers to a map by nMapID alone, with no foreign key
    // declared. The columns added to older tables are NULL in the rows already there.
    run(db, {
                "CREATE TABLE Maps (nMapID INTEGER PRIMARY KEY AUTOINCREMENT, sPicture TEXT, "
                "sName TEXT, sDescription TEXT, nPartyX INTEGER, nPartyY INTEGER, "
                "nVersion INTEGER, sGUID TEXT, nLenEqualOneDay REAL)",
                "CREATE TABLE MapItems (nMapItemID INTEGER PRIMARY KEY AUTOINCREMENT, "
                "nMapID INTEGER, sName TEXT, sDescription TEXT, sHistory TEXT, sPicture TEXT, "
                "nX INTEGER, nY INTEGER, nWidth INTEGER, nHeight INTEGER)",
                "ALTER TABLE CharacterInfo ADD COLUMN nMR INTEGER",
                "ALTER TABLE CharacterItems ADD COLUMN nCharges INTEGER",
                "ALTER TABLE CharacterItems ADD COLUMN sMacros TEXT",
                "ALTER TABLE PlayerInfo ADD COLUMN sDistributionNotes TEXT",
            });
}

} // namespace

// Needs a path where these tables do not exist yet, as they are created without IF NOT EXISTS. A
// version between two steps gets the layout of the lower one: asking for 20 runs the steps 12 and
// 15 and records 20. The open connection is handed to the caller, who can add more rows.
veld::ConnectionPtr Build(const QString& path, int version,
                          const std::vector<OldCharacter>& characters,
                          const std::vector<OldItem>& items) {
    auto db = veld::Connection::Create(path);
    version12(*db, characters);
    if (version >= 15)
        version15(*db, characters);
    if (version >= 22)
        version22(*db);
    if (version >= 23)
        version23(*db);
    // Must come after the version 15 step, which empties Items and adds CharacterID, and is
    // skipped from 29 on, where the table is gone. Items passed for a version below 15 or from 29
    // up are ignored without notice. Weight 2 and DetectsAsMagic 1 are the same for each item.
    if (version >= 15 && version < 29)
        for (const OldItem& i : items)
            db->Execute(QStringLiteral("INSERT INTO Items (Name, Value, Weight, DamageBonus, "
                                       "CharacterID, DetectsAsMagic) VALUES (?, ?, 2, ?, ?, 1)"),
                        {i.name, i.value, i.damageBonus, i.characterId});
    // Runs after the insert so that it reaches the new rows: an item with the value '3 gp' then
    // holds that text in both columns. Versions 15 to 21 have no sNewValue and are left out.
    if (version >= 22 && version < 29)
        db->Execute(QStringLiteral("UPDATE Items SET sNewValue = Value"));
    if (version >= 29)
        version29(*db);
    if (version >= 36)
        version36(*db);
    // DBInfo has been empty until now, so it ends with exactly one row, holding the number asked
    // for and not that of the last step run.
    db->Execute(QStringLiteral("INSERT INTO DBInfo (Version) VALUES (?)"), {version});
    return db;
}

// DBInfo is there and has a row, but its column is called Release, so a query for Version fails on
// the missing column instead of finding an empty table. The connection is not returned; the caller
// opens the file itself.
void BuildWithoutVersion(const QString& path) {
    auto db = veld::Connection::Create(path);
    db->Execute(QStringLiteral("CREATE TABLE DBInfo (Release INTEGER)"));
    db->Execute(QStringLiteral("INSERT INTO DBInfo VALUES (40)"));
}

} // namespace oldlayouts
