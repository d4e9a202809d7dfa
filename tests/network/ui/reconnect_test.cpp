// The real main window and the real connection status window: closing the
// status window (and answering No to exiting) ends the session, after which
// Connect is offered again and the online commands are off.
#include "network/ui/frmconnectstatus.h"
#include "tests/network/joinlocal.h"
#include "tests/network/ui/sessionwindows.h"

#include <QAction>
#include <QPointer>
#include <QSignalSpy>

namespace {

using Reconnect = SessionWindows;

TEST_F(Reconnect, ClosingTheConnectionWindowWithNoOffersConnectAgain) {
    frmMain* main = ShowMain(true);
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
