// Combat maps between three copies of the program, each in its own process, on
// 127.0.0.1: the host is the DM, two players join.
#include "tests/combatmap/cmcopies.h"

using veldtest::MapRecord;
using veldtest::PeerProcess;
using veldtest::Select;
using veldtest::TokenRecord;
using namespace veld::codes;
using CombatMapExchange = veldtest::CombatMapCopies;

// Uses "send" on the host and then checks the host with the players, so the DM's own copy must
// hold what it sends to the others.
TEST_F(CombatMapExchange, TheDMOpensAMapAndEveryCopyOpensItWithTheDMsContent) {
    const QString map = "<CombatMap:one>";
    host->Send({"send", kStartCM, map});
    // Goes out after kStartCM, so the players already have the map when the token arrives. Without
    // the map they would have to ask for it first, as in the next test.
    host->Send({"send", kCMUpdateItem, map, guids["Bob"], TokenRecord(guids["Bob"], 60, 90, 9)});
    Settle(*host, "1", "opened");
    for (PeerProcess* p : all()) {
        const auto dump = p->DumpUntil([&](const auto& d) { return !Tokens(d, map).isEmpty(); });
        EXPECT_EQ(Maps(dump).value(map).value(0), "1") << "shown";
        EXPECT_EQ(Tokens(dump, map), QStringList{guids["Bob"] + " 60 90 9"});
    }
}

// The host opens the map with "local" instead of "send", so the token update is the first the
// players hear of it.
TEST_F(CombatMapExchange, ACopyWithoutTheMapAsksAndOnlyTheDMAnswers) {
    const QString map = "<CombatMap:two>";
    // Only the DM's copy has this map open.
    host->Send({"local", kStartCM, map});
    // The players can't place this token yet. It makes each of them send kCMMapUpdateRequest, and
    // the wait below ends once the token has turned up in their dump.
    host->Send({"send", kCMUpdateItem, map, guids["Bob"], TokenRecord(guids["Bob"], 30, 30)});
    for (PeerProcess* p : {b.get(), c.get()}) {
        const auto dump = p->DumpUntil([&](const auto& d) { return !Tokens(d, map).isEmpty(); });
        EXPECT_EQ(Tokens(dump, map), QStringList{guids["Bob"] + " 30 30 0"});
    }
    // All three copies settle before anything is counted. The zero counts below mean something
    // only once whatever a player might have sent has been handled everywhere.
    Settle(*host, "1", "answered");
    Settle(*b, "2", "b-settled");
    Settle(*c, "3", "c-settled");
    // Each player asked once; the DM answered; no player answered anybody.
    EXPECT_EQ(Received(*host, "2", kCMMapUpdateRequest, map), 1);
    EXPECT_EQ(Received(*host, "3", kCMMapUpdateRequest, map), 1);
    // Two whole-map messages reach b although it asked once; the host counted two requests in all,
    // one from each player.
    EXPECT_EQ(Received(*b, "1", kCMUpdate, map), 2);
    for (PeerProcess* p : all())
        for (const QString& player : {"2", "3"})
            EXPECT_EQ(Received(*p, player, kCMUpdate, map), 0);
}

TEST_F(CombatMapExchange, APlayersForgedWholeMapAndForeignTokenAreRefused) {
    const QString map = "<CombatMap:three>";
    host->Send({"send", kStartCM, map});
    Settle(*host, "1", "started");
    // The record carries a name, so a copy that accepted it would show "Forged" instead of the
    // empty name checked below.
    b->Send({"send", kCMUpdate, map, MapRecord("Forged")});
    b->Send({"send", kCMUpdateItem, map, guids["Bob"], TokenRecord(guids["Bob"], 300, 300)});
    // His own character's token is his to move.
    b->Send({"send", kCMUpdateItem, map, guids["Zork"], TokenRecord(guids["Zork"], 90, 90)});
    // Sent after the three messages, so the refused ones have been handled too. The exact token
    // list below then proves that Bob's token was turned down and is not merely late.
    Settle(*b, "2", "forged");
    for (PeerProcess* p : {host.get(), c.get()}) {
        const auto dump = p->DumpUntil([&](const auto& d) { return !Tokens(d, map).isEmpty(); });
        EXPECT_EQ(Maps(dump).value(map).value(1), "") << "the map keeps its name";
        EXPECT_EQ(Tokens(dump, map), QStringList{guids["Zork"] + " 90 90 0"});
    }
    // The DM's whole map is taken by the players.
    host->Send({"send", kCMUpdate, map, MapRecord("Crypt")});
    // Lets the check below read a single dump without polling.
    Settle(*host, "1", "renamed");
    for (PeerProcess* p : {b.get(), c.get()})
        EXPECT_EQ(Maps(p->Dump()).value(map).value(1), "Crypt");
}

TEST_F(CombatMapExchange, ANewcomerGetsTheOpenMapsFromTheHost) {
    const QString map = "<CombatMap:four>";
    host->Send({"send", kStartCM, map});
    host->Send({"send", kCMUpdateItem, map, guids["Bob"], TokenRecord(guids["Bob"], 120, 60, 3)});
    Settle(*host, "1", "ready");
    // Dee joins after the map and token were sent, so she can know them only from what she is
    // given on joining. She is not in all(), so Settle does not cover her and the dump is polled
    // instead.
    auto d = join({"login", "Dee", "Dwarf"}, "4");
    const auto dump = d->DumpUntil([&](const auto& x) { return !Tokens(x, map).isEmpty(); });
    EXPECT_EQ(Maps(dump).value(map).value(0), "1");
    EXPECT_EQ(Tokens(dump, map), QStringList{guids["Bob"] + " 120 60 3"});
}

