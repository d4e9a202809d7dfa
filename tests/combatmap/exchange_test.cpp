// Combat maps between three copies of the program, each in its own process, on
// 127.0.0.1: the host is the DM, two players join.
#include "combatmap/clscm_item.h"
#include "combatmap/clscm_map.h"
#include "network/messagecodes.h"
#include "tests/network/peerprocess.h"

#include <QMap>

#include <gtest/gtest.h>
#include <memory>

using veldtest::PeerProcess;
using veldtest::Select;
using namespace veld::codes;

namespace {

QString TokenRecord(const QString& guid, int x, int y, int status = 0) {
    clsCM_Item token;
    token.SetGUID(guid);
    token.SetX(x);
    token.SetY(y);
    token.SetWidth(30);
    token.SetHeight(30);
    token.SetStatus(status);
    return token.Serialize();
}

QString MapRecord(const QString& name) {
    clsCM_Map map;
    map.SetMapSize(831, 665);
    map.SetMapName(name);
    return map.Serialize();
}

class CombatMapExchange : public ::testing::Test {
protected:
    void SetUp() override {
        host = veldtest::HostingPeer({"login", "Ann", "Bob"}, true, port);
        ASSERT_FALSE(port.isEmpty());
        b = join({"login", "Zed", "Zork"}, "2");
        c = join({"login", "Eve", "Elf"}, "3");
        for (PeerProcess* p : all())
            p->DumpUntil([](const auto& dump) {
                return Select(dump, "char").size() == 3 &&
                       Select(dump, "dm").value(0).value(0) == "1";
            });
        const auto dump = host->Dump();
        for (const QStringList& ch : Select(dump, "char"))
            guids[ch.value(2)] = ch.value(1);
    }

    std::unique_ptr<PeerProcess> join(const QStringList& login, const QString& number) {
        return veldtest::JoiningPeer(login, port, number);
    }
    QList<PeerProcess*> all() { return {host.get(), b.get(), c.get()}; }

    // The open combat maps of a copy: guid -> {shown, name}.
    static QMap<QString, QStringList> Maps(const QList<QStringList>& dump) {
        QMap<QString, QStringList> out;
        for (const QStringList& m : Select(dump, "cmap"))
            out[m.value(0)] = m.mid(1);
        return out;
    }
    // "token x y status" of every token of that map.
    static QStringList Tokens(const QList<QStringList>& dump, const QString& map) {
        QStringList out;
        for (const QStringList& t : Select(dump, "cmtoken"))
            if (t.value(0) == map)
                out << t.mid(1).join(u' ');
        return out;
    }
    // Every message of that code that a copy received from another.
    static int Received(PeerProcess& p, const QString& sender, const QString& code,
                        const QString& map) {
        return p.CountLines({"msg", sender, code, map});
    }
    // Waits until every other copy has handled all that `from` sent before.
    void Settle(PeerProcess& from, const QString& number, const QString& marker) {
        veldtest::Settle(from, number, marker, all());
    }

    QString port;
    std::unique_ptr<PeerProcess> host, b, c;
    QMap<QString, QString> guids; // character name -> GUID
};

} // namespace

TEST_F(CombatMapExchange, TheDMOpensAMapAndEveryCopyOpensItWithTheDMsContent) {
    const QString map = "<CombatMap:one>";
    host->Send({"send", kStartCM, map});
    host->Send({"send", kCMUpdateItem, map, guids["Bob"], TokenRecord(guids["Bob"], 60, 90, 9)});
    Settle(*host, "1", "opened");
    for (PeerProcess* p : all()) {
        const auto dump = p->DumpUntil([&](const auto& d) { return !Tokens(d, map).isEmpty(); });
        EXPECT_EQ(Maps(dump).value(map).value(0), "1") << "shown";
        EXPECT_EQ(Tokens(dump, map), QStringList{guids["Bob"] + " 60 90 9"});
    }
}

