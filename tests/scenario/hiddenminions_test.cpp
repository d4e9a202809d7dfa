// What players see of the DM's monsters, as a table of three copies plays it
// (each copy in its own process with its own program folder, on 127.0.0.1):
// a monster the DM keeps hidden never shows on a player's copy, whichever way
// it reaches that copy, and a player's press on a monster he may not place
// does nothing behind his back.
#include "tests/network/peerprocess.h"
#include "tests/scenario/maptable.h"
#include "tests/scenario/tableseats.h"

#include <gtest/gtest.h>

using veldtest::Ask;
using veldtest::Lines;
using veldtest::MapTable;
using veldtest::PeerProcess;
using veldtest::Seat;

namespace {

class HiddenMonsters : public MapTable {
protected:
    // The GUIDs of the tokens on the copy's battle map, waiting or placed.
    static QStringList BattleMapTokens(PeerProcess& p) {
        QStringList out;
        for (const QStringList& t : BattleMapUntil(p, [](const Lines&) { return true; }))
            if (t.value(0) == "token")
                out << t.value(1);
        return out;
    }
    // The copy's battle map is open, once it is.
    static bool BattleMapOpen(PeerProcess& p) {
        return BattleMapUntil(p, [](const Lines& l) { return l.value(0).value(1) == "open"; })
                   .value(0)
                   .value(1) == "open";
    }
    // The DM adds the monster of that row from the combat map's tree, as the
    // tree makes it: hidden from the players.
    QString MonsterFromTheTree(const QString& map, const QString& creature) {
        for (const QStringList& line :
             Ask(*dm.peer, {"cm", "treeadd", map, "Monsters.DAT", creature}, "cm-done"))
            if (line.value(0) == "cmadded")
                return line.value(1);
        ADD_FAILURE() << "no " << creature.toStdString() << " from the tree";
        return {};
    }
    // The keys of the minions branch of the copy's items tree.
    static QStringList TreeMinions(PeerProcess& p, const QString& map) {
        QStringList out;
        for (const QStringList& line : Ask(p, {"cm", "tree", map}, "cm-done"))
            if (line.value(0) == "cmtree")
                out << line.value(1);
        return out;
    }
    // Only the DM's copy shows the tokens; every player's copy shows none of them.
    void OnlyTheDMShows(const QStringList& hidden, const char* when) {
        SCOPED_TRACE(when);
        const QStringList onDM = BattleMapTokens(*dm.peer);
        for (const QString& guid : hidden)
            EXPECT_TRUE(onDM.contains(guid)) << "the DM's copy lost " << guid.toStdString();
        for (Seat* s : seated()) {
            if (s == &dm)
                continue;
            const QStringList shown = BattleMapTokens(*s->peer);
            for (const QString& guid : hidden)
                EXPECT_FALSE(shown.contains(guid))
                    << s->account.toStdString() << " shows the hidden " << guid.toStdString();
        }
    }
};

// The DM adds an orc from the combat map's tree while Ann's battle map is
// open; Bob joins afterwards and the DM adds a black bear; the orc is beaten
// to death. Neither shows on Ann's or Bob's battle map (no waiting token, no
// label, no dead marker), nor in their trees; a monster the DM shows does.
TEST_F(HiddenMonsters, AMonsterHiddenFromThePlayersNeverShowsOnTheirCopies) {
    BattleMapForEveryone();
    const QString map = CombatMapForEveryone();
    const QString orc = MonsterFromTheTree(map, "Orc");
    ASSERT_FALSE(orc.isEmpty());
    Settle(dm, "the orc is out");
    OnlyTheDMShows({orc}, "the orc is out");

    BobJoinsLate();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(BattleMapOpen(*bob.peer));
    ASSERT_EQ(OpenCombatMap(*bob.peer), map);
    Settle(dm, "Bob is in");
    Settle(bob, "Bob's characters are out");
    OnlyTheDMShows({orc}, "after Bob joined");

    const QString bear = MonsterFromTheTree(map, "Bear (Black)");
    ASSERT_FALSE(bear.isEmpty());
    Settle(dm, "the bear is out");
    OnlyTheDMShows({orc, bear}, "the bear is out");

    // The orc lies dead: the DM's copy tells every copy, as an attack does.
    dm.peer->Send(
        {"send", veld::codes::kUpdateBMPeice, orc, "BM_Token_Dead.bmp", "0", "0", "0", "UnUsed"});
    Settle(dm, "the orc is dead");
    OnlyTheDMShows({orc, bear}, "the orc is dead");

    for (Seat* s : seated()) {
        if (s == &dm)
            continue;
        const QStringList tree = TreeMinions(*s->peer, map);
        EXPECT_FALSE(tree.contains(orc)) << s->account.toStdString();
        EXPECT_FALSE(tree.contains(bear)) << s->account.toStdString();
    }

    // A monster the DM shows reaches every copy's battle map.
    const QString wolf = Maps(*dm.peer, {"monster", "Wolf", ""}).value(0).value(2);
    ASSERT_FALSE(wolf.isEmpty());
    Settle(dm, "the wolf is out");
    for (Seat* s : seated())
        EXPECT_TRUE(BattleMapTokens(*s->peer).contains(wolf)) << s->account.toStdString();
    EXPECT_NO_NEW_ERRORS();
}

// The DM's black bear is shown to the players: Ann's tree lists it, its menu
// offers "Add Bear (Black) To Map" greyed, and a left press on it picks
// nothing up and writes nothing into her Error.OUT.
TEST_F(HiddenMonsters, APlayersPressOnAMonsterHeMayNotPlaceDoesNothing) {
    const QString bear = Maps(*dm.peer, {"monster", "Bear (Black)", ""}).value(0).value(2);
    ASSERT_FALSE(bear.isEmpty());
    Settle(dm, "the bear is out");
    const QString map = CombatMapForEveryone();
    ASSERT_TRUE(TreeMinions(*ann.peer, map).contains(bear));

    const Lines right = Ask(*ann.peer, {"cm", "treepress", map, bear, "right"}, "cm-done");
    bool offered = false;
    for (const QStringList& line : right)
        if (line.value(0) == "cmmenu" && line.value(1) == "Add Bear (Black) To Map") {
            offered = true;
            EXPECT_EQ(line.value(2), "0") << "offered enabled";
        }
    EXPECT_TRUE(offered);

    const Lines left = Ask(*ann.peer, {"cm", "treepress", map, bear, "left"}, "cm-done");
    for (const QStringList& line : left)
        if (line.value(0) == "cmstate")
            EXPECT_NE(line.value(1), "1") << "the press picked the bear up";
    Settle(ann, "Ann pressed");
    EXPECT_FALSE(Tokens(*ann.peer, map).join(u' ').contains(bear));
    EXPECT_NO_NEW_ERRORS();
}

} // namespace
