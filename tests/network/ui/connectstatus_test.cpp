// The connection status window: status bar and the main window's commands on
// each state, the local player's report, and the host's kick.
#include "core/registry.h"
#include "core/sessionglobals.h"
#include "mainwindow/menustates.h"
#include "network/ui/frmconnectstatus.h"
#include "platform/dialogs.h"
#include "platform/widgets/teskrichtextbox.h"
#include "platform/windowregistry.h"
#include "tests/core/sessionglobalstest.h"
#include "tests/network/joinlocal.h"
#include "tests/support/clippedtext.h"
#include "tests/support/qtprinters.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QTextBlock>

namespace {

class FakeMainMenu : public QObject, public veld::MainMenuStates {
public:
    FakeMainMenu() {
        setObjectName(QStringLiteral("frmMain"));
        veld::WindowRegistry::Instance().Add(this);
    }
    void NetworkStateChanged(int state, bool dm) override {
        calls << QStringLiteral("state %1 %2").arg(state).arg(dm);
    }
    void DMBoxChanged(bool dm) override { calls << QStringLiteral("dm %1").arg(dm); }
    QStringList calls;
};

class ConnectStatus : public ProgramFolder {
protected:
    void SetUp() override {
        ProgramFolder::SetUp();
        // The session state is global and the window works with it, so it is reset before the
        // window is built.
        ResetSessionGlobals();
        g_bWantDM = false;
        g_bIsHost = true;
        window = std::make_unique<frmConnectStatus>();
    }
    void TearDown() override {
        // The window goes first: ending its session still reports states and changes the player
        // list, which the reset below then clears.
        window.reset();
        ResetSessionGlobals();
        g_bWantDM = false;
        g_bIsHost = false;
        ProgramFolder::TearDown();
    }
    // The local player as the connect dialog registers him, then hosting.
    void Host() {
        auto me = std::make_shared<clsPlayer>();
        me->sName = QStringLiteral("Ann");
        // "#0" is the key of a local player who has no number yet. It is replaced by "#1" as soon
        // as listening starts.
        me->sUnique = QStringLiteral("#0");
        for (const char* name : {"Bob", "Cid"}) {
            auto c = std::make_shared<clsCharacter>();
            c->sName = QString::fromLatin1(name);
            me->AddCharacter(c);
        }
        // The player must be in the collection before Listen(), because the number arrives during
        // that call and is written to the entry found there.
        GlobalFunctions::AddPlayerToCollection(me);
        window->fNet->PlayerName = QStringLiteral("Ann");
        window->fNet->Version = QStringLiteral("4.0.18.40");
        // Port 0 asks the system for a free port, so the tests do not depend on a fixed one;
        // clients read the real number from ListeningPort().
        window->fNet->Port = 0;
        window->fNet->Listen();
    }

