// The connect dialog: remembered choices, which characters are offered and
// checked, the last checked one kept, and Connect bringing only the checked.
#include "characters/playerlogin.h"
#include "core/registry.h"
#include "core/sessionglobals.h"
#include "core/version.h"
#include "core/windowinterfaces.h"
#include "network/ui/frmconnectstatus.h"
#include "network/ui/frmtcpip.h"
#include "platform/dialogs.h"
#include "platform/windowregistry.h"
#include "tests/core/playerdbfolder.h"
#include "tests/support/clippedtext.h"
#include "tests/support/qtprinters.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Tests the connect dialog against a fresh player database. A test stores characters first and
// then builds the dialog, because the constructor reads the characters and the remembered
// settings, fills the list and registers the local player under "#0". The test then works the
// controls and checks the list, the scripted message boxes, the session globals and, after
// Connect, the connection status window. Those globals and the status window outlive a dialog, so
// TearDown has to clear them for the next test.
class ConnectDialog : public PlayerDbFolder {
protected:
    void SetUp() override {
        PlayerDbFolder::SetUp();
        g_sPlayerName = QStringLiteral("Ann");
    }
    void TearDown() override {
        // Connect or a test may have made this window, and it can still be listening. It is
        // deleted while the player collection is still filled, and a test that never made one gets
        // null here.
        if (auto* status = veld::WindowRegistry::Instance().Find(veld::kFrmConnectStatus))
            delete status;
        g_colPlayers.Clear();
        g_bIsHost = false;
        g_bWantDM = false;
        g_nMyPlayerNumber = 0;
        PlayerDbFolder::TearDown();
    }
    // Writes one character straight to the database. Call it before the dialog is built, or the
    // dialog will not list the character.
    void Store(const QString& name, bool loadedLastTime) {
        clsCharacter c;
        c.sName = name;
        c.bLoadedLastTime = loadedLastTime;
        c.Save(g_oDB);
    }
    // One flag for each row in list order, so a single comparison covers both the number of rows
    // and their check marks.
    static QList<bool> Checks(const frmTCPIP_3_23_0& d) {
        QList<bool> out;
        for (int i = 0; i < d.lstCharacters->count(); ++i)
            out << (d.lstCharacters->item(i)->checkState() == Qt::Checked);
        return out;
    }

    veld::ScopedScriptedDialogs dialogs;
};

TEST_F(ConnectDialog, AFirstRunOffersTheOwnAddressClientAndTheDMWish) {
    Store(QStringLiteral("Bob"), true);
    frmTCPIP_3_23_0 dialog;
    EXPECT_EQ(dialog.txtHost->text(), TeskNetwork::LocalIP());
    EXPECT_TRUE(dialog.chkDM->isChecked());
    EXPECT_TRUE(dialog.HostClient[1]->isChecked());
    EXPECT_TRUE(dialog.framCharacters->isHidden()) << "a single character is always brought";
    // The player waits under "#0" until the network gives a number; hosting later moves the entry
    // to "#1".
    ASSERT_TRUE(g_colPlayers.Find(QStringLiteral("#0")));
    EXPECT_EQ((*g_colPlayers.Find(QStringLiteral("#0")))->sVersion,
              veld::RunningVersionText() + QStringLiteral(".40"));
}

TEST_F(ConnectDialog, RemembersAddressHostAndDMChoiceWhenItCloses) {
    {
        frmTCPIP_3_23_0 dialog;
        dialog.txtHost->setText(QStringLiteral("10.1.2.3"));
        dialog.HostClient[0]->setChecked(true);
        dialog.chkDM->setChecked(false);
        // Cancel is used on purpose: the choices must be remembered even when no connection was
        // made. The block then destroys this dialog before the next one reads them.
        dialog.cmdCancel->click();
    }
    frmTCPIP_3_23_0 again;
    EXPECT_EQ(again.txtHost->text(), QStringLiteral("10.1.2.3"));
    EXPECT_TRUE(again.HostClient[0]->isChecked());
    EXPECT_FALSE(again.chkDM->isChecked());
}

TEST_F(ConnectDialog, OffersEveryCharacterCheckingThoseBroughtLastTimeWithAName) {
    Store(QStringLiteral("Bob"), true);
    Store(QStringLiteral("[No Name]"), true);
    Store(QStringLiteral("NoName"), true);
    Store(QStringLiteral("Cid"), false);
    frmTCPIP_3_23_0 dialog;
    EXPECT_FALSE(dialog.framCharacters->isHidden());
    // Only Bob passes both conditions. "[No Name]" and "NoName" were brought last time but count
    // as unnamed, and Cid has a name but was not brought.
    EXPECT_EQ(Checks(dialog), (QList<bool>{true, false, false, false}));

    // Unchecking Bob would leave none, so the dialog reports it and checks him again; the list
    // afterwards equals the one before.
    dialog.lstCharacters->item(0)->setCheckState(Qt::Unchecked); // the last checked one
    ASSERT_EQ(dialogs->asked().size(), 1u);
    EXPECT_EQ(dialogs->asked()[0].title, QStringLiteral("Character Error"));
    EXPECT_EQ(Checks(dialog), (QList<bool>{true, false, false, false}));
}

