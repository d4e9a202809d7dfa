// Characters in the player database: the CharacterInfo row and the owned lists.

#include "characters/clscharacter.h"
#include "characters/clsplayer.h"
#include "tests/core/playerdbfolder.h"

namespace {

using CharacterRows = PlayerDbFolder;

// The macro is saved on its own before it is handed out, so what a test adds to a character's list
// is already stored.
std::shared_ptr<clsMacro> StoredMacro(const QString& name) {
    auto macro = std::make_shared<clsMacro>();
    macro->m_sMacroName = name;
    macro->m_sMacroCode = "x = 1";
    macro->SaveMacro(g_oDB);
    return macro;
}

TEST_F(CharacterRows, RoundTripWithItemsSpellsAndMacros) {
    clsCharacter c;
    c.sName = "Isolde";
    c.nExperience1 = 1200;
    c.nStr = 18;
    c.sExceptionalStr = "51-75";
    c.sNotes = "line one";
    c.sProficiencies = "Swimming<S>";
    c.sWeapProf = "Bow<!>1<S>";
    c.SetAttackText1(" shoots ");
    c.nClassID2 = 3;
    c.m_oFont = TeskUtility::MakeFont("Courier New", 11, true, false, false, false);
    c.m_nFontColor = 12345;
    // The first save gives the character its id, which the item below needs in its own m_nCharID.
    // The spell is given no id at all; the check after the second save shows that the character's
    // id is filled in for it.
    c.Save(g_oDB);
    ASSERT_GT(c.nCharID, 0);

    // The lists of a character stored once save under its real id.
    auto spell = std::make_shared<clsSpell>();
    spell->sSpellType = "Mage";
    spell->sSpellName = "Sleep";
    spell->nSpellLevel = 1;
    spell->nSpellQuantity = 2;
    c.m_oSpells.AddSpell(spell);
    auto item = std::make_shared<clsItem>();
    item->m_sIdentifiedName = "Bow";
    item->m_nCharID = c.nCharID;
    c.m_oItems.Add(item);
    c.m_oMacros.Add(StoredMacro("Volley"));
    c.Save(g_oDB);
    EXPECT_EQ(Column("SELECT CharacterID FROM Spells"), QVariantList{c.nCharID});

    clsCharacter back;
    back.Load(g_oDB, c.nCharID);
    EXPECT_EQ(back.nCharID, c.nCharID);
    EXPECT_EQ(back.sName, u"Isolde");
    EXPECT_EQ(back.nExperience1, 1200);
    EXPECT_EQ(back.sExceptionalStr, u"51-75");
    EXPECT_EQ(back.sNotes, u"line one");
    EXPECT_EQ(back.sProficiencies, u"Swimming<S>");
    EXPECT_EQ(back.sWeapProf, u"Bow<!>1<S>");
    // Both outer blanks of the attack text must survive storing, unlike the padding that loading
    // removes from other texts.
    EXPECT_EQ(back.StoredAttackText1(), u" shoots ");
    EXPECT_EQ(back.nClassID2, 3);
    EXPECT_EQ(back.m_oFont.family(), u"Courier New");
    EXPECT_TRUE(back.m_oFont.bold());
    EXPECT_EQ(back.m_nFontColor, 12345);
    EXPECT_FALSE(back.bWillAttackParty);
    // These collections count from 1, so At(1) is the first entry.
    ASSERT_EQ(back.m_oSpells.Col().Count(), 1);
    EXPECT_EQ(back.m_oSpells.Col().At(1)->sSpellName, u"Sleep");
    ASSERT_EQ(back.m_oItems.Col().Count(), 1);
    EXPECT_EQ(back.m_oItems.Col().At(1)->m_sIdentifiedName, u"Bow");
    ASSERT_EQ(back.m_oMacros.Col().Count(), 1);
    EXPECT_EQ(back.m_oMacros.Col().At(1)->m_sMacroName, u"Volley");
    EXPECT_NE(back.sGUID, c.sGUID); // a fresh identity each time it is built

    back.nHP = 3;
    back.Save(g_oDB); // a loaded character updates its row
    // Column returns a value for each row found, so a list of just one 3 also proves that the save
    // did not add a second row.
    EXPECT_EQ(Column("SELECT HP FROM CharacterInfo"), QVariantList{3});
}

TEST_F(CharacterRows, NewCharactersSpellsGoUnderItsNewId) {
    // This row stands in for leftovers under id 0. Spells written before the new character had its
    // id would turn up beside it, and a clean-up done under id 0 would remove it; the last check
    // catches both.
    g_oDB->Execute(
        "INSERT INTO Spells (CharacterID, SpellName, SpellQuantity) VALUES (0, 'Old', 1)");
    clsCharacter c;
    auto spell = std::make_shared<clsSpell>();
    spell->sSpellName = "Light";
    c.m_oSpells.AddSpell(spell);
    c.Save(g_oDB);
    EXPECT_EQ(Column("SELECT SpellName FROM Spells WHERE CharacterID = ?", {c.nCharID}),
              QVariantList{"Light"});
    EXPECT_EQ(Column("SELECT SpellName FROM Spells WHERE CharacterID = 0"), QVariantList{"Old"});
}

TEST_F(CharacterRows, StoredFormsAndLoadRules) {
    clsCharacter c;
    c.sName = "Bob";
    c.sNotes = "";
    c.nClassID2 = -1;
    c.Save(g_oDB);
    // Text is stored with a blank after it, so empty notes become a single blank, and a class of
    // -1 becomes NULL. Loading takes the blank off again but turns the NULL into 0, so -1 does not
    // come back.
    EXPECT_EQ(Column("SELECT Name FROM CharacterInfo"), QVariantList{"Bob "});
    EXPECT_EQ(Column("SELECT Notes FROM CharacterInfo"), QVariantList{" "});
    EXPECT_TRUE(Column("SELECT nClass2ID FROM CharacterInfo").value(0).isNull());

    // The row is changed directly to hold values that loading has to correct. Weapon 1 must keep
    // at least one die side and one attack, so its zeros become 1, while a 0 for weapon 2 is kept.
    g_oDB->Execute("UPDATE CharacterInfo SET CombatDice1 = 0, CombatNumOfAttacks1 = 0, "
                   "CombatDice2 = 0, Strength = 17, ExceptionalStr = '50 ', Race = '  Elf', "
                   "Font = NULL, FontColor = 77");
    clsCharacter back;
    back.Load(g_oDB, c.nCharID);
    EXPECT_EQ(back.sNotes, QString());
    EXPECT_EQ(back.nClassID2, 0);
    EXPECT_EQ(back.nCombatDice1, 1);
    EXPECT_EQ(back.nCombatNumOfAttacks1, 1);
    EXPECT_EQ(back.nCombatDice2, 0);
    EXPECT_EQ(back.sExceptionalStr, QString()) << "strength 17 has no exceptional strength";
    EXPECT_EQ(back.sRace, u"Elf");
    EXPECT_EQ(back.m_nFontColor, 77); // no font text: the default font, and reading goes on
    // Only the strength changes here. The exceptional value comes back as "50", which shows that
    // the earlier load ignored it without clearing it from the row.
    g_oDB->Execute("UPDATE CharacterInfo SET Strength = 18");
    back.Load(g_oDB, c.nCharID);
    EXPECT_EQ(back.sExceptionalStr, u"50");
}

TEST_F(CharacterRows, ExperienceGuardAndMinions) {
    clsCharacter c;
    c.nExperience1 = 0;
    c.nHP = 10;    // a new character's hit points are random; fix them apart from 77
    c.Save(g_oDB); // a new character with no experience: the guard does not apply
    ASSERT_GT(c.nCharID, 0);
    // Experience is raised behind the back of c, so that the character loaded next is one that had
    // 500 before it drops to 0.
    g_oDB->Execute("UPDATE CharacterInfo SET Experience1 = 500");
    clsCharacter loaded;
    loaded.Load(g_oDB, c.nCharID);
    loaded.nExperience1 = 0;
    loaded.nHP = 77;
    loaded.Save(g_oDB);
    // The guard gives up the whole save, not just the experience, so the changed hit points do not
    // reach the row. A single point of experience is enough to let the next save through.
    EXPECT_NE(Column("SELECT HP FROM CharacterInfo"), QVariantList{77});
    EXPECT_TRUE(errorLines().last().contains(
        u"clsCharacter.Save.Warning!  Character that once had experiance now has zero."));
    loaded.nExperience1 = 1;
    loaded.Save(g_oDB);
    EXPECT_EQ(Column("SELECT HP FROM CharacterInfo"), QVariantList{77});

    clsCharacter minion;
    // A negative id marks a minion: saving neither adds a row nor replaces the id with a real one.
    minion.nCharID = -3;
    minion.Save(g_oDB);
    EXPECT_EQ(minion.nCharID, -3);
    EXPECT_EQ(Column("SELECT COUNT(*) FROM CharacterInfo"), QVariantList{1});
}

TEST_F(CharacterRows, DeleteRemovesTheRowWithItsSpellsAndNothingElse) {
    clsCharacter other;
    auto kept = std::make_shared<clsSpell>();
    kept->sSpellName = "Sleep";
    other.m_oSpells.AddSpell(kept);
    other.Save(g_oDB);
    clsCharacter c;
    auto spell = std::make_shared<clsSpell>();
    spell->sSpellName = "Light";
    c.m_oSpells.AddSpell(spell);
    c.Save(g_oDB);
    c.Delete(g_oDB);
    EXPECT_EQ(Column("SELECT COUNT(*) FROM CharacterInfo"), QVariantList{1});
    EXPECT_EQ(Column("SELECT SpellName FROM Spells"), QVariantList{QStringLiteral("Sleep")});
    // The second delete finds nothing to remove and must stay quiet. Counting lines before and
    // after keeps the check independent of anything logged earlier.
    const int errors = errorLines().size();
    c.Delete(g_oDB);
    EXPECT_EQ(errorLines().size(), errors);
}

TEST_F(CharacterRows, PlayerLoadsEveryCharacter) {
    for (const char* name : {"Ann", "Ben"}) {
        clsCharacter c;
        c.sName = QString::fromUtf8(name);
        c.Save(g_oDB);
    }
    clsPlayer p;
    // This character was never saved, so it can only still be there if loading adds to the list
    // instead of replacing it. The stored ones follow it in the order they were saved.
    auto kept = std::make_shared<clsCharacter>();
    p.AddCharacter(kept);
    p.LoadCharacters(g_oDB);
    ASSERT_EQ(p.m_colCharacters.Count(), 3);
    EXPECT_EQ(p.m_colCharacters.At(1), kept);
    EXPECT_EQ(p.m_colCharacters.At(2)->sName, u"Ann");
    EXPECT_EQ(p.m_colCharacters.At(3)->sName, u"Ben");
    // The lookup must return the same object the list holds, not an equal copy, because the two
    // pointers are compared.
    EXPECT_EQ(p.GetCharacterByID(p.m_colCharacters.At(3)->nCharID), p.m_colCharacters.At(3));
}

} // namespace