TEST_F(CombatMapExchange, ACopyWithoutTheMapAsksAndOnlyTheDMAnswers) {
    const QString map = "<CombatMap:two>";
    // Only the DM's copy has this map open.
    host->Send({"local", kStartCM, map});
    host->Send({"send", kCMUpdateItem, map, guids["Bob"], TokenRecord(guids["Bob"], 30, 30)});
    for (PeerProcess* p : {b.get(), c.get()}) {
        const auto dump = p->DumpUntil([&](const auto& d) { return !Tokens(d, map).isEmpty(); });
        EXPECT_EQ(Tokens(dump, map), QStringList{guids["Bob"] + " 30 30 0"});
    }
    Settle(*host, "1", "answered");
    Settle(*b, "2", "b-settled");
    Settle(*c, "3", "c-settled");
    // Each player asked once; the DM answered; no player answered anybody.
    EXPECT_EQ(Received(*host, "2", kCMMapUpdateRequest, map), 1);
    EXPECT_EQ(Received(*host, "3", kCMMapUpdateRequest, map), 1);
    EXPECT_EQ(Received(*b, "1", kCMUpdate, map), 2);
    for (PeerProcess* p : all())
        for (const QString& player : {"2", "3"})
            EXPECT_EQ(Received(*p, player, kCMUpdate, map), 0);
}

TEST_F(CombatMapExchange, APlayersForgedWholeMapAndForeignTokenAreRefused) {
    const QString map = "<CombatMap:three>";
    host->Send({"send", kStartCM, map});
    Settle(*host, "1", "started");
    b->Send({"send", kCMUpdate, map, MapRecord("Forged")});
    b->Send({"send", kCMUpdateItem, map, guids["Bob"], TokenRecord(guids["Bob"], 300, 300)});
    // His own character's token is his to move.
    b->Send({"send", kCMUpdateItem, map, guids["Zork"], TokenRecord(guids["Zork"], 90, 90)});
    Settle(*b, "2", "forged");
    for (PeerProcess* p : {host.get(), c.get()}) {
        const auto dump = p->DumpUntil([&](const auto& d) { return !Tokens(d, map).isEmpty(); });
        EXPECT_EQ(Maps(dump).value(map).value(1), "") << "the map keeps its name";
        EXPECT_EQ(Tokens(dump, map), QStringList{guids["Zork"] + " 90 90 0"});
    }
    // The DM's whole map is taken by the players.
    host->Send({"send", kCMUpdate, map, MapRecord("Crypt")});
    Settle(*host, "1", "renamed");
    for (PeerProcess* p : {b.get(), c.get()})
        EXPECT_EQ(Maps(p->Dump()).value(map).value(1), "Crypt");
}

TEST_F(CombatMapExchange, ANewcomerGetsTheOpenMapsFromTheHost) {
    const QString map = "<CombatMap:four>";
    host->Send({"send", kStartCM, map});
    host->Send({"send", kCMUpdateItem, map, guids["Bob"], TokenRecord(guids["Bob"], 120, 60, 3)});
    Settle(*host, "1", "ready");
    auto d = join({"login", "Dee", "Dwarf"}, "4");
    const auto dump = d->DumpUntil([&](const auto& x) { return !Tokens(x, map).isEmpty(); });
    EXPECT_EQ(Maps(dump).value(map).value(0), "1");
    EXPECT_EQ(Tokens(dump, map), QStringList{guids["Bob"] + " 120 60 3"});
}

TEST_F(CombatMapExchange, TheDMsCloseMessageClosesTheMapOnEveryCopy) {
    const QString map = "<CombatMap:five>";
    host->Send({"send", kStartCM, map});
    Settle(*host, "1", "open");
    for (PeerProcess* p : all())
        ASSERT_TRUE(Maps(p->Dump()).contains(map));
    host->Send({"send", kCloseBM});
    Settle(*host, "1", "closed");
    for (PeerProcess* p : all())
        EXPECT_TRUE(Maps(p->DumpUntil([](const auto& d) {
                        return Select(d, "cmap").isEmpty();
                    })).isEmpty());
}
