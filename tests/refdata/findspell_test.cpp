// GlobalFunctions::FindSpell over the two spell tables.
#include "emotes_macros/clsmacro.h"
#include "refdata/clsspell.h"
#include "refdata/findspell.h"
#include "tablefixture.h"

namespace {

// Sets up a small mage table and a smaller priest table, linked by name from OnlineR.DAT. Their
// different lengths let a row number show which of the two was searched.
class FindSpellTest : public TableFolderTest {
protected:
    void SetUp() override {
        TableFolderTest::SetUp();
        WriteData(
            QStringLiteral("OnlineR.DAT"),
            QStringLiteral("H\r\n1,0,\"Spells\"\r\n2,-1,\"Mage Spells\",\"MageSpells.DAT\"\r\n"
                           "2,-1,\"Priest Spells\",\"PriestSpells.DAT\"\r\n"));
        // Rows count from the heading as row 1, so Sleep is row 2, the two Fireballs are rows 3
        // and 4, and Odd;Name is row 5.
        WriteData(QStringLiteral("MageSpells.DAT"),
                  QStringLiteral("4\r\nLevel,Spell,Spl Pts,Macro\r\n1,Sleep,2,\"\"\r\n"
                                 "3,Fireball,6,\"Boom<CRLF>x = 1\"\r\n3,Fireball,9,\"\"\r\n"
                                 "2,\"Odd;Name\",3,\"\"\r\n"));
        WriteData(QStringLiteral("PriestSpells.DAT"),
                  QStringLiteral("4\r\nLevel,Spell,Spl Pts,Macro\r\n1,Bless,1,\"\"\r\n"));
    }
    struct Result {
        bool found = false;
        int row = 0;
        QString file;
    };
    // Keeps the answer and the row, and drops the table pointer that FindSpell takes by reference.
    static Result Find(const QString& key) {
        Result r;
        clsTable* table = nullptr;
        r.found = GlobalFunctions::FindSpell(key, table, r.row);
        return r;
    }
};

TEST_F(FindSpellTest, KeysAsATable) {
    // A failed search leaves the row one past the last: 6 for the mage table with its five rows.
    // The lower-case "priest" key also ends at 6, which shows that the mage table was searched,
    // since the priest table has two rows.
    const struct {
        const char* key;
        bool found;
        int row;
    } cases[] = {
        {"1;Mage;Sleep", true, 2},
        {"03;Mage;Fireball", true, 3}, // levels compared as numbers; the first match wins
        {"1;Priest;Bless", true, 2},
        {"1;priest;Bless", false, 6}, // any type but exactly "Priest" searches the mage table
        {"1;Mage;sleep", false, 6},   // names are case-sensitive
        {"2;Mage;Sleep", false, 6},
        {"2;Mage;Odd;Name", true, 5}, // a name holding ";" comes back whole
    };
    for (const auto& c : cases) {
        const Result r = Find(QString::fromUtf8(c.key));
        EXPECT_EQ(r.found, c.found) << c.key;
        EXPECT_EQ(r.row, c.row) << c.key;
    }
    // A spell that is not found is an ordinary answer and must not be counted as an error.
    EXPECT_EQ(TeskErrorHandler::HandledCount(), 0);
}

TEST_F(FindSpellTest, BadKeyOrTableAnswersFalse) {
    // The level has to be a number. "x" is not, which is handled inside FindSpell, so the caller
    // sees false and no exception.
    EXPECT_FALSE(Find("x;Mage;Sleep").found);
    EXPECT_EQ(TeskErrorHandler::HandledCount(), 1);
    // This table has no Spell heading, so the search cannot compare names; it answers false and
    // counts a second handled error.
    WriteData(QStringLiteral("PriestSpells.DAT"),
              QStringLiteral("3\r\nLevel,Name,Spl Pts\r\n1,Bless,1\r\n"));
    EXPECT_FALSE(Find("1;Priest;Bless").found);
    EXPECT_EQ(TeskErrorHandler::HandledCount(), 2);
    EXPECT_TRUE(ErrorLog().contains(u"GlobalFunctions.FindSpell."));
}

TEST_F(FindSpellTest, SpellMacroFromTheTableRow) {
    clsMacro macro;
    // The key leads to row 3, the first Fireball, and its macro text is copied with <CRLF> still
    // as written. The second argument becomes m_nCharMacroID.
    macro.LoadSpell("3;Mage;Fireball", 12);
    EXPECT_EQ(macro.m_nCharMacroID, 12);
    EXPECT_EQ(macro.m_sMacroName, u"Fireball");
    EXPECT_EQ(macro.m_sMacroCode, u"Boom<CRLF>x = 1");
    EXPECT_EQ(macro.m_sSpellKey, u"3;Mage;Fireball");
    EXPECT_EQ(macro.m_nMacroID, -1);
    EXPECT_EQ(macro.m_sMacroEvent, QString());

    clsMacro missing;
    // An unknown key leaves the macro's name empty, and the log names the key that failed.
    missing.LoadSpell("9;Mage;Nothing", 3);
    EXPECT_EQ(missing.m_sMacroName, QString());
    EXPECT_TRUE(ErrorLog().contains(u"clsMacro.LoadSpell.Unable to locate spell <9;Mage;Nothing>"));
}

TEST(SpellKey, KeyAndSplit) {
    clsSpell spell;
    EXPECT_EQ(spell.GetKey(), u"0;;");
    spell.nSpellLevel = 3;
    // GetKey trims the blanks around type and name, so the key matches the table texts, and IsMage
    // holds despite the blanks.
    spell.sSpellType = " Mage ";
    spell.sSpellName = " Fireball ";
    EXPECT_EQ(spell.GetKey(), u"3;Mage;Fireball");
    EXPECT_TRUE(spell.IsMage());
    EXPECT_FALSE(spell.IsPriest());
    // Just the first two semicolons split the key; later ones belong to the name. The level stays
    // text here.
    const SpellKeyParts parts = SplitSpellKey("4;Priest;A;B");
    EXPECT_EQ(parts.level, u"4");
    EXPECT_EQ(parts.type, u"Priest");
    EXPECT_EQ(parts.name, u"A;B");
}

} // namespace
