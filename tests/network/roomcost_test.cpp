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

constexpr LineRate::Kind kKinds[] = {LineRate::Kind::Line, LineRate::Kind::Drawing,
                                     LineRate::Kind::Other};

// A run of refusals with no message passing between is told once in ten
// seconds: a sender whose allowance never fills again hears of it six times a
// minute.
TEST(LineRateTest, ARunOfRefusalsIsToldAtMostOnceInTenSeconds) {
    for (const LineRate::Kind kind : kKinds) {
        LineRate rate;
        LineRate::Limits limits;
        limits.linesPerSecond = limits.drawingsPerSecond = limits.messagesPerSecond = 0;
        rate.SetLimits(limits);
        QList<LineRate::Verdict> verdicts;
        for (int i = 0; i < rate.Burst(kind); ++i) // the whole allowance at once
            verdicts << rate.Take(7, kind, 10, 0);
        for (qint64 ms = 0; ms < 60'000; ms += 10)
            verdicts << rate.Take(7, kind, 10, ms);
        EXPECT_EQ(verdicts.count(LineRate::Verdict::RefuseAndTell), 6);
        EXPECT_EQ(verdicts.count(LineRate::Verdict::Pass), rate.Burst(kind));
        EXPECT_EQ(rate.Take(8, kind, 10, 60'000), LineRate::Verdict::Pass)
            << "another player's own rate";
    }
}

// A burst beyond the rate, a pause of a few seconds, another burst: each run
// of refusals that follows a message that passed is told, whatever the kind.
// Before, after the first notice nothing was told for ten seconds.
TEST(LineRateTest, EveryRefusalThatFollowsAPassIsTold) {
    for (const LineRate::Kind kind : kKinds) {
        LineRate rate;
        QList<LineRate::Verdict> verdicts;
        const int burst = static_cast<int>(rate.Burst(kind)) + 20;
        for (qint64 at : {0, 2500, 2600})
            for (int i = 0; i < burst; ++i)
                verdicts << rate.Take(7, kind, 100, at);
        EXPECT_EQ(verdicts.count(LineRate::Verdict::RefuseAndTell), 3);
        EXPECT_EQ(verdicts.count(LineRate::Verdict::Pass),
                  rate.Burst(kind) + 2.6 * rate.PerSecond(kind));
        // The notices come right after the passes, never two in a run.
        for (qsizetype i = 1; i < verdicts.size(); ++i)
            if (verdicts[i] == LineRate::Verdict::RefuseAndTell)
                EXPECT_EQ(verdicts[i - 1], LineRate::Verdict::Pass) << i;
    }
}

// Each kind has an allowance of its own: a player who used up his drawings
// still talks and moves his token.
TEST(LineRateTest, EachKindHasItsOwnAllowance) {
    LineRate rate;
    for (int i = 0; i < 5000; ++i)
        rate.Take(7, LineRate::Kind::Drawing, 0, 0);
    EXPECT_EQ(rate.Take(7, LineRate::Kind::Drawing, 0, 0), LineRate::Verdict::Refuse);
    EXPECT_EQ(rate.Take(7, LineRate::Kind::Line, 100, 0), LineRate::Verdict::Pass);
    EXPECT_EQ(rate.Take(7, LineRate::Kind::Other, 0, 0), LineRate::Verdict::Pass);
}

} // namespace
