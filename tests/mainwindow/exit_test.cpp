// Exiting with the real windows: the main window's stop sequence unloads the
// connection window, whose close unloads the main window in turn. Neither may
// be destroyed while its own close is still running (the sanitizer build turns
// any such use after free into a failure).
#include "core/registry.h"
#include "core/sessionglobals.h"
#include "mainwindow/ui/frmmain.h"
#include "mainwindow/ui/mainwindowhooks.h"
#include "network/ui/frmconnectstatus.h"
#include "platform/dialogs.h"
#include "platform/windowregistry.h"
#include "tests/core/fixturedb.h"
#include "tests/core/sessionglobalstest.h"

#include <QAction>
#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>

namespace {

// Both windows are real, but the program's end is replaced by a counter. Each test closes one of
// them through closing() and then checks in which phase each window was destroyed, how often the
// user was asked, and that the end came once.
class ExitWithRealWindows : public ProgramFolder {
protected:
    void SetUp() override {
        ProgramFolder::SetUp();
        g_sPlayerDBPath = g_sPlayersPath + QStringLiteral("Tester.PL2");
        g_oDB = CreateDatabaseOfVersion(g_sPlayerDBPath, 40);
        resetSession();
        m_main = &veld::MainWindow();
        // The replacement only counts, so the test process survives and a second call would show
        // as 2.
        m_main->EndProgram = [this](bool) { ++m_ended; };
        m_main->show();
        m_status = &veld::ConnectStatusWindow();
        m_status->show();
        // Destroyed in the middle of a close: what the stop sequence did.
        QObject::connect(m_main, &QObject::destroyed, [this] { m_mainGoneAt << m_phase; });
        // Notes the phase current at the moment of destruction. A list rather than a flag also
        // shows a window that was not destroyed, by staying empty.
        QObject::connect(m_status, &QObject::destroyed, [this] { m_statusGoneAt << m_phase; });
    }
    // Pending deletes are delivered first, so the loop meets only windows that are still alive.
    // The database and the globals go after the windows that use them.
    void TearDown() override {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QObject* window : veld::WindowRegistry::Instance().Forms())
            delete window;
        g_oDB.reset();
        resetSession();
        ProgramFolder::TearDown();
    }
    // Runs before and after each test. The two flags are set in addition to ResetSessionGlobals,
    // so a test that hosted does not leave the next one as host.
    static void resetSession() {
        ResetSessionGlobals();
        g_bWantDM = false;
        g_bIsHost = false;
    }
    // Hosts on a free port, as the connect dialog does.
    void Host() {
        auto me = std::make_shared<clsPlayer>();
        me->sName = QStringLiteral("Ann");
        me->sUnique = QStringLiteral("#0");
        GlobalFunctions::AddPlayerToCollection(me);
        g_bIsHost = true;
        m_status->fNet->PlayerName = QStringLiteral("Ann");
        m_status->fNet->Version = QStringLiteral("4.0.18.40");
        // Port 0 lets the system pick a free port. The client asks ListeningPort() for the real
        // number afterwards.
        m_status->fNet->Port = 0;
        m_status->fNet->Listen();
    }
    // Runs the close, recording what was destroyed while it ran.
    void closing(const std::function<void()>& close) {
        m_phase = QStringLiteral("during the close");
        close();
        m_phase = QStringLiteral("afterwards");
        // Deferred deletes are delivered under the second phase. A window deleted directly inside
        // the close is therefore noted as "during the close", one that put off its own deletion as
        // "afterwards".
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    veld::ScopedScriptedDialogs m_dialogs;
    QPointer<frmMain> m_main;
    QPointer<frmConnectStatus> m_status;
    QString m_phase = QStringLiteral("before");
    QStringList m_mainGoneAt, m_statusGoneAt;
    int m_ended = 0;
};

TEST_F(ExitWithRealWindows, ExitFromTheMainWindowUnloadsTheConnectionWindowAndEndsOnce) {
    m_dialogs->QueueMsgBox(veld::vbYes);
    closing([this] { m_main->Menu(QStringLiteral("mnuExit"))->trigger(); });

    EXPECT_EQ(m_dialogs->asked().size(), 1u);
    EXPECT_EQ(m_ended, 1);
    EXPECT_EQ(m_statusGoneAt, QStringList{"during the close"}) << "the sequence unloads it";
    EXPECT_EQ(m_mainGoneAt, QStringList{"afterwards"}) << "not under its own close";
    // The stop sequence has also released the database, before TearDown does so.
    EXPECT_FALSE(g_oDB);
}

TEST_F(ExitWithRealWindows, ClosingTheConnectionWindowAsksOnceAndEndsTheProgram) {
    m_dialogs->QueueMsgBox(veld::vbYes);
    // The mirror image of the exit from the main window: the window being closed outlives its own
    // close, and the other one is destroyed within it.
    closing([this] { m_status->close(); });

    EXPECT_EQ(m_dialogs->asked().size(), 1u);
    EXPECT_EQ(m_ended, 1);
    EXPECT_EQ(m_mainGoneAt, QStringList{"during the close"}) << "unloaded once it accepted";
    EXPECT_EQ(m_statusGoneAt, QStringList{"afterwards"}) << "not under its own close";
}

TEST_F(ExitWithRealWindows, TheHostExitsWithAClientConnected) {
    Host();
    TeskNetwork client;
    client.Port = m_status->fNet->ListeningPort();
    client.RemoteHost = QStringLiteral("127.0.0.1");
    client.PlayerName = QStringLiteral("Bob");
    // Set up before Connect(), so the signal cannot be missed.
    QSignalSpy joined(&client, &TeskNetwork::PlayerAdded);
    client.Connect();
    ASSERT_TRUE(joined.wait(5000));
    // Created before the host closes, because the state may change while the close is still
    // running.
    QSignalSpy dropped(&client, &TeskNetwork::NetworkStateChange);

    m_dialogs->QueueMsgBox(veld::vbYes);
    closing([this] { m_main->close(); });

    EXPECT_EQ(m_ended, 1);
    EXPECT_EQ(m_statusGoneAt, QStringList{"during the close"});
    EXPECT_EQ(m_mainGoneAt, QStringList{"afterwards"});
    // The state is tested first: wait() looks for a new signal, so it would run into its 5 second
    // limit if the client had already closed.
    ASSERT_TRUE(client.State() == TeskNetwork::StateClosed || dropped.wait(5000));
    EXPECT_EQ(client.State(), TeskNetwork::StateClosed) << "the host's socket went with it";
}

} // namespace
