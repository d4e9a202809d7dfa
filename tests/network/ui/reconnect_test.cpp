// The real main window and the real connection status window: closing the
// status window (and answering No to exiting) ends the session, after which
// Connect is offered again and the online commands are off.
#include "core/registry.h"
#include "core/sessionglobals.h"
#include "mainwindow/ui/frmmain.h"
#include "network/ui/frmconnectstatus.h"
#include "platform/dialogs.h"
#include "platform/windowregistry.h"
#include "tests/core/programfolder.h"
#include "tests/network/joinlocal.h"

#include <QAction>
#include <QPointer>
#include <QSignalSpy>

namespace {

class Reconnect : public ProgramFolder {
protected:
    void TearDown() override {
        for (QObject* window : veld::WindowRegistry::Instance().Forms())
            delete window;
        g_colPlayers.Clear();
        g_colMinions.Clear();
        g_nMyPlayerNumber = 0;
        g_nDMPlayerNumber = -1;
        g_bIsHost = false;
        ProgramFolder::TearDown();
    }
    veld::ScopedScriptedDialogs dialogs;
};

TEST_F(Reconnect, ClosingTheConnectionWindowWithNoOffersConnectAgain) {
    auto* main = new frmMain; // deleted in TearDown through the registry
    main->EndProgram = [](bool) { FAIL() << "the program must not end"; };
    main->show();
    auto me = std::make_shared<clsPlayer>();
    me->sName = QStringLiteral("Ann");
    me->sUnique = QStringLiteral("#0");
    GlobalFunctions::AddPlayerToCollection(me);
    g_bIsHost = true;
    QPointer<frmConnectStatus> status = &veld::ConnectStatusWindow();
    status->fNet->Port = 0;
    status->fNet->Listen();
    status->show();
    TeskNetwork client;
    ASSERT_TRUE(veldtest::JoinLocal(client, status->fNet->ListeningPort()));
    ASSERT_FALSE(main->Menu(QStringLiteral("mnuConnect"))->isEnabled());
    ASSERT_TRUE(main->Menu(QStringLiteral("mnuCreateChat"))->isEnabled());

    QSignalSpy clientGone(&client, &TeskNetwork::NetworkStateChange);
    dialogs->QueueMsgBox(veld::vbNo);
    status->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(status.isNull()) << "the window closes whatever the answer";
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(main->Menu(QStringLiteral("mnuConnect"))->isEnabled());
    EXPECT_FALSE(main->Menu(QStringLiteral("mnuDisconnect"))->isEnabled());
    EXPECT_FALSE(main->Menu(QStringLiteral("mnuCreateChat"))->isEnabled());
    ASSERT_TRUE(clientGone.wait(5000));
    EXPECT_EQ(client.State(), TeskNetwork::StateClosed);
}

} // namespace
