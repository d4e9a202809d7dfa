// Players joining and leaving: what each copy lists, and what it broadcasts to
// bring the newcomer up to date, in order.
#include "core/registry.h"
#include "core/settings.h"
#include "core/windowinterfaces.h"
#include "fakeconversation.h"
#include "joinlocal.h"
#include "network/connectionwindow.h"
#include "network/messagecodes.h"
#include "network/msghandling.h"
#include "network/presence.h"
#include "network/tesknetwork.h"
#include "tests/core/fakewindows.h"
#include "tests/core/registryfixture.h"

#include <QSignalSpy>

namespace codes = veld::codes;

namespace {

// The connection status window as the presence procedures see it.
class FakeStatus : public veldtest::FakeWindow, public veld::ConnectionStatus {
public:
    // The log belongs to the caller and is shared with the other fakes, so one list shows the
    // order of calls across windows. Entries appear there behind the window's short name, as in
    // "status dm box 1".
    explicit FakeStatus(QStringList* log)
        : FakeWindow(veld::kFrmConnectStatus, QStringLiteral("status"), log) {}
    void AddPlayerLine(const QString& text) override { Note(QStringLiteral("line+ ") + text); }
    void RemovePlayerLine(const QString& text) override { Note(QStringLiteral("line- ") + text); }
    void PlayWavFile(const QString& sound) override { Note(QStringLiteral("sound ") + sound); }
    // The box is plain state in dm: a test sets it before the call, and changes to it leave no
    // entry in the log.
    bool DMBoxChecked() const override { return dm; }
    void SetDMBoxChecked(bool checked) override { dm = checked; }
    void EnableDMBox(bool enabled) override { Note(QStringLiteral("dm box %1").arg(enabled)); }
    bool dm = false;
};

// The battle map as the presence procedures see it: its tokens in use.
class FakeBattleMap : public veldtest::FakeWindow, public veld::BattleMapMessages {
public:
    explicit FakeBattleMap(QStringList* log)
        : FakeWindow(veld::kFrmBattleMap, QStringLiteral("bm"), log) {}
    QString sMapName() const override { return QStringLiteral("Map_Blank.bmp"); }
    std::int32_t m_nPixelsEqualingAFoot() const override { return 10; }
    void SetPixelsEqualingAFoot(std::int32_t) override {}
    void UpdateLargeMapDisplay() override {}
    void LoadNewBackground(const QString&) override {}
    void MoveBMDraw(const QString&, double, double, double, double, std::int32_t, std::int32_t,
                    std::int32_t, std::int32_t) override {}
    void DelBMDraw(const QString&, std::int32_t, bool) override {}
    bool TokenLabelOnMap(const QString&) override { return true; }
    void SetTokenLabel(const QString&, const QString&) override {}
    void SetScaleControlsVisible(bool) override {}
    // A test fills this list before the join; its order is also the order in which the token
    // messages are expected.
    QStringList TokensInUse() const override { return tokens; }
    QStringList tokens;
};

// Gives each test a host and a client joined over a local connection, with this copy as player 1
// and host. What the code under test broadcasts through the host is read back at the client, while
// window calls land in the log.
class Presence : public RegistryTest {
protected:
    void SetUp() override {
        RegistryTest::SetUp();
        veld::SetMessageSender({});
        // Port 0 lets the system choose a free port, so the real number can only be asked for
        // after Listen.
        host.Port = 0;
        host.Listen();
        ASSERT_TRUE(veldtest::JoinLocal(client, host.ListeningPort()));
        MsgHandling::SetNetwork(&host);
        g_nMyPlayerNumber = 1;
        g_bIsHost = true;
        g_sEnterSound = QStringLiteral("in.wav");
        g_sExitSound = QStringLiteral("out.wav");
        // Player 1's two characters account for the two kPlayerAllStats messages with first value
        // 1 in the join test.
        PlayerWith(1, {Character("Bob", "g-bob", 1), Character("Cid", "g-cid", 1)});
        // The three owners separate the cases: -1 is no player's number, 1 is this copy, and 3 is
        // another player, whose minion this copy must not broadcast.
        for (const auto& [name, guid, owner] :
             {std::tuple{"DM", "<DM_MINION:48434.73,7056,1>", -1}, std::tuple{"Orc", "m-orc", 1},
              std::tuple{"Imp", "m-imp", 3}})
            GlobalFunctions::AddMinion(
                Character(QString::fromLatin1(name), QString::fromLatin1(guid), owner), true);
        // Drops what the setup itself logged, since tests look at the first entry of the log.
        log.clear();
    }
    void TearDown() override {
        // The network pointer refers to the host member, so it is cleared before the fixture is
        // destroyed.
        MsgHandling::SetNetwork(nullptr);
        g_bIsHost = false;
        g_sEnterSound.clear();
        g_sExitSound.clear();
        RegistryTest::TearDown();
    }
    // The codes (and first values) the client receives until `count` arrived.
    QStringList Sent(int count) {
        // The spy records only signals emitted from here on, so the event loop must not run
        // between the call under test and Sent.
        QSignalSpy spy(&client, &TeskNetwork::MessageReceived);
        // The 5000 ms limit applies to each wait, not to the total. A time-out ends the loop and
        // gives a shorter list, so a missing message fails the comparison instead of hanging the
        // test.
        while (spy.size() < count && spy.wait(5000)) {
        }
        QStringList out;
        for (const auto& args : spy) {
            const auto m = args.first().value<NetMessage>();
            out << m.Code() + u' ' + m.Value(1);
        }
        return out;
    }

