/*
 * Checks writing minions to a text file and reading them back, and the numbering of copied names.
 * The file tests make minions as one player, save them or take their text, then in the loading
 * tests switch to another player with an empty registry, so what turns up in g_colMinions or in
 * the sent messages came from the file. Loading answers the number of minions made, or -1 with one
 * message box when the text is broken.
 */
#include "dmtools/minionedits.h"
#include "dmtools/minionfile.h"
#include "sessionfixture.h"

#include "network/messagecodes.h"

using namespace veld;

class MinionFiles : public SessionTest {
protected:
    QString file() const { return path(QStringLiteral("Minions.MNS")); }
    // Forgets every minion and becomes another player.
    void BecomePlayer(std::int32_t number) {
        g_colMinions.Clear();
        g_nMyPlayerNumber = number;
        sent.clear();
    }
};

TEST_F(MinionFiles, SavedMinionsLoadAsNewMinionsOfTheLoaderWithNotesQuotesAndAbilities) {
    auto pseudo = std::make_shared<clsCharacter>();
    pseudo->sGUID = kDMMinionGUID;
    pseudo->sName = QStringLiteral("DM");
    GlobalFunctions::AddMinion(pseudo, false);
    const auto a = Minion(QStringLiteral("Grub \"the Quick\""), 1);
    a->sNotes = QStringLiteral("Says \"boo\",\r\nthen runs.");
    a->nStr = 18;
    a->sExceptionalStr = QStringLiteral("50");
    a->nSpell = 14;
    const auto b = Minion(QStringLiteral("Orc, the second"), 2);
    const auto c = Minion(QStringLiteral("Hidden"), 1);
    c->bShowToUsers = false;
    c->nHP = 7;
    ASSERT_TRUE(dm::SaveMinionFile(file()));

    // The shared pointers a, b and c outlive the cleared registry, so the originals can still be
    // compared with what is loaded.
    BecomePlayer(5);
    ASSERT_EQ(dm::LoadMinionFile(file()), 3);
    ASSERT_EQ(SentWith(codes::kMinionAllStats).size(), 3u);
    // Four were registered when saving, but the DM pseudo-minion is left out of the file.
    ASSERT_EQ(g_colMinions.Count(), 3);
    QStringList names;
    for (const auto& entry : g_colMinions) {
        const clsCharacter& m = *entry.second;
        names << m.sName;
        EXPECT_EQ(m.nOwnerNumber, 5);
        EXPECT_NE(m.sGUID, a->sGUID);
        EXPECT_NE(m.sGUID, b->sGUID);
        EXPECT_NE(m.sGUID, c->sGUID);
        EXPECT_NE(m.sGUID, kDMMinionGUID);
    }
    EXPECT_EQ(names, (QStringList{a->sName, b->sName, c->sName}));
    const clsCharacter& grub = *g_colMinions.begin()->second;
    EXPECT_EQ(grub.sNotes, a->sNotes);
    EXPECT_EQ(grub.nStr, 18);
    EXPECT_EQ(grub.sExceptionalStr, QStringLiteral("50"));
    EXPECT_EQ(grub.nSpell, 14);
    // Loading keeps the saved order, so the third entry is the hidden one.
    const clsCharacter& hidden = *std::next(g_colMinions.begin(), 2)->second;
    EXPECT_FALSE(hidden.bShowToUsers);
    EXPECT_EQ(hidden.nHP, 7);
}

TEST_F(MinionFiles, OnlyThePseudoCharacterWritesAnEmptyFile) {
    auto pseudo = std::make_shared<clsCharacter>();
    pseudo->sGUID = kDMMinionGUID;
    GlobalFunctions::AddMinion(pseudo, false);
    ASSERT_TRUE(dm::SaveMinionFile(file()));
    EXPECT_EQ(read(QStringLiteral("Minions.MNS")), QString());
    // Zero is a good load with nothing in it, unlike the -1 of a broken file.
    EXPECT_EQ(dm::LoadMinionFile(file()), 0);
}

TEST_F(MinionFiles, ABrokenFileIsReportedAndNothingOfItIsLoaded) {
    Minion(QStringLiteral("Good"), 1);
    // Each case below starts from this readable record, so a loader that adds minions before it
    // has read the whole text would leave Good behind.
    const QString good = dm::MinionFileText();
    const struct {
        const char* why;
        QString text;
    } cases[] = {
        {"quote left open", good + QStringLiteral("\"") + good.mid(1, 40)},
        {"a record that does not read", good + QStringLiteral("\"not a minion[S ¶]\"\r\n")},
        {"text after the closing quote", good.trimmed() + QStringLiteral("x\r\n")},
        {"an unquoted line of text", good + QStringLiteral("hello there\r\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        BecomePlayer(5);
        write(QStringLiteral("Broken.MNS"), c.text);
        // Made anew in each pass, so asked() counts the boxes of this case alone.
        ScopedScriptedDialogs boxes;
        EXPECT_EQ(dm::LoadMinionFile(path(QStringLiteral("Broken.MNS"))), -1);
        EXPECT_EQ(g_colMinions.Count(), 0);
        EXPECT_TRUE(sent.empty());
        ASSERT_EQ(boxes->asked().size(), 1u);
        EXPECT_EQ(boxes->asked()[0].title, QStringLiteral("File Error"));
    }
}

TEST_F(MinionFiles, BlankLinesAreNoMinionsAndTextsWithoutNotesLoadWithNone) {
    const auto m = Minion(QStringLiteral("Plain"), 1);
    QString text = dm::MinionFileText();
    // With the marker gone the record has no notes part at all, which is not the same as an empty
    // one.
    text.replace(dm::kNotesStart, QString());
    write(QStringLiteral("Plain.MNS"), QStringLiteral("\r\n\r\n") + text + QStringLiteral("\r\n"));
    BecomePlayer(5);
    EXPECT_EQ(dm::LoadMinionFile(path(QStringLiteral("Plain.MNS"))), 1);
    ASSERT_EQ(g_colMinions.Count(), 1);
    EXPECT_EQ(g_colMinions.begin()->second->sNotes, QString());
}

TEST(MinionCopies, CopyNamesTakeTheNextFreeNumberOfTheBase) {
    g_colMinions.Clear();
    const auto add = [](const char* name) {
        auto m = std::make_shared<clsCharacter>();
        m->sName = QString::fromLatin1(name);
        g_colMinions.Add(m, u'#' + m->sGUID);
    };
    add("Orc");
    add("Orc1");
    EXPECT_EQ(dm::CopyName(QStringLiteral("Orc"), QStringLiteral("x")), QStringLiteral("Orc2"));
    // Trailing digits are cut off first: Orc7 has the base Orc, and with Orc and Orc1 taken the
    // next free name is Orc2. Gob7 gives Gob1, since nothing uses that base.
    EXPECT_EQ(dm::CopyName(QStringLiteral("Orc7"), QStringLiteral("x")), QStringLiteral("Orc2"));
    EXPECT_EQ(dm::CopyName(QStringLiteral("Gob7"), QStringLiteral("x")), QStringLiteral("Gob1"));
    // All digits leave an empty base, so only the number remains.
    EXPECT_EQ(dm::CopyName(QStringLiteral("12"), QStringLiteral("x")), QStringLiteral("1"));
    // Registered out of order, a later pass still finds the free number.
    add("Elf2");
    add("Elf1");
    EXPECT_EQ(dm::CopyName(QStringLiteral("Elf"), QStringLiteral("x")), QStringLiteral("Elf3"));
    g_colMinions.Clear();
}
