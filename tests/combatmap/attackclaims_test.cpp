// Attacks between copies of the program on 127.0.0.1, each in its own process,
// beside a raw client (Mallory) that says what no honest copy would. An honest
// player's attack with his own sword lands on every copy although no other
// copy holds his items; claims beyond what a weapon can roll, and characters
// with more dice or attacks than the game ever uses, are refused, so that no
// peer makes the DM's copy roll for hours.
#include "characters/clscharacter.h"
#include "network/messagecodes.h"
#include "refdata/clsitem.h"
#include "tests/combatmap/cmcopies.h"
#include "tests/network/hostileclient.h"

#include <QElapsedTimer>
#include <climits>
#include <functional>

using veldtest::PeerProcess;
using veldtest::Select;
using veldtest::TokenRecord;
using namespace veld::codes;

namespace {

const QString kMap = QStringLiteral("<CombatMap:claims>");
const QString kMal = QStringLiteral("Character:mal");

// A character record of Mallory's (player 4), as her own copy would make it.
QString Record(const QString& guid, const std::function<void(clsCharacter&)>& edit,
               bool itemsToo = false) {
    clsCharacter c;
    c.sGUID = guid;
    c.sName = guid.section(u':', 1);
    c.nOwnerNumber = 4;
    c.nStr = 10; // no strength bonus
    c.nCombatNumDice1 = 1;
    c.nCombatDice1 = 4;
    c.nCombatDamagePlus1 = 0;
    c.nCombatNumOfAttacks1 = 1;
    c.nCombatNumOfAttacksEvery1 = 1;
    c.nCombatNumOfAttacks2 = 0;
    c.nCombatDamageBonus = 0;
    edit(c);
    return c.Serialize(itemsToo);
}

// A weapon item of that damage, numbered as a player's database numbers it.
void Arm(clsCharacter& c, std::int32_t id, std::int32_t dice, std::int32_t sides) {
    auto item = std::make_shared<clsItem>();
    item->IsWeapon(true);
    item->m_nItemID = id;
    item->m_nWeapon_NumDice = dice;
    item->m_nWeapon_DiceSides = sides;
    c.m_oItems.Add(item);
    c.nWeaponID1 = id;
}

class AttackClaims : public veldtest::CombatMapCopies {
protected:
    void SetUp() override {
        CombatMapCopies::SetUp();
        if (HasFatalFailure())
            return;
        for (PeerProcess* p : all()) {
            ASSERT_NO_FATAL_FAILURE(LoadRules(*p));
            p->Send({"autodamage", "1"});
        }
        ASSERT_TRUE(m.Join(port.toUShort()));
        ASSERT_EQ(m.number, 4);
        m.Send(kPlayerAllStats, {"4", kMal, Record(kMal, [](clsCharacter&) {}), "False"});
        sync("joined");
    }

    // A chat line of Mallory's: once every honest copy has it, each has
    // handled everything of Mallory's that the host let through before it.
    void sync(const QString& marker) {
        m.Send(kSendChatMsg, {kMal, "", "{\\rtf1 " + marker + u'}'});
        for (PeerProcess* p : all())
            ASSERT_TRUE(p->WaitUntil([&] {
                for (const QStringList& line : p->Lines())
                    if (line.value(0) == "msg" && line.value(1) == "4" &&
                        line.value(5) == "{\\rtf1 " + marker + u'}')
                        return true;
                return false;
            })) << marker.toStdString();
    }
    int refusedAtHost(const QString& code) {
        int n = 0;
        for (const QString& line : host->Errors())
            n += line.contains("Refused " + code);
        return n;
    }
    QString hitPoints(PeerProcess& p, const QString& name) {
        for (const QStringList& ch : Select(p.Dump(), "char"))
            if (ch.value(2) == name)
                return ch.value(4);
        return {};
    }
    QStringList minions(PeerProcess& p) {
        QStringList out;
        for (const QStringList& minion : Select(p.Dump(), "minion"))
            out << minion.value(0);
        return out;
    }
    // The DM opens the map with these characters' tokens on it.
    void placeTokens(const QStringList& characters) {
        host->Send({"send", kStartCM, kMap});
        int x = 60;
        for (const QString& guid : characters) {
            host->Send({"send", kCMUpdateItem, kMap, guid, TokenRecord(guid, x, 90)});
            x += 90;
        }
        Settle(*host, "1", "placed");
    }

