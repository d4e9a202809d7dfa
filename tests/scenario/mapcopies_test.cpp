// Maps and minions as a table of three copies plays them, each copy in its own
// process with its own program folder, on 127.0.0.1: the DM hosts, Ann joins,
// Bob joins late. After each step the test reads what every copy holds: its
// minions and their items, its characters, its combat and battle maps, its
// windows, its database and its Error.OUT.
#include "network/messagecodes.h"
#include "tests/network/peerprocess.h"
#include "tests/scenario/maptable.h"
#include "tests/scenario/tableseats.h"

#include <QFile>

#include <gtest/gtest.h>

using veldtest::Lines;
using veldtest::MapTable;
using veldtest::Night;
using veldtest::PeerProcess;
using veldtest::Rows;
using veldtest::Seat;
using veldtest::Select;

namespace {

// The DM adds two orcs from the Online Reference: every copy knows them at
// once. He gives the second a Gold Pouch through Manage Items; every copy
// holds the gift. His first orc attacks Ann's character: every copy agrees on
// her hit points. It loots the second orc (no message window names wrong
// parties), Bob joins late and still sees what the orc carries, and Ann loots
// it with her own character: the pouch is hers, saved, and gone from the orc
// and its token from the map on every copy. The DM is not offered a loot with
// Ann's character.
TEST_F(MapTable, MonstersFromTheReferenceReachEveryCopyAndPlayersLootThem) {
    const QString orc = Maps(*dm.peer, {"monster", "Orc", ""}).value(0).value(2);
    const QString orc2 = Maps(*dm.peer, {"monster", "Orc", "Orc2"}).value(0).value(2);
    ASSERT_FALSE(orc.isEmpty());
    ASSERT_FALSE(orc2.isEmpty());
    EveryoneHolds("Orc", orc + " 1 0 0");
    EveryoneHolds("Orc2", orc2 + " 1 0 0");

    veldtest::Ask(*dm.peer, {"dmt", "pool", "add", "Gold Pouch"}, "dmt");
    dm.peer->Send({"dmt", "pool", "give", "Gold Pouch", "Orc2"});
    ASSERT_FALSE(dm.peer->WaitForLine(QStringList{"dmt", "poolgiven"}).isEmpty());
    EveryoneHolds("Orc2", orc2 + " 1 0 0 Gold Pouch");

    // The combat map: the DM places his character and both orcs, Ann hers;
    // each drags what stands on another.
    Night(*dm.peer, {"menu", "mnuADND_LoadCombatMap"});
    const QString map = OpenCombatMap(*dm.peer);
    ASSERT_EQ(OpenCombatMap(*ann.peer), map);
    veldtest::Ask(*dm.peer, {"cm", "addall", map}, "cm-done");
    veldtest::Ask(*dm.peer, {"cm", "drag", map, dm.guid, "180", "0"}, "cm-done");
    veldtest::Ask(*dm.peer, {"cm", "drag", map, orc, "90", "0"}, "cm-done");
    Settle(dm, "the DM's tokens stand");
    veldtest::Ask(*ann.peer, {"cm", "addall", map}, "cm-done");
    veldtest::Ask(*ann.peer, {"cm", "drag", map, ann.guid, "0", "90"}, "cm-done");
    Settle(ann, "Kara stands");
    ASSERT_EQ(Tokens(*dm.peer, map).size(), 4) << Tokens(*dm.peer, map).join(u'\n').toStdString();
    EveryoneShowsTheTokensOf(dm, map);

    // The orc attacks Kara: no copy refuses the attack of an orc it knows.
    veldtest::Ask(*dm.peer, {"cm", "attack", map, orc, ann.guid}, "cm-done");
    Settle(dm, "after the attack");
    Settle(ann, "after the damage");
    const QString hp = HitPoints(*ann.peer, ann.guid);
    EXPECT_EQ(HitPoints(*dm.peer, ann.guid), hp);
    EXPECT_NO_NEW_ERRORS();

    // The DM's menu on Kara offers no loot: she is Ann's to loot with.
    const QStringList onKara = Maps(*dm.peer, {"menu", map, ann.guid}).value(0).mid(2);
    EXPECT_TRUE(onKara.contains("mnuMapChar_Attack")) << onKara.join(u' ').toStdString();
    EXPECT_FALSE(onKara.contains("mnuMapChar_Loot")) << onKara.join(u' ').toStdString();
    const QStringList onOrc = Maps(*dm.peer, {"menu", map, orc}).value(0).mid(2);
    EXPECT_TRUE(onOrc.contains("mnuMapChar_Loot")) << onOrc.join(u' ').toStdString();

    // Orc loots Orc2: every copy has the pouch on Orc now; the DM's copy
    // opens no message window for the two monsters.
    Maps(*dm.peer, {"flag", map, orc2, "mnuMapChar_CanBeLooted"});
    EveryoneHolds("Orc2", orc2 + " 1 1 0 Gold Pouch");
    veldtest::Ask(*dm.peer, {"cm", "loot", map, orc, orc2}, "cm-done");
    EveryoneHolds("Orc2", orc2 + " 1 1 0");
    EveryoneHolds("Orc", orc + " 1 0 0 Gold Pouch");
    EXPECT_TRUE(Only(veldtest::Ask(*dm.peer, {"ims"}, "ims-end"), "imw").isEmpty());

    // Bob, joining now, holds the orc as everyone does.
    BobJoinsLate();
    ASSERT_FALSE(HasFatalFailure());
    Maps(*dm.peer, {"flag", map, orc, "mnuMapChar_CanBeLooted"});
    Maps(*dm.peer, {"flag", map, orc, "mnuMapChar_RemovedWhenLooted"});
    EveryoneHolds("Orc", orc + " 1 1 1 Gold Pouch");

    // Ann loots the orc with Kara.
    veldtest::Ask(*ann.peer, {"cm", "loot", map, ann.guid, orc}, "cm-done");
    EXPECT_EQ(Rows(*ann.peer, "SELECT IdentifiedName FROM CharacterItems"),
              QStringList{"Gold Pouch"});
    EXPECT_EQ(NightAnswer(*ann.peer, {"items", ann.character}).value(0).mid(2),
              QStringList{"Gold Pouch"});
    EveryoneHolds("Orc", orc + " 1 1 1");
    for (Seat* s : seated()) {
        QStringList held;
        s->peer->DumpUntil([&](const Lines&) {
            held = Tokens(*s->peer, map);
            return held.filter(orc).isEmpty();
        });
        EXPECT_TRUE(held.filter(orc).isEmpty()) << s->account.toStdString() << " keeps the token";
    }
    // Her message window names the two parties of the loot.
    const Lines windows = Only(veldtest::Ask(*ann.peer, {"ims"}, "ims-end"), "imw");
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(windows[0].mid(1, 2), (QStringList{ann.character, "Orc"}));
    EXPECT_TRUE(windows[0].value(3).contains("When you looted me you received Gold Pouch."))
        << windows[0].value(3).toStdString();
    EXPECT_NO_NEW_ERRORS();

    // The pouch is on her sheet after a restart.
    Night(*ann.peer, {"exit"});
    ASSERT_TRUE(ann.peer->WaitForEnd());
    veldtest::StartCopy(ann, false);
    ASSERT_FALSE(HasFatalFailure());
    ann.errorsSeen = static_cast<int>(ann.peer->Errors().size());
    EXPECT_EQ(Rows(*ann.peer, "SELECT IdentifiedName FROM CharacterItems"),
              QStringList{"Gold Pouch"});
}

// Bob joins while the battle map and a combat map are open: his combat map
// draws every token at once, and his battle-map token waits among the players'
// tokens on every copy. He loads a battle-map setup file: every copy shows its
// background. The DM sends his overland map again and again: a player whose
// stored copy was saved more often keeps one map of that name.
TEST_F(MapTable, ALateJoinerSeesWhatEveryoneSeesAndSharesWhatHeLoads) {
    Night(*dm.peer, {"menu", "mnuLoadBM"});
    BattleMapUntil(*ann.peer, [](const Lines& l) { return l.value(0).value(1) == "open"; });
    ann.peer->Send({"bm", "drop", ann.guid, "1500", "900"});
    Night(*dm.peer, {"menu", "mnuADND_LoadCombatMap"});
    const QString map = OpenCombatMap(*dm.peer);
    ASSERT_EQ(OpenCombatMap(*ann.peer), map);
    veldtest::Ask(*dm.peer, {"cm", "addall", map}, "cm-done");
    Settle(dm, "the DM's tokens stand");
    veldtest::Ask(*ann.peer, {"cm", "addall", map}, "cm-done");
    veldtest::Ask(*ann.peer, {"cm", "drag", map, ann.guid, "0", "90"}, "cm-done");
    Settle(ann, "Kara stands");
    EXPECT_EQ(NightAnswer(*dm.peer, {"overland", "Westmarch"}).value(0).value(2),
              "Update of map Westmarch has been sent.");
    Settle(dm, "the map is sent");
    EXPECT_EQ(Rows(*ann.peer, "SELECT sName FROM Maps"), QStringList{"Westmarch"});

    BobJoinsLate();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(OpenCombatMap(*bob.peer), map);
    EveryoneShowsTheTokensOf(dm, map);
    // Everyone he knows of is known to him now: his map box shows them all.
    bob.peer->DumpUntil([](const Lines& d) { return Select(d, "char").size() == 3; });
    EXPECT_EQ(Maps(*bob.peer, {"shown", map}).value(0).value(2), "1")
        << "his combat map does not draw what it holds";

    // His token waits on every copy's battle map; Kara stands where she was dropped.
    const QString annAt = [&] {
        for (const QStringList& l : BattleMapUntil(*dm.peer, [&](const Lines& shown) {
                 for (const QStringList& t : shown)
                     if (t.value(1) == ann.guid && t.value(4) == "Normal")
                         return true;
                 return false;
             }))
            if (l.value(1) == ann.guid)
                return l.mid(2, 3).join(u' ');
        return QString();
    }();
    EXPECT_TRUE(annAt.endsWith(" Normal")) << annAt.toStdString();
    for (Seat* s : seated()) {
        const Lines shown = BattleMapUntil(*s->peer, [&](const Lines& lines) {
            bool waiting = false, standing = false;
            for (const QStringList& t : lines) {
                waiting |=
                    t.value(0) == "token" && t.value(1) == bob.guid && t.value(4) == "UnUsed";
                standing |= t.value(0) == "token" && t.value(1) == ann.guid &&
                            t.mid(2, 3).join(u' ') == annAt;
            }
            return waiting && standing;
        });
        QStringList tokens;
        for (const QStringList& t : shown)
            tokens << t.join(u' ');
        EXPECT_FALSE(tokens.filter("token " + bob.guid).filter(" UnUsed ").isEmpty())
            << s->account.toStdString() << " shows:\n"
            << tokens.join(u'\n').toStdString();
        EXPECT_FALSE(tokens.filter("token " + ann.guid + u' ' + annAt).isEmpty())
            << s->account.toStdString() << " shows:\n"
            << tokens.join(u'\n').toStdString();
    }

    // Bob's setup file: its background on every copy.
    const QString setup = bob.folder.filePath("Cave.BMS");
    {
        QFile out(setup);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("\"BattleMapSetup File\",\"Map_Cavern.bmp\",300\r\n");
    }
    Maps(*bob.peer, {"setupload", setup});
    for (Seat* s : seated()) {
        const Lines shown = BattleMapUntil(
            *s->peer, [](const Lines& l) { return l.value(0).value(3) == "Map_Cavern.bmp"; });
        EXPECT_EQ(shown.value(0).mid(1, 3),
                  (QStringList{"open", "Map_Cavern.bmp", "Map_Cavern.bmp"}))
            << s->account.toStdString();
    }

    // Ann's stored Westmarch was saved more often than the DM's; three sends
    // leave her one Westmarch, the one the DM sent.
    Rows(*ann.peer, "UPDATE Maps SET nVersion = 7, sDescription = 'mine'");
    for (int send = 0; send < 3; ++send)
        Maps(*dm.peer, {"resend", "Westmarch"});
    Settle(dm, "the map is sent three times");
    for (Seat* s : {&ann, &bob}) {
        QStringList maps;
        QDeadlineTimer deadline(PeerProcess::kTimeoutMs);
        do
            maps = Rows(*s->peer, "SELECT sName, nVersion, sDescription FROM Maps");
        while (maps != QStringList{"Westmarch|0|"} && !deadline.hasExpired());
        EXPECT_EQ(maps, QStringList{"Westmarch|0|"}) << s->account.toStdString();
    }
}

} // namespace
