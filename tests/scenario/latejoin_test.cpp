// Players who join late or come back, and what changes while the maps are
// open, as a table of three copies plays them (each copy in its own process
// with its own program folder, on 127.0.0.1): every copy shows the same round,
// the same tokens and the same labels as the others.
#include "tests/network/peerprocess.h"
#include "tests/scenario/maptable.h"
#include "tests/scenario/tableseats.h"

#include <QDeadlineTimer>

#include <gtest/gtest.h>

using veldtest::Ask;
using veldtest::AskUntil;
using veldtest::Lines;
using veldtest::MapTable;
using veldtest::PeerProcess;
using veldtest::Seat;
using veldtest::Select;

namespace {

class LateTable : public MapTable {
protected:
    // "<frame shown> <round caption>" of the copy's first combat map, waiting
    // until it reads `expected`.
    static QString RoundShown(PeerProcess& p, const QString& expected) {
        QString shown;
        AskUntil(p, {"combat", "dump"}, "combat-end", [&](const Lines& lines) {
            for (const QStringList& l : lines)
                if (l.value(0) == "map")
                    shown = l.value(2) + u' ' + l.value(3);
            return shown == expected;
        });
        return shown;
    }
    // The keys of the copy's combat map's initiative entries, waiting until `good`.
    static QStringList InitiativeKeys(PeerProcess& p,
                                      const std::function<bool(const QStringList&)>& good) {
        QStringList keys;
        AskUntil(p, {"combat", "dump"}, "combat-end", [&](const Lines& lines) {
            keys.clear();
            for (const QStringList& l : lines)
                if (l.value(0) == "minit")
                    keys << l.value(3);
            return good(keys);
        });
        return keys;
    }
    static QStringList Sorted(QStringList keys) {
        keys.sort();
        return keys;
    }
    // The token line of that GUID on the copy's battle map, waiting until `good`.
    static QStringList TokenOf(PeerProcess& p, const QString& guid,
                               const std::function<bool(const QStringList&)>& good) {
        QStringList found;
        BattleMapUntil(p, [&](const Lines& shown) {
            found.clear();
            for (const QStringList& t : shown)
                if (t.value(0) == "token" && t.value(1) == guid)
                    found = t;
            return good(found);
        });
        return found;
    }
    // The hit points of the minion of that GUID on the copy.
    static QString MinionHP(PeerProcess& p, const QString& guid) {
        const int from = static_cast<int>(p.Lines().size());
        p.Send({"dmt", "minions"});
        p.WaitForLine(QStringList{"dmt", "end"}, from);
        for (int i = from; i < p.Lines().size(); ++i)
            if (p.Lines()[i].value(1) == "m" && p.Lines()[i].value(2) == guid)
                return p.Lines()[i].value(5);
        return {};
    }
    // The status of the token on the copy's combat map, waiting until it is `expected`.
    static QString StatusOf(PeerProcess& p, const QString& map, const QString& guid,
                            const QString& expected) {
        QString status;
        p.DumpUntil([&](const Lines& d) {
            status.clear();
            for (const QStringList& t : Select(d, "cmtoken"))
                if (t.value(0) == map && t.value(1) == guid)
                    status = t.value(4);
            return status == expected;
        });
        return status;
    }
};

// Combat is in its second round when Bob joins: his combat map shows the
// combat frame at the table's round, his character rolls for it on every copy,
// and after the next round he counts as everyone does.
TEST_F(LateTable, APlayerWhoJoinsDuringCombatIsInTheTablesRound) {
    const QString map = CombatMapForEveryone();
    Ask(*dm.peer, {"combat", "mapstart"}, "combat-done");
    Ask(*dm.peer, {"combat", "mapnext"}, "combat-done");
    Settle(dm, "round two");
    for (Seat* s : seated())
        EXPECT_EQ(RoundShown(*s->peer, "1 2nd Round"), "1 2nd Round") << s->account.toStdString();

    // The table's list before Bob: the DM's and Ann's characters and the monsters.
    const QStringList before = Sorted(InitiativeKeys(*dm.peer, [&](const QStringList& keys) {
        return keys.contains(ann.guid) && keys.contains(dm.guid) && keys.contains(QString());
    }));
    ASSERT_EQ(before.size(), 3) << before.join(u' ').toStdString();

    BobJoinsLate();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(OpenCombatMap(*bob.peer), map);
    EXPECT_EQ(RoundShown(*bob.peer, "1 2nd Round"), "1 2nd Round");
    const QStringList withBob = Sorted(before + QStringList{bob.guid});
    for (Seat* s : seated())
        EXPECT_EQ(Sorted(InitiativeKeys(
                      *s->peer, [&](const QStringList& keys) { return Sorted(keys) == withBob; })),
                  withBob)
            << s->account.toStdString() << " shows another list than the table's";

    // The next round reaches Bob's room as every room: the monsters' entry too.
    Ask(*bob.peer, {"room", "Tavern"}, "opened");
    Ask(*dm.peer, {"combat", "mapnext"}, "combat-done");
    Settle(dm, "round three");
    for (Seat* s : seated())
        EXPECT_EQ(RoundShown(*s->peer, "1 3rd Round"), "1 3rd Round") << s->account.toStdString();
    for (Seat* s : seated())
        EXPECT_EQ(Sorted(InitiativeKeys(
                      *s->peer, [&](const QStringList& keys) { return Sorted(keys) == withBob; })),
                  withBob)
            << s->account.toStdString() << " in round three";
    QStringList inRoom;
    AskUntil(*bob.peer, {"combat", "dump"}, "combat-end", [&](const Lines& lines) {
        inRoom.clear();
        for (const QStringList& l : lines)
            if (l.value(0) == "rinit" && l.value(1) == "Tavern")
                inRoom << l.value(3);
        inRoom = Sorted(inRoom);
        return inRoom == withBob;
    });
    EXPECT_EQ(inRoom, withBob) << "Bob's room";
}

// The DM adds an orc from the reference while every battle map is open: every
// copy shows its token waiting, and no copy logs an error on the way.
TEST_F(LateTable, AMonsterAddedWhileBattleMapsAreOpenWaitsOnEveryCopy) {
    BobJoinsLate();
    ASSERT_FALSE(HasFatalFailure());
    BattleMapForEveryone();
    Settle(dm, "the maps are open");
    EXPECT_NO_NEW_ERRORS();

    const QString orc = Maps(*dm.peer, {"monster", "Orc", ""}).value(0).value(2);
    ASSERT_FALSE(orc.isEmpty());
    EveryoneHolds("Orc", orc + " 1 0 0");
    for (Seat* s : seated())
        EXPECT_EQ(
            TokenOf(*s->peer, orc, [](const QStringList& t) { return t.value(4) == "UnUsed"; })
                .value(4),
            "UnUsed")
            << s->account.toStdString() << " shows no waiting token of the orc";
    Settle(dm, "the orc is out");
    EXPECT_NO_NEW_ERRORS();
}

// Kara stands on the battle map; an orc's hits take her hit points down: her
// label shows what is left on her copy and the DM's, and her name alone on
// Bob's. The orc beats a goblin of one hit point to death: it lies dead on
// every copy's combat map.
TEST_F(LateTable, HitsShowOnTheLabelAndAMinionBeatenToDeathLiesDead) {
    BobJoinsLate();
    ASSERT_FALSE(HasFatalFailure());
    BattleMapForEveryone();
    ann.peer->Send({"bm", "drop", ann.guid, "1500", "900"});
    for (Seat* s : seated())
        EXPECT_EQ(
            TokenOf(*s->peer, ann.guid, [](const QStringList& t) { return t.value(4) == "Normal"; })
                .value(4),
            "Normal")
            << s->account.toStdString();

    const QString orc = Maps(*dm.peer, {"monster", "Orc", ""}).value(0).value(2);
    const int from = static_cast<int>(dm.peer->Lines().size());
    dm.peer->Send({"dmt", "minion", "Goblin", "400", "100", "1"});
    const QString goblin = dm.peer->WaitForLine(QStringList{"dmt", "minion"}, from).value(2);
    ASSERT_FALSE(orc.isEmpty());
    ASSERT_FALSE(goblin.isEmpty());
    Settle(dm, "the monsters are out");
    const QString map = CombatMapForEveryone();
    Ask(*dm.peer, {"cm", "addall", map}, "cm-done");
    Ask(*dm.peer, {"cm", "drag", map, dm.guid, "180", "0"}, "cm-done");
    Ask(*dm.peer, {"cm", "drag", map, orc, "90", "0"}, "cm-done");
    Ask(*dm.peer, {"cm", "drag", map, goblin, "180", "90"}, "cm-done");
    Settle(dm, "the DM's tokens stand");
    Ask(*ann.peer, {"cm", "addall", map}, "cm-done");
    Ask(*ann.peer, {"cm", "drag", map, ann.guid, "0", "90"}, "cm-done");
    Settle(ann, "Kara stands");
    EveryoneShowsTheTokensOf(dm, map);

    // The orc attacks until it hits.
    QString hp = "30";
    for (int attack = 0; attack < 40 && hp == "30"; ++attack) {
        Ask(*dm.peer, {"cm", "attack", map, orc, ann.guid}, "cm-done");
        Settle(dm, "the orc attacked");
        hp = HitPoints(*ann.peer, ann.guid);
    }
    ASSERT_NE(hp, "30") << "the orc never hit";
    // An attack of several blows may still be landing: her hit points as they
    // stand once every copy has handled all of it.
    Settle(dm, "every blow landed");
    Settle(ann, "after the damage");
    hp = HitPoints(*ann.peer, ann.guid);
    for (Seat* s : {&ann, &dm})
        EXPECT_EQ(TokenOf(*s->peer, ann.guid,
                          [&](const QStringList& t) {
                              return t.value(6) == ann.character + ' ' + hp + "/30";
                          })
                      .value(6),
                  ann.character + ' ' + hp + "/30")
            << s->account.toStdString();
    EXPECT_EQ(TokenOf(*bob.peer, ann.guid, [](const QStringList&) { return true; }).value(6),
              ann.character);

    // The orc attacks the goblin until it is past saving.
    QString goblinHP = "1";
    for (int attack = 0; attack < 80 && goblinHP.toInt() >= -7; ++attack) {
        Ask(*dm.peer, {"cm", "attack", map, orc, goblin}, "cm-done");
        Settle(dm, "the orc attacked the goblin");
        goblinHP = MinionHP(*dm.peer, goblin);
    }
    ASSERT_LT(goblinHP.toInt(), -7) << "the goblin still lives";
    Settle(dm, "the goblin is dead");
    for (Seat* s : seated())
        EXPECT_EQ(StatusOf(*s->peer, map, goblin, "9"), "9")
            << s->account.toStdString() << " draws the goblin alive";
    EXPECT_NO_NEW_ERRORS();
}

// Ann's copy dies during combat while her character stands on the combat map
// and on the battle map and has rolled; she starts again and rejoins. Every
// copy, hers included, shows her character's combat-map and battle-map tokens
// where they stood and one initiative entry for it (none for the character
// that left).
TEST_F(LateTable, ACharacterBackDuringCombatKeepsItsPlacesOnEveryCopy) {
    BobJoinsLate();
    ASSERT_FALSE(HasFatalFailure());
    BattleMapForEveryone();
    ann.peer->Send({"bm", "drop", ann.guid, "1500", "900"});
    // Her battle-map token: "x y state".
    const auto bmToken = [&](PeerProcess& p, const QString& guid, const QString& expected) {
        return TokenOf(p, guid,
                       [&](const QStringList& t) { return t.mid(2, 3).join(u' ') == expected; })
            .mid(2, 3)
            .join(u' ');
    };
    const QString onBattleMap =
        TokenOf(*dm.peer, ann.guid, [](const QStringList& t) { return t.value(4) == "Normal"; })
            .mid(2, 3)
            .join(u' ');
    ASSERT_TRUE(onBattleMap.endsWith(" Normal")) << onBattleMap.toStdString();
    for (Seat* s : seated())
        EXPECT_EQ(bmToken(*s->peer, ann.guid, onBattleMap), onBattleMap)
            << s->account.toStdString();
    const QString map = CombatMapForEveryone();
    Ask(*dm.peer, {"cm", "addall", map}, "cm-done");
    Settle(dm, "the DM stands");
    Ask(*ann.peer, {"cm", "addall", map}, "cm-done");
    Ask(*ann.peer, {"cm", "drag", map, ann.guid, "0", "90"}, "cm-done");
    Settle(ann, "Kara stands");
    Ask(*dm.peer, {"combat", "mapstart"}, "combat-done");
    Settle(dm, "combat begins");
    for (Seat* s : seated())
        EXPECT_TRUE(InitiativeKeys(*s->peer,
                                   [&](const QStringList& keys) { return keys.contains(ann.guid); })
                        .contains(ann.guid))
            << s->account.toStdString();
    // Her token on the combat map: "x y status".
    const auto cmToken = [&](PeerProcess& p, const QString& guid) {
        for (const QString& t : Tokens(p, map))
            if (t.startsWith(guid + u' '))
                return t.mid(guid.size() + 1);
        return QString();
    };
    const QString onCombatMap = cmToken(*dm.peer, ann.guid);
    ASSERT_FALSE(onCombatMap.isEmpty());

    const QString oldGUID = ann.guid;
    ann.peer->Kill();
    ASSERT_TRUE(ann.peer->WaitForEnd());
    for (Seat* s : {&dm, &bob})
        s->peer->DumpUntil([](const Lines& d) { return Select(d, "player").size() == 2; });
    veldtest::StartCopy(ann, false);
    ASSERT_FALSE(HasFatalFailure());
    ann.errorsSeen = static_cast<int>(ann.peer->Errors().size());
    ann.number = veldtest::JoinCopy(ann, port);
    ASSERT_FALSE(ann.number.isEmpty());
    ann.peer->Send({"guid", ann.character});
    ann.guid = ann.peer->WaitForLine(QStringList{"guid", ann.character}).value(2);
    ASSERT_FALSE(ann.guid.isEmpty());
    ASSERT_NE(ann.guid, oldGUID);
    ASSERT_EQ(OpenCombatMap(*ann.peer), map);
    Settle(dm, "Ann is back");
    Settle(ann, "Ann speaks again");

    for (Seat* s : seated()) {
        SCOPED_TRACE(s->account.toStdString());
        QString back;
        s->peer->DumpUntil([&](const Lines&) {
            back = cmToken(*s->peer, ann.guid);
            return back == onCombatMap;
        });
        EXPECT_EQ(back, onCombatMap) << "her combat-map token";
        EXPECT_EQ(cmToken(*s->peer, oldGUID), QString()) << "the old token is still held";
        const QStringList keys = InitiativeKeys(*s->peer, [&](const QStringList& k) {
            return k.contains(ann.guid) && !k.contains(oldGUID);
        });
        EXPECT_EQ(keys.count(ann.guid), 1) << keys.join(u' ').toStdString();
        EXPECT_FALSE(keys.contains(oldGUID)) << "a stale initiative entry";
        EXPECT_EQ(bmToken(*s->peer, ann.guid, onBattleMap), onBattleMap) << "her battle-map token";
    }
    // Her copy's later records leave the token where it stands.
    Settle(ann, "Ann's records are out");
    Settle(dm, "the table is quiet");
    for (Seat* s : seated())
        EXPECT_EQ(bmToken(*s->peer, ann.guid, onBattleMap), onBattleMap)
            << s->account.toStdString() << " after her records";
}

} // namespace
