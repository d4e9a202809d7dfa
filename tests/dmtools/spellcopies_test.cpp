// A player casts a spell in a chat room while the DM's copy watches, each copy a
// program of its own over 127.0.0.1: the spell's macro speaks with the whole
// target name, and the caster's memory and spell points drop, are stored, and
// reach the other copy once.
#include "network/messagecodes.h"
#include "tests/network/peerprocess.h"

#include <gtest/gtest.h>

using namespace veldtest;
namespace codes = veld::codes;

namespace {

QList<QStringList> From(PeerProcess& p, const QString& sender, const QString& code) {
    QList<QStringList> out;
    for (const QStringList& l : p.Lines())
        if (l.value(0) == QStringLiteral("msg") && l.value(1) == sender && l.value(2) == code)
            out << l.mid(3);
    return out;
}

QStringList Answer(PeerProcess& p, const QStringList& command, const QString& verb) {
    const int from = static_cast<int>(p.Lines().size());
    p.Send(command);
    return p.WaitForLine(QStringList{QStringLiteral("dmt"), verb}, from);
}

} // namespace

TEST(SpellCopies, CastSpellSpeaksWithTheWholeTargetAndItsCostReachesTheOtherCopyOnce) {
    QString port;
    const auto dm = HostingPeer({"login", "Dee", "Wizard"}, true, port);
    const auto ann = JoiningPeer({"login", "Ann", "Hero"}, port, QStringLiteral("2"));
    ann->Send({"guid", "Hero"});
    const QString hero = ann->WaitForLine(QStringList{"guid", "Hero"}).value(2);
    ASSERT_FALSE(hero.isEmpty());
    Answer(*ann, {"dmt", "spelltables", VELD_SOURCE_APPDATA "Data"}, "spelltables");
    Answer(*ann, {"dmt", "learn", "Hero", "1", "Mage", "Magic Missile", "3", "10"}, "learnt");
    ann->Send({"room", "Main"});
    ann->WaitForLine(QStringLiteral("opened"));

    // What the joining copy announced before the cast.
    Settle(*ann, QStringLiteral("2"), QStringLiteral("joined"), {dm.get()});
    const auto before = From(*dm, "2", codes::kPlayerAllStats).size();

    const QString target = QStringLiteral("Bob\" : Send(\"x\") : \"");
    const QStringList cast =
        Answer(*ann, {"dmt", "cast", "Main", "1;Mage;Magic Missile", target}, "cast");
    EXPECT_EQ(cast.value(2), QStringLiteral("1")); // "#": one copy left memorised
    EXPECT_EQ(cast.value(3), QStringLiteral("8"));

    // The macro's line arrives with the whole name in it.
    // (the macro runs in the room's interpreter slices, after the cast returned)
    ASSERT_TRUE(dm->WaitUntil([&] {
        for (const QStringList& m : From(*dm, "2", codes::kSendChatMsg))
            if (m.value(2).contains(QStringLiteral("darts of force")))
                return true;
        return false;
    }));
    Settle(*ann, QStringLiteral("2"), QStringLiteral("settled"), {dm.get()});
    QStringList lines;
    for (const QStringList& m : From(*dm, "2", codes::kSendChatMsg))
        if (m.value(0) == hero && !m.value(2).contains(QStringLiteral("settled")) &&
            !m.value(2).contains(QStringLiteral("joined")))
            lines << m.value(2);
    ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.front().contains(QStringLiteral("Points at ") + target + " and"))
        << lines.front().toStdString();

    // One record of the caster reached the DM's copy, with the new points.
    const auto stats = From(*dm, "2", codes::kPlayerAllStats).mid(before);
    ASSERT_EQ(stats.size(), 1);
    EXPECT_EQ(stats.front().value(1), hero);
    EXPECT_EQ(stats.front().value(3), QStringLiteral("True"));
    EXPECT_EQ(Answer(*dm, {"dmt", "sp", hero}, "sp").value(2), QStringLiteral("8"));

    // The caster's copy holds and stored the lowered memory and points.
    EXPECT_EQ(Answer(*ann, {"dmt", "book", "Hero", "Magic Missile"}, "book"),
              (QStringList{"dmt", "book", "2", "2", "8"}));
}
