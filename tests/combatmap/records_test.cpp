// The combat map's text records (token, fog, whole map) and the *.CMF file.
#include "characters/clscharacter.h"
#include "combatmap/clscm_map.h"
#include "core/registry.h"
#include "platform/teskerrorhandler.h"
#include "tests/core/programfolder.h"
#include "tests/support/raised.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// The markers end a field rather than separate two, so the last field has one as well. They are
// written as escapes to keep the source independent of its encoding.
const QString I = QStringLiteral("[I \u00AC]");
const QString CM = QStringLiteral("[CM \u00B6]");
const QString CI = QStringLiteral("[CI \u00BC]");

// The default size gives bounds of 28 and 22, that is 29 x 23 = 667 cells, all clear. The number
// 667 in the fog texts below comes from here.
clsCM_Map Sized(int w = 831, int h = 665) {
    clsCM_Map map;
    map.SetMapSize(w, h);
    return map;
}

// No two neighbours in a column are alike, which leaves the run-length text nothing to shorten.
// Cells with an even x + y are clear.
void Checker(clsCM_Map& map) {
    for (int x = 0; x <= map.Width(); ++x)
        for (int y = 0; y <= map.Height(); ++y)
            map.SetFOW(x, y, (x + y) % 2 == 0);
}

} // namespace

// Width 30 and height 40 differ so that their order shows: 40 stands before 30 in the text.
// Reading returns what follows the record, which lets a caller read several in a row.
TEST(CombatTokenRecord, FieldsInOrderHeightBeforeWidth) {
    clsCM_Item token;
    token.SetX(120);
    token.SetY(60);
    token.SetWidth(30);
    token.SetHeight(40);
    token.SetGUID("G1");
    token.SetStatus(9);
    EXPECT_EQ(token.Serialize(), "120" + I + "60" + I + "40" + I + "30" + I + "G1" + I + "9" + I);
    clsCM_Item back;
    EXPECT_EQ(back.DeSerialize(token.Serialize() + "rest"), "rest");
    EXPECT_EQ(back.Serialize(), token.Serialize());
}

TEST(CombatTokenRecord, ABrokenRecordLeavesTheTokenAsItWas) {
    clsCM_Item token;
    token.SetGUID("keep");
    // In turn: a y that is not a number, too few fields, and a number with a space before it. The
    // fields are checked before any is stored, so even the valid x of the first text does not
    // reach the token.
    for (const QString& broken :
         {"1" + I + "x" + I + "3" + I + "4" + I + "G" + I + "0" + I, "1" + I + "2" + I + "3" + I,
          " 1" + I + "2" + I + "3" + I + "4" + I + "G" + I + "0" + I}) {
        EXPECT_EQ(token.DeSerialize(broken), "");
        EXPECT_EQ(token.GUID(), "keep");
        EXPECT_EQ(token.X(), 0);
    }
    EXPECT_EQ(token.DeSerialize(""), "");
}

// A run is written as a bracket with the cell's digit and then the count, so "[1667]" is 667 clear
// cells; a single cell is a bare digit, except at the very end. With 30 x 30 there are four cells,
// read down column 0 and then column 1: fog at 0, 0 and 1, 1 gives 0, 1, 1, 0 and so "0[12][01]".
TEST(FogText, RunLengthColumnByColumn) {
    struct Case {
        int w, h;
        std::function<void(clsCM_Map&)> paint;
        const char* text;
    } cases[] = {
        {831, 665, [](clsCM_Map&) {}, "[1667]"},
        {831, 665,
         [](clsCM_Map& m) {
             for (int x = 0; x <= 28; ++x)
                 for (int y = 0; y <= 22; ++y)
                     m.SetFOW(x, y, false);
         },
         "[0667]"},
        {30, 30, [](clsCM_Map&) {}, "[14]"},
        {30, 30,
         [](clsCM_Map& m) {
             m.SetFOW(0, 0, false);
             m.SetFOW(1, 1, false);
         },
         "0[12][01]"},
        // the last cell differs: never a bare digit at the end
        {30, 30, [](clsCM_Map& m) { m.SetFOW(1, 1, false); }, "[13][01]"},
        // a run from the bottom of one column into the top of the next is one run
        {60, 30,
         [](clsCM_Map& m) {
             m.SetFOW(0, 1, false);
             m.SetFOW(1, 0, false);
         },
         "1[02][13]"},
    };
    for (const Case& c : cases) {
        clsCM_Map map = Sized(c.w, c.h);
        c.paint(map);
        EXPECT_EQ(map.SerializeFOW(), QString::fromLatin1(c.text)) << c.text;
        clsCM_Map back = Sized(c.w, c.h);
        // Starts the reader off with one wrong cell, so that a read that stored nothing would be
        // noticed even on an all-clear grid.
        back.SetFOW(0, 0, !map.FOW(0, 0));
        EXPECT_EQ(back.DeSerializeFOW(map.SerializeFOW() + "tail"), "tail");
        EXPECT_EQ(back.SerializeFOW(), map.SerializeFOW()) << c.text;
    }
}

