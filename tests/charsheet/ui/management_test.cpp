// "Load Or Unload Characters" and the player-to-character chart, with the
// fixture player's host copy and a listening client on 127.0.0.1.
#include "charsheet/ui/frmcharactermanagement.h"
#include "charsheet/ui/frmplayertocharmap.h"
#include "chat/ui/frmmessage.h"
#include "mainwindow/ui/frmmain.h"
#include "platform/widgets/tesklistcontrol.h"
#include "platform/windowregistry.h"
#include "refdata/clsitem.h"
#include "sheetfixture.h"

#include <QAction>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// These tests drive the load/unload window and the player chart through their widgets, then check
// the result in up to three places: the player held in memory, the database rows, and the messages
// that reached the listening client. ManagementTest adds to the held fixture character a second
// one that exists only in the database. ChartTest builds on that with another player and two
// minions. The database, the window registry and the minion collection are global, so each SetUp
// calls its base first and each TearDown removes its own windows before the base clears the
// players.
class ManagementTest : public SheetTest {
protected:
    void SetUp() override {
        SheetTest::SetUp();
        // A character stored in the database but not brought into the game.
        auto stored = std::make_shared<clsCharacter>();
        stored->sName = QStringLiteral("Stored");
        stored->MakeNewGUID();
        stored->nClassID1 = 4;
        stored->Save(g_oDB);
        // The id is read only after Save, because the item below and the later row counts are tied
        // to the stored record.
        storedID = stored->nCharID;
        auto item = std::make_shared<clsItem>();
        item->m_nCharID = storedID;
        // One item row gives the delete test something in CharacterItems that has to go with the
        // character.
        item->Save(g_oDB);
        window = new frmCharacterManagement;
        // DisplayMe reads the characters from the database, so it has to come after the saves
        // above.
        window->DisplayMe(player);
    }
    void TearDown() override {
        delete window.data();
        // Chart tests leave message windows open, and the registry is the only place here that
        // still knows them.
        for (auto* im : veld::WindowRegistry::Instance().AllNamed<QWidget>(veld::kFrmMessage))
            delete im;
        SheetTest::TearDown();
    }

    // Table and column names are put into the text because SQL placeholders can bind only values;
    // the id is bound. COUNT(*) yields a row even when nothing matches, so taking element 0 works
    // for a count of zero.
    int Rows(const QString& table, const QString& column, std::int32_t id) const {
        return g_oDB
            ->Select(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(table, column),
                     {id})[0]
            .value(0)
            .toInt();
    }

    // Entries are keyed by the character id as decimal text, so tests need not assume an order.
    // The result is -1 once the entry is gone, which the delete test relies on.
    int IndexOf(std::int32_t id) const {
        return window->lstCharacters->IndexOfKey(QString::number(id));
    }

    std::int32_t storedID = 0;
    // Turns null by itself if the window is destroyed, so the delete in TearDown does nothing in
    // that case.
    QPointer<frmCharacterManagement> window;
};

// The entries come from the database and the check marks from what the player holds: two entries,
// of which only the fixture character is checked.
TEST_F(ManagementTest, ListsEveryStoredCharacterCheckedWhenHeld) {
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Load Or Unload Characters"));
    ASSERT_EQ(window->lstCharacters->ListCount(), 2);
    EXPECT_TRUE(window->lstCharacters->Selected(IndexOf(character->nCharID)));
    EXPECT_FALSE(window->lstCharacters->Selected(IndexOf(storedID)));
    EXPECT_EQ(window->lstCharacters->List(IndexOf(storedID)), QStringLiteral("Stored"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->cmdAddCharacter->isVisible());
}

TEST_F(ManagementTest, DoneWithNoneCheckedIsRefusedAndTheWindowStays) {
    // This was the only checked entry, so Done now finds none checked although the list has two.
    window->lstCharacters->SetSelected(IndexOf(character->nCharID), false);
    window->cmdDone->click();
    ASSERT_EQ(dialogs->asked().size(), 1U);
    EXPECT_EQ(dialogs->asked()[0].prompt, QStringLiteral("At least one character must be loaded."));
    EXPECT_EQ(dialogs->asked()[0].title, QStringLiteral("Load Failure"));
    EXPECT_TRUE(window->isVisible());
    // No message went out, so the refusal came before any character was unloaded.
    EXPECT_TRUE(Sent().isEmpty());
}

TEST_F(ManagementTest, DoneUnchangedSendsNothingAndCloses) {
    window->cmdDone->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Sent().isEmpty());
    // A destroyed window and a hidden one both count as closed; isNull is tested first because
    // isVisible needs a live object.
    EXPECT_TRUE(window.isNull() || !window->isVisible());
}

