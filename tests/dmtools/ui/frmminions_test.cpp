// The minions window with the real dispatcher behind it: adding, copying and
// killing come back through the local echo and refill the list.
#include "chat/ui/viewcharacter.h"
#include "dmtools/ui/dmtoolshooks.h"
#include "dmtools/ui/frmminions.h"
#include "platform/windowregistry.h"
#include "tests/dmtools/sessionfixture.h"

#include "network/messagecodes.h"
#include "platform/widgets/tesklistcontrol.h"
#include "tests/support/clippedtext.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace veld;

// Opens the window for player 1 on top of the session fixture and adds helpers to type into it and
// to count what it sends.
class MinionsWindowTest : public SessionTest {
protected:
    std::unique_ptr<frmMinions_3_27_0> Open() { return std::make_unique<frmMinions_3_27_0>(); }
    // Types into the box and presses Enter, as a user commits an edit.
    static void Type(QLineEdit* box, const QString& text) {
        // Selecting everything first lets the first key replace the old text. Enter then makes the
        // line edit report that editing is finished, the signal on which the window commits.
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }
    // Counts the messages that carry a minion's whole record. The tests clear sent first when they
    // want to count edits alone.
    size_t Records() const { return SentWith(codes::kMinionAllStats).size(); }
};

TEST_F(MinionsWindowTest, ListsOnlyTheUsersOwnShownMinions) {
    Minion(QStringLiteral("Mine"), 1);
    Minion(QStringLiteral("Theirs"), 2);
    // The flag is changed after registering but before the window opens, so the first filling of
    // the list already leaves this minion out.
    Minion(QStringLiteral("Hidden"), 1)->bShowToUsers = false;
    Minion(QString(), 1);
    const auto w = Open();
    // Of four minions two remain: one belongs to player 2 and one is hidden. The nameless one
    // stays and gets a text of its own so that it can be chosen.
    ASSERT_EQ(w->lstMinions->ListCount(), 2);
    EXPECT_EQ(w->lstMinions->List(0), QStringLiteral("Mine"));
    EXPECT_EQ(w->lstMinions->List(1), QStringLiteral("[No Name]"));
    // The first entry is made current on opening, and its values are in the boxes without a click.
    EXPECT_EQ(w->lstMinions->ListIndex(), 0);
    EXPECT_EQ(w->txtStats[13]->text(), QStringLiteral("Mine"));
    EXPECT_EQ(veldtest::ClippedTexts(w.get()), QStringList{});
}

TEST_F(MinionsWindowTest, WithoutMinionsTheEditorIsOffButAddLoadHideAndDoneWork) {
    const auto w = Open();
    EXPECT_FALSE(w->fraEditor->isEnabled());
    EXPECT_FALSE(w->cmdKillMinion->isEnabled());
    EXPECT_FALSE(w->cmdCopyMinion->isEnabled());
    EXPECT_FALSE(w->cmdSaveMinions->isEnabled());
    EXPECT_TRUE(w->cmdAddMinion->isEnabled());
    EXPECT_TRUE(w->cmdLoad->isEnabled());
    // With no minion to show, the boxes hold fixed starting values instead of being blank.
    EXPECT_EQ(w->txtStats[17]->text(), QStringLiteral("6"));
    EXPECT_TRUE(w->chkStats[2]->isChecked());

    w->cmdAddMinion->click();
    ASSERT_EQ(Records(), 1u);
    ASSERT_EQ(w->lstMinions->ListCount(), 1);
    EXPECT_TRUE(w->fraEditor->isEnabled());
    // The new minion belongs to the local player; with another owner the list would leave it out.
    EXPECT_EQ(g_colMinions.begin()->second->nOwnerNumber, 1);
}

TEST_F(MinionsWindowTest, OneRecordPerCommittedEditNotPerKeystroke) {
    const auto orc = Minion(QStringLiteral("Orc"), 1);
    const auto w = Open();
    // Drops the messages from setting up, so the counts below start at the first edit.
    sent.clear();
    Type(w->txtStats[3], QStringLiteral("12"));
    // Two digits were typed, but the record goes out once, on Enter.
    EXPECT_EQ(Records(), 1u);
    EXPECT_EQ(orc->nLevel1, 12);
    // Leaving the box without a change sends nothing.
    emit w->txtStats[3]->editingFinished();
    EXPECT_EQ(Records(), 1u);

    Type(w->txtStats[13], QStringLiteral("Grub"));
    EXPECT_EQ(Records(), 2u);
    EXPECT_EQ(orc->sName, QStringLiteral("Grub"));
    EXPECT_EQ(w->lstMinions->List(0), QStringLiteral("Grub"));

    // A check box has no typing phase, so each click is a commit of its own.
    w->chkStats[1]->click();
    EXPECT_EQ(Records(), 3u);
    EXPECT_TRUE(orc->bRangedCombat);

    w->optWhoAttack[2]->click();
    // The position of the radio button is the stored value.
    EXPECT_EQ(orc->nTargetChoice, 2);
}

TEST_F(MinionsWindowTest, ANonNumberPutsTheStoredValueBackAndSendsNothing) {
    const auto orc = Minion(QStringLiteral("Orc"), 1);
    orc->nLevel1 = 3;
    const auto w = Open();
    sent.clear();
    // "1.2.3" begins like a number and "-" like a negative one, so the text as a whole has to be
    // valid and not just its start.
    for (const char* text : {"x", "", "1.2.3", "-"}) {
        Type(w->txtStats[3], QString::fromLatin1(text));
        EXPECT_EQ(w->txtStats[3]->text(), QStringLiteral("3")) << text;
    }
    EXPECT_EQ(Records(), 0u);
    EXPECT_EQ(orc->nLevel1, 3);
}

