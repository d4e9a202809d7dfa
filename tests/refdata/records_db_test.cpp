// Items, spell books and classes in the player database.

#include "refdata/clsclasses.h"
#include "refdata/clsitems.h"
#include "refdata/clsspells.h"
#include "tests/core/playerdbfolder.h"

namespace {

using ItemRows = PlayerDbFolder;

TEST_F(ItemRows, SaveAndLoadRoundTrip) {
    clsItem item;
    // A name is stored trimmed with one blank added and trimmed again on loading, so the outer
    // blanks do not survive the round trip. An empty description is therefore stored as a single
    // blank.
    item.m_sIdentifiedName = "  Long Sword  ";
    item.m_sDescription = "";
    // Macros and weapon texts have to keep their outer blanks and non-ASCII letters, unlike the
    // name, since those are part of the text.
    item.m_sMacros = "  two<IM ö>blanks  ";
    item.m_sWeapon_Text = " swings ";
    item.m_nCharID = 4;
    item.m_nWeapon_DiceSides = 8;
    item.m_bIdentified = false;
    item.IsWeapon(true);
    item.Save(g_oDB);
    // Save writes the key of the new row back into the item. Loading the row below and updating it
    // later both depend on that key.
    ASSERT_GT(item.m_nItemID, 0);
    EXPECT_EQ(Column("SELECT IdentifiedName FROM CharacterItems").value(0).toString(),
              u"Long Sword ");
    EXPECT_EQ(Column("SELECT Description FROM CharacterItems").value(0).toString(), u" ");

    clsItem back;
    back.Load(g_oDB, item.m_nItemID);
    EXPECT_EQ(back.m_nItemID, item.m_nItemID);
    EXPECT_EQ(back.m_sIdentifiedName, u"Long Sword");
    EXPECT_EQ(back.m_sDescription, QString());
    EXPECT_EQ(back.m_sMacros, item.m_sMacros);
    EXPECT_EQ(back.m_sWeapon_Text, item.m_sWeapon_Text);
    EXPECT_EQ(back.m_nCharID, 4);
    EXPECT_EQ(back.m_nWeapon_DiceSides, 8);
    EXPECT_FALSE(back.m_bIdentified);
    EXPECT_TRUE(back.IsWeapon());
    EXPECT_EQ(back.m_sGUID, item.m_sGUID); // the row keeps its GUID for the run

    back.m_nWeight = 7;
    back.Save(g_oDB); // a loaded item updates its row
    // A list with one value also shows that the second Save added no row.
    EXPECT_EQ(Column("SELECT Weight FROM CharacterItems"), QVariantList{7});
    back.Delete(g_oDB);
    EXPECT_TRUE(Column("SELECT ItemID FROM CharacterItems").isEmpty());
}

TEST_F(ItemRows, ItemFromTextIsInsertedAsNewRow) {
    clsItem stored;
    stored.Save(g_oDB);
    clsItem source;
    source.m_nItemID = 57;
    clsItem fromText;
    // The text form carries the key 57 along, but an item read from text stands for no row in this
    // database. Save must insert it under a fresh key and not try to update row 57.
    fromText.DeSerialize(source.Serialize());
    EXPECT_EQ(fromText.m_nItemID, 57);
    fromText.Save(g_oDB);
    EXPECT_NE(fromText.m_nItemID, 57);
    EXPECT_EQ(Column("SELECT COUNT(*) FROM CharacterItems"), QVariantList{2});

    clsItem never;
    // An item that was not saved has no row, so deleting it must leave the two others alone.
    never.Delete(g_oDB);
    EXPECT_EQ(Column("SELECT COUNT(*) FROM CharacterItems"), QVariantList{2});
}

TEST_F(ItemRows, ListLoadsTheCharactersRows) {
    for (int owner : {3, 3, 5}) {
        clsItem item;
        item.m_nCharID = owner;
        item.m_sIdentifiedName = QStringLiteral("Item of %1").arg(owner);
        item.Save(g_oDB);
    }
    clsItems list;
    // This unsaved item has to be gone after Load, which replaces the contents of the list and
    // does not add to them. Hence the count of 2 and not 3.
    list.Add(std::make_shared<clsItem>());
    list.Load(g_oDB, 3);
    ASSERT_EQ(list.Col().Count(), 2);
    EXPECT_EQ(list.Col().At(1)->m_sIdentifiedName, u"Item of 3");
    // Positions count from 1, so this is the second item. Saving the list writes the change to
    // that row, and the first keeps its 0.
    list.Col().At(2)->m_nCharges = 9;
    list.Save(g_oDB);
    EXPECT_EQ(Column("SELECT nCharges FROM CharacterItems WHERE CharacterID = 3"),
              (QVariantList{0, 9}));
    // A character without items has to empty the list; the items of character 3 must not stay
    // behind.
    list.Load(g_oDB, 99);
    EXPECT_EQ(list.Col().Count(), 0);
}

using SpellRows = PlayerDbFolder;

// Level, quantity and cost are neighbouring ints, so swapping two of them in a call would still
// compile.
std::shared_ptr<clsSpell> Spell(const QString& type, const QString& name, int level, int qty,
                                int cost) {
    auto s = std::make_shared<clsSpell>();
    s->sSpellType = type;
    s->sSpellName = name;
    s->nSpellLevel = level;
    s->nSpellQuantity = qty;
    s->nCost = cost;
    return s;
}

TEST_F(SpellRows, SaveAndLoadRoundTrip) {
    clsSpells book;
    // Character 8 has no rows yet, but this Load tells the book whose it is: Save takes no
    // character and stores the spells under the one loaded last.
    book.Load(g_oDB, 8);
    book.AddSpell(Spell("Mage", "Sleep", 1, 2, 2));
    book.AddSpell(Spell("Priest", " Bless ", 1, 1, 1));
    book.Save(g_oDB);
    clsSpells back;
    back.Load(g_oDB, 8);
    ASSERT_EQ(back.Col().Count(), 2);
    // A spell name keeps its outer blanks in the database, unlike the name of an item.
    EXPECT_EQ(back.Col().At(2)->sSpellName, u" Bless ");
    EXPECT_EQ(back.Col().At(1)->nSpellQuantity, 2);
    // The total is 2 + 1 = 3 and not 2 * 2 + 1 = 5, so quantity and cost are not multiplied.
    EXPECT_EQ(back.SPUsed(), 3);
    // The search ignores the blanks around the stored name " Bless " but not its case, so "bless"
    // in the next line finds nothing.
    EXPECT_EQ(back.FindSpell("Bless", "Priest"), back.Col().At(2));
    EXPECT_EQ(back.FindSpell("bless", "Priest"), nullptr);

    back.RemoveSpell(back.Col().At(1));
    // The second spell has moved up to position 1 after the first removal.
    back.RemoveSpell(back.Col().At(1));
    back.Save(g_oDB); // an empty book deletes every row of its character
    EXPECT_TRUE(Column("SELECT SpellName FROM Spells WHERE CharacterID = 8").isEmpty());
}

TEST_F(SpellRows, LegacyPrefixesAsATable) {
    // A stored name may carry its type as a prefix. The prefix is cut off and becomes the type,
    // even against the type column, and a bare prefix leaves an empty name. Case matters:
    // "magespellLight" stays whole and has no type.
    const struct {
        const char* storedName;
        QVariant storedType;
        const char* name;
        const char* type;
    } cases[] = {
        {"MageSpellMagic Missile", QVariant(), "Magic Missile", "Mage"},
        {"MageSpell", QVariant(), "", "Mage"},
        {"PriestSpellCure Light Wounds", QVariant(), "Cure Light Wounds", "Priest"},
        {"MageSpellShield", "Priest", "Shield", "Mage"}, // the prefix wins
        {"magespellLight", QVariant(), "magespellLight", ""},
        {"Haste", "Mage", "Haste", "Mage"},
    };
    // The rows are written with plain SQL because Save would store the current form. The NULL cost
    // has to be read as 0.
    for (const auto& c : cases)
        g_oDB->Execute("INSERT INTO Spells (CharacterID, SpellName, SpellQuantity, SpellLevel, "
                       "Cost, SpellType) VALUES (2, ?, 1, 3, NULL, ?)",
                       {QString::fromUtf8(c.storedName), c.storedType});
    clsSpells book;
    book.Load(g_oDB, 2);
    ASSERT_EQ(book.Col().Count(), int(std::size(cases)));
    for (int i = 0; i < book.Col().Count(); ++i) {
        // The list counts from 1 and the cases from 0, hence i + 1. The comparison relies on rows
        // being loaded in the order in which they were inserted.
        EXPECT_EQ(book.Col().At(i + 1)->sSpellName, QString::fromUtf8(cases[i].name)) << i;
        EXPECT_EQ(book.Col().At(i + 1)->sSpellType, QString::fromUtf8(cases[i].type)) << i;
        EXPECT_EQ(book.Col().At(i + 1)->nCost, 0);
    }
    book.Save(g_oDB); // stored in the current form from now on
    EXPECT_EQ(Column("SELECT SpellName FROM Spells WHERE CharacterID = 2").value(0).toString(),
              u"Magic Missile");
    EXPECT_EQ(Column("SELECT SpellType FROM Spells WHERE CharacterID = 2").value(0).toString(),
              u"Mage");
}

TEST_F(SpellRows, NullNameStopsTheLoadKeepingEarlierRows) {
    g_oDB->Execute("INSERT INTO Spells (CharacterID, SpellName, SpellQuantity) VALUES (4, 'A', 1)");
    g_oDB->Execute(
        "INSERT INTO Spells (CharacterID, SpellName, SpellQuantity) VALUES (4, NULL, 1)");
    g_oDB->Execute("INSERT INTO Spells (CharacterID, SpellName, SpellQuantity) VALUES (4, 'C', 1)");
    clsSpells book;
    book.Load(g_oDB, 4);
    // Loading ends at the row without a name: "A" before it stays in the book, and "C" after it is
    // not reached although that row is sound.
    ASSERT_EQ(book.Col().Count(), 1);
    EXPECT_EQ(book.Col().At(1)->sSpellName, u"A");
}

TEST_F(SpellRows, AFailedSaveLeavesTheStoredBookWhole) {
    clsSpells book;
    book.Load(g_oDB, 6);
    book.AddSpell(Spell("Mage", "Sleep", 1, 1, 2));
    book.AddSpell(Spell("Mage", "Light", 1, 1, 1));
    book.Save(g_oDB);
    // The trigger makes SQLite refuse one particular spell, so the save fails while it is writing
    // rows.
    g_oDB->Execute("CREATE TRIGGER refuse BEFORE INSERT ON Spells WHEN NEW.SpellName = 'Boom' "
                   "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    book.AddSpell(Spell("Mage", "Boom", 2, 1, 3));
    // Saving replaces the character's rows, so a failure halfway has to undo the removal of the
    // old ones too. The error does not reach the caller.
    book.Save(g_oDB);
    EXPECT_EQ(Column("SELECT SpellName FROM Spells WHERE CharacterID = 6 ORDER BY SpellName"),
              (QVariantList{"Light", "Sleep"}));
    // A transaction left open would take in the writes that follow, so the failed save has to
    // close its own.
    EXPECT_EQ(g_oDB->TransactionDepth(), 0);
}

using ClassRows = PlayerDbFolder;

TEST_F(ClassRows, ClassesFromTheTemplate) {
    clsClasses classes;
    classes.Init(g_oDB);
    // A second Init must not add the classes again; the count below would show any doubling.
    classes.Init(g_oDB);
    const auto& seeds = PlayerDatabase::SeedClasses();
    ASSERT_EQ(classes.Count(), int(seeds.size()));
    for (const auto& seed : seeds) {
        const auto c = classes.GetClassByID(seed.id);
        ASSERT_TRUE(c) << seed.id;
        EXPECT_EQ(c->m_sClassName, seed.name);
        EXPECT_EQ(c->m_sTHACO, seed.thaco);
        EXPECT_EQ(c->m_sSaves, seed.saves);
        EXPECT_EQ(c->m_sLevels, seed.levels);
        EXPECT_EQ(c->m_bMageSpells, seed.mageSpells);
        EXPECT_EQ(c->m_bPriestSpells, seed.priestSpells);
        EXPECT_EQ(c->m_sProficiencies, seed.proficiencies);
        EXPECT_EQ(c->m_nCritOn, seed.critOn);
    }
    EXPECT_EQ(classes.GetClassByID(99), nullptr);

    std::vector<std::pair<QString, QString>> entries;
    // The first member is left empty, so the entries have to arrive through the second callback
    // alone. Its text is the class name and its key the class number as text.
    classes.PopulateWithList(
        {{}, [&](const QString& text, const QString& key) { entries.emplace_back(text, key); }});
    ASSERT_EQ(entries.size(), seeds.size());
    EXPECT_EQ(entries[0].first, seeds[0].name);
    EXPECT_EQ(entries[0].second, QString::number(seeds[0].id));
}

TEST_F(ClassRows, SaveInsertsThenUpdatesAndAddClassWins) {
    auto c = std::make_shared<clsClass>();
    c->m_sClassName = "Witch";
    c->m_sTHACO = "Wizard";
    c->m_bMageSpells = true;
    c->m_nCritOn = 19;
    c->Save(g_oDB);
    const int id = c->m_nClassID;
    EXPECT_GT(id, 9);
    // The class now has its key, so the next Save has to update that row. The query by the same id
    // shows the new name there.
    c->m_sClassName = "Hedge Witch";
    c->Save(g_oDB);
    EXPECT_EQ(c->m_nClassID, id);
    EXPECT_EQ(Column("SELECT sClassName FROM Classes WHERE nClassID = ?", {id}),
              QVariantList{"Hedge Witch"});

    clsClasses classes;
    classes.Init(g_oDB);
    classes.AddClass(c);
    // This compares pointers: the lookup has to return the very object that was added, so later
    // changes to it are seen through the list.
    EXPECT_EQ(classes.GetClassByID(id), c);
    classes.AddClass(c); // the same key twice: refused
    EXPECT_EQ(classes.Count(), 11);

    // Rows may lack a value for this column; a NULL reads as 0 and does not break the load.
    g_oDB->Execute("UPDATE Classes SET nCritOn = NULL WHERE nClassID = ?", {id});
    clsClass loaded;
    loaded.Load(g_oDB, id);
    EXPECT_EQ(loaded.m_sClassName, u"Hedge Witch");
    EXPECT_EQ(loaded.m_nCritOn, 0);
}

} // namespace
