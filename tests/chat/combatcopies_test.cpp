// Combat over 127.0.0.1 between two copies, each its own process: A hosts as
// the DM with Kara, B joins with Zork. Both have the room Tavern open, B also
// Camp, and both show the combat map the DM opened. Start, a check mark, Next
// and End reach every room and map on every copy alike; a player's own
// begin-combat message is refused.
#include "network/messagecodes.h"
#include "tests/chat/roomcopies.h"
#include "tests/network/peerprocess.h"
#include "tests/support/qtprinters.h"

#include <QMap>
#include <memory>

using veldtest::PeerProcess;
using veldtest::Select;

namespace {

namespace codes = veld::codes;

// Drives two processes to the same starting point and compares what they show. Commands go to one
// copy, and the others are dumped repeatedly until they agree, because messages arrive at their
// own pace. A is player 1 and B player 2, which is how their messages are labelled in each other's
// lines.
class CombatCopies : public ::testing::Test {
protected:
    void SetUp() override {
        // HostingPeer fills in port, which JoiningPeer then needs, so A has to start first.
        a = veldtest::HostingPeer({"login", "Ann", "Kara"}, true, port);
        ASSERT_FALSE(port.isEmpty());
        b = veldtest::JoiningPeer({"login", "Zed", "Zork"}, port, "2");
        for (PeerProcess* p : {a.get(), b.get()})
            p->DumpUntil([](const auto& dump) {
                // Both characters and the DM's claim must be known on both copies before combat
                // starts, since the lists and the right to start depend on them.
                return Select(dump, "char").size() == 2 &&
                       Select(dump, "dm").value(0).value(0) == "1";
            });
        Open(*a, "Tavern");
        Open(*b, "Tavern");
        Open(*b, "Camp");
        // The map is opened by message, so each copy is polled until it reports one; Start expects
        // the map to be there to receive its list.
        a->Send({"send", codes::kStartCM, "<CombatMap:T1>"});
        for (PeerProcess* p : {a.get(), b.get()})
            ASSERT_FALSE(
                Select(p->DumpUntil([](const auto& d) { return !Select(d, "cmap").isEmpty(); }),
                       "cmap")
                    .isEmpty());
    }

    static void Open(PeerProcess& p, const QString& room) { veldtest::OpenRoom(p, room); }

    // What the copy's rooms and maps show ("room", "rinit", "map", "minit" lines).
    static QList<QStringList> Combat(PeerProcess& p) {
        // Remembering the line count first keeps the "combat-end" of an earlier dump from ending
        // this one.
        const int from = static_cast<int>(p.Lines().size());
        p.Send({"combat", "dump"});
        p.WaitForLine(QStringList{"combat-end"}, from);
        QList<QStringList> out;
        for (int i = from; i < p.Lines().size() && p.Lines()[i].value(0) != "combat-end"; ++i) {
            const QString& verb = p.Lines()[i].value(0);
            // Other lines, such as incoming messages, can fall between those of the dump, so just
            // these four kinds are kept.
            if (verb == "room" || verb == "rinit" || verb == "map" || verb == "minit")
                out << p.Lines()[i];
        }
        return out;
    }
    // Dumps until every room and map lists n entries (marks as wanted).
    static QList<QStringList>
    CombatUntil(PeerProcess& p, const std::function<bool(const QList<QStringList>&)>& good) {
        // On timeout the last dump is returned although it doesn't satisfy the predicate. Callers
        // therefore apply the same predicate again to the result.
        QDeadlineTimer deadline(PeerProcess::kTimeoutMs);
        QList<QStringList> now = Combat(p);
        while (!good(now) && !deadline.hasExpired())
            now = Combat(p);
        return now;
    }
    // True when each room and map lists exactly that many entries. A dump without rooms or maps
    // gives false, so a copy that shows nothing can't pass.
    static bool EveryListHas(const QList<QStringList>& dump, int entries) {
        QMap<QString, int> counts;
        for (const QStringList& line : dump) {
            if (line[0] == "room" || line[0] == "map")
                counts[line[0] + line[1]] += 0;
            if (line[0] == "rinit")
                counts["room" + line[1]] += 1;
            if (line[0] == "minit")
                counts["map" + line[1]] += 1;
        }
        for (int n : counts)
            if (n != entries)
                return false;
        return !counts.isEmpty();
    }
    // The entries of every list as "text|key|mark", per list.
    static QMap<QString, QStringList> Lists(const QList<QStringList>& dump) {
        // Keyed by verb and list name, so a room and a map can't mix. A list without entries has
        // no key here; Start has already made sure that there are none.
        QMap<QString, QStringList> out;
        for (const QStringList& line : dump)
            if (line[0] == "rinit" || line[0] == "minit")
                out[line[0] + line[1]] << line.mid(2).join(u'|');
        return out;
    }
    // The verb is dropped, so positions shift by one: a room's caption is value(1) here but
    // line[2] in the raw dumps that the predicates below read.
    static QList<QStringList> Of(const QList<QStringList>& dump, const QString& verb) {
        QList<QStringList> out;
        for (const QStringList& line : dump)
            if (line[0] == verb)
                out << line.mid(1);
        return out;
    }
    static QStringList Lines(PeerProcess& p, const QString& room) {
        return veldtest::RoomLines(p, room);
    }
    static QString GuidOf(PeerProcess& p, const QString& name) {
        for (const QStringList& c : Select(p.Dump(), "char"))
            if (c.value(2) == name)
                return c.value(1);
        return {};
    }
    void Start() {
        a->Send({"combat", "start", "Tavern"});
        // "combat-done" says that A has handled the command, not that B has followed; that is why
        // both copies are polled next.
        ASSERT_FALSE(a->WaitForLine(QStringList{"combat-done"}).isEmpty());
        // The three entries are Kara, Zork and the Monsters.
        for (PeerProcess* p : {a.get(), b.get()})
            ASSERT_TRUE(
                EveryListHas(CombatUntil(*p, [](const auto& d) { return EveryListHas(d, 3); }), 3));
    }