TEST_F(MinionsWindowTest, CopyAndKillGoThroughTheirMessages) {
    Minion(QStringLiteral("Orc"), 1);
    Minion(QStringLiteral("Orc1"), 2);
    const auto w = Open();
    w->cmdCopyMinion->click();
    ASSERT_EQ(g_colMinions.Count(), 3);
    // "Orc1" is taken, even though by another player's minion that this list does not show, so the
    // copy gets the next free number. The newest minion stands last in the registry.
    EXPECT_EQ(std::prev(g_colMinions.end())->second->sName, QStringLiteral("Orc2"));
    // The registry holds three minions, but player 2's "Orc1" is not listed.
    ASSERT_EQ(w->lstMinions->ListCount(), 2);
    EXPECT_EQ(w->lstMinions->ListIndex(), 0); // the current entry stays

    w->cmdKillMinion->click();
    EXPECT_EQ(SentWith(codes::kKillMinion).size(), 1u);
    ASSERT_EQ(w->lstMinions->ListCount(), 1);
    EXPECT_EQ(w->lstMinions->List(0), QStringLiteral("Orc2"));
    // The current entry was the one killed, so the remaining one moves up and becomes current.
    EXPECT_EQ(w->lstMinions->ListIndex(), 0);
}

TEST_F(MinionsWindowTest, TheDMsPseudoCharacterIsListedLockedForTheDM) {
    // Built by hand because it needs this fixed GUID, which sets it apart from ordinary minions.
    // Owner 1 makes it appear in the local player's list.
    auto pseudo = std::make_shared<clsCharacter>();
    pseudo->sGUID = kDMMinionGUID;
    pseudo->sName = QStringLiteral("DM");
    pseudo->nOwnerNumber = 1;
    GlobalFunctions::AddMinion(pseudo, false);
    const auto w = Open();
    ASSERT_EQ(w->lstMinions->ListCount(), 1);
    EXPECT_FALSE(w->cmdKillMinion->isEnabled());
    EXPECT_TRUE(w->txtStats[13]->isReadOnly());
    EXPECT_FALSE(w->fraAI->isEnabled());
    EXPECT_FALSE(w->fraPoints->isEnabled());
    // Copying stays possible, and the copy is registered under a numbered name of its own.
    EXPECT_TRUE(w->cmdCopyMinion->isEnabled());
    EXPECT_TRUE(w->fraMisc->isEnabled());
    // A refill keeps the locks.
    w->UpdateMinions();
    EXPECT_FALSE(w->cmdKillMinion->isEnabled());
    w->cmdCopyMinion->click();
    EXPECT_EQ(std::prev(g_colMinions.end())->second->sName, QStringLiteral("DM1"));
}

TEST_F(MinionsWindowTest, SelectMinionMakesItsEntryCurrent) {
    Minion(QStringLiteral("A"), 1);
    const auto b = Minion(QStringLiteral("B"), 1);
    const auto w = Open();
    w->SelectMinion(b->sGUID);
    EXPECT_EQ(w->txtStats[13]->text(), QStringLiteral("B"));
    // An unknown GUID leaves the current entry and its boxes alone.
    w->SelectMinion(QStringLiteral("none"));
    EXPECT_EQ(w->txtStats[13]->text(), QStringLiteral("B"));
}

TEST_F(MinionsWindowTest, SaveAndLoadButtonsUseTheFileDialog) {
    Minion(QStringLiteral("Orc"), 1);
    const auto w = Open();
    // Queued before the click, because the file dialog is answered within it.
    dialogs->QueueFile(path(QStringLiteral("Band.MNS")));
    w->cmdSaveMinions->click();
    ASSERT_TRUE(exists(QStringLiteral("Band.MNS")));
    dialogs->QueueFile(path(QStringLiteral("Band.MNS")));
    w->cmdLoad->click();
    // Loading adds to the minions already there: the original plus the one from the file makes 2.
    EXPECT_EQ(g_colMinions.Count(), 2);
    EXPECT_EQ(w->lstMinions->ListCount(), 2);
    // Cancelled: nothing.
    dialogs->QueueFile(std::nullopt);
    w->cmdLoad->click();
    EXPECT_EQ(g_colMinions.Count(), 2);
}

TEST_F(MinionsWindowTest, AChatRoomsCharButtonShowsTheWindowWithTheMinionSelected) {
    // Registers the functions through which the chat opens this window without knowing its class.
    veld::InstallDMToolsHooks();
    Minion(QStringLiteral("A"), 1);
    const auto b = Minion(QStringLiteral("B"), 1);
    veld::ShowCharacterWindow(b->sGUID, true);
    auto* w = qobject_cast<frmMinions_3_27_0*>(WindowRegistry::Instance().Find(kFrmMinions));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->txtStats[13]->text(), QStringLiteral("B"));
    // This window came from the registry and no smart pointer holds it, so the test deletes it.
    // The creators are then cleared, because they would otherwise stay set for later tests.
    delete w;
    WindowRegistry::Instance().SetCreator(kFrmMinions, {});
    WindowRegistry::Instance().SetCreator(kFrmDMControl, {});
    WindowRegistry::Instance().SetCreator(QStringLiteral("frmDMtabs"), {});
}