TEST_F(CombatMapExchange, TheDMsCloseMessageClosesTheMapOnEveryCopy) {
    const QString map = "<CombatMap:five>";
    host->Send({"send", kStartCM, map});
    Settle(*host, "1", "open");
    // Makes sure the map was open everywhere; otherwise the empty list at the end would prove
    // nothing.
    for (PeerProcess* p : all())
        ASSERT_TRUE(Maps(p->Dump()).contains(map));
    // The message names no map, and the check expects no open map at all to be left on any copy.
    host->Send({"send", kCloseBM});
    Settle(*host, "1", "closed");
    for (PeerProcess* p : all())
        EXPECT_TRUE(Maps(p->DumpUntil([](const auto& d) {
                        return Select(d, "cmap").isEmpty();
                    })).isEmpty());
}

TEST_F(CombatMapExchange, APlayersDragMovesHisTokenOnEveryCopyAndNotAnothersToken) {
    const QString map = "<CombatMap:drag>";
    host->Send({"send", kStartCM, map});
    host->Send({"send", kCMUpdateItem, map, guids["Bob"], TokenRecord(guids["Bob"], 300, 300)});
    host->Send({"send", kCMUpdateItem, map, guids["Zork"], TokenRecord(guids["Zork"], 90, 90)});
    Settle(*host, "1", "placed");
    ExpectTokensEverywhere(map, {guids["Bob"] + " 300 300 0", guids["Zork"] + " 90 90 0"});

    ASSERT_TRUE(Cm(*b, {"drag", map, guids["Zork"], "80", "40"}));
    // Cm still answers true here, because the command counts as done even when the token stays
    // put. Only the positions and message counts below show the refusal.
    ASSERT_TRUE(Cm(*b, {"drag", map, guids["Bob"], "80", "40"})); // the DM's: nothing happens
    Settle(*b, "2", "dragged");
    // The end position is read from b's own copy, not worked out here; the other copies must then
    // agree with it.
    QStringList moved;
    for (const QString& t : Tokens(b->Dump(), map))
        if (t.startsWith(guids["Zork"]))
            moved << t;
    ASSERT_EQ(moved.size(), 1);
    // Without this, a drag that did nothing would pass, since all copies would still agree on 90
    // 90.
    EXPECT_NE(moved[0], guids["Zork"] + " 90 90 0");
    ExpectTokensEverywhere(map, {guids["Bob"] + " 300 300 0", moved[0]});
    // One message for two drags: moving Zork's token sends a single update and the attempt on
    // Bob's sends none.
    for (PeerProcess* p : {host.get(), c.get()})
        EXPECT_EQ(Received(*p, "2", kCMUpdateItem, map), 1);
}

TEST_F(CombatMapExchange, AStatusFromTheTokenMenuReachesEveryCopy) {
    const QString map = "<CombatMap:status>";
    host->Send({"send", kStartCM, map});
    host->Send({"send", kCMUpdateItem, map, guids["Elf"], TokenRecord(guids["Elf"], 120, 120)});
    Settle(*host, "1", "placed");
    ExpectTokensEverywhere(map, {guids["Elf"] + " 120 120 0"});
    // The number given to the command is not the one stored: 3 here is read back as status 4 in
    // the token lists.
    ASSERT_TRUE(Cm(*c, {"status", map, guids["Elf"], "3"})); // Running
    Settle(*c, "3", "running");
    ExpectTokensEverywhere(map, {guids["Elf"] + " 120 120 4"});
}

TEST_F(CombatMapExchange, AnAttackFromTheTokenMenuIsAnnouncedToEveryCopy) {
    const QString map = "<CombatMap:attack>";
    host->Send({"send", kStartCM, map});
    host->Send({"send", kCMUpdateItem, map, guids["Zork"], TokenRecord(guids["Zork"], 60, 60)});
    host->Send({"send", kCMUpdateItem, map, guids["Elf"], TokenRecord(guids["Elf"], 240, 120)});
    Settle(*host, "1", "placed");
    ExpectTokensEverywhere(map, {guids["Zork"] + " 60 60 0", guids["Elf"] + " 240 120 0"});
    ASSERT_TRUE(Cm(*b, {"attack", map, guids["Zork"], guids["Elf"]}));
    Settle(*b, "2", "attacked");
    for (PeerProcess* p : {host.get(), c.get()}) {
        // Counted by hand because Received compares just one field after the code, while an attack
        // is identified by two, the attacker and then the target.
        int attacks = 0;
        for (const QStringList& l : p->Lines())
            if (l.value(0) == "msg" && l.value(1) == "2" && l.value(2) == kWhenMinionsAttack &&
                l.value(3) == guids["Zork"] && l.value(4) == guids["Elf"])
                ++attacks;
        EXPECT_EQ(attacks, 1); // a new character attacks once a round
    }
}

TEST_F(CombatMapExchange, TheFogEditorsApplyGivesEveryPlayerTheNewFog) {
    const QString map = "<CombatMap:fog>";
    host->Send({"send", kStartCM, map});
    Settle(*host, "1", "open");
    // Fogged gives -1 for a missing map, so 0 shows both that the map is open and that it starts
    // without fog.
    for (PeerProcess* p : all())
        ASSERT_EQ(Fogged(*p, map), 0);
    ASSERT_TRUE(Cm(*host, {"fogfill", map}));
    // Fogged asks each copy once and does not poll, so the new fog must have arrived before the
    // loop.
    Settle(*host, "1", "fogged");
    // 29 * 23 is 667 blocks. A copy that missed the change would still report 0.
    for (PeerProcess* p : all())
        EXPECT_EQ(Fogged(*p, map), 29 * 23);
}