    // As a member it is registered before SetUp makes the window, and it lives until after
    // TearDown has destroyed it, so calls made while the window closes are recorded too.
    FakeMainMenu menu;
    veld::ScopedScriptedDialogs dialogs;
    std::unique_ptr<frmConnectStatus> window;
};

TEST_F(ConnectStatus, EachStateSetsTheStatusBarAndTheMainWindowsCommands) {
    const struct {
        int state;
        const char* text;
        const char* icon;
    } cases[] = {
        {2, "Listening For Player(s)", "Connected"},
        {3, "Connecting To Player", "NotConnected"},
        {5, "Connecting To Player", "NotConnected"},
        {6, "Trying Connection 0 To Port 3470", "NotConnected"},
        {7, "Connected To Player(s)", "Connected"},
        {0, "Socket Error (No Activity)", "NotConnected"},
        {9, "Socket Error (No Activity)", "NotConnected"},
    };
    // Blocked signals let the box be checked without claiming the DM role. The window still reads
    // the box, which is why the expected calls end in 1.
    window->chkIAmTheDM->blockSignals(true);
    window->chkIAmTheDM->setChecked(true);
    for (const auto& c : cases) {
        menu.calls.clear();
        // Calls the handler directly, so states that are hard to reach with a real socket can be
        // tested as well.
        window->fNet_NetworkStateChange(0, c.state);
        EXPECT_EQ(window->PanelText(1), QString::fromUtf8(c.text)) << c.state;
        // Panel 3 depends on the role and not on the state: SetUp made this copy the host, so it
        // stays "Host" in each case.
        EXPECT_EQ(window->PanelIcon(3), QStringLiteral("Host"));
        EXPECT_EQ(window->PanelIcon(4), QString::fromLatin1(c.icon)) << c.state;
        // Comparing the whole list also proves that one state change gives exactly one call, for
        // example "state 7 1".
        EXPECT_EQ(menu.calls, QStringList{QStringLiteral("state %1 1").arg(c.state)});
    }
}

TEST_F(ConnectStatus, TheLocalPlayerTakesItsNumberAndAnnouncesTheDMPseudoCharacter) {
    Host();
    EXPECT_EQ(g_nMyPlayerNumber, 1);
    // The entry must move and not be copied; with both keys present the local player would be
    // counted twice.
    EXPECT_FALSE(g_colPlayers.Find(QStringLiteral("#0")));
    ASSERT_TRUE(g_colPlayers.Find(QStringLiteral("#1")));
    const auto& me = *g_colPlayers.Find(QStringLiteral("#1"));
    EXPECT_EQ(me->nNumber, 1);
    EXPECT_EQ(me->sVersion, QStringLiteral("4.0.18.40"));
    // The characters were added before the number was known, so their owner number has to be
    // filled in afterwards.
    for (const auto& c : me->m_colCharacters)
        EXPECT_EQ(c.second->nOwnerNumber, 1);
    const auto dm = GlobalFunctions::GetMinion(veld::kDMMinionGUID);
    ASSERT_TRUE(dm);
    EXPECT_EQ(dm->sName, QStringLiteral("DM"));
    // The DM character exists in each session, and -1 marks that no player holds the role.
    EXPECT_EQ(dm->nOwnerNumber, -1);
    // The value is 16384250: 250 in the lowest byte, 0 in the middle one and 250 in the third.
    EXPECT_EQ(dm->m_nFontColor, 250 + 65536 * 250);
    EXPECT_EQ(g_nDMPlayerNumber, -1) << "no DM wished, none claimed";
    EXPECT_FALSE(menu.calls.contains(QStringLiteral("dm 1")));
}

TEST_F(ConnectStatus, AWishedDMRoleIsClaimedWhenTheNumberArrives) {
    // The wish must be set before Host(), since it is looked at when the number arrives, within
    // that call.
    g_bWantDM = true;
    Host();
    EXPECT_TRUE(window->chkIAmTheDM->isChecked());
    EXPECT_EQ(g_nDMPlayerNumber, 1);
    EXPECT_EQ(GlobalFunctions::GetMinion(veld::kDMMinionGUID)->nOwnerNumber, 1);
    EXPECT_TRUE(menu.calls.contains(QStringLiteral("dm 1")));
}

TEST_F(ConnectStatus, TheHostKicksOnlyAfterAYes) {
    Host();
    window->show();
    TeskNetwork client;
    // The host listed the client before welcoming it.
    ASSERT_TRUE(veldtest::JoinLocal(client, window->fNet->ListeningPort()));
    // The first line is already player 2, because the list leaves out the host himself. This is
    // also why it must be empty after the kick.
    const QTextBlock line = window->rtbPlayers->document()->begin();
    ASSERT_TRUE(line.text().startsWith(QStringLiteral(" 2.)  "))) << line.text().toStdString();
    // Takes the caret's place at the start of the line and moves 4 pixels right, onto the text.
    // The point is in viewport coordinates, so the clicks go to the viewport and not to the box
    // itself.
    const QPoint onLine = window->rtbPlayers->cursorRect(QTextCursor(line)).center() + QPoint(4, 0);

    // The answer has to be queued before the click, because the question is asked while the click
    // is being handled.
    dialogs->QueueMsgBox(veld::vbNo);
    QTest::mouseClick(window->rtbPlayers->viewport(), Qt::LeftButton, {}, onLine);
    ASSERT_EQ(dialogs->asked().size(), 1u);
    EXPECT_EQ(dialogs->asked()[0].title, QStringLiteral("Kicking Player"));
    EXPECT_EQ(client.State(), TeskNetwork::StateConnected);

    // Both spies are made after the refused kick, so they hold only what the second click causes.
    QSignalSpy gone(&client, &TeskNetwork::NetworkStateChange);
    QSignalSpy told(&client, &TeskNetwork::MessageReceived);
    dialogs->QueueMsgBox(veld::vbYes);
    QTest::mouseClick(window->rtbPlayers->viewport(), Qt::LeftButton, {}, onLine);
    // Waiting runs the event loop, which carries the message and the disconnect to the client.
    EXPECT_TRUE(gone.wait(5000));
    ASSERT_EQ(told.size(), 1) << "the kicked player learns it before the connection closes";
    EXPECT_TRUE(told.first().first().value<NetMessage>().Value(3).contains(
        QStringLiteral("Has Been Kicked By The Host")));
    EXPECT_EQ(client.State(), TeskNetwork::StateClosed);
    EXPECT_FALSE(g_colPlayers.Find(QStringLiteral("#2")));
    EXPECT_TRUE(window->rtbPlayers->toPlainText().trimmed().isEmpty());
}

TEST_F(ConnectStatus, ThePlayerCountFollowsEveryJoinAndLeave) {
    Host();
    EXPECT_EQ(window->PanelText(2), QStringLiteral("1")) << "the host alone";
    std::vector<std::unique_ptr<TeskNetwork>> clients;
    // The host counts as 1, so the first client makes 2 and the second 3. JoinLocal returns with
    // the client already counted.
    for (const char* count : {"2", "3"}) {
        auto client = std::make_unique<TeskNetwork>();
        ASSERT_TRUE(veldtest::JoinLocal(*client, window->fNet->ListeningPort()));
        EXPECT_EQ(window->PanelText(2), QString::fromLatin1(count));
        clients.push_back(std::move(client));
    }
    for (const char* count : {"2", "1"}) {
        // The spy is created before the disconnect so that it cannot miss the signal. The host
        // learns of the departure only through the socket, so the count is read after that signal.
        QSignalSpy left(window->fNet, &TeskNetwork::PlayerRemoved);
        clients.back()->Disconnect();
        clients.pop_back();
        ASSERT_TRUE(left.wait(5000));
        EXPECT_EQ(window->PanelText(2), QString::fromLatin1(count));
    }
}

TEST_F(ConnectStatus, ClosingTheWindowEndsTheSessionSoConnectWorksAgain) {
    Host();
    TeskNetwork client;
    ASSERT_TRUE(veldtest::JoinLocal(client, window->fNet->ListeningPort()));
    QSignalSpy clientState(&client, &TeskNetwork::NetworkStateChange);
    // Drops the calls made while hosting began, leaving those caused by closing.
    menu.calls.clear();
    window->close(); // the main window, asked, stays
    window.reset();  // the window goes with its control
    // If nothing was recorded the index is -1, and value() then gives an empty string, so the test
    // fails with the message below and does not crash.
    EXPECT_EQ(menu.calls.value(menu.calls.size() - 1), QStringLiteral("state 0 0"))
        << menu.calls.join(u',').toStdString();
    // The remote end must see the connection end too, which takes a turn of the event loop.
    ASSERT_TRUE(clientState.wait(5000));
    EXPECT_EQ(client.State(), TeskNetwork::StateClosed);
    EXPECT_FALSE(g_colPlayers.Find(QStringLiteral("#2")));
}

// The host lets no second "Ann" in, whatever her letters: this copy says so
// in its status line, and a box tells why, with nothing of the session kept.
TEST_F(ConnectStatus, ANameTheHostRefusesIsToldInABoxAndTheStatusLine) {
    // SetUp made this copy the host; here it is the joining side, and the separate control below
    // hosts.
    g_bIsHost = false;
    TeskNetwork host;
    host.PlayerName = QStringLiteral("ANN");
    host.Port = 0;
    host.Listen();
    window->fNet->PlayerName = QStringLiteral("Ann");
    // The port is known only once the host listens, so it is read after Listen().
    window->fNet->Port = host.ListeningPort();
    window->fNet->RemoteHost = QStringLiteral("127.0.0.1");
    window->fNet->Connect();
    // The refusal travels over the socket, so the test waits for its box before checking anything
    // else.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs->asked().empty(); }, 5000));
    const auto& box = dialogs->asked().front();
    EXPECT_EQ(box.title, QStringLiteral("Connection Refused"));
    EXPECT_EQ(box.prompt, QStringLiteral("The host refused the name \"Ann\": a player of that "
                                         "name is already in the session."));
    EXPECT_EQ(window->PanelText(1), QStringLiteral("Refused By The Host"));
    EXPECT_EQ(window->fNet->State(), TeskNetwork::StateClosed);
    // No number was kept, and the host's list still holds only the host.
    EXPECT_EQ(g_nMyPlayerNumber, 0);
    EXPECT_EQ(host.Players().Items.size(), 1);
    EXPECT_EQ(veldtest::ClippedTexts(window.get()), QStringList{});
}

TEST_F(ConnectStatus, ShowsEveryTextWhole) {
    Host();
    window->txtPlayerName->setText(QStringLiteral("Ann"));
    EXPECT_EQ(veldtest::ClippedTexts(window.get()), QStringList{});
}

} // namespace

