// Chat lines, instant messages and combat calls reaching the open chat rooms.
#include "fakeconversation.h"
#include "network/chathooks.h"
#include "network/messagecodes.h"
#include "network/msghandling.h"
#include "network/refusallog.h"
#include "tests/core/registryfixture.h"

namespace codes = veld::codes;

namespace {

// Messages here arrive at the copy of player 1, who is the host and owns Bob. Player 2 is the DM
// and player 3 owns Eve, whose name contains quotation marks so that the quoting of event
// arguments can be tested.
class Conversation : public RegistryTest {
protected:
    void SetUp() override {
        RegistryTest::SetUp();
        veld::net::ForgetAllPeers();
        g_nDMPlayerNumber = 2;
        PlayerWith(1, {Character(QStringLiteral("Bob"), QStringLiteral("g-bob"), 1)});
        PlayerWith(3, {Character(QStringLiteral("Eve \"the\" Sly"), QStringLiteral("g-eve"), 3)});
    }
    void TearDown() override {
        // Drops the chat hooks before the next test. A test may install a lambda that captures its
        // own local variables by reference, and those are gone once the test body returns.
        veld::Chat() = {};
        g_nDMPlayerNumber = -1;
        g_nCombatRound = -1;
        RegistryTest::TearDown();
    }
    // Handles a message as one that came from another copy. Tests that need this copy's own
    // message call the dispatcher directly with true as the last argument.
    void Receive(const QString& code, const QStringList& values, std::int32_t sender) {
        MsgHandling::ProcessSingleMessage(NetMessage(code, values, sender), false);
    }
};

TEST_F(Conversation, ChatLinesReachTheNamedRoomWithTheSpeakerOrEveryRoomWithout) {
    veldtest::FakeConversation tavern(QStringLiteral("tavern"), QStringLiteral("Tavern"), &log);
    veldtest::FakeConversation camp(QStringLiteral("camp"), QStringLiteral("Camp"), &log);
    // The first line names a room by its title and reaches only the tavern. The second has no
    // speaker and a blank room name, so both rooms show it. The third has a space after the title,
    // matches neither room and is dropped without an error line.
    Receive(codes::kSendChatMsg, {"g-eve", "Tavern", "{\\rtf1 line}"}, 3);
    Receive(codes::kSendChatMsg, {"", "  ", "{\\rtf1 notice}"}, 1);
    Receive(codes::kSendChatMsg, {"g-eve", "Tavern ", "{\\rtf1 no room}"}, 3);
    EXPECT_EQ(log, (QStringList{"tavern line [Eve \"the\" Sly: ] {\\rtf1 line}",
                                "tavern line [] {\\rtf1 notice}", "camp line [] {\\rtf1 notice}"}));
    // A line shown with a speaker also records that character as the last one to talk for its
    // player.
    EXPECT_EQ(GlobalFunctions::GetPlayer(3)->LastCharToTalk()->sGUID, QStringLiteral("g-eve"));
    EXPECT_TRUE(errorLines().isEmpty());

    // This copy's own line from a speaker it cannot find still shows, marked.
    MsgHandling::ProcessSingleMessage(
        NetMessage(codes::kSendChatMsg, {"g-nobody", "Camp", "{\\rtf1 who}"}, 2), true);
    // The same unknown speaker is treated differently by origin: on this copy's own message the
    // line is shown with a marker and one error is logged, while from another player it is
    // refused, as the next test checks.
    EXPECT_EQ(log.last(), QStringLiteral("camp line [ERROR/UNKNOWN: ] {\\rtf1 who}"));
    ASSERT_EQ(errorLines().size(), 1);
    EXPECT_TRUE(errorLines()[0].contains("could not find"));
}

TEST_F(Conversation, AnotherCopysLineSpeaksOnlyAsItsOwnCharacterAndOnlyTheDMOrHostAsNobody) {
    veldtest::FakeConversation camp(QStringLiteral("camp"), QStringLiteral("Camp"), &log);
    // Owned by player 2, so the same minion serves as a forbidden speaker for player 3 and as a
    // permitted one for the DM.
    GlobalFunctions::AddMinion(Character(QStringLiteral("Orc"), QStringLiteral("m-orc"), 2), true);
    const struct {
        const char* what;
        QStringList values;
        std::int32_t sender;
        bool shown;
    } cases[] = {
        {"a player as his own character", {"g-eve", "Camp", "{\\rtf1 1}"}, 3, true},
        {"a player as another's character", {"g-bob", "Camp", "{\\rtf1 2}"}, 3, false},
        {"a player as nobody known", {"g-nobody", "Camp", "{\\rtf1 3}"}, 3, false},
        {"a player as a minion of the DM", {"m-orc", "Camp", "{\\rtf1 4}"}, 3, false},
        {"the DM as his minion", {"m-orc", "Camp", "{\\rtf1 5}"}, 2, true},
        {"a player as the system", {"", "", "{\\rtf1 6}"}, 3, false},
        {"the DM as the system", {"", "", "{\\rtf1 7}"}, 2, true},
        {"the host as the system", {"", "", "{\\rtf1 8}"}, 1, true},
    };
    for (const auto& c : cases) {
        // Several rows are refused for the same player 3. Forgetting the senders lets each refusal
        // leave its own error line, which the count below relies on.
        veld::net::ForgetAllPeers();
        const qsizetype linesBefore = log.size();
        const qsizetype errorsBefore = errorLines().size();
        Receive(codes::kSendChatMsg, c.values, c.sender);
        // Both effects are checked together: a shown line adds to the room's log and no error, a
        // refused one adds nothing to the room and exactly one error.
        EXPECT_EQ(log.size() > linesBefore, c.shown) << c.what;
        EXPECT_EQ(errorLines().size() - errorsBefore, c.shown ? 0 : 1) << c.what;
    }
}

TEST_F(Conversation, AnInstantMessageForThisCopyFiresTheRoomsEventWithTheNameQuoted) {
    veldtest::FakeConversation tavern(QStringLiteral("tavern"), QStringLiteral("Tavern"), &log);
    QStringList shown;
    // The hook receives the recipient before the sender, while the message lists the sender first.
    // The message with g-eve, g-bob therefore gives "g-bob g-eve {hi}".
    veld::Chat().ReceivedIM = [&](const QString& to, const QString& from, const QString& text) {
        shown << to + u' ' + from + u' ' + text;
    };
    Receive(codes::kSendMsg, {"g-eve", "g-bob", "{hi}"}, 3);
    EXPECT_EQ(shown, QStringList{"g-bob g-eve {hi}"});
    // Each quotation mark inside the name is doubled so that the name stays one string argument of
    // the event. The event runs as Bob, the character the message was addressed to.
    EXPECT_EQ(log, QStringList{"tavern event Event_ReceivedIM(\"Eve \"\"the\"\" Sly\") as Bob"});

    // Eve belongs to player 3, so this copy must neither call the hook nor show the text, and the
    // count stays at one.
    Receive(codes::kSendMsg, {"g-bob", "g-eve", "{not mine}"}, 1);
    EXPECT_EQ(shown.size(), 1) << "a message for player 3 is not shown here";
}

TEST_F(Conversation, BeginCombatReachesEveryChatRoomBeforeAnyCombatMap) {
    // A combat map that logs the beginning, the next round and the end. Its initiative methods do
    // nothing, so "init" lines in the log can only come from the chat rooms.
    struct Map : veldtest::FakeWindow, veld::CombatWindow {
        explicit Map(QStringList* log)
            : FakeWindow(veld::kFrmCombatMap, QStringLiteral("map"), log) {}
        void BeginCombat(int n) override { Note(QStringLiteral("begin %1").arg(n)); }
        void NextRound() override { Note(QStringLiteral("next")); }
        void EndCombat() override { Note(QStringLiteral("end")); }
        void CharInit(const QString&, int) override {}
        void SelectInit(const QString&, bool) override {}
    };
    veldtest::FakeConversation first(QStringLiteral("room1"), QStringLiteral("A"), &log);
    // Opened between the two rooms on purpose. Beginning combat must still reach room2 before the
    // map, whereas the next round goes through the windows in the order they were opened: room1,
    // map, room2.
    Map map(&log);
    veldtest::FakeConversation second(QStringLiteral("room2"), QStringLiteral("B"), &log);
    Receive(codes::kBeginCombat, {"6"}, 2);
    EXPECT_EQ(g_nCombatRound, 1);
    Receive(codes::kNextRound, {}, 2);
    EXPECT_EQ(g_nCombatRound, 2);
    // The copy's own character rolls once per round, after every window has
    // followed it (the roll itself is random: only the GUID is compared).
    QStringList seen;
    // Cuts a sent line at its first comma, which removes the random roll: "send <CharInitCode ä>
    // g-bob,12" becomes "send <CharInitCode ä> g-bob". Other lines are kept whole.
    for (const QString& line : log)
        seen << (line.startsWith(QStringLiteral("send ")) ? line.section(u',', 0, 0) : line);
    // The monsters' entry, the DM's roll, is entered here without being sent:
    // only the DM's copy sends it.
    EXPECT_EQ(seen,
              (QStringList{"room1 begin 6", "room2 begin 6", "map begin 6",
                           "send <CharInitCode ä> g-bob", "room1 init  6", "room2 init  6",
                           "room1 next", "map next", "room2 next", "send <CharInitCode ä> g-bob"}));

    // On the DM's own copy it is sent, for every copy.
    log.clear();
    // Makes this copy the DM's, which is the condition for sending the monsters' entry on.
    g_nDMPlayerNumber = g_nMyPlayerNumber;
    MsgHandling::ProcessSingleMessage(NetMessage(codes::kBeginCombat, {"7"}, g_nMyPlayerNumber),
                                      true);
    // Nothing stands before the comma because the monsters' entry has an empty GUID; the 7 is the
    // number given when combat began. The list is searched for this exact element, so other lines
    // around it do not matter.
    EXPECT_TRUE(log.contains(QStringLiteral("send <CharInitCode ä> ,7")))
        << log.join(u'|').toStdString();
}

} // namespace