TEST_F(ManagementTest, UncheckingAHeldCharacterSendsOneKillAndKeepsItsRow) {
    // The stored character is checked so that one remains loaded; otherwise Done would be refused,
    // as in the test above.
    window->lstCharacters->SetSelected(IndexOf(storedID), true);
    window->lstCharacters->SetSelected(IndexOf(character->nCharID), false);
    const QString guid = character->sGUID;
    window->cmdDone->click();
    const QList<NetMessage> sent = Sent();
    int kills = 0;
    // The same Done also loads the stored character, which sends a message of its own, so only the
    // kills are counted.
    for (const NetMessage& m : sent)
        if (m.Code() == veld::codes::kKillCharacter) {
            ++kills;
            EXPECT_EQ(m.Values().value(0), guid);
        }
    EXPECT_EQ(kills, 1);
    // Unloading takes the character out of play but leaves its database row, unlike deleting.
    EXPECT_EQ(
        Rows(QStringLiteral("CharacterInfo"), QStringLiteral("CharacterID"), character->nCharID),
        1);
    EXPECT_EQ(player->GetCharacter(guid), nullptr);
}

TEST_F(ManagementTest, CheckingAStoredCharacterLoadsItUnderThePlayerWithItsId) {
    window->lstCharacters->SetSelected(IndexOf(storedID), true);
    window->cmdDone->click();
    // Finding it by the database id shows that loading kept the id and did not make a new record
    // number.
    const auto loaded = player->GetCharacterByID(storedID);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->sName, QStringLiteral("Stored"));
    EXPECT_EQ(loaded->nOwnerNumber, g_nMyPlayerNumber);
    const QList<NetMessage> sent = Sent();
    // The fixture character stays checked and causes no traffic, so the single message belongs to
    // the newly loaded one.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].Code(), veld::codes::kPlayerAllStats);
    EXPECT_EQ(sent[0].Values().value(1), loaded->sGUID);
}

TEST_F(ManagementTest, DeleteAsksFirstAndNoChangesNothing) {
    // Delete acts on the current entry, not on the checked ones; the stored character is unchecked
    // here.
    window->lstCharacters->SetListIndex(IndexOf(storedID));
    // The answer is queued beforehand because the handler asks its question before it returns.
    dialogs->QueueMsgBox(veld::vbNo);
    window->lstCharacters_KeyDown(46, 0);
    ASSERT_EQ(dialogs->asked().size(), 1U);
    EXPECT_EQ(dialogs->asked()[0].prompt,
              QStringLiteral("Are you sure you wish to delete Stored?"));
    EXPECT_EQ(dialogs->asked()[0].title, QStringLiteral("Confirm Delete"));
    EXPECT_EQ(window->lstCharacters->ListCount(), 2);
    EXPECT_EQ(Rows(QStringLiteral("CharacterInfo"), QStringLiteral("CharacterID"), storedID), 1);
}

TEST_F(ManagementTest, DeleteRemovesTheCharacterWithItsItemsAndSpells) {
    // SetUp gives the stored character an item but no spell, so a spell row is inserted directly.
    g_oDB->Execute(
        QStringLiteral("INSERT INTO Spells (CharacterID, SpellName) VALUES (?, 'Sleep')"),
        {storedID});
    window->lstCharacters->SetListIndex(IndexOf(storedID));
    dialogs->QueueMsgBox(veld::vbYes);
    // A real key press goes through the widget, where the neighbouring tests call the handler with
    // its numeric code.
    QTest::keyClick(window->lstCharacters, Qt::Key_Delete);
    EXPECT_EQ(IndexOf(storedID), -1);
    EXPECT_EQ(Rows(QStringLiteral("CharacterInfo"), QStringLiteral("CharacterID"), storedID), 0);
    EXPECT_EQ(Rows(QStringLiteral("CharacterItems"), QStringLiteral("CharacterID"), storedID), 0);
    EXPECT_EQ(Rows(QStringLiteral("Spells"), QStringLiteral("CharacterID"), storedID), 0);
    EXPECT_TRUE(Sent().isEmpty()); // no copy held it
}

// A held character needs more than its row removed: exactly one kill message is sent and the
// player no longer has it. The row count then ends at 0, where unchecking leaves it at 1.
TEST_F(ManagementTest, DeletingAHeldCharacterTakesItOutOfPlayFirst) {
    window->lstCharacters->SetListIndex(IndexOf(character->nCharID));
    dialogs->QueueMsgBox(veld::vbYes);
    const QString guid = character->sGUID;
    window->lstCharacters_KeyDown(46, 0);
    const QList<NetMessage> sent = Sent();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].Code(), veld::codes::kKillCharacter);
    EXPECT_EQ(player->GetCharacter(guid), nullptr);
    EXPECT_EQ(
        Rows(QStringLiteral("CharacterInfo"), QStringLiteral("CharacterID"), character->nCharID),
        0);
}

