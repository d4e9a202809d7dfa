// A DM and two players, each a program of its own, over 127.0.0.1: combat and
// the minions' turn, experience and items, beaten minions, acknowledgements
// and a minion file loaded by another player.
#include "dmtools/minionfile.h"
#include "sessionfixture.h"

#include "network/messagecodes.h"
#include "refdata/clsitem.h"
#include "tests/network/peerprocess.h"

#include <QTemporaryDir>

using namespace veldtest;
namespace codes = veld::codes;

namespace {

// The first received message of that code from that sender whose values begin so.
bool Received(PeerProcess& p, const QString& sender, const QString& code,
              const QStringList& values = {}) {
    return p.WaitUntil([&] {
        for (const QStringList& l : p.Lines())
            if (l.value(0) == QStringLiteral("msg") && l.value(1) == sender && l.value(2) == code &&
                l.mid(3, values.size()) == values)
                return true;
        return false;
    });
}

QStringList Lines(PeerProcess& p, const QStringList& command, const QString& until) {
    const int from = static_cast<int>(p.Lines().size());
    p.Send(command);
    p.WaitForLine(QStringList{QStringLiteral("dmt"), until}, from);
    QStringList out;
    for (int i = from; i < p.Lines().size(); ++i)
        if (p.Lines()[i].value(0) == QStringLiteral("dmt"))
            out << p.Lines()[i].mid(1).join(u'|');
    return out;
}

// "char|guid|name|hp|exp1|exp2|items|stored" of the copy's own character.
QStringList OwnCharacter(PeerProcess& p, const QString& name) {
    for (const QString& line : Lines(p, {"dmt", "chars"}, QStringLiteral("end"))) {
        const QStringList f = line.split(u'|');
        if (f.value(0) == QStringLiteral("char") && f.value(2) == name)
            return f;
    }
    return {};
}

QList<QStringList> MinionsOf(PeerProcess& p) {
    QList<QStringList> out;
    for (const QString& line : Lines(p, {"dmt", "minions"}, QStringLiteral("end")))
        if (line.startsWith(QStringLiteral("m|")))
            out << line.split(u'|').mid(1);
    return out;
}

QString GUIDOf(PeerProcess& p, const QString& name) {
    const auto dump = p.DumpUntil([&](const QList<QStringList>& d) {
        for (const QStringList& c : Select(d, QStringLiteral("char")))
            if (c.value(2) == name)
                return true;
        return false;
    });
    for (const QStringList& c : Select(dump, QStringLiteral("char")))
        if (c.value(2) == name)
            return c.value(1);
    return {};
}

} // namespace