TEST(FogText, CheckeredGridRoundTripsCellByCell) {
    clsCM_Map map = Sized();
    Checker(map);
    const QString text = map.SerializeFOW();
    // A column has 23 cells, an odd number, so the alternation carries on from the foot of one
    // column to the top of the next. The last cell, 28, 22, has an even sum and is clear, hence
    // the closing "[11]".
    EXPECT_TRUE(text.startsWith("1010"));
    EXPECT_TRUE(text.endsWith("[11]"));
    clsCM_Map back = Sized();
    back.DeSerializeFOW(text);
    for (int x = 0; x <= 28; ++x)
        for (int y = 0; y <= 22; ++y)
            ASSERT_EQ(back.FOW(x, y), (x + y) % 2 == 0) << x << "," << y;
}

TEST(FogText, ATextThatDoesNotFitTheGridIsRefusedWhole) {
    // The runs must add up to exactly 667, but the sum alone is not enough: "2[1666]" fails on its
    // digit and "[1-5][1672]" on the negative count, although -5 + 672 is 667. "[10]" is a run of
    // no cells, and the last count is too big for a 32-bit integer.
    for (const char* bad : {"[1666]", "[1668]", "[1667", "[x667]", "[1]", "[10]", "2[1666]",
                            "[1-5][1672]", "[199999999999]"}) {
        clsCM_Map map = Sized();
        EXPECT_TRUE(Raised([&] { map.DeSerializeFOW(QString::fromLatin1(bad)); })) << bad;
        EXPECT_TRUE(map.FOW(0, 0)) << bad;
        EXPECT_TRUE(map.FOW(28, 22)) << bad;
    }
    clsCM_Map small;
    small.SetMapSize(30, 30);
    // Empty text is no error; it leaves the grid as it was.
    EXPECT_EQ(small.DeSerializeFOW(""), "");
    EXPECT_TRUE(small.FOW(1, 1));
}

// The height comes before the width here: 60 x 30 has bounds 2 and 1, written as 1 and then 2,
// with 3 x 2 = 6 clear cells as "[16]". Each token ends with its own list marker, and one more map
// marker closes the list, even an empty one.
TEST(CombatMapRecord, FiveFieldsAndTheTokenList) {
    clsCM_Map map = Sized(60, 30);
    map.SetMapName("Inn");
    map.SetMapBitMapName("Map_Inn.bmp");
    EXPECT_EQ(map.Serialize(),
              "Inn" + CM + "Map_Inn.bmp" + CM + "1" + CM + "2" + CM + "[16]" + CM + CM);
    map.Update("T", 1, 2, 3, 4);
    EXPECT_TRUE(map.Serialize().endsWith(map.Find("T")->Serialize() + CI + CM));
}