    veldtest::HostileClient m;
};

// Zed's Zork wields a sword from his own database (1d8+1): the attack he makes
// from the map's token menu reaches every copy, which none of them can judge
// by the item (items never travel with a character), and every copy deducts
// the same damage.
TEST_F(AttackClaims, AnHonestItemWeaponAttackLandsOnEveryCopy) {
    b->Send({"class", "Zork", "4"}); // a warrior
    ASSERT_EQ(b->WaitForLine(QStringList{"classed"}).value(1), guids["Zork"]);
    b->Send({"wield", "Zork", "1", "8", "1"});
    ASSERT_FALSE(b->WaitForLine(QStringList{"wielded"}).isEmpty());
    Settle(*b, "2", "wielded");
    placeTokens({guids["Zork"], guids["Elf"]});
    const QString elfBefore = hitPoints(*host, "Elf");

    ASSERT_TRUE(Cm(*b, {"attack", kMap, guids["Zork"], guids["Elf"]}));
    Settle(*b, "2", "attacked");
    const QStringList attack =
        c->WaitForLine({"msg", "2", kWhenMinionsAttack, guids["Zork"], guids["Elf"]});
    ASSERT_FALSE(attack.isEmpty()) << "the attack never reached Eve's copy";
    const int damage = attack.value(5).toInt();
    EXPECT_EQ(refusedAtHost(kWhenMinionsAttack), 0);
    for (PeerProcess* p : {host.get(), c.get()})
        EXPECT_EQ(p->CountLines({"msg", "2", kWhenMinionsAttack}), 1);
    const QString elfAfter = hitPoints(*b, "Elf");
    for (PeerProcess* p : {host.get(), c.get()})
        EXPECT_EQ(hitPoints(*p, "Elf"), elfAfter);
    EXPECT_TRUE(elfAfter == elfBefore || elfAfter.toInt() == elfBefore.toInt() - damage);
}

// What a copy knows of a weapon bounds the claims it accepts: Mallory's wolf
// carries its 1d4 fangs on every copy; a sword that names no item of Mal's
// cannot be seen there, and is taken as the strongest weapon the game can
// hold (100d100+100), never more.
TEST_F(AttackClaims, AClaimBeyondTheWeaponIsRefusedOnEveryCopy) {
    const QString wolf = QStringLiteral("Minion:wolf");
    m.Send(kMinionAllStats, {wolf, Record(
                                       wolf, [](clsCharacter& c) { Arm(c, 7, 1, 4); }, true)});
    m.Send(kPlayerAllStats,
           {"4", kMal, Record(kMal, [](clsCharacter& c) { c.nWeaponID1 = 999; }), "False"});
    sync("armed");
    ASSERT_TRUE(minions(*c).contains(wolf));
    const QString elfBefore = hitPoints(*c, "Elf");
    struct Case {
        QString attacker;
        const char* damage;
        bool accepted;
    };
    const QList<Case> cases = {
        {wolf, "9", false},    {wolf, "5", true}, // a critical hit of 1d4 deals 2 to 8
        {wolf, "-1", false},   {kMal, "1000000000", false}, {kMal, "20201", false},
        {kMal, "20200", true}, {kMal, "2147483647", false},
    };
    int accepted = 0;
    int hp = elfBefore.toInt();
    for (const Case& k : cases) {
        m.Send(kWhenMinionsAttack, {k.attacker, guids["Elf"], k.damage, "-100", "hits"});
        if (k.accepted) {
            ++accepted;
            hp -= QString::fromLatin1(k.damage).toInt();
        }
    }
    sync("after the claims");
    EXPECT_EQ(c->CountLines({"msg", "4", kWhenMinionsAttack}), accepted);
    EXPECT_EQ(refusedAtHost(kWhenMinionsAttack), 1) << "logged once";
    for (PeerProcess* p : all())
        EXPECT_EQ(hitPoints(*p, "Elf"), QString::number(hp));
}

// Mallory's minions with 2^31 dice or attacks a round (or a weapon item of
// 2^31 dice) would have the DM's copy roll them one die at a time. They are
// refused at receipt, so the DM's attack with such a token rolls nothing; a minion at the game's
// bounds is kept, and the DM's attack with it (100 attacks of 100d100) takes a fraction of a
// second.
TEST_F(AttackClaims, NoMinionMakesTheDMsCopyRollForever) {
    const QList<std::pair<QString, std::function<void(clsCharacter&)>>> beyond = {
        {"Minion:dice", [](clsCharacter& c) { c.nCombatNumDice1 = INT_MAX; }},
        {"Minion:sides", [](clsCharacter& c) { c.nCombatDice1 = 101; }},
        {"Minion:swarm", [](clsCharacter& c) { c.nCombatNumOfAttacks1 = INT_MAX; }},
        {"Minion:hydra",
         [](clsCharacter& c) {
             c.nCombatNumOfAttacks2 = 101;
             c.nCombatNumOfAttacksEvery2 = 1;
         }},
        {"Minion:axe", [](clsCharacter& c) { Arm(c, 3, INT_MAX, 6); }},
    };
    for (const auto& [guid, edit] : beyond)
        m.Send(kMinionAllStats, {guid, Record(guid, edit, true)});
    const QString horde = QStringLiteral("Minion:horde");
    m.Send(kMinionAllStats, {horde, Record(horde, [](clsCharacter& c) {
                                 c.nCombatNumDice1 = 100;
                                 c.nCombatDice1 = 100;
                                 c.nCombatNumOfAttacks1 = 100;
                             })});
    sync("minions");
    for (PeerProcess* p : all()) {
        const QStringList held = minions(*p);
        EXPECT_TRUE(held.contains(horde));
        for (const auto& [guid, edit] : beyond)
            EXPECT_FALSE(held.contains(guid)) << guid.toStdString();
    }
    EXPECT_EQ(refusedAtHost(kMinionAllStats), 1) << "logged once";

    // The DM's "Attack..." with the token of the minion of 2^31 dice: no
    // character stands behind it on his copy, so nothing is rolled and he is
    // answered at once.
    const QString giant = QStringLiteral("Minion:dice");
    placeTokens({horde, giant, guids["Elf"]});
    QElapsedTimer clock;
    clock.start();
    const int from = static_cast<int>(host->Lines().size());
    host->Send({"cm", "attack", kMap, giant, guids["Elf"]});
    EXPECT_TRUE(host->WaitUntil(
        [&] {
            for (int i = from; i < host->Lines().size(); ++i)
                if (host->Lines()[i].value(0).startsWith("cm-"))
                    return true;
            return false;
        },
        5000))
        << "the DM's copy is busy rolling";
    EXPECT_EQ(c->CountLines({"msg", "1", kWhenMinionsAttack, giant}), 0);

    clock.restart();
    ASSERT_TRUE(Cm(*host, {"attack", kMap, horde, guids["Elf"]}));
    Settle(*host, "1", "the horde attacked");
    EXPECT_LT(clock.elapsed(), 5000) << "ms for 100 attacks of 100d100";
    EXPECT_EQ(c->CountLines({"msg", "1", kWhenMinionsAttack, horde}), 100);

    // The table goes on.
    b->Send({"speak", "after the horde"});
    ASSERT_FALSE(
        host->WaitForLine({"msg", "2", kSendChatMsg, guids["Zork"], "", "{\\rtf1 after the horde}"})
            .isEmpty());
}

} // namespace