TEST_F(ManagementTest, OtherKeysDoNothing) {
    window->lstCharacters->SetListIndex(IndexOf(storedID));
    // 45 is one below the code that deletes, so a comparison that is too loose would bring up the
    // question.
    window->lstCharacters_KeyDown(45, 0);
    EXPECT_TRUE(dialogs->asked().empty());
}

TEST_F(ManagementTest, WithNoStoredCharacterDoneClosesAndCreatingOneIsOffered) {
    // The player still holds the fixture character in memory, so the empty list shows that
    // DisplayMe goes by the database.
    g_oDB->Execute(QStringLiteral("DELETE FROM CharacterInfo"));
    window->DisplayMe(player);
    EXPECT_EQ(window->lstCharacters->ListCount(), 0);
    EXPECT_TRUE(window->cmdAddCharacter->isVisible());
    EXPECT_TRUE(window->lblNoCharacters->isVisible());
    // With an empty list nothing can be checked, so Done closes without the refusal that two
    // unchecked entries would cause.
    window->cmdDone->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialogs->asked().empty());
    EXPECT_TRUE(window.isNull() || !window->isVisible());
}

TEST_F(ManagementTest, TheMainMenuOpensTheOneWindowForTheLocalPlayer) {
    frmMain main;
    QAction* manage = main.Menu(QStringLiteral("mnuManageChars"));
    ASSERT_NE(manage, nullptr);
    manage->setEnabled(true); // as it is once connected
    manage->trigger();
    manage->trigger(); // chosen again: the same window, every entry once
    EXPECT_EQ(veld::WindowRegistry::Instance().FindAll(veld::kFrmCharacterManagement).size(), 1);
    // If each showing appended to the list, the one in SetUp and the two menu choices would leave
    // six entries.
    EXPECT_EQ(window->lstCharacters->ListCount(), 2);
}

// ---- the player-to-character chart ---------------------------------------------

class ChartTest : public ManagementTest {
protected:
    // Players, characters and minions must all be in place before the chart is shown at the end.
    // None of the characters added here is saved, so the chart works from memory alone.
    void SetUp() override {
        ManagementTest::SetUp();
        player->sName = QStringLiteral("Ann");
        other = GlobalFunctions::GetPlayer(g_nMyPlayerNumber + 1);
        other->sName = QStringLiteral("Bob");
        other->nNumber = g_nMyPlayerNumber + 1;
        theirs = std::make_shared<clsCharacter>();
        theirs->sName = QStringLiteral("Brute");
        theirs->MakeNewGUID();
        theirs->nOwnerNumber = other->nNumber;
        other->AddCharacter(theirs);
        auto minion = std::make_shared<clsCharacter>();
        minion->sName = QStringLiteral("Wolf");
        minion->MakeNewGUID();
        minion->nOwnerNumber = g_nMyPlayerNumber;
        g_colMinions.Add(minion, QStringLiteral("#") + minion->sGUID);
        stray = std::make_shared<clsCharacter>();
        stray->sName = QStringLiteral("Stray");
        stray->MakeNewGUID();
        // No player set up here has number 99, so this minion has no owner name to show.
        stray->nOwnerNumber = 99;
        g_colMinions.Add(stray, QStringLiteral("#") + stray->sGUID);
        wolf = minion;
        // The creator has to be registered before the chart is shown, and the window is then
        // fetched back from the registry.
        veld::InstallPlayerToCharMapCreator();
        veld::ShowPlayerToCharMap();
        chart = qobject_cast<frmPlayerToCharMap*>(
            veld::WindowRegistry::Instance().Find(veld::kFrmPlayerToCharMap));
        ASSERT_NE(chart, nullptr);
    }
    void TearDown() override {
        delete chart.data();
        // The registry outlives the test, so the creator is replaced by an empty one.
        veld::WindowRegistry::Instance().SetCreator(veld::kFrmPlayerToCharMap, {});
        ManagementTest::TearDown();
    }

    QList<frmMessage_3_2_0*> IMWindows() const {
        return veld::WindowRegistry::Instance().AllNamed<frmMessage_3_2_0>(veld::kFrmMessage);
    }

    std::shared_ptr<clsPlayer> other;
    // Brute belongs to the other player, Wolf to the local one, and Stray to nobody present.
    std::shared_ptr<clsCharacter> theirs, wolf, stray;
    QPointer<frmPlayerToCharMap> chart;
};

