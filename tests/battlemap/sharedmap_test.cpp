// The battle map shared by three copies, each in its own process, over
// 127.0.0.1: the DM hosts, two players join.
#include "battlemap/bmrules.h"
#include "network/messagecodes.h"
#include "tests/network/peerprocess.h"
#include "tests/support/qtprinters.h"

#include <memory>

using veldtest::PeerProcess;
using veldtest::Select;

namespace {

const QString kToken = veld::codes::kUpdateBMPeice;

class SharedBattleMap : public ::testing::Test {
protected:
    void SetUp() override {
        host = std::make_unique<PeerProcess>();
        host->Send({"login", "Ann", "Bob"});
        host->Send({"wantdm", "1"});
        host->Send({"bm", "setup"});
        host->Send({"host"});
        port = host->WaitForLine("port").value(1);
        ASSERT_FALSE(port.isEmpty());
        b = join({"login", "Zed", "Zork"}, "2");
        c = join({"login", "Eve", "Elf"}, "3");
        for (PeerProcess* p : all())
            p->DumpUntil([](const auto& dump) { return Select(dump, "char").size() == 3; });
        zork = GUIDOf(host->Dump(), "Zork");
        ASSERT_FALSE(zork.isEmpty());
    }

    std::unique_ptr<PeerProcess> join(const QStringList& login, const QString& number) {
        auto peer = std::make_unique<PeerProcess>();
        peer->Send(login);
        peer->Send({"bm", "setup"});
        peer->Send({"connect", port});
        EXPECT_EQ(peer->WaitForLine({"added", number}), (QStringList{"added", number, "1"}));
        return peer;
    }
    QList<PeerProcess*> all() { return {host.get(), b.get(), c.get()}; }

    static QString GUIDOf(const QList<QStringList>& dump, const QString& name) {
        for (const QStringList& ch : Select(dump, "char"))
            if (ch.value(2) == name)
                return ch.value(1);
        return {};
    }

    // The battle map as a copy shows it: "bm" lines and "token" lines.
    static QList<QStringList> Map(PeerProcess& p) {
        const int from = static_cast<int>(p.Lines().size());
        p.Send({"bm", "dump"});
        p.WaitForLine({"bm", "end"}, from);
        QList<QStringList> out;
        for (int i = from; i < p.Lines().size(); ++i) {
            const QStringList& line = p.Lines()[i];
            if (line == QStringList{"bm", "end"})
                break;
            if (line.value(0) == "bm" || line.value(0) == "token")
                out << line;
        }
        return out;
    }
    static QList<QStringList> MapUntil(PeerProcess& p,
                                       const std::function<bool(const QList<QStringList>&)>& ok) {
        QDeadlineTimer deadline(PeerProcess::kTimeoutMs);
        QList<QStringList> map = Map(p);
        while (!ok(map) && !deadline.hasExpired())
            map = Map(p);
        return map;
    }
    static QStringList TokenOf(const QList<QStringList>& map, const QString& guid) {
        for (const QStringList& line : map)
            if (line.value(0) == "token" && line.value(1) == guid)
                return line.mid(2);
        return {};
    }
    // Waits until every other copy has handled all that `from` sent before.
    void sync(PeerProcess& from, const QString& number, const QString& marker) {
        veldtest::Settle(from, number, marker, all());
    }
    int tokenMessages(PeerProcess& p, const QString& guid) {
        int n = 0;
        for (const QStringList& line : p.Lines())
            if (line.value(0) == "msg" && line.value(2) == kToken && line.value(3) == guid)
                ++n;
        return n;
    }

    QString port;
    QString zork;
    std::unique_ptr<PeerProcess> host, b, c;
};

TEST_F(SharedBattleMap, TheDMOpensItEverywhereAndMovesAreSharedOnceFromTheirOwnerOnly) {
    host->Send({"send", veld::codes::kLoadBM, "Map_Blank.bmp"});
    for (PeerProcess* p : all()) {
        const auto map = MapUntil(*p, [](const auto& m) { return m.value(0).value(1) == "open"; });
        EXPECT_EQ(map.value(0), (QStringList{"bm", "open", "Map_Blank.bmp", "Map_Blank.bmp", "1"}));
    }

    // Zed drags his own token onto the map: every copy shows it there, told once.
    b->Send({"bm", "drop", zork, "1500", "1200"});
    const QStringList placed = TokenOf(
        MapUntil(*b, [&](const auto& m) { return TokenOf(m, zork).value(2) == "Normal"; }), zork);
    ASSERT_EQ(placed.value(2), "Normal");
    // Where it stands is the same on every copy; its hit points show on the
    // label only to its owner and the DM.
    const QStringList where = placed.mid(0, 4);
    EXPECT_TRUE(placed.value(4).startsWith("Zork ") && placed.value(4).contains('/'))
        << placed.value(4).toStdString();
    for (PeerProcess* p : {host.get(), c.get()}) {
        const auto map =
            MapUntil(*p, [&](const auto& m) { return TokenOf(m, zork).mid(0, 4) == where; });
        EXPECT_EQ(TokenOf(map, zork).mid(0, 4), where);
        EXPECT_EQ(TokenOf(map, zork).value(3), "1") << "on the map";
        EXPECT_EQ(TokenOf(map, zork).value(4), p == host.get() ? placed.value(4) : "Zork");
    }
    sync(*b, "2", "after the drop");
    EXPECT_EQ(tokenMessages(*host, zork), 1);
    EXPECT_EQ(tokenMessages(*c, zork), 1);

    // Eve's copy will not drag Zork's token, and a forged move from her is refused.
    c->Send({"bm", "drop", zork, "300", "300"});
    c->Send({"send", kToken, zork, veld::bm::kDead, "0", "400", "400", "Normal"});
    sync(*c, "3", "after the forgery");
    for (PeerProcess* p : {host.get(), b.get()})
        EXPECT_EQ(TokenOf(Map(*p), zork).mid(0, 4), where);

    // A player's close only hides his map; the DM's close shuts it everywhere.
    b->Send({"bm", "close"});
    b->WaitForLine({"bm", "close-asked"});
    EXPECT_EQ(Map(*b).value(0).value(1), "open");
    host->Send({"bm", "close"});
    for (PeerProcess* p : all())
        EXPECT_EQ(
            MapUntil(*p, [](const auto& m) { return m.value(0).value(1) == "none"; }).value(0),
            (QStringList{"bm", "none"}));
}

// Every player may load a setup file, whose background every copy loads.
TEST_F(SharedBattleMap, APlayersBackgroundOpensTheMapOnEveryCopy) {
    b->Send({"send", veld::codes::kLoadBM, "Map_Blank.bmp"});
    sync(*b, "2", "after the load");
    for (PeerProcess* p : all())
        EXPECT_EQ(MapUntil(*p, [](const auto& m) { return m.value(0).value(3) == "Map_Blank.bmp"; })
                      .value(0)
                      .mid(1, 3),
                  (QStringList{"open", "Map_Blank.bmp", "Map_Blank.bmp"}));
}

} // namespace
