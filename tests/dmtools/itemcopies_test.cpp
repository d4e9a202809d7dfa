// The DM's item pool and giving between copies, each a program of its own
// over 127.0.0.1: a pool item given to two players' characters, experience as
// the DM types it, and an item given away from a player's character sheet.
#include "network/messagecodes.h"
#include "tests/network/peerprocess.h"

#include <gtest/gtest.h>

using namespace veldtest;
namespace codes = veld::codes;

namespace {

const QString kData = QStringLiteral(VELD_SOURCE_APPDATA) + QStringLiteral("Data/");

// The "dmt" lines a command answers, up to its last one, without "dmt".
QList<QStringList> Answer(PeerProcess& p, const QStringList& command, const QString& last) {
    const int from = static_cast<int>(p.Lines().size());
    p.Send(command);
    p.WaitForLine(QStringList{QStringLiteral("dmt"), last}, from);
    QList<QStringList> out;
    for (int i = from; i < p.Lines().size(); ++i)
        if (p.Lines()[i].value(0) == QStringLiteral("dmt"))
            out << p.Lines()[i].mid(1);
    return out;
}

// The names of the character's stored items, and its stored experience.
QStringList StoredItems(PeerProcess& p, const QString& character) {
    QStringList out;
    for (const QStringList& l : Answer(p, {"dmt", "items", character}, QStringLiteral("end")))
        if (l.value(0) == QStringLiteral("item"))
            out << l.value(1);
    return out;
}

QString StoredExperience(PeerProcess& p, const QString& character) {
    for (const QStringList& l : Answer(p, {"dmt", "items", character}, QStringLiteral("end")))
        if (l.value(0) == QStringLiteral("exp"))
            return l.value(1);
    return {};
}

QStringList PoolRows(PeerProcess& p) {
    QStringList out;
    for (const QStringList& l : Answer(p, {"dmt", "pool", "rows"}, QStringLiteral("end")))
        if (l.value(0) == QStringLiteral("poolrow"))
            out << l.value(2);
    return out;
}

// Waits until the copy has the stored items (a gift arrives on its own time).
bool HoldsItems(PeerProcess& p, const QString& character, const QStringList& items) {
    return p.WaitUntil([&] { return StoredItems(p, character) == items; });
}

} // namespace

TEST(ItemCopies, PoolGiftsExperienceAndGivingAwayFromTheSheet) {
    QString port;
    const auto dm = HostingPeer({"login", "Dee", "Wizard"}, true, port);
    const auto ann = JoiningPeer({"login", "Ann", "Hero"}, port, QStringLiteral("2"));
    const auto bo = JoiningPeer({"login", "Bo", "Rogue"}, port, QStringLiteral("3"));
    for (PeerProcess* p : {dm.get(), ann.get(), bo.get()})
        Answer(*p, {"dmt", "refdata", kData}, QStringLiteral("refdata"));
    // Every copy knows every character before anything is given.
    ASSERT_TRUE(dm->WaitUntil([&] {
        int known = 0;
        for (const QStringList& c : Select(dm->Dump(), QStringLiteral("char")))
            known += c.value(2) == QStringLiteral("Hero") || c.value(2) == QStringLiteral("Rogue");
        return known == 2;
    }));

    // The DM adds a pool item and gives it to both players' characters: each
    // owner stores exactly one, the pool keeps its row.
    const QString id = Answer(*dm, {"dmt", "pool", "add", "Sword"}, "pooladded").last().value(1);
    EXPECT_FALSE(id.isEmpty());
    Answer(*dm, {"dmt", "pool", "give", "Sword", "Hero", "Rogue"}, "poolgiven");
    EXPECT_TRUE(HoldsItems(*ann, QStringLiteral("Hero"), {QStringLiteral("Sword")}));
    EXPECT_TRUE(HoldsItems(*bo, QStringLiteral("Rogue"), {QStringLiteral("Sword")}));
    EXPECT_EQ(PoolRows(*dm), QStringList{QStringLiteral("Sword")});
    EXPECT_EQ(StoredItems(*ann, QStringLiteral("Hero")), QStringList{QStringLiteral("Sword")});

    // Experience as the DM types it reaches the owner, who stores it.
    Answer(*dm, {"dmt", "pool", "exp", "5,000", "Hero"}, "expgiven");
    EXPECT_TRUE(ann->WaitUntil(
        [&] { return StoredExperience(*ann, QStringLiteral("Hero")) == QStringLiteral("5000"); }));
    EXPECT_EQ(StoredExperience(*bo, QStringLiteral("Rogue")), QStringLiteral("0"));

    // A player gives an item away from the sheet: the other player's character
    // stores one, the giver keeps none (neither on the character nor in his pool).
    Answer(*ann, {"dmt", "sheet"}, "sheet");
    Answer(*ann, {"dmt", "additem", "Hero", "Dagger"}, "itemadded");
    Answer(*ann, {"dmt", "giveaway", "Hero", "Dagger", "Rogue"}, "gaveaway");
    EXPECT_TRUE(HoldsItems(*bo, QStringLiteral("Rogue"),
                           {QStringLiteral("Sword"), QStringLiteral("Dagger")}));
    EXPECT_EQ(StoredItems(*ann, QStringLiteral("Hero")), QStringList{QStringLiteral("Sword")});
    EXPECT_EQ(PoolRows(*ann), QStringList{});
    EXPECT_TRUE(bo->WaitUntil([&] {
        for (const QStringList& l : bo->Lines())
            if (l.value(0) == QStringLiteral("msg") && l.value(1) == QStringLiteral("2") &&
                l.value(2) == codes::kGiveItem && l.value(3) == QStringLiteral("Hero"))
                return true;
        return false;
    }));
}