    TeskNetwork host, client;
    FakeStatus status{&log};
};

// Covers both sides of a join: the windows on this copy through the log and the fakes' lists, then
// the messages the client receives. No battle map window exists here, so no map or token messages
// are expected.
TEST_F(Presence, AJoinListsTheNewcomerAndBroadcastsTheStateHeLacksInOrder) {
    veldtest::FakeConversation tavern(QStringLiteral("tavern"), QStringLiteral("Tavern"), &log);
    veldtest::FakeConversation camp(QStringLiteral("camp"), QStringLiteral("Camp"), &log);
    // Only this conversation invites by itself, which is why a single kInviteToChat is expected
    // although two are open.
    camp.autoInvite = true;
    veldtest::FakeMessageWindow im(QStringLiteral("im"), &log);
    status.dm = true;

    GlobalFunctions::AddPlayer(QStringLiteral("Zed"), 2, QStringLiteral("4.0.18.40"));

    const auto& zed = *g_colPlayers.Find(QStringLiteral("#2"));
    EXPECT_EQ(zed->sName, QStringLiteral("Zed"));
    EXPECT_EQ(zed->sVersion, QStringLiteral("4.0.18.40"));
    // First and last entry together pin the order: the status line comes before all other window
    // calls and the sound after them.
    EXPECT_EQ(log.first(), QStringLiteral("status line+ ") + zed->PlayerName(true));
    EXPECT_EQ(log.last(), QStringLiteral("status sound in.wav"));
    EXPECT_EQ(tavern.invites.Keys(), QStringList{"2"});
    EXPECT_EQ(tavern.invites.Texts(), QStringList{" 2.)  Zed"});
    EXPECT_TRUE(log.contains(QStringLiteral("tavern chat <Player Zed Has Joined Veldmoran>")));
    EXPECT_EQ(im.theirs.Keys(), QStringList()) << "a \"To\" list holds his characters only";

    // Sent puts one space between code and first value, so the two spaces after kIAmTheDM mean
    // that the value itself starts with a space. Player 3's m-imp is absent because this copy does
    // not speak for it.
    EXPECT_EQ(Sent(6), (QStringList{codes::kPlayerAllStats + " 1", codes::kPlayerAllStats + " 1",
                                    codes::kInviteToChat + " 2", codes::kIAmTheDM + "  1",
                                    codes::kMinionAllStats + " <DM_MINION:48434.73,7056,1>",
                                    codes::kMinionAllStats + " m-orc"}));
}

TEST_F(Presence, ALeaveTakesThePlayerHisCharactersAndHisMinionsEntriesOut) {
    PlayerWith(3, {Character("Eve", "g-eve", 3), Character("Elf", "g-elf", 3)});
    // Makes the leaving player the DM, so that the leave has to reset the number to -1 and enable
    // the DM box again.
    g_nDMPlayerNumber = 3;
    veldtest::FakeConversation tavern(QStringLiteral("tavern"), QStringLiteral("Tavern"), &log);
    tavern.invites.AddItemWithKey(QStringLiteral(" 3.)  Player3"), QStringLiteral("3"));
    veldtest::FakeCharacterListWindow dmControl(veld::kFrmDMControl, QStringLiteral("dmc"), &log);
    // One key for each case: his character, his minion, player 1's minion, and a key that matches
    // nothing registered. Only the first two may go, so "m-orc" and "gone" remain in their order.
    for (const char* guid : {"g-eve", "m-imp", "m-orc", "gone"})
        dmControl.list.AddItemWithKey(QStringLiteral("x"), QString::fromLatin1(guid));

    GlobalFunctions::RemovePlayer(3);

    EXPECT_FALSE(g_colPlayers.Find(QStringLiteral("#3")));
    EXPECT_FALSE(GlobalFunctions::GetCharacter(QStringLiteral("g-eve")));
    EXPECT_FALSE(GlobalFunctions::GetCharacter(QStringLiteral("g-elf")));
    EXPECT_TRUE(GlobalFunctions::GetMinion(QStringLiteral("m-imp"))) << "minions stay registered";
    EXPECT_EQ(dmControl.list.Keys(), (QStringList{"m-orc", "gone"}));
    EXPECT_EQ(g_nDMPlayerNumber, -1);
    EXPECT_TRUE(log.contains(QStringLiteral("status dm box 1")));
    EXPECT_TRUE(tavern.invites.Keys().isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("tavern participant out  3.)  Player3")));
    EXPECT_TRUE(log.contains(QStringLiteral("tavern chat <Player Player3 Has Left Veldmoran>")));
    EXPECT_EQ(log.last(), QStringLiteral("status sound out.wav"));
}

} // namespace

// A player who joins (or rejoins after his copy ended) gets the battle map from
// the host and then each token where it stands, from the copy that speaks for it.
TEST_F(Presence, AJoinRestatesTheBattleMapTokensThisCopySpeaksForAfterTheMap) {
    // The map window has to exist before AddPlayer, as its name and tokens are what the join
    // restates.
    FakeBattleMap map(&log);
    map.tokens = {QStringLiteral("g-bob"), QStringLiteral("m-imp"), QStringLiteral("m-orc")};
    GlobalFunctions::GetCharacter(QStringLiteral("g-bob"))->nX = 120;

    GlobalFunctions::AddPlayer(QStringLiteral("Zed"), 2, QStringLiteral("4.0.18.40"));

    const QStringList sent = Sent(7);
    // Four messages precede the map: two for player 1's characters and two for minions. The invite
    // and DM messages of the first join test drop out, as no conversation is open and the DM box
    // is clear. The map and two tokens make seven.
    ASSERT_EQ(sent.size(), 7);
    // Player 3's imp is his copy's to restate, not this one's.
    EXPECT_EQ(sent.mid(4),
              (QStringList{codes::kLoadBM + " Map_Blank.bmp", codes::kUpdateBMPeice + " g-bob",
                           codes::kUpdateBMPeice + " m-orc"}));
}
