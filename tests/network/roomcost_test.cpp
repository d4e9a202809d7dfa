// What rooms and lines may cost a copy. Every copy bounds the rooms a player
// is in and holds nothing for an invitation or join past the bound (a host
// that relays a flood is bounded on its clients too); the host's line rate
// lets honest play through untouched and holds a flood to a burst and a
// steady rate, telling the sender once in a while.
#include "network/linerate.h"
#include "network/messagecodes.h"
#include "network/msghandling.h"
#include "network/refusallog.h"
#include "network/roomdoors.h"
#include "tests/core/registryfixture.h"

namespace codes = veld::codes;
using veld::net::LineRate;
using veld::net::RoomDoors;

namespace {

class RoomCost : public RegistryTest {
protected:
    void SetUp() override {
        RegistryTest::SetUp();
        veld::net::ForgetAllPeers();
        RoomDoors::Instance().Reset();
        for (std::int32_t number : {1, 2, 3})
            PlayerWith(number, {});
    }
    void TearDown() override {
        RoomDoors::Instance().Reset();
        RegistryTest::TearDown();
    }
    static void Receive(const QString& code, const QStringList& values, std::int32_t sender) {
        MsgHandling::ProcessSingleMessage(NetMessage(code, values, sender), false);
    }
    static QString Room(int i) { return QStringLiteral("room %1 ").arg(i) + QString(240, u'r'); }
};

TEST_F(RoomCost, APlayerIsInAtMost32RoomsOnEveryCopy) {
    for (int i = 0; i < 1000; ++i)
        Receive(codes::kInviteToChat, {"2", Room(i)}, 3);
    EXPECT_EQ(RoomDoors::Instance().RoomCount(), RoomDoors::kMaxRoomsPerPlayer);
    EXPECT_EQ(RoomDoors::Instance().Participants(Room(31)), QSet<std::int32_t>{3});
    EXPECT_TRUE(RoomDoors::Instance().Participants(Room(32)).isEmpty());
    // In a room already, he still invites into it; a join into a new one is refused.
    Receive(codes::kInviteToChat, {"1", Room(0)}, 3);
    Receive(codes::kJoinChat, {Room(5000), "3"}, 3);
    EXPECT_EQ(RoomDoors::Instance().RoomCount(), RoomDoors::kMaxRoomsPerPlayer);
    EXPECT_TRUE(RoomDoors::Instance().Participants(Room(5000)).isEmpty());

    // Leaving one makes room for another; the others are not bounded by him.
    Receive(codes::kQuitChat, {Room(0), "3"}, 3);
    Receive(codes::kInviteToChat, {"2", Room(1000)}, 3);
    Receive(codes::kInviteToChat, {"3", QStringLiteral("Tavern")}, 2);
    Receive(codes::kJoinChat, {Room(1), "2"}, 2);
    EXPECT_EQ(RoomDoors::Instance().Participants(Room(1000)), QSet<std::int32_t>{3});
    EXPECT_EQ(RoomDoors::Instance().Participants(QStringLiteral("Tavern")), QSet<std::int32_t>{2});
    EXPECT_EQ(RoomDoors::Instance().Participants(Room(1)), (QSet<std::int32_t>{2, 3}));
}

TEST_F(RoomCost, AnInvitationOfNoPlayerInTheSessionHoldsNothing) {
    for (const QString invited : {"99", "-1", "x", ""})
        Receive(codes::kInviteToChat, {invited, QStringLiteral("Cellar ") + invited}, 3);
    EXPECT_EQ(RoomDoors::Instance().RoomCount(), 0);
    Receive(codes::kInviteToChat, {" 2", QStringLiteral("Cellar")}, 3);
    EXPECT_EQ(RoomDoors::Instance().RoomCount(), 1);
}

TEST_F(RoomCost, ThePlayerGoneLeavesHisRoomsToOthers) {
    for (int i = 0; i < RoomDoors::kMaxRoomsPerPlayer; ++i)
        Receive(codes::kInviteToChat, {"2", Room(i)}, 3);
    RoomDoors::Instance().PlayerGone(3);
    EXPECT_EQ(RoomDoors::Instance().RoomCount(), 0);
    for (int i = 0; i < RoomDoors::kMaxRoomsPerPlayer; ++i)
        Receive(codes::kInviteToChat, {"1", Room(i)}, 3);
    EXPECT_EQ(RoomDoors::Instance().RoomCount(), RoomDoors::kMaxRoomsPerPlayer);
}

// The line rate, in a player's own time: (ms from the start, lines, characters each).
struct Burst {
    qint64 atMs;
    int lines;
    qsizetype chars;
};

int Passed(LineRate& rate, const QList<Burst>& bursts) {
    int passed = 0;
    for (const Burst& b : bursts)
        for (int i = 0; i < b.lines; ++i)
            passed += rate.Take(7, b.chars, b.atMs) == LineRate::Verdict::Pass;
    return passed;
}

TEST(LineRateTest, HonestPlayNeverMeetsTheRate) {
    struct Case {
        const char* what;
        QList<Burst> bursts;
    };
    QList<Burst> typing, rolls, macros;
    for (int s = 0; s < 600; s += 2) // a line every two seconds for ten minutes
        typing << Burst{s * 1000LL, 1, 300};
    for (int i = 0; i < 200; ++i) // four rolls a second for fifty seconds
        rolls << Burst{i * 250LL, 1, 600};
    for (int i = 0; i < 10; ++i) // a macro of 25 lines every 10 seconds
        macros << Burst{i * 10'000LL, 25, 400};
    const QList<Case> cases = {{"typing", typing},
                               {"rolls", rolls},
                               {"macros", macros},
                               {"a macro listing 100 lines at once", {{0, 100, 200}}},
                               {"a picture of 1 MB", {{0, 1, 1024 * 1024}, {1000, 3, 200}}}};
    for (const Case& c : cases) {
        LineRate rate;
        int lines = 0;
        for (const Burst& b : c.bursts)
            lines += b.lines;
        EXPECT_EQ(Passed(rate, c.bursts), lines) << c.what;
    }
}

TEST(LineRateTest, AFloodPassesABurstThenTheSteadyRate) {
    struct Case {
        const char* what;
        qsizetype chars;
        int expected; // within the first second, then after ten more
        int after10s;
    };
    const LineRate::Limits limits;
    const int burst = static_cast<int>(limits.burstLines);
    const int perSecond = static_cast<int>(limits.linesPerSecond);
    const QList<Case> cases = {
        {"short lines", 1000, burst, 10 * perSecond},
        {"long lines", 1024 * 1024, 4, 2}, // 4 MB at once, then 256 KB a second
    };
    for (const Case& c : cases) {
        LineRate rate;
        EXPECT_EQ(Passed(rate, {{0, 2000, c.chars}}), c.expected) << c.what;
        EXPECT_EQ(Passed(rate, {{10'000, 2000, c.chars}}), c.after10s) << c.what;
    }
}

// A flood that goes on for a minute, with a line passing now and then: the
// sender is told at most once in ten seconds.
TEST(LineRateTest, TheSenderIsToldAtMostOnceInTenSeconds) {
    LineRate rate;
    QList<LineRate::Verdict> verdicts;
    for (qint64 ms = 0; ms < 60'000; ms += 10)
        verdicts << rate.Take(7, 10, ms);
    EXPECT_EQ(verdicts.count(LineRate::Verdict::RefuseAndTell), 6);
    const LineRate::Limits limits;
    EXPECT_NEAR(verdicts.count(LineRate::Verdict::Pass),
                limits.burstLines + 60 * limits.linesPerSecond, 1);
    EXPECT_EQ(rate.Take(8, 10, 60'000), LineRate::Verdict::Pass) << "another player's own rate";
}

} // namespace
