#pragma once
// A table of three copies for the maps and minions they share, each copy in
// its own process with its own program folder, on 127.0.0.1: the DM hosts and
// Ann joins at set-up, Bob may join late. The helpers read what every copy
// holds: its minions and their items, its characters, its combat and battle
// maps and its Error.OUT.
#include "tests/network/peerprocess.h"
#include "tests/scenario/tableseats.h"

#include <QDeadlineTimer>

#include <functional>
#include <gtest/gtest.h>

namespace veldtest {

class MapTable : public ::testing::Test {
protected:
    MapTable() { veldtest::SeatTheTable(dm, ann, bob); }

    void SetUp() override {
        veldtest::StartCopy(dm, true);
        veldtest::StartCopy(ann, true);
        ASSERT_FALSE(HasFatalFailure());
        port = veldtest::HostAsDM(dm);
        ASSERT_FALSE(port.isEmpty());
        ann.number = veldtest::JoinCopy(ann, port);
        ASSERT_EQ(ann.number, "2");
        Rename(dm);
        Rename(ann);
    }

    void TearDown() override { EXPECT_NO_NEW_ERRORS(); }

    // Bob starts his copy now and joins the table.
    void BobJoinsLate() {
        veldtest::StartCopy(bob, true);
        ASSERT_FALSE(HasFatalFailure());
        bob.number = veldtest::JoinCopy(bob, port);
        ASSERT_EQ(bob.number, "3");
        Rename(bob);
    }

    QList<Seat*> seated() {
        QList<Seat*> out;
        for (Seat* s : {&dm, &ann, &bob})
            if (s->peer && s->peer->Running())
                out << s;
        return out;
    }
    QList<PeerProcess*> copies() {
        QList<PeerProcess*> out;
        for (Seat* s : seated())
            out << s->peer.get();
        return out;
    }

    // The account's first character takes its name on the sheet; every
    // seated copy learns it.
    void Rename(Seat& s) {
        // Other events (a player added) may come between the command's lines.
        for (const QStringList& line : Night(*s.peer, {"rename", "NoName", s.character, "30"}))
            if (line.value(0) == "night" && line.value(1) == "renamed")
                s.guid = line.value(2);
        ASSERT_FALSE(s.guid.isEmpty());
        for (Seat* other : seated())
            other->peer->DumpUntil([&](const Lines& d) {
                for (const QStringList& c : Select(d, "char"))
                    if (c.value(1) == s.guid && c.value(2) == s.character)
                        return true;
                return false;
            });
    }
    // Waits until every other copy has handled what `from` sent before.
    void Settle(Seat& from, const QString& marker) {
        veldtest::Settle(*from.peer, from.number, "(" + marker + ")", copies());
    }

    // The lines of a command's answer that start so: other events (a player
    // added, a message handled) may come between them.
    static Lines Only(const Lines& lines, const QString& verb) {
        Lines out;
        for (const QStringList& line : lines)
            if (line.value(0) == verb)
                out << line;
        return out;
    }
    static Lines NightAnswer(PeerProcess& p, const QStringList& args) {
        return Only(Night(p, args), "night");
    }

    // "guid owner lootable goesAway items..." of the copy's minion of that name.
    static QString Minion(PeerProcess& p, const QString& name) {
        return Only(veldtest::Ask(p, {"maps", "minion", name}, "maps-end"), "maps")
            .value(0)
            .mid(2)
            .join(u' ');
    }
    // Every seated copy holds the minion so, waiting for it.
    void EveryoneHolds(const QString& name, const QString& expected) {
        for (Seat* s : seated()) {
            QString held;
            veldtest::AskUntil(*s->peer, {"maps", "minion", name}, "maps-end", [&](const Lines& l) {
                held = Only(l, "maps").value(0).mid(2).join(u' ');
                return held == expected;
            });
            EXPECT_EQ(held, expected)
                << s->account.toStdString() << " about " << name.toStdString();
        }
    }
    static Lines Maps(PeerProcess& p, const QStringList& args) {
        const Lines out = Only(veldtest::Ask(p, QStringList{"maps"} + args, "maps-end"), "maps");
        for (const QStringList& line : out)
            EXPECT_NE(line.value(1), "error") << line.join(u' ').toStdString();
        return out;
    }
    // The combat map the copy shows, once it shows one.
    static QString OpenCombatMap(PeerProcess& p) {
        const Lines dump = p.DumpUntil([](const Lines& d) { return !Select(d, "cmap").isEmpty(); });
        return Select(dump, "cmap").value(0).value(0);
    }
    // The tokens of the map a copy holds: "token x y status", sorted.
    static QStringList Tokens(PeerProcess& p, const QString& map) {
        QStringList out;
        for (const QStringList& t : Select(p.Dump(), "cmtoken"))
            if (t.value(0) == map)
                out << t.mid(1).join(u' ');
        out.sort();
        return out;
    }
    void EveryoneShowsTheTokensOf(Seat& source, const QString& map) {
        const QStringList expected = Tokens(*source.peer, map);
        for (Seat* s : seated()) {
            QStringList held;
            s->peer->DumpUntil([&](const Lines&) {
                held = Tokens(*s->peer, map);
                return held == expected;
            });
            EXPECT_EQ(held, expected) << s->account.toStdString();
        }
    }
    // The hit points a copy holds for the character.
    static QString HitPoints(PeerProcess& p, const QString& guid) {
        for (const QStringList& c : Select(p.Dump(), "char"))
            if (c.value(1) == guid)
                return c.value(4);
        return {};
    }
    // The battle map as the copy shows it ("bm open <name> <loaded> <visible>",
    // "token <guid> <x> <y> <state> <on map>"), waiting until `good` holds.
    static Lines BattleMapUntil(PeerProcess& p, const std::function<bool(const Lines&)>& good) {
        Lines shown;
        QDeadlineTimer deadline(PeerProcess::kTimeoutMs);
        do {
            const int from = static_cast<int>(p.Lines().size());
            p.Send({"bm", "dump"});
            p.WaitForLine(QStringList{"bm", "end"}, from);
            shown.clear();
            for (int i = from; i < p.Lines().size(); ++i)
                if (p.Lines()[i].value(0) == "token" ||
                    (p.Lines()[i].value(0) == "bm" && p.Lines()[i].value(1) != "end"))
                    shown << p.Lines()[i];
        } while (!good(shown) && !deadline.hasExpired());
        return shown;
    }

    // The DM opens a combat map; every seated copy shows it.
    QString CombatMapForEveryone() {
        Night(*dm.peer, {"menu", "mnuADND_LoadCombatMap"});
        const QString map = OpenCombatMap(*dm.peer);
        for (Seat* s : seated())
            EXPECT_EQ(OpenCombatMap(*s->peer), map) << s->account.toStdString();
        return map;
    }
    // The DM loads the battle map; every seated copy shows it.
    void BattleMapForEveryone() {
        Night(*dm.peer, {"menu", "mnuLoadBM"});
        for (Seat* s : seated())
            EXPECT_EQ(BattleMapUntil(*s->peer,
                                     [](const Lines& l) { return l.value(0).value(1) == "open"; })
                          .value(0)
                          .value(1),
                      "open")
                << s->account.toStdString();
    }

    // No copy logged an error since the last look.
    void EXPECT_NO_NEW_ERRORS() {
        for (Seat* s : seated()) {
            const QStringList errors = s->peer->Errors();
            EXPECT_EQ(errors.mid(s->errorsSeen), QStringList()) << s->account.toStdString();
            s->errorsSeen = static_cast<int>(errors.size());
        }
    }

    Seat dm, ann, bob;
    QString port;
};

} // namespace veldtest