// The reader is used twice on purpose: the second record must replace the name, the fog and the
// token left by the first.
TEST(CombatMapRecord, TwoJoinedRecordsReadOneAfterTheOther) {
    clsCM_Map first = Sized();
    first.SetMapName("One");
    first.Update("A", 1, 1, 30, 30);
    clsCM_Map second = Sized();
    second.SetMapName("Two");
    Checker(second);
    clsCM_Map reader = Sized();
    const QString rest = reader.DeSerialize(first.Serialize() + second.Serialize());
    EXPECT_EQ(reader.MapName(), "One");
    EXPECT_EQ(rest, second.Serialize());
    reader.DeSerialize(rest);
    EXPECT_EQ(reader.Serialize(), second.Serialize());
}

TEST(CombatMapRecord, ReadingReplacesEveryTokenWithTheRecordsStatuses) {
    clsCM_Map sender = Sized();
    sender.Update("A", 10, 20, 30, 30);
    sender.Find("A")->SetStatus(7);
    clsCM_Map receiver = Sized();
    receiver.Update("OLD", 0, 0, 30, 30);
    receiver.DeSerialize(sender.Serialize());
    EXPECT_EQ(receiver.Find("OLD"), nullptr);
    ASSERT_NE(receiver.Find("A"), nullptr);
    EXPECT_EQ(receiver.Find("A")->Status(), 7);
    EXPECT_TRUE(receiver.LastReadAccepted());
}

// The whole record is checked before the map takes anything from it, so a fault in the last token
// keeps even the name from changing. The texts have a grid that is too large, a fog one cell
// short, a token with a word for its y, missing fields and a negative height.
TEST(CombatMapRecord, ARecordThatDoesNotFitIsRefusedAndChangesNothing) {
    clsCM_Map good = Sized();
    good.SetMapName("Good");
    good.Update("A", 1, 2, 3, 4);
    const QString record = good.Serialize();
    const QString oversized =
        "Big" + CM + "" + CM + "100000" + CM + "100000" + CM + "[1]" + CM + CM;
    QString badFog = record;
    badFog.replace("[1667]", "[1666]");
    QString badToken = record;
    badToken.replace("1" + I + "2" + I, "1" + I + "two" + I);
    const QString tooFewMarkers = "Name" + CM + "pic" + CM + "22" + CM;
    QString negative = record;
    negative.replace(CM + "22" + CM + "28" + CM, CM + "-1" + CM + "28" + CM);
    for (const QString& bad : {oversized, badFog, badToken, tooFewMarkers, negative}) {
        clsCM_Map map = Sized();
        map.SetMapName("Mine");
        map.Update("KEEP", 0, 0, 30, 30);
        map.SetFOW(5, 5, false);
        EXPECT_EQ(map.DeSerialize(bad), "");
        // The returned text cannot tell success from refusal, since a good record with nothing
        // after it also gives "". This flag does.
        EXPECT_FALSE(map.LastReadAccepted());
        EXPECT_EQ(map.MapName(), "Mine");
        EXPECT_NE(map.Find("KEEP"), nullptr);
        EXPECT_FALSE(map.FOW(5, 5));
        EXPECT_EQ(map.Width(), 28);
    }
}

TEST(CombatMapRecord, APictureNameFromARecordStaysInsideItsFolder) {
    const QString record = "N" + CM + "../../etc/passwd" + CM + "0" + CM + "0" + CM + "" + CM + CM;
    clsCM_Map map;
    map.DeSerialize(record);
    // The separators are gone and the four leading dots have come down to one, so the name can no
    // longer lead to another folder.
    EXPECT_EQ(map.MapBitMapName(), ".etcpasswd");
}

