// The connection windows as a user sees them: every text whole at the opening size, and
// the connect dialog behaving as a dialog (no minimise or maximise, Escape cancels).
#include "characters/clscharacter.h"
#include "characters/playerlogin.h"
#include "core/registry.h"
#include "core/sessionglobals.h"
#include "core/windowinterfaces.h"
#include "network/ui/frmconnectstatus.h"
#include "network/ui/frmtcpip.h"
#include "platform/dialogs.h"
#include "platform/windowregistry.h"
#include "tests/core/playerdbfolder.h"
#include "tests/support/clippedtext.h"
#include "tests/support/qtprinters.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

// Every test here starts with "Ann" as the player name and two saved characters, and the scripted
// dialogs answer in place of a person.
class ConnectionWindows : public PlayerDbFolder {
protected:
    void SetUp() override {
        // The base goes first because the characters below are saved through g_oDB.
        PlayerDbFolder::SetUp();
        g_sPlayerName = QStringLiteral("Ann");
        // The first name is made long so that a list too narrow for it counts as clipped text.
        for (const char* name : {"Bob the Unusually Long-Named", "Cid"}) {
            clsCharacter c;
            c.sName = QString::fromLatin1(name);
            c.bLoadedLastTime = true;
            c.Save(g_oDB);
        }
    }
    void TearDown() override {
        // Only tests that loaded the status window have one to delete, hence the check. It goes
        // before the globals are reset and the database folder is taken down.
        if (auto* status = veld::WindowRegistry::Instance().Find(veld::kFrmConnectStatus))
            delete status;
        g_colPlayers.Clear();
        g_bIsHost = false;
        g_bWantDM = false;
        g_nMyPlayerNumber = 0;
        PlayerDbFolder::TearDown();
    }

    veld::ScopedScriptedDialogs dialogs;
};

TEST_F(ConnectionWindows, TheConnectDialogShowsAddressAndNameWhole) {
    frmTCPIP_3_23_0 dialog;
    dialog.txtHost->setText(QStringLiteral("192.168.100.200"));
    dialog.txtAddressName->setText(QStringLiteral("The local test table"));
    EXPECT_EQ(veldtest::ClippedTexts(&dialog), QStringList{});
    // setText leaves the cursor behind the last character, here position 20.
    EXPECT_EQ(dialog.txtAddressName->cursorPosition(), dialog.txtAddressName->text().size());
}

TEST_F(ConnectionWindows, TheConnectDialogIsADialog) {
    frmTCPIP_3_23_0 dialog;
    EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    // As the default button, Connect is what Enter presses.
    EXPECT_TRUE(dialog.Connect->isDefault());
    dialog.show();
    dialog.activateWindow();
    // Activation comes from the window system some time after the request. Without the wait,
    // Escape could be sent before the dialog is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible()) << "Escape is Cancel";
}

TEST_F(ConnectionWindows, TheConnectionStatusShowsEveryTextWhole) {
    frmTCPIP_3_23_0 dialog; // loads the status window, as the program does
    frmConnectStatus& status = veld::ConnectStatusWindow();
    // No session is started here, so the name is put into the field by hand.
    status.txtPlayerName->setText(g_sPlayerName);
    EXPECT_EQ(veldtest::ClippedTexts(&status), QStringList{});
}

} // namespace