TEST(DMToolsCopies, CombatGiftsBeatenMinionsAcknowledgementsAndMinionFiles) {
    QString port;
    const auto dm = HostingPeer({"login", "Dee", "Wizard"}, true, port);
    const auto ann = JoiningPeer({"login", "Ann", "Hero"}, port, QStringLiteral("2"));
    const auto bo = JoiningPeer({"login", "Bo", "Rogue"}, port, QStringLiteral("3"));
    const QString hero = GUIDOf(*dm, QStringLiteral("Hero"));
    ASSERT_FALSE(hero.isEmpty());
    ASSERT_FALSE(GUIDOf(*dm, QStringLiteral("Rogue")).isEmpty());
    ASSERT_EQ(GUIDOf(*bo, QStringLiteral("Hero")), hero);
    dm->Send({"autodamage", "1"});
    ann->Send({"room", "Main"});
    ann->WaitForLine(QStringLiteral("opened"));

    // Combat begins on every copy with the monsters' initiative.
    dm->Send({"bm", "setup"});
    dm->Send({"send", codes::kLoadBM, "Map_Blank.bmp"});
    dm->Send({"dmt", "open"});
    EXPECT_EQ(dm->WaitForLine({"dmt", "opened"}).value(2), QStringLiteral("DM Control"));
    dm->Send({"dmt", "click", "begin"});
    for (PeerProcess* p : {ann.get(), bo.get()}) {
        ASSERT_TRUE(Received(*p, "1", codes::kBeginCombat));
        for (const QStringList& l : p->Lines())
            if (l.value(2) == codes::kBeginCombat) {
                EXPECT_GE(l.value(3).toInt(), 1);
                EXPECT_LE(l.value(3).toInt(), 10);
            }
    }

    // The minions' turn: the DM's orc walks up to the nearest character, the hero
    // (the DM's own wizard stands far away), and attacks.
    dm->Send({"dmt", "place", "Wizard", QString::number(218 * 400), "0"});
    const int from = static_cast<int>(dm->Lines().size());
    dm->Send({"dmt", "minion", "Orc", QString::number(218 * 40), "0", "20"});
    const QString orc = dm->WaitForLine(QStringList{"dmt", "minion"}, from).value(2);
    ASSERT_TRUE(Received(*ann, "1", codes::kMinionAllStats, {orc}));
    // A new token waits beside the map: the DM puts it on the map.
    dm->Send({"send", codes::kUpdateBMPeice, orc, "BM_Token_Normal.bmp", "0",
              QString::number(218 * 40), "0", "Normal"});
    ASSERT_TRUE(
        Received(*ann, "1", codes::kUpdateBMPeice,
                 {orc, "BM_Token_Normal.bmp", "0", QString::number(218 * 40), "0", "Normal"}));
    dm->Send({"dmt", "click", "monsters"});
    EXPECT_EQ(dm->WaitForLine({"dmt", "clicked", "monsters"}).value(3), QStringLiteral("1"));
    // Its token moved to about three feet from the hero (the map keeps it inside).
    EXPECT_TRUE(ann->WaitUntil([&] {
        for (const QStringList& l : ann->Lines())
            if (l.value(2) == codes::kUpdateBMPeice && l.value(3) == orc &&
                l.value(6).toInt() < 218 * 4 && l.value(8) == QStringLiteral("Normal"))
                return true;
        return false;
    }));
    EXPECT_TRUE(Received(*bo, "1", codes::kWhenMinionsAttack, {orc, hero}));
    ASSERT_TRUE(Received(*ann, "1", codes::kWhenMinionsAttack, {orc, hero}));
    EXPECT_TRUE(ann->WaitUntil([&] {
        const int from = static_cast<int>(ann->Lines().size());
        ann->Send({"lines", "Main"});
        ann->WaitForLine(QStringList{"lines-end"}, from);
        for (int i = from; i < ann->Lines().size(); ++i)
            if (ann->Lines()[i].value(2).contains(QStringLiteral("<Orc Attacks Hero")))
                return true;
        return false;
    }));

    // Experience to a dual-classed hero at 0/0: 4 and 4 on the owner's copy only.
    ann->Send({"dmt", "dual", "Hero"});
    ann->WaitForLine({"dmt", "dual"});
    dm->Send({"send", codes::kGiveExp, hero, "7"});
    ASSERT_TRUE(Received(*ann, "1", codes::kGiveExp, {hero}));
    QStringList own = OwnCharacter(*ann, QStringLiteral("Hero"));
    EXPECT_EQ(own.value(4), QStringLiteral("4"));
    EXPECT_EQ(own.value(5), QStringLiteral("4"));
    ASSERT_TRUE(Received(*bo, "1", codes::kGiveExp, {hero}));
    for (const QStringList& c : Select(bo->Dump(), QStringLiteral("char")))
        if (c.value(1) == hero)
            EXPECT_EQ(c.value(5), QStringLiteral("0"));

    // An item: one new item, stored, on the owner's copy.
    clsItem sword;
    sword.m_sIdentifiedName = QStringLiteral("Sword");
    dm->Send({"send", codes::kGiveItem, "The DM", hero, sword.Serialize()});
    ASSERT_TRUE(Received(*ann, "1", codes::kGiveItem, {"The DM", hero}));
    own = OwnCharacter(*ann, QStringLiteral("Hero"));
    EXPECT_EQ(own.value(6), QStringLiteral("1"));
    EXPECT_EQ(own.value(7), QStringLiteral("1"));

    // A player's hero beats the orc: asleep at -7, dead at -8, told by the DM's copy.
    // (Each blow is one the hero's 1d10 can do, a critical hit at most 20.)
    ann->Send({"send", codes::kWhenMinionsAttack, hero, orc, "20", "-20", "hits"});
    ann->Send({"send", codes::kWhenMinionsAttack, hero, orc, "7", "-20", "hits"});
    EXPECT_TRUE(Received(*bo, "1", codes::kUpdateBMPeice, {orc, "BM_Token_Sleep.bmp"}));
    ann->Send({"send", codes::kWhenMinionsAttack, hero, orc, "1", "-20", "hits"});
    EXPECT_TRUE(Received(*bo, "1", codes::kUpdateBMPeice, {orc, "BM_Token_Dead.bmp"}));
    for (const QStringList& m : MinionsOf(*dm))
        if (m.value(0) == orc) {
            EXPECT_EQ(m.value(3), QStringLiteral("-8"));
            EXPECT_EQ(m.value(5), QStringLiteral("0")); // its AI is off
        }

    // An acknowledgement request: the tally reaches "All Have" once both answered.
    dm->Send({"dmt", "click", "ack"});
    EXPECT_TRUE(Received(*ann, "1", codes::kAckRequest));
    EXPECT_TRUE(dm->WaitUntil([&] {
        const int from = static_cast<int>(dm->Lines().size());
        dm->Send({"dmt", "tally"});
        return dm->WaitForLine(QStringList{"dmt", "tally"}, from).value(2) ==
               QStringLiteral("All Have");
    }));

    // A minion file of three minions, loaded by another player.
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Band.MNS"));
    {
        g_colMinions.Clear();
        for (const char* name : {"Grub \"the Quick\"", "Orc", "Orc2"}) {
            auto m = std::make_shared<clsCharacter>();
            m->sName = QString::fromUtf8(name);
            m->sNotes = QStringLiteral("Says \"boo\",\r\nthen runs.");
            m->nOwnerNumber = 1;
            g_colMinions.Add(m, u'#' + m->sGUID);
        }
        ASSERT_TRUE(veld::dm::SaveMinionFile(file));
        g_colMinions.Clear();
    }
    bo->Send({"dmt", "load", file});
    bo->WaitForLine({"dmt", "loaded"});
    QList<QStringList> loaded;
    for (const QStringList& m : MinionsOf(*bo))
        if (m.value(2) == QStringLiteral("3"))
            loaded << m;
    ASSERT_EQ(loaded.size(), 3);
    EXPECT_EQ(loaded[0].value(1), QStringLiteral("Grub \"the Quick\""));
    for (const QStringList& m : loaded)
        EXPECT_EQ(m.value(6), QStringLiteral("Says \"boo\",\\r\\nthen runs."));
    EXPECT_TRUE(dm->WaitUntil([&] {
        int owned = 0;
        for (const QStringList& m : MinionsOf(*dm))
            owned += m.value(2) == QStringLiteral("3");
        return owned == 3;
    }));
}