// A new "NoName" beside a character not brought last time: the first is
// checked, so there is a speaker; with none checked Connect says so and waits.
TEST_F(ConnectDialog, OneCharacterIsCheckedWhenNoneWouldBeAndConnectWithNoneSaysSo) {
    Store(QStringLiteral("Bob"), false);
    Store(QStringLiteral("NoName"), false);
    // Port 0 lets the system pick a free port, so a Connect that went ahead by mistake would not
    // take the default port. The default is put back after the click because the variable is
    // global.
    veld::g_nSessionPort = 0;
    frmTCPIP_3_23_0 dialog;
    // Neither character qualifies here, so the first row is checked as the fallback, and without a
    // message.
    EXPECT_EQ(Checks(dialog), (QList<bool>{true, false}));
    EXPECT_TRUE(dialogs->asked().empty());

    {
        // With the list's signals blocked the handler that would check the row again does not run,
        // which is how the state with no check mark is reached. The blocker ends with the block,
        // before Connect is clicked.
        const QSignalBlocker quiet(dialog.lstCharacters); // no way a user gets here
        dialog.lstCharacters->item(0)->setCheckState(Qt::Unchecked);
    }
    dialog.Connect->click();
    veld::g_nSessionPort = TeskNetwork::kDefaultPort;
    ASSERT_EQ(dialogs->asked().size(), 1u);
    EXPECT_EQ(dialogs->asked()[0].prompt,
              QStringLiteral("At least one character must be loaded before you can connect."));
    EXPECT_EQ(dialogs->asked()[0].title, QStringLiteral("Character Error"));
    // The message alone is not enough: the network control must not have started either.
    EXPECT_EQ(veld::ConnectStatusWindow().fNet->State(), TeskNetwork::StateClosed);
}

TEST_F(ConnectDialog, NoCharacterAtAllLeavesOnlyCancel) {
    frmTCPIP_3_23_0 dialog;
    // The message comes while the dialog is being built, so it is already recorded before any
    // click.
    ASSERT_EQ(dialogs->asked().size(), 1u);
    EXPECT_EQ(dialogs->asked()[0].prompt,
              QStringLiteral("Error:  Their are no players in taget DB."));
    EXPECT_FALSE(dialog.Connect->isEnabled());
}

TEST_F(ConnectDialog, ConnectBringsOnlyTheCheckedCharactersAndStartsHosting) {
    Store(QStringLiteral("Bob"), true);
    Store(QStringLiteral("Cid"), true);
    veld::g_nSessionPort = 0;
    // Made with new because WA_DeleteOnClose lets Qt delete the dialog when it closes; an object
    // on the stack would be destroyed twice. The pointer is not used again after the Connect
    // click.
    auto* dialog = new frmTCPIP_3_23_0;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->HostClient[0]->setChecked(true);
    dialog->chkDM->setChecked(false);
    // Row 1 is Cid. Bob stays checked, so the rule of at least one character raises no box.
    dialog->lstCharacters->item(1)->setCheckState(Qt::Unchecked);
    dialog->Connect->click();
    veld::g_nSessionPort = TeskNetwork::kDefaultPort;

    EXPECT_TRUE(g_bIsHost);
    frmConnectStatus& status = veld::ConnectStatusWindow();
    EXPECT_TRUE(status.isVisible());
    EXPECT_EQ(status.txtPlayerName->text(), QStringLiteral("Ann"));
    EXPECT_EQ(status.fNet->State(), TeskNetwork::StateListening);
    // Hosting gives the local player number 1 at once, so the entry is found under "#1" with no
    // wait.
    ASSERT_TRUE(g_colPlayers.Find(QStringLiteral("#1")));
    const auto& me = *g_colPlayers.Find(QStringLiteral("#1"));
    ASSERT_EQ(me->m_colCharacters.Count(), 1);
    // The collection counts from 1, so At(1) is its first and here its only character.
    EXPECT_EQ(me->m_colCharacters.At(1)->sName, QStringLiteral("Bob"));
    // The choice is stored: Cid stays home next time.
    clsPlayer stored;
    // Loads into a new player from the database, so the flags compared are the stored ones and not
    // those held in memory by the session.
    stored.LoadCharacters(g_oDB);
    for (const auto& c : stored.m_colCharacters)
        EXPECT_EQ(c.second->bLoadedLastTime, c.second->sName == QStringLiteral("Bob"));
}

TEST_F(ConnectDialog, ShowsAWholeAddressAndNameAndEveryOtherText) {
    // The long name is there to fill the character list, and the second character keeps the list
    // visible: with one character its frame is hidden and its texts would not be tested.
    Store(QStringLiteral("Bob the Unusually Long-Named"), true);
    Store(QStringLiteral("Cid"), false);
    frmTCPIP_3_23_0 dialog;
    dialog.txtHost->setText(QStringLiteral("192.168.100.200"));
    dialog.txtAddressName->setText(QStringLiteral("The local test table"));
    EXPECT_EQ(veldtest::ClippedTexts(&dialog), QStringList{});
}

TEST_F(ConnectDialog, IsADialogThatEscapeCancels) {
    Store(QStringLiteral("Bob"), true);
    frmTCPIP_3_23_0 dialog;
    EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    // Enter therefore connects, while Escape must still cancel.
    EXPECT_TRUE(dialog.Connect->isDefault());
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible()) << "Escape is Cancel";
}

} // namespace