class CombatMapFile : public ProgramFolder {
protected:
    void TearDown() override {
        // The minions are in a global collection that outlives the test, so they are cleared here
        // before the base class tidies up.
        g_colMinions.Clear();
        ProgramFolder::TearDown();
    }
    // A token is saved only if its GUID belongs to a minion in the global collection, so the tests
    // register their minions here before they save or load.
    std::shared_ptr<clsCharacter> Minion(const QString& name) {
        auto minion = std::make_shared<clsCharacter>();
        minion->sName = name;
        GlobalFunctions::AddMinion(minion, true);
        return minion;
    }
    // Writes the bytes as they are, so that the cut and altered files keep their single-byte
    // characters and line ends. The file closes when f goes out of scope.
    void WriteBytes(const QString& name, const QByteArray& bytes) {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

// Three tokens go in: a player's character, a minion and a GUID that belongs to nobody. Only the
// minion's comes back. Its name holds quotes because the file puts its fields in quotes.
TEST_F(CombatMapFile, SavedAndLoadedGivesTheSameMapWithOnlyMinionTokens) {
    const auto orc = Minion(QStringLiteral("Orc \"the\" Grim"));
    auto player = std::make_shared<clsPlayer>();
    player->nNumber = 5;
    player->sUnique = "#5";
    GlobalFunctions::AddPlayerToCollection(player);
    auto hero = std::make_shared<clsCharacter>();
    hero->sName = "Hero";
    GlobalFunctions::AddCharacter(player, hero);

    clsCM_Map map = Sized();
    map.SetMapName(QStringLiteral("Caf\u00E9"));
    map.SetMapBitMapName("Map_Dungeon.bmp");
    Checker(map);
    map.Update(hero->sGUID, 5, 5, 30, 30);
    map.Update(orc->sGUID, 120, 60, 30, 30);
    map.Find(orc->sGUID)->SetStatus(9);
    map.Update("nobody", 1, 1, 30, 30);
    ASSERT_TRUE(map.Save("Crypt.CMF"));

    const QByteArray bytes = [&] {
        QFile f(path("Crypt.CMF"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // The accented letter is one byte here, where UTF-8 would need two.
    EXPECT_TRUE(bytes.startsWith("Veldmoran Combat Map System v1.0\r\nCaf\xE9\r\n"));
    EXPECT_TRUE(bytes.contains("\xAC")); // the token marker as its single byte
    // A pair takes two lines, the minion's and the token's.
    EXPECT_EQ(bytes.count("\r\n"), 7);   // five map lines and one pair

    clsCM_Map loaded;
    ASSERT_TRUE(loaded.Load("Crypt.CMF"));
    EXPECT_EQ(loaded.MapName(), map.MapName());
    EXPECT_EQ(loaded.MapBitMapName(), "Map_Dungeon.bmp");
    EXPECT_EQ(loaded.SerializeFOW(), map.SerializeFOW());
    EXPECT_EQ(loaded.Width(), 28);
    ASSERT_EQ(loaded.Col().Count(), 1);
    const clsCM_Item* token = loaded.Find(orc->sGUID);
    ASSERT_NE(token, nullptr);
    EXPECT_EQ((std::vector<int>{token->X(), token->Y(), token->Width(), token->Height(),
                                token->Status()}),
              (std::vector<int>{120, 60, 30, 30, 9}));
    // The fixture clears only the minions, so the player added above is removed here.
    g_colPlayers.Clear();
}

// These characters have no single-byte form, so the file has to hold them in UTF-8, and loading
// has to recognise that without being told.
TEST_F(CombatMapFile, ANameOutsideTheCodePageIsKeptInUtf8) {
    clsCM_Map map = Sized();
    map.SetMapName(QStringLiteral("\u30C0\u30F3\u30B8\u30E7\u30F3"));
    ASSERT_TRUE(map.Save("Kana.CMF"));
    clsCM_Map loaded;
    ASSERT_TRUE(loaded.Load("Kana.CMF"));
    EXPECT_EQ(loaded.MapName(), map.MapName());
}

TEST_F(CombatMapFile, ABrokenOrCutFileIsRefusedWithTheFilesMessage) {
    clsCM_Map source = Sized();
    const auto orc = Minion("Orc");
    source.Update(orc->sGUID, 1, 2, 30, 30);
    ASSERT_TRUE(source.Save("Whole.CMF"));
    QFile f(path("Whole.CMF"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray whole = f.readAll();
    // Splitting at the line feed leaves the carriage return on each line, so joining with a line
    // feed again restores the same line ends.
    const QList<QByteArray> lines = whole.split('\n');

    const QByteArray cases[] = {
        whole.left(whole.indexOf('\n') + 1), // header only
        lines.mid(0, 4).join('\n') + '\n',   // cut before the fog
        lines.mid(0, 6).join('\n') + '\n',   // cut inside the pair
        QByteArray("Veldmoran Combat Map System v1.0 \r\n") + whole.mid(whole.indexOf('\n') + 1),
        QByteArray(whole).replace("28 22", "9999 9999"), // grid beyond bound
        QByteArray(whole).replace("[1667]", "[1600]"),   // fog not filling the grid
    };
    int i = 0;
    for (const QByteArray& bytes : cases) {
        const QString name = QStringLiteral("Bad%1.CMF").arg(i++);
        WriteBytes(name, bytes);
        // Reset for each file, so the count of 1 below belongs to this load alone. Load reports
        // its error to the handler and returns false instead of letting it out.
        TeskErrorHandler::ResetCounters();
        clsCM_Map map;
        map.SetMapName("Mine");
        EXPECT_FALSE(map.Load(name)) << name.toStdString();
        EXPECT_EQ(TeskErrorHandler::HandledCount(), 1);
        EXPECT_EQ(map.MapName(), "Mine");
        EXPECT_EQ(map.Col().Count(), 0);
    }
    // Only the wrong header and the cut files carry the file's own message.
    WriteBytes("Cut.CMF", cases[2]);
    clsCM_Map map;
    map.Load("Cut.CMF");
    EXPECT_EQ(TeskErrorHandler::LastError().description,
              "File is not a Veldmoran Combat Map file.");
    clsCM_Map missing;
    EXPECT_FALSE(missing.Load("NoSuch.CMF"));
}

// The second entry has x 99, y 0 and status 0, yet the token ends up at 10, 20 with status 4. Only
// the size, 60 x 45, comes from the later entry.
TEST_F(CombatMapFile, AListedTwiceMinionKeepsItsFirstPlaceAndTakesTheLaterSize) {
    const auto orc = Minion("Orc");
    clsCM_Item first, second;
    for (auto* t : {&first, &second})
        t->SetGUID(orc->sGUID);
    first.SetX(10);
    first.SetY(20);
    first.SetWidth(30);
    first.SetHeight(30);
    first.SetStatus(4);
    second.SetX(99);
    second.SetWidth(60);
    second.SetHeight(45);
    // Each pair repeats the GUID at the start of both lines, first with the minion's record and
    // then with the token's. The two pairs differ only in the token.
    const QString pair = [&](const clsCM_Item& t) {
        return "\"" + orc->sGUID + "\",\"" + orc->Serialize(false) + "\"\r\n\"" + orc->sGUID +
               "\",\"" + t.Serialize() + "\"\r\n";
    }(first) + [&](const clsCM_Item& t) {
        return "\"" + orc->sGUID + "\",\"" + orc->Serialize(false) + "\"\r\n\"" + orc->sGUID +
               "\",\"" + t.Serialize() + "\"\r\n";
    }(second);
    write("Twice.CMF",
          "Veldmoran Combat Map System v1.0\r\nN\r\n\r\n 28 , 22 \r\n[1667]\r\n" + pair);
    clsCM_Map map;
    ASSERT_TRUE(map.Load("Twice.CMF"));
    const clsCM_Item* token = map.Find(orc->sGUID);
    ASSERT_NE(token, nullptr);
    EXPECT_EQ((std::vector<int>{token->X(), token->Y(), token->Width(), token->Height(),
                                token->Status()}),
              (std::vector<int>{10, 20, 60, 45, 4}));
}

// The path is flattened into a plain file name instead of being refused, so the save succeeds
// under ".suboutside.CMF" in the program folder.
TEST_F(CombatMapFile, SavingKeepsToTheProgramFolder) {
    clsCM_Map map = Sized();
    ASSERT_TRUE(map.Save("../sub/outside.CMF"));
    EXPECT_TRUE(exists(".suboutside.CMF"));
    EXPECT_FALSE(QFile::exists(g_sAppPath + "../sub/outside.CMF"));
}