TEST_F(ChartTest, ShowsPlayersWithTheirCharactersAndMinionsWithOwners) {
    EXPECT_EQ(chart->windowTitle(), QStringLiteral("Player To Character Chart"));
    QTreeWidgetItem* bob =
        chart->FindNode(QStringLiteral("Player:") + QString::number(other->nNumber));
    ASSERT_NE(bob, nullptr);
    EXPECT_EQ(bob->text(0), QStringLiteral("Bob"));
    ASSERT_EQ(bob->childCount(), 1);
    EXPECT_EQ(bob->child(0)->text(0), QStringLiteral("Brute"));
    EXPECT_TRUE(bob->isExpanded());
    QTreeWidgetItem* minions = chart->FindNode(QStringLiteral("KEY:MINIONS"));
    ASSERT_NE(minions, nullptr);
    EXPECT_EQ(minions->text(0), QStringLiteral("Minions"));
    // A minion's label is its name, two spaces and the owner's name in parentheses; without a
    // known owner it is the name alone.
    EXPECT_EQ(chart->FindNode(QStringLiteral("Minion:") + wolf->sGUID)->text(0),
              QStringLiteral("Wolf  (Ann)"));
    EXPECT_EQ(chart->FindNode(QStringLiteral("Minion:") + stray->sGUID)->text(0),
              QStringLiteral("Stray"));
}

TEST_F(ChartTest, ClickingOneselfShowsOnlyTheWoaBox) {
    for (const QString& key : {QStringLiteral("Player:") + QString::number(g_nMyPlayerNumber),
                               QStringLiteral("Char:") + character->sGUID}) {
        chart->treChars_NodeClick(chart->FindNode(key));
        ASSERT_FALSE(dialogs->asked().empty()) << key.toStdString();
        EXPECT_EQ(dialogs->asked().back().title, QStringLiteral("Woa"));
        // The list of questions grows with each pass, so back() picks the latest.
        EXPECT_EQ(dialogs->asked().back().prompt,
                  QStringLiteral("Your talking to yourself now?  I knew you were crazy but..."));
    }
    EXPECT_TRUE(IMWindows().isEmpty());
}

TEST_F(ChartTest, ClickingAnotherPlayersCharacterOpensTheWindowOfThatPairOnce) {
    QTreeWidgetItem* brute = chart->FindNode(QStringLiteral("Char:") + theirs->sGUID);
    // Emitting the signal also tests its connection to the handler; the second click below calls
    // the handler directly and must find the window already open.
    chart->treChars->itemClicked(brute, 0);
    ASSERT_EQ(IMWindows().size(), 1);
    frmMessage_3_2_0* im = IMWindows().first();
    EXPECT_EQ(im->cboMyChars().GetCurrentSelectedItemsKey(), character->sGUID);
    EXPECT_EQ(im->cboTheirCharacters().GetCurrentSelectedItemsKey(), theirs->sGUID);
    chart->treChars_NodeClick(brute);
    EXPECT_EQ(IMWindows().size(), 1);
    EXPECT_TRUE(dialogs->asked().empty());
}

TEST_F(ChartTest, ClickingAMinionOpensAnInstantMessageWindow) {
    // Wolf is owned by the local player, yet a minion gets a message window and not the box shown
    // for one's own characters.
    chart->treChars_NodeClick(chart->FindNode(QStringLiteral("Minion:") + wolf->sGUID));
    EXPECT_EQ(IMWindows().size(), 1);
    EXPECT_TRUE(dialogs->asked().empty());
}

TEST_F(ChartTest, ClickingAnotherPlayerTalksToHisLastSpeakingCharacter) {
    chart->treChars_NodeClick(
        chart->FindNode(QStringLiteral("Player:") + QString::number(other->nNumber)));
    ASSERT_EQ(IMWindows().size(), 1);
    // Only the player was clicked, so the window had to choose a character itself; Brute is the
    // only one Bob has.
    EXPECT_EQ(IMWindows().first()->cboTheirCharacters().GetCurrentSelectedItemsKey(),
              theirs->sGUID);
}

TEST_F(ChartTest, TheMinionsBranchDoesNothingAndTheMenuBringsTheSameChartForward) {
    chart->treChars_NodeClick(chart->FindNode(QStringLiteral("KEY:MINIONS")));
    EXPECT_TRUE(IMWindows().isEmpty());
    EXPECT_TRUE(dialogs->asked().empty());
    frmMain main;
    main.Menu(QStringLiteral("mnuADND_PlayerToCharMap"))->trigger();
    // The chart opened in SetUp is still there, so a second one would make this 2.
    EXPECT_EQ(veld::WindowRegistry::Instance().FindAll(veld::kFrmPlayerToCharMap).size(), 1);
}

} // namespace