    QString port;
    std::unique_ptr<PeerProcess> a, b;
};

TEST_F(CombatCopies, StartShowsTheNoticesCaptionAndTheSameListOnEveryCopy) {
    Start();
    const QList<QStringList> onA = Combat(*a);
    const QList<QStringList> onB = Combat(*b);
    for (const auto& dump : {onA, onB}) {
        for (const QStringList& room : Of(dump, "room")) {
            EXPECT_EQ(room.value(1), QStringLiteral("Chat Room      <Combat: Round 1>"));
            EXPECT_EQ(room.value(2), QStringLiteral("End Combat"));
        }
        for (const QStringList& map : Of(dump, "map")) {
            EXPECT_EQ(map.value(1), QStringLiteral("1"));
            EXPECT_EQ(map.value(2), QStringLiteral("1st Round"));
            EXPECT_EQ(map.value(3), QStringLiteral("End Combat"));
        }
    }
    // Every room and map of both copies lists the same entries in the same order.
    const QStringList reference = Lists(onA).first();
    ASSERT_EQ(reference.size(), 3);
    for (const auto& dump : {onA, onB})
        for (const QStringList& list : Lists(dump))
            EXPECT_EQ(list, reference);
    EXPECT_TRUE(reference.join(u'\n').contains(QStringLiteral(" - Kara|")));
    EXPECT_TRUE(reference.join(u'\n').contains(QStringLiteral(" - Zork|")));
    // The Monsters entry has an empty key and starts unmarked, hence the two bars before the 0.
    EXPECT_TRUE(reference.join(u'\n').contains(QStringLiteral(" - Monsters||0")));

    // Camp is open on B alone, so these lines show that the notices are not tied to the room where
    // combat was started.
    const QStringList begun = Lines(*b, "Camp");
    ASSERT_GE(begun.size(), 3);
    EXPECT_EQ(begun[0], QStringLiteral("<Combat Has Begun, Round 1>"));
    // The roll is random, so just the start of the line is fixed. Comparing whole lines with A's
    // Tavern below shows that both copies got the same number.
    EXPECT_TRUE(begun[1].startsWith(QStringLiteral("<Opponents Rolled An Initative Of ")));
    EXPECT_EQ(begun[2], QStringLiteral("<Next Round Of Combat, Round 1>"));
    EXPECT_EQ(Lines(*a, "Tavern").mid(0, 2), begun.mid(0, 2)) << "the same d10 everywhere";
    // B follows with two rooms and a map, and still rolls Zork once.
    const QString zork = GuidOf(*a, "Zork");
    EXPECT_EQ(a->CountLines({"msg", "2", codes::kCharInit, zork}), 1);
}

TEST_F(CombatCopies, AMarkOnOneCopyMarksEveryRoomAndMapOnEveryCopyThroughOneMessage) {
    Start();
    const QString kara = GuidOf(*a, "Kara");
    // The mark is set in Camp, a room A doesn't have, and still has to show in A's Tavern and on
    // its map.
    b->Send({"combat", "check", "Camp", kara, "1"});
    ASSERT_FALSE(b->WaitForLine(QStringList{"combat-done"}).isEmpty());
    // Looks at Kara's entries alone; the marks of the others are left out of account.
    const auto allMarked = [&](const QList<QStringList>& d) {
        for (const QStringList& line : d)
            if ((line[0] == "rinit" || line[0] == "minit") && line[3] == kara && line[4] != "1")
                return false;
        return true;
    };
    for (PeerProcess* p : {a.get(), b.get()})
        EXPECT_TRUE(allMarked(CombatUntil(*p, allMarked)));
    // A marker from B after the mark: A has heard everything B sent by then.
    b->Send({"speak", "after"});
    ASSERT_FALSE(a->WaitForLine({"msg", "2", codes::kSendChatMsg}).isEmpty());
    // One mark changes three lists on B but may cost one message. The "speak" marker makes the
    // count final, because B's messages arrive in the order sent.
    EXPECT_EQ(a->CountLines({"msg", "2", codes::kInitCheck}), 1);
    // A applies the mark it received without sending one of its own, which would otherwise bounce
    // between the copies.
    EXPECT_EQ(b->CountLines({"msg", "1", codes::kInitCheck}), 0) << "no echo";
    // The map's box works the same way.
    a->Send({"combat", "mapcheck", kara, "0"});
    ASSERT_FALSE(a->WaitForLine(QStringList{"combat-done"}).isEmpty());
    // No key is compared, as Kara's was the one mark set; once it is cleared, no entry may be
    // marked.
    const auto noneMarked = [&](const QList<QStringList>& d) {
        for (const QStringList& line : d)
            if ((line[0] == "rinit" || line[0] == "minit") && line[4] == "1")
                return false;
        return true;
    };
    EXPECT_TRUE(noneMarked(CombatUntil(*b, noneMarked)));
}

TEST_F(CombatCopies, NextAndEndFollowOnEveryCopy) {
    Start();
    a->Send({"combat", "next", "Tavern"});
    ASSERT_FALSE(a->WaitForLine(QStringList{"combat-done"}).isEmpty());
    // Besides the new captions, the lists must still hold their three entries: a new round doesn't
    // drop anyone.
    const auto round2 = [](const QList<QStringList>& d) {
        for (const QStringList& line : d)
            if ((line[0] == "room" && line[2] != "Chat Room      <Combat: Round 2>") ||
                (line[0] == "map" && line[3] != "2nd Round"))
                return false;
        return EveryListHas(d, 3);
    };
    for (PeerProcess* p : {a.get(), b.get()})
        EXPECT_TRUE(round2(CombatUntil(*p, round2)));
    EXPECT_EQ(Lines(*b, "Tavern").last(), QStringLiteral("<Next Round Of Combat, Round 2>"));

    a->Send({"combat", "start", "Tavern"}); // now End Combat
    ASSERT_FALSE(a->WaitForLine(QStringList{"combat-done"}).isEmpty());
    // After the end no room entry may remain, the buttons offer a start again, and the map's round
    // is back from 2 to 0.
    const auto ended = [](const QList<QStringList>& d) {
        for (const QStringList& line : d)
            if ((line[0] == "room" &&
                 (line[2] != "Chat Room" || line[3] != "Start Combat" || line[5] != "0")) ||
                line[0] == "rinit" ||
                (line[0] == "map" && (line[2] != "0" || line[4] != "Begin Combat")))
                return false;
        return true;
    };
    for (PeerProcess* p : {a.get(), b.get()})
        EXPECT_TRUE(ended(CombatUntil(*p, ended)));
    EXPECT_EQ(Lines(*b, "Camp").last(), QStringLiteral("<Combat Has Ended>"));
}

TEST_F(CombatCopies, APlayersBeginCombatIsRefusedByTheHost) {
    EXPECT_FALSE(Of(Combat(*b), "room").value(0).value(3) == "1") << "Start is the DM's";
    // Sent as a raw message, past the button, so that it is the host's own check that has to stop
    // it.
    b->Send({"send", codes::kBeginCombat, "5"});
    b->Send({"speak", "after"});
    // Once the later "speak" has arrived, A has already dealt with the begin-combat message, and
    // an unchanged caption means it was refused, not late.
    ASSERT_FALSE(a->WaitForLine({"msg", "2", codes::kSendChatMsg}).isEmpty());
    for (const QStringList& room : Of(Combat(*a), "room"))
        EXPECT_EQ(room.value(1), QStringLiteral("Chat Room"));
    bool refused = false;
    for (const QString& line : a->Errors())
        refused = refused || line.contains("Refused " + codes::kBeginCombat);
    EXPECT_TRUE(refused);
}

} // namespace