namespace {

// A connection refused by the address, or cut by the host: the window says why
// beside the state, and a new connection clears the reason.
TEST_F(ConnectStatus, ShowsWhyTheConnectionFailedBesideTheState) {
    // Listening for a moment is the way to learn a free port number. After close() a connection to
    // it is refused at once and needs no timeout.
    QTcpServer closed; // a port that nothing listens on once closed
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    g_bIsHost = false;
    // The window must be shown, or the later check that the error label is visible could not
    // succeed.
    window->show();
    window->fNet->PlayerName = QStringLiteral("Ann");
    window->fNet->RemoteHost = QStringLiteral("127.0.0.1");
    window->fNet->Port = port;
    window->fNet->Connect();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->lblNetworkError->text().isEmpty(); }, 5000));
    EXPECT_EQ(window->PanelText(1), QStringLiteral("Socket Error (No Activity)"));
    // The rest of the text comes from the system and may differ, so only this word is looked for,
    // in either case.
    EXPECT_TRUE(
        window->lblNetworkError->text().contains(QStringLiteral("refused"), Qt::CaseInsensitive))
        << window->lblNetworkError->text().toStdString();
    EXPECT_TRUE(window->lblNetworkError->isVisible()); // read without hovering
    EXPECT_EQ(veldtest::ClippedTexts(window.get()), QStringList{});

    // Starting to listen is a new attempt on the same control, which must both empty the label and
    // hide it again.
    Host(); // the next connection starts: the old reason goes
    EXPECT_TRUE(window->lblNetworkError->text().isEmpty());
    EXPECT_FALSE(window->lblNetworkError->isVisible());
}

} // namespace
