// A hostile peer beside honest copies: a host and a client, each a program of
// its own, and a raw client on 127.0.0.1 that says what no honest copy would.
// Each attempt is refused on the host, never reaches the honest client, and
// leaves one log line per kind of refusal.
#include "battlemap/clsbmshape.h"
#include "characters/clscharacter.h"
#include "combatmap/clscm_item.h"
#include "core/registry.h"
#include "hostileclient.h"
#include "network/linerate.h"
#include "network/messagecatalog.h"
#include "network/messagecodes.h"
#include "network/messagevalues.h"
#include "network/playernames.h"
#include "network/roomdoors.h"
#include "peerprocess.h"
#include "refdata/clsitem.h"
#include "tests/chat/roomcopies.h"
#include "tests/support/qtprinters.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTest>
#include <cstdint>
#include <functional>
#include <memory>

using veldtest::HostileClient;
using veldtest::PeerProcess;
using veldtest::Select;
namespace codes = veld::codes;

namespace {

// The host's resident memory bound with 200 silent connections. Under
// AddressSanitizer the shadow memory and the freed-block quarantine add their
// own tens of megabytes, so the bound is looser there; a host that made room
// for every announced 8 MiB frame would still be far above either.
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 kResidentLimit = 250'000'000;
#else
constexpr qint64 kResidentLimit = 100'000'000;
#endif

const QString kMal = QStringLiteral("Character:mal");

QString Record(const QString& guid, const QString& name, std::int32_t owner,
               const std::function<void(clsCharacter&)>& edit = {}) {
    clsCharacter c;
    c.sGUID = guid;
    c.sName = name;
    c.nOwnerNumber = owner;
    if (edit)
        edit(c);
    return c.Serialize(false);
}

class Hostile : public ::testing::Test {
protected:
    void SetUp() override {
        host = std::make_unique<PeerProcess>();
        host->Send({"login", "Ann", "Bob"});
        host->Send({"wantdm", "1"});
        host->Send({"host"});
        port = host->WaitForLine("port").value(1).toUShort();
        ASSERT_NE(port, 0);
        b = std::make_unique<PeerProcess>();
        b->Send({"login", "Zed", "Zork"});
        b->Send({"connect", QString::number(port)});
        ASSERT_FALSE(b->WaitForLine({"added", "2", "1"}).isEmpty());
        for (PeerProcess* p : {host.get(), b.get()})
            p->DumpUntil([](const auto& dump) { return Select(dump, "char").size() == 2; });
        ASSERT_TRUE(m.Join(port));
        ASSERT_EQ(m.number, 3);
        // Mallory's own character, announced as an honest copy would.
        m.Send(codes::kPlayerAllStats, {"3", kMal, Record(kMal, "Mal", 3), "False"});
        sync("joined");
        const auto dump = b->Dump();
        for (const QStringList& c : Select(dump, "char"))
            guids[c.value(2)] = c.value(1);
        ASSERT_TRUE(guids.contains("Zork") && guids.contains("Bob") && guids.contains("Mal"));
    }

    // A chat line Mallory may send: once the honest client has it, the host
    // has handled (and relayed or dropped) everything Mallory sent before.
    void sync(const QString& marker, int timeoutMs = PeerProcess::kTimeoutMs) {
        m.Send(codes::kSendChatMsg, {kMal, "", "{\\rtf1 " + marker + u'}'});
        ASSERT_TRUE(b->WaitUntil(
            [&] {
                for (const QStringList& line : b->Lines())
                    if (line.value(0) == "msg" && line.value(1) == "3" &&
                        line.value(5) == "{\\rtf1 " + marker + u'}')
                        return true;
                return false;
            },
            timeoutMs))
            << marker.toStdString();
    }
    // How many messages of that code from Mallory reached the honest client.
    int reachedB(const QString& code) const { return b->CountLines({"msg", "3", code}); }
    static int linesWith(const QStringList& lines, const QString& text) {
        int n = 0;
        for (const QString& line : lines)
            n += line.contains(text);
        return n;
    }
    // The character line of that name in a dump: player, GUID, name, owner, HP, XP, items.
    static QStringList character(const QList<QStringList>& dump, const QString& name) {
        for (const QStringList& c : Select(dump, "char"))
            if (c.value(2) == name)
                return c;
        return {};
    }

    quint16 port = 0;
    std::unique_ptr<PeerProcess> host, b;
    HostileClient m;
    QHash<QString, QString> guids;
};

TEST_F(Hostile, CannotTakeTheDMRoleNorUseTheDMsCodes) {
    m.Send(codes::kIAmNotTheDM, {" 3"});
    m.Send(codes::kIAmNotTheDM, {" 1"});
    m.Send(codes::kIAmTheDM, {" 3"});
    m.Send(codes::kIAmTheDM, {" 3"});
    m.Send(codes::kGiveExp, {guids["Zork"], "1000"});
    m.Send(codes::kKillMinion, {veld::kDMMinionGUID});
    sync("after the claims");
    for (PeerProcess* p : {host.get(), b.get()}) {
        const auto dump = p->Dump();
        EXPECT_EQ(Select(dump, "dm").value(0).value(0), "1");
        EXPECT_EQ(character(dump, "Zork").value(5), "0") << "no experience given";
        EXPECT_EQ(Select(dump, "minion").size(), 1) << "the DM's pseudo-character stays";
    }
    for (const QString& code :
         {codes::kIAmNotTheDM, codes::kIAmTheDM, codes::kGiveExp, codes::kKillMinion}) {
        EXPECT_EQ(reachedB(code), 0) << code.toStdString();
        EXPECT_EQ(linesWith(host->Errors(), "Refused " + code), 1) << code.toStdString();
    }
    EXPECT_EQ(linesWith(b->Errors(), "Refused"), 0) << "the host kept it from the client";
}

TEST_F(Hostile, AttacksComeOnlyFromTheDMOrTheAttackersOwnerAgainstRealTargets) {
    b->Send({"autodamage", "1"});
    const QString hpBefore = character(b->Dump(), "Zork").value(4);
    m.Send(codes::kWhenMinionsAttack, {guids["Bob"], guids["Zork"], "917", "-10", "hits"});
    m.Send(codes::kWhenMinionsAttack, {kMal, "Character:nobody", "5", "-10", "hits"});
    sync("after the forged attacks");
    EXPECT_EQ(character(b->Dump(), "Zork").value(4), hpBefore);
    EXPECT_EQ(reachedB(codes::kWhenMinionsAttack), 0);
    EXPECT_EQ(linesWith(host->Errors(), "Refused " + codes::kWhenMinionsAttack), 1);

    m.Send(codes::kWhenMinionsAttack, {kMal, guids["Zork"], "5", "-10", "hits"});
    sync("after its own character's attack");
    EXPECT_EQ(reachedB(codes::kWhenMinionsAttack), 1);
    EXPECT_EQ(character(b->Dump(), "Zork").value(4), QString::number(hpBefore.toInt() - 5));
}

TEST_F(Hostile, ARecordMustCarryTheGUIDThatWasChecked) {
    m.Send(codes::kPlayerAllStats,
           {"3", "Character:fake", Record(guids["Zork"], "FakeBob", 3), "False"});
    m.Send(codes::kMinionAllStats, {"m-fake", Record(guids["Zork"], "FakeBob", 3)});
    sync("after the fakes");
    for (PeerProcess* p : {host.get(), b.get()}) {
        const auto dump = p->Dump();
        EXPECT_EQ(character(dump, "Zork").value(1), guids["Zork"]);
        EXPECT_TRUE(character(dump, "FakeBob").isEmpty());
        EXPECT_EQ(Select(dump, "minion").size(), 1);
    }
    EXPECT_EQ(reachedB(codes::kPlayerAllStats), 1) << "only Mal's own record";
    EXPECT_EQ(reachedB(codes::kMinionAllStats), 0);
}

TEST_F(Hostile, SpeaksOnlyAsItsOwnCharacters) {
    m.Send(codes::kSendChatMsg, {guids["Zork"], "", "as Zork"});
    m.Send(codes::kSendChatMsg, {"", "", "<as the system>"});
    m.Send(codes::kSendMsg, {guids["Zork"], guids["Bob"], "as Zork"});
    m.Send(codes::kSendMsg, {kMal, guids["Zork"], "as itself"});
    sync("after speaking");
    EXPECT_EQ(b->CountLines({"msg", "3", codes::kSendChatMsg, guids["Zork"]}), 0);
    EXPECT_EQ(b->CountLines({"msg", "3", codes::kSendChatMsg, ""}), 0);
    EXPECT_EQ(b->CountLines({"msg", "3", codes::kSendMsg, guids["Zork"]}), 0);
    EXPECT_EQ(b->CountLines({"msg", "3", codes::kSendMsg, kMal}), 1);
    const QStringList errors = host->Errors();
    EXPECT_EQ(linesWith(errors, "Refused " + codes::kSendChatMsg), 1);
    EXPECT_EQ(linesWith(errors, "Refused " + codes::kSendMsg), 1);
}

TEST_F(Hostile, UnknownCodesAndHugeValuesAreDroppedAndLoggedOnceAndShort) {
    // 25 GUIDs of 1 Mi characters each once wrote 25 MB into every copy's log.
    const QString huge(1024 * 1024, u'G');
    for (int i = 0; i < 25; ++i)
        m.Send(codes::kKillCharacter, {huge});
    for (int i = 0; i < 3; ++i)
        m.Send(QStringLiteral("<NoSuchCode x>"), {"x"});
    sync("after the flood", 60000);
    EXPECT_EQ(reachedB(codes::kKillCharacter), 0);
    EXPECT_EQ(reachedB(QStringLiteral("<NoSuchCode x>")), 0);
    const QStringList errors = host->Errors();
    EXPECT_EQ(linesWith(errors, codes::kKillCharacter), 1);
    EXPECT_EQ(linesWith(errors, "unknown code"), 1);
    EXPECT_LT(errors.join(u'\n').size(), 2000) << errors.join(u'\n').left(400).toStdString();
    EXPECT_TRUE(b->Errors().isEmpty());
}

TEST_F(Hostile, ANameLongerThan64CharactersNeverJoins) {
    for (const qsizetype length : {qsizetype(1024 * 1024), qsizetype(65)}) {
        HostileClient longName;
        ASSERT_TRUE(longName.Open(port));
        longName.SayHello(QString(length, u'N'));
        EXPECT_TRUE(longName.WaitClosed()) << length;
    }
    HostileClient fits;
    ASSERT_TRUE(fits.Join(port, QString(64, u'N')));
    EXPECT_EQ(fits.number, 4) << "the refused ones took no number";
    for (PeerProcess* p : {host.get(), b.get()})
        EXPECT_FALSE(p->WaitForLine({"added", "4", "0"}).isEmpty());
}

TEST_F(Hostile, ABrokenItemRecordIsRefusedAndNothingIsSaved) {
    clsItem sword;
    sword.m_sIdentifiedName = QStringLiteral("Sword");
    const QString whole = sword.Serialize();
    host->Send({"send", codes::kGiveItem, "The DM", guids["Zork"], whole.left(whole.size() / 2)});
    host->Send({"send", codes::kGiveItem, "The DM", guids["Zork"], whole});
    ASSERT_FALSE(
        b->WaitForLine({"msg", "1", codes::kGiveItem, "The DM", guids["Zork"], whole}).isEmpty());
    EXPECT_EQ(character(b->Dump(), "Zork").value(6), "1") << "only the whole item";
    EXPECT_EQ(linesWith(b->Errors(), "does not read whole"), 1);
}

// A gift is no way around the bounds of the game's weapons: a sword of 2^31
// dice (or of d1000, or +1000) never reaches Zork, whose player could wield
// it and have every copy roll it; a sword at the bounds does.
TEST_F(Hostile, NoGiftIsAWeaponBeyondTheGame) {
    const auto sword = [](std::int32_t dice, std::int32_t sides, std::int32_t plus) {
        clsItem item;
        item.IsWeapon(true);
        item.m_sIdentifiedName = QStringLiteral("Sword");
        item.m_nWeapon_NumDice = dice;
        item.m_nWeapon_DiceSides = sides;
        item.m_nWeapon_Damage = plus;
        return item.Serialize();
    };
    for (const QString& beyond : {sword(INT32_MAX, 6, 0), sword(1, 1000, 0), sword(1, 8, 1000)})
        m.Send(codes::kGiveItem, {"Mal", guids["Zork"], beyond});
    const QString bounded = sword(100, 100, -100);
    m.Send(codes::kGiveItem, {"Mal", guids["Zork"], bounded});
    sync("after the gifts");
    EXPECT_EQ(reachedB(codes::kGiveItem), 1);
    EXPECT_EQ(b->CountLines({"msg", "3", codes::kGiveItem, "Mal", guids["Zork"], bounded}), 1);
    EXPECT_EQ(linesWith(host->Errors(), "Refused " + codes::kGiveItem), 1);
    const auto dump =
        b->DumpUntil([](const auto& d) { return character(d, "Zork").value(6) == "1"; });
    EXPECT_EQ(character(dump, "Zork").value(6), "1") << "Zed's copy keeps the bounded sword";
}

TEST_F(Hostile, TwoHundredSilentConnectionsCostTheHostLessThan100MB) {
    // Half of them only connect; the other half announce a frame of 8 MiB - 1
    // and send the start of it, as if to make the host buffer it.
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    const QByteArray prefix = QByteArray::fromHex("007fffff") + QByteArray(64 * 1024, 'x');
    for (int i = 0; i < 200; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QStringLiteral("127.0.0.1"), port);
        ASSERT_TRUE(socket->waitForConnected(PeerProcess::kTimeoutMs));
        if (i % 2)
            socket->write(prefix);
        sockets.push_back(std::move(socket));
    }
    // The honest copies go on meanwhile.
    b->Send({"speak", "still talking"});
    ASSERT_FALSE(host->WaitForLine({"msg", "2", codes::kSendChatMsg, guids["Zork"], "",
                                    "{\\rtf1 still talking}"})
                     .isEmpty());
    const qint64 resident = host->ResidentBytes();
    std::printf("host resident memory with 200 silent connections: %.1f MB\n", resident / 1e6);
    RecordProperty("host_resident_bytes", std::to_string(resident));
    EXPECT_GT(resident, 0);
    EXPECT_LT(resident, kResidentLimit);
    // Each kind of dropped connection (made room for a newer one, no hello in
    // time, a frame too large) is logged once, then counted (at 100, ...).
    const QStringList lines = host->Errors().filter("TeskNetwork");
    EXPECT_LE(lines.filter("Connection to a new connection closed").size(), 3)
        << lines.join(u'\n').toStdString();
    EXPECT_LE(lines.filter(QRegularExpression("Refused \\d+ times")).size(), 2)
        << lines.join(u'\n').toStdString();
}

// A player who steps away from an invitation box stays in a busy session: his
// copy goes on reading and handling what arrives, and a second invitation
// waits until the first is answered.
TEST_F(Hostile, AnOpenInvitationBoxNeitherStopsReadingNorStacksBoxes) {
    for (PeerProcess* p : {host.get(), b.get()}) {
        p->Send({"presence", "2000", "3000"});
        ASSERT_FALSE(p->WaitForLine("presence").isEmpty());
    }
    veldtest::OpenRoom(*host, "Tavern");
    veldtest::OpenRoom(*host, "Cellar");
    b->Send({"hold", "1"});
    host->Send({"invite", "Tavern", "2"});
    ASSERT_FALSE(b->WaitForLine({"box", "Chat Invitation Received"}).isEmpty());
    host->Send({"invite", "Cellar", "2"});
    ASSERT_FALSE(b->WaitForLine({"msg", "1", codes::kInviteToChat, "2", "Cellar"}).isEmpty());

    // Private lines Mallory sends to himself: relayed to everyone, shown by nobody.
    for (PeerProcess* p : {host.get(), b.get()})
        p->Send({"mute", codes::kSendMsg});
    // 64 MB, twice what the host keeps for a copy that does not read.
    const QString line(512 * 1024, u'x');
    for (int i = 0; i < 128; ++i)
        m.Send(codes::kSendMsg, {kMal, kMal, line});
    sync("after the flood", 60000);
    EXPECT_EQ(b->CountLines({"removed"}), 0);
    EXPECT_EQ(Select(host->Dump(), "player").size(), 3) << "Zed is still in the session";
    EXPECT_EQ(b->CountLines({"box"}), 1) << "the second invitation waits its turn";

    const int from = static_cast<int>(b->Lines().size());
    b->Send({"answer", "yes"});
    b->Send({"release"});
    ASSERT_FALSE(b->WaitForLine(QStringList{"box", "Chat Invitation Received"}, from).isEmpty());
    b->Send({"answer", "no"});
    b->Send({"release"});
    b->Send({"hold", "0"});
    ASSERT_FALSE(host->WaitForLine({"msg", "2", codes::kJoinChat, "Tavern", "2"}).isEmpty());
    ASSERT_FALSE(b->WaitForLine({"msg", "1", codes::kJoinChat, "Tavern", "1"}).isEmpty());
    EXPECT_EQ(veldtest::RoomPeople(*host, "Tavern"), QStringList{" 2.)  Zed"});
    EXPECT_EQ(veldtest::RoomPeople(*b, "Tavern"), QStringList{" 1.)  Ann"});
    EXPECT_EQ(b->CountLines({"msg", "2", codes::kJoinChat, "Cellar"}), 0) << "declined";
}

// Combat maps open only by the DM's command (or the host's, for a joining
// player): 200 StartCM from a player open nothing anywhere.
TEST_F(Hostile, OnlyTheDMOpensCombatMaps) {
    for (int i = 0; i < 200; ++i)
        m.Send(codes::kStartCM, {QStringLiteral("<CombatMap:mal%1>").arg(i)});
    sync("after the maps");
    for (PeerProcess* p : {host.get(), b.get()})
        EXPECT_TRUE(Select(p->Dump(), "cmap").isEmpty());
    EXPECT_EQ(reachedB(codes::kStartCM), 0);
    EXPECT_EQ(linesWith(host->Errors(), "Refused " + codes::kStartCM), 1);

    host->Send({"send", codes::kStartCM, "<CombatMap:dm>"});
    ASSERT_FALSE(b->WaitForLine({"msg", "1", codes::kStartCM, "<CombatMap:dm>"}).isEmpty());
    EXPECT_EQ(Select(b->Dump(), "cmap").value(0).value(0), "<CombatMap:dm>");
}

// The monsters' initiative is the DM's: a player's CharInit for the monsters'
// entry changes no room.
TEST_F(Hostile, OnlyTheDMSetsTheMonstersInitiative) {
    const auto monsters = [](PeerProcess& p) {
        const int from = static_cast<int>(p.Lines().size());
        p.Send({"combat", "dump"});
        p.WaitForLine(QStringList{"combat-end"}, from);
        QStringList out;
        for (int i = from; i < p.Lines().size(); ++i)
            if (p.Lines()[i].value(0) == "rinit" && p.Lines()[i].value(3).isEmpty())
                out << p.Lines()[i].value(2);
        return out;
    };
    for (PeerProcess* p : {host.get(), b.get()})
        veldtest::OpenRoom(*p, "Tavern");
    host->Send({"combat", "start", "Tavern"});
    ASSERT_TRUE(b->WaitUntil([&] { return monsters(*b).size() == 1; }));
    const QStringList before = monsters(*host);
    ASSERT_EQ(before.size(), 1);
    EXPECT_EQ(monsters(*b), before) << "every copy shows the DM's roll";

    m.Send(codes::kCharInit, {"", "99"});
    sync("after the initiative");
    EXPECT_EQ(monsters(*host), before);
    EXPECT_EQ(monsters(*b), before);
    EXPECT_EQ(reachedB(codes::kCharInit), 0);
    EXPECT_EQ(linesWith(host->Errors(), "Refused " + codes::kCharInit), 1);
}

// An attack claims damage that the attacker's weapon (1d10 for Mal) can
// roll, a critical hit (the normal maximum once more) included, or it is
// refused before any hit points change.
TEST_F(Hostile, AnAttackClaimsOnlyDamageTheWeaponCanRoll) {
    b->Send({"autodamage", "1"});
    host->Send({"autodamage", "1"});
    struct Case {
        const char* damage;
        bool accepted;
    };
    const QList<Case> cases = {{"500", false}, {"21", false}, {"0", false}, {"-30", false},
                               {"x", false},   {"20", true},  {"1", true}};
    const QString before = character(b->Dump(), "Bob").value(4);
    int hp = before.toInt();
    for (const Case& c : cases) {
        m.Send(codes::kWhenMinionsAttack, {kMal, guids["Bob"], c.damage, "-100", "hits"});
        if (c.accepted)
            hp -= QString::fromLatin1(c.damage).toInt();
    }
    sync("after the attacks");
    for (PeerProcess* p : {host.get(), b.get()})
        EXPECT_EQ(character(p->Dump(), "Bob").value(4), QString::number(hp));
    EXPECT_EQ(reachedB(codes::kWhenMinionsAttack), 2);
    EXPECT_EQ(linesWith(host->Errors(), "Refused " + codes::kWhenMinionsAttack), 1);
}

// A kill reaches only a minion, and only from its owner or the DM, whatever
// the GUID's letter case (the registries find minions and characters without
// regard to it): no player's character leaves play by another's word.
TEST_F(Hostile, KillsReachOnlyMinionsOfTheirOwnerOrTheDM) {
    for (const char* minion : {"Character:zmin", "Character:zmin2", "Character:zmin3"})
        b->Send({"send", codes::kMinionAllStats, minion, Record(minion, minion, 2)});
    ASSERT_TRUE(host->WaitUntil([&] {
        return host->CountLines({"msg", "2", codes::kMinionAllStats, "Character:zmin3"}) == 1;
    }));
    const QStringList attempts[] = {
        {codes::kKillMinion, guids["Zork"]},
        {codes::kKillMinion, guids["Bob"]},
        {codes::kKillMinion, guids["Zork"].toUpper()},
        {codes::kKillMinion, "Character:zmin"},
        {codes::kKillMinion, "CHARACTER:ZMIN"},
        {codes::kKillMinion, kMal},
        {codes::kKillCharacter, "CHARACTER:ZMIN2"},
        {codes::kKillCharacter, guids["Zork"]},
        {codes::kPlayerAllStats, "3", "character:zmin3", Record("character:zmin3", "Stolen", 3),
         "False"},
    };
    for (const QStringList& attempt : attempts)
        m.Send(attempt.value(0), attempt.mid(1));
    sync("after the kills");
    for (PeerProcess* p : {host.get(), b.get()}) {
        const auto dump = p->Dump();
        for (const char* name : {"Zork", "Bob", "Mal"})
            EXPECT_EQ(character(dump, name).value(1), guids[name]) << name;
        QStringList minions;
        for (const QStringList& minion : Select(dump, "minion"))
            minions << minion.value(0) + u'=' + minion.value(1) + u'/' + minion.value(2);
        EXPECT_EQ(minions.filter("zmin").size(), 3) << minions.join(' ').toStdString();
        EXPECT_TRUE(minions.contains("Character:zmin3=Character:zmin3/2"))
            << minions.join(' ').toStdString();
    }
    for (const QString& code :
         {codes::kKillMinion, codes::kKillCharacter, codes::kPlayerAllStats}) {
        EXPECT_EQ(linesWith(host->Errors(), "Refused " + code), 1) << code.toStdString();
    }
    EXPECT_EQ(reachedB(codes::kKillMinion), 0);
    EXPECT_EQ(reachedB(codes::kKillCharacter), 0);
    EXPECT_EQ(linesWith(b->Errors(), "Refused"), 0) << "the host kept it from the client";

    // The owner and the DM still kill minions; Zed still speaks as Zork.
    b->Send({"send", codes::kKillMinion, "Character:zmin"});
    host->Send({"send", codes::kKillMinion, "Character:zmin2"});
    b->Send({"speak", "still Zork"});
    ASSERT_FALSE(host->WaitForLine({"msg", "2", codes::kSendChatMsg, guids["Zork"], "",
                                    "{\\rtf1 still Zork}"})
                     .isEmpty());
    sync("after the honest kills");
    m.Send(codes::kKillCharacter, {kMal});
    ASSERT_FALSE(b->WaitForLine({"msg", "3", codes::kKillCharacter, kMal}).isEmpty());
    for (PeerProcess* p : {host.get(), b.get()}) {
        const auto dump = p->Dump();
        QStringList minions;
        for (const QStringList& minion : Select(dump, "minion"))
            minions << minion.value(0);
        EXPECT_EQ(minions.filter("zmin"), QStringList{"Character:zmin3"});
        EXPECT_TRUE(character(dump, "Mal").isEmpty()) << "its own character, by its own word";
        EXPECT_FALSE(character(dump, "Zork").isEmpty());
    }
}

// A minion of nobody (owner -1: the DM's pseudo-character on the players'
// copies, or a minion the DM left to no one) is the DM's to change: a player
// may loot it but neither rewrite, take, rename nor kill it, nor make a
// minion of nobody himself; the DM still changes it and the player's loot
// still takes its items.
TEST_F(Hostile, NobodysMinionsChangeOnlyByTheDMAndByLoot) {
    const QString orphan = QStringLiteral("Character:orphan");
    const QString pet = QStringLiteral("Character:malpet");
    const auto lootable = [](clsCharacter& c) {
        c.bCanLootMinion = true;
        c.nHP = 20;
    };
    const QString orphanRecord = Record(orphan, "Orphan", -1, lootable);
    host->Send({"send", codes::kMinionAllStats, orphan, orphanRecord});
    clsItem sword;
    sword.m_sIdentifiedName = QStringLiteral("Sword");
    host->Send({"send", codes::kGiveItem, "The DM", orphan, sword.Serialize()});
    m.Send(codes::kMinionAllStats, {pet, Record(pet, "Pet", 3)});
    const auto stats = [](const QList<QStringList>& dump, const QString& guid) {
        for (const QStringList& line : Select(dump, "minionstats"))
            if (line.value(0) == guid)
                return line;
        return QStringList{};
    };
    const auto minions = [](const QList<QStringList>& dump) {
        QStringList out;
        for (const QStringList& minion : Select(dump, "minion"))
            out << minion.value(0) + u'=' + minion.value(1) + u'/' + minion.value(2);
        return out;
    };
    QHash<PeerProcess*, QString> dmColour;
    for (PeerProcess* p : {host.get(), b.get()}) {
        const auto dump = p->DumpUntil([&](const auto& d) {
            return stats(d, orphan).value(2) == "1" && minions(d).contains(pet + "=Pet/3");
        });
        ASSERT_EQ(stats(dump, orphan).value(2), "1") << "the orphan holds the DM's sword";
        dmColour[p] = stats(dump, veld::kDMMinionGUID).value(3);
    }

    const QStringList attempts[] = {
        {codes::kMinionAllStats, orphan, Record(orphan, "Mal's now", -1, lootable)},
        {codes::kMinionAllStats, orphan, Record(orphan, "Orphan", 3, lootable)},
        {codes::kMinionAllStats, veld::kDMMinionGUID, Record(veld::kDMMinionGUID, "Mal", -1)},
        {codes::kMinionAllStats, veld::kDMMinionGUID,
         Record(veld::kDMMinionGUID, "DM", -1, [](clsCharacter& c) { c.m_nFontColor = 0xff00; })},
        {codes::kMinionAllStats, "Character:stray", Record("Character:stray", "Stray", -1)},
        {codes::kMinionAllStats, pet, Record(pet, "Pet", -1)},
        {codes::kKillMinion, orphan},
        {codes::kKillCharacter, orphan},
    };
    for (const QStringList& attempt : attempts)
        m.Send(attempt.value(0), attempt.mid(1));
    sync("after rewriting nobody's minions");
    for (PeerProcess* p : {host.get(), b.get()}) {
        const auto dump = p->Dump();
        const QStringList held = minions(dump);
        EXPECT_TRUE(held.contains(orphan + "=Orphan/-1")) << held.join(' ').toStdString();
        EXPECT_TRUE(held.contains(veld::kDMMinionGUID + "=DM/1")) << held.join(' ').toStdString();
        EXPECT_TRUE(held.filter("stray").isEmpty()) << held.join(' ').toStdString();
        EXPECT_TRUE(held.contains(pet + "=Pet/3")) << held.join(' ').toStdString();
        EXPECT_EQ(stats(dump, orphan).value(2), "1") << "still holds its sword";
        EXPECT_EQ(stats(dump, veld::kDMMinionGUID).value(3), dmColour[p]);
    }
    EXPECT_EQ(reachedB(codes::kKillMinion), 0);
    EXPECT_EQ(reachedB(codes::kKillCharacter), 0);
    for (const QString& guid : {orphan, QStringLiteral("Character:stray")})
        EXPECT_EQ(b->CountLines({"msg", "3", codes::kMinionAllStats, guid}), 0)
            << guid.toStdString();
    EXPECT_EQ(b->CountLines({"msg", "3", codes::kMinionAllStats, pet}), 1) << "only its creation";
    EXPECT_GE(linesWith(host->Errors(), "Refused " + codes::kMinionAllStats), 1);
    EXPECT_EQ(linesWith(b->Errors(), "Refused"), 0) << "the host kept it from the client";
    EXPECT_EQ(linesWith(host->Errors(), "from player 2"), 0)
        << "Zed's copy announced the DM's pseudo-character as it joined, unrefused";

    // What a player may do with it: loot it (its record, items taken). The DM
    // still rewrites it.
    const auto loot = [&] {
        clsCharacter c;
        c.DeSerialize(orphanRecord);
        return c.Serialize(true);
    }();
    m.Send(codes::kMinionAllStats, {orphan, loot});
    sync("after the loot"); // the DM rewrites it after the loot, not before
    host->Send(
        {"send", codes::kMinionAllStats, orphan, Record(orphan, "Orphan Chief", -1, lootable)});
    for (PeerProcess* p : {host.get(), b.get()}) {
        const auto dump = p->DumpUntil([&](const auto& d) {
            return minions(d).contains(orphan + "=Orphan Chief/-1") &&
                   stats(d, orphan).value(2) == "0";
        });
        EXPECT_TRUE(minions(dump).contains(orphan + "=Orphan Chief/-1"));
        EXPECT_EQ(stats(dump, orphan).value(2), "0") << "looted";
    }
    EXPECT_EQ(b->CountLines({"msg", "3", codes::kMinionAllStats, orphan}), 1) << "the loot";
}

// A value passes byte for byte whatever its first character, a byte order
// mark included, from an honest client, from the host and from a raw client;
// nobody is dropped for it.
TEST_F(Hostile, AValueStartingWithAByteOrderMarkPassesByteForByte) {
    const QStringList firsts = {QStringLiteral("\uFEFFTavern"),    QStringLiteral("\uFEFF\uFEFF"),
                                QStringLiteral("\uFEFF"),          QStringLiteral("\uFFFEx"),
                                QString::fromUcs4(U"\U0010FFFFy"), QStringLiteral("\u00E9t\u00E9")};
    for (const QString& value : firsts) {
        b->Send({"send", codes::kSendChatMsg, guids["Zork"], value, value + "{\\rtf1 b}"});
        host->Send({"send", codes::kSendChatMsg, guids["Bob"], value, value + "{\\rtf1 a}"});
        m.Send(codes::kSendChatMsg, {kMal, value, value + "{\\rtf1 m}"});
    }
    sync("after the marks");
    // Zed's last line reaches the host after all the others, or never.
    const QString last = firsts.last();
    ASSERT_TRUE(host->WaitUntil([&] {
        return host->CountLines({"msg", "2", codes::kSendChatMsg, guids["Zork"], last}) == 1;
    }));
    ASSERT_TRUE(b->WaitUntil([&] {
        return b->CountLines({"msg", "1", codes::kSendChatMsg, guids["Bob"], last}) == 1;
    }));
    for (const QString& value : firsts) {
        const std::string shown = value.toUtf8().toHex().toStdString();
        EXPECT_EQ(host->CountLines({"msg", "2", codes::kSendChatMsg, guids["Zork"], value,
                                    value + "{\\rtf1 b}"}),
                  1)
            << shown;
        EXPECT_EQ(b->CountLines(
                      {"msg", "1", codes::kSendChatMsg, guids["Bob"], value, value + "{\\rtf1 a}"}),
                  1)
            << shown;
        EXPECT_EQ(
            b->CountLines({"msg", "3", codes::kSendChatMsg, kMal, value, value + "{\\rtf1 m}"}), 1)
            << shown;
    }
    EXPECT_FALSE(m.Closed());
    EXPECT_EQ(host->CountLines({"removed", "2"}), 0);
    EXPECT_EQ(b->CountLines({"removed", "1"}), 0);
    EXPECT_EQ(linesWith(host->Errors(), "does not parse"), 0);
}

// Hit points stay within their field: a weapon naming no item held here is
// taken as the strongest weapon the game holds (100d100+100, twice that on a
// critical hit) and never more, a claim below 0 heals nobody (the DM's
// included), a record of 1000d1000 is no character of this game, and the
// DM's claims that go past the field take Bob down to its least value, never
// past it into a wrap.
TEST_F(Hostile, AttackClaimsKeepHitPointsWithinTheirField) {
    b->Send({"autodamage", "1"});
    host->Send({"autodamage", "1"});
    const auto hpOf = [&](PeerProcess& p, const char* name) {
        return character(p.Dump(), name).value(4);
    };
    const QString zork = hpOf(*b, "Zork");
    host->Send(
        {"send", codes::kWhenMinionsAttack, guids["Bob"], guids["Zork"], "-50", "-100", "hits"});
    m.Send(
        codes::kPlayerAllStats,
        {"3", kMal, Record(kMal, "Mal", 3, [](clsCharacter& c) { c.nWeaponID1 = 999; }), "False"});
    for (const char* damage : {"1000000000", "20201", "-5"})
        m.Send(codes::kWhenMinionsAttack, {kMal, guids["Zork"], damage, "-100", "hits"});
    sync("after the phantom weapon");
    for (PeerProcess* p : {host.get(), b.get()})
        EXPECT_EQ(hpOf(*p, "Zork"), zork) << "neither healed nor hit";
    EXPECT_EQ(reachedB(codes::kWhenMinionsAttack), 0);

    m.Send(codes::kPlayerAllStats, {"3", kMal,
                                    Record(kMal, "Mal", 3,
                                           [](clsCharacter& c) {
                                               c.nCombatNumDice1 = 1000;
                                               c.nCombatDice1 = 1000;
                                           }),
                                    "False"});
    m.Send(codes::kWhenMinionsAttack, {kMal, guids["Bob"], "1999000", "-100", "hits"});
    sync("after the giant's record");
    EXPECT_EQ(linesWith(host->Errors(), "Refused " + codes::kPlayerAllStats), 1);
    EXPECT_EQ(reachedB(codes::kWhenMinionsAttack), 0);

    const QString bob = hpOf(*b, "Bob");
    for (int i = 0; i < 2; ++i)
        host->Send({"send", codes::kWhenMinionsAttack, guids["Zork"], guids["Bob"], "2000000000",
                    "-100", "hits"});
    ASSERT_LT(bob.toLongLong() - 4000000000LL, std::int64_t(INT32_MIN));
    for (PeerProcess* p : {host.get(), b.get()})
        EXPECT_TRUE(p->WaitUntil([&] { return hpOf(*p, "Bob") == QString::number(INT32_MIN); }))
            << hpOf(*p, "Bob").toStdString();

    // The table goes on.
    b->Send({"speak", "after the storm"});
    ASSERT_FALSE(host->WaitForLine({"msg", "2", codes::kSendChatMsg, guids["Zork"], "",
                                    "{\\rtf1 after the storm}"})
                     .isEmpty());
}

// Rooms have doors: Ann's Tavern holds Ann and Zed. Mallory, never invited,
// can neither invite into it, nor join it, nor speak in it.
TEST_F(Hostile, ARoomOpensOnlyToItsParticipantsAndTheirGuests) {
    for (PeerProcess* p : {host.get(), b.get()}) {
        p->Send({"presence", "2000", "3000"});
        ASSERT_FALSE(p->WaitForLine("presence").isEmpty());
    }
    veldtest::OpenRoom(*host, "Tavern");
    b->Send({"answer", "yes"});
    host->Send({"invite", "Tavern", "2"});
    ASSERT_FALSE(b->WaitForLine({"msg", "1", codes::kJoinChat, "Tavern", "1"}).isEmpty());
    const auto asked = [](PeerProcess& p) {
        return veldtest::Listing(p, {"asked"}, "asked", "asked-end").size();
    };
    const qsizetype askedBefore = asked(*b);

    m.Send(codes::kInviteToChat, {"2", "Tavern"});
    m.Send(codes::kJoinChat, {"Tavern", "3"});
    m.Send(codes::kSendChatMsg, {kMal, "Tavern", "{\\rtf1 intruder}"});
    sync("after the doors");
    for (PeerProcess* p : {host.get(), b.get()})
        EXPECT_EQ(veldtest::RoomLines(*p, "Tavern").filter("intruder").size(), 0);
    EXPECT_EQ(veldtest::RoomPeople(*host, "Tavern"), QStringList{" 2.)  Zed"});
    EXPECT_EQ(veldtest::RoomPeople(*b, "Tavern"), QStringList{" 1.)  Ann"});
    EXPECT_EQ(asked(*b), askedBefore) << "no invitation box";
    EXPECT_EQ(b->CountLines({"msg", "3", codes::kSendChatMsg, kMal, "Tavern"}), 0);
    for (const QString& code : {codes::kInviteToChat, codes::kJoinChat, codes::kSendChatMsg}) {
        EXPECT_EQ(linesWith(host->Errors(), "Refused " + code), 1) << code.toStdString();
        if (code != codes::kSendChatMsg)
            EXPECT_EQ(reachedB(code), 0) << code.toStdString();
    }

    // The participants still talk.
    b->Send({"say", "Tavern", "Zork", "welcome back"});
    ASSERT_TRUE(host->WaitUntil(
        [&] { return !veldtest::RoomLines(*host, "Tavern").filter("welcome back").isEmpty(); }));
}

// What the map handlers log is short, and their refusals take the one rate
// limit: ten token records naming a 3 MB GUID and 5,000 removals of Zed's
// token add a few short lines to each copy's log.
TEST_F(Hostile, MapHandlersLogShortLinesAndRefusalsOnceAndThenCounted) {
    host->Send({"send", codes::kStartCM, "<CombatMap:t>"});
    ASSERT_FALSE(b->WaitForLine({"msg", "1", codes::kStartCM, "<CombatMap:t>"}).isEmpty());
    QHash<PeerProcess*, qsizetype> before;
    for (PeerProcess* p : {host.get(), b.get()})
        before[p] = p->Errors().join(u'\n').size();
    clsCM_Item token;
    token.SetGUID(QString(3 * 1024 * 1024, u'G'));
    for (int i = 0; i < 10; ++i)
        m.Send(codes::kCMUpdateItem, {"<CombatMap:t>", kMal, token.Serialize()});
    for (int i = 0; i < 5000; ++i)
        m.Send(codes::kCMRemoveItem, {"<CombatMap:t>", guids["Zork"]});
    sync("after the map flood", 60000);
    for (PeerProcess* p : {host.get(), b.get()}) {
        const QStringList errors = p->Errors();
        EXPECT_LT(errors.join(u'\n').size() - before[p], 4000)
            << errors.join(u'\n').right(600).toStdString();
        // The host's rate passes the first 500 messages (the ten tokens among
        // them) and holds back the rest: the first refusal, then its count at 100.
        EXPECT_EQ(linesWith(errors, codes::kCMRemoveItem), 2) << "the first, then at 100";
    }
}

// 2,000 requests for the DM's map within a moment bring one whole map, not
// 2,000; a request after the interval is answered again.
TEST_F(Hostile, ManyMapRequestsBringOneAnswerPerInterval) {
    host->Send({"send", codes::kStartCM, "<CombatMap:r>"});
    ASSERT_FALSE(b->WaitForLine({"msg", "1", codes::kStartCM, "<CombatMap:r>"}).isEmpty());
    const auto answers = [&] {
        return b->CountLines({"msg", "1", codes::kCMUpdate, "<CombatMap:r>"});
    };
    for (int i = 0; i < 2000; ++i)
        m.Send(codes::kCMMapUpdateRequest, {"<CombatMap:r>"});
    sync("after the requests", 60000);
    ASSERT_TRUE(b->WaitUntil([&] { return answers() >= 1; }));
    QTest::qWait(300);
    EXPECT_EQ(answers(), 1);

    QTest::qWait(1100);
    m.Send(codes::kCMMapUpdateRequest, {"<CombatMap:r>"});
    ASSERT_TRUE(b->WaitUntil([&] { return answers() == 2; }));
}

} // namespace

// Resident memory and processor time a copy spent from the moment of asking.
struct Cost {
    explicit Cost(PeerProcess& p) : peer(p), resident(p.ResidentBytes()), cpu(p.CpuSeconds()) {}
    qint64 Grown() const { return peer.ResidentBytes() - resident; }
    double Spent() const { return peer.CpuSeconds() - cpu; }
    PeerProcess& peer;
    qint64 resident;
    double cpu;
};

// What a flood may cost a copy: a bound a loaded machine keeps, far below
// what the floods below cost before. Under AddressSanitizer freed memory is
// held back a while (up to 256 MB) and everything runs slower.
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 kFloodGrowthLimit = 400'000'000;
constexpr double kSanitizerSlowdown = 5;
#else
constexpr qint64 kFloodGrowthLimit = 40'000'000;
constexpr double kSanitizerSlowdown = 1;
#endif

// 100,000 invitations to new rooms of 256-character names (Mallory invites
// himself, so that no box is asked): a player opens at most 32 rooms, and
// what no copy holds costs nothing. Before, every copy held every room (about
// 1.4 KB each), on the host and on every client.
TEST_F(Hostile, ANewRoomFloodOpensAtMost32RoomsAndCostsNothingMore) {
    for (PeerProcess* p : {host.get(), b.get()}) {
        p->Send({"presence", "2000", "3000"});
        ASSERT_FALSE(p->WaitForLine("presence").isEmpty());
        p->Send({"mute", codes::kInviteToChat}); // not reported to the test, one line each
    }
    Cost hostCost(*host), bCost(*b);
    QByteArray flood;
    constexpr int kRooms = 100'000;
    for (int i = 0; i < kRooms; ++i) {
        const QString room =
            QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')) + QString(250, u'R');
        flood += veld::net::EncodeFrame(
            {veld::net::FrameKind::Message, 3, {}, {}, codes::kInviteToChat, {"3", room}});
        if (flood.size() > 4 * 1024 * 1024) {
            m.SendRaw(std::exchange(flood, {}));
            m.socket.waitForBytesWritten(PeerProcess::kTimeoutMs);
        }
    }
    m.SendRaw(flood);
    sync("after the rooms", 120000);
    for (Cost* c : {&hostCost, &bCost}) {
        std::printf("%s: resident memory +%.1f MB, %.2f s of processor time for %d rooms\n",
                    c == &hostCost ? "host" : "client", c->Grown() / 1e6, c->Spent(), kRooms);
        EXPECT_LT(c->Grown(), kFloodGrowthLimit);
    }
    EXPECT_LT(hostCost.Spent(), 30 * kSanitizerSlowdown) << "decoding and refusing";
    EXPECT_LT(bCost.Spent(), 3 * kSanitizerSlowdown) << "the client sees 32 rooms";
    EXPECT_EQ(linesWith(host->Errors(), "Refused " + codes::kInviteToChat), 1)
        << "the first; the others are counted";

    // The honest players still open a room of their own and talk in it.
    veldtest::OpenRoom(*host, "Tavern");
    b->Send({"answer", "yes"});
    host->Send({"invite", "Tavern", "2"});
    ASSERT_FALSE(b->WaitForLine({"msg", "1", codes::kJoinChat, "Tavern", "1"}).isEmpty());
    b->Send({"say", "Tavern", "Zork", "still here"});
    ASSERT_TRUE(host->WaitUntil(
        [&] { return !veldtest::RoomLines(*host, "Tavern").filter("still here").isEmpty(); }));
}

// 2,000 lines of 1 KB as fast as the socket takes them: the host passes a
// burst and then a steady rate, tells Mallory alone, and the others' copies
// spend next to nothing. Before, every line reached every room.
TEST_F(Hostile, ALineFloodIsHeldToTheRateAndOnlyTheSenderIsTold) {
    // The client shows every line it gets; the host only passes them on.
    veldtest::OpenRoom(*b, "Hall");
    Cost hostCost(*host), bCost(*b);
    QElapsedTimer clock;
    clock.start();
    QByteArray flood;
    const QString text = QStringLiteral("{\\rtf1 flood ") + QString(1000, u'f') + u'}';
    for (int i = 0; i < 2000; ++i)
        flood += veld::net::EncodeFrame(
            {veld::net::FrameKind::Message, 3, {}, {}, codes::kSendChatMsg, {kMal, "", text}});
    m.SendRaw(flood);
    const auto told = [&] {
        int n = 0;
        for (const veld::net::Frame& f : m.received)
            n += f.kind == veld::net::FrameKind::Message && f.code == codes::kSendChatMsg &&
                 f.number == 1 && f.values.value(0).isEmpty() &&
                 f.values.value(2).contains("Too Fast");
        return n;
    };
    ASSERT_TRUE(m.WaitUntil([&] { return told() >= 1; }, 60000))
        << b->CountLines({"msg", "3", codes::kSendChatMsg}) << " lines reached the client";
    // Mallory waits for his allowance, as anyone may, and speaks again.
    ASSERT_TRUE(m.WaitUntil(
        [&] {
            m.Send(codes::kSendChatMsg, {kMal, "", "{\\rtf1 after the flood}"});
            return b->WaitUntil(
                [&] {
                    return b->CountLines({"msg", "3", codes::kSendChatMsg, kMal, "",
                                          "{\\rtf1 after the flood}"}) > 0;
                },
                400);
        },
        60000));
    const double seconds = clock.elapsed() / 1000.0;
    const veld::net::LineRate::Limits limits;
    const int flooded = b->CountLines({"msg", "3", codes::kSendChatMsg, kMal, "", text});
    std::printf("%d of 2000 lines passed in %.1f s; host %.2f s, client %.2f s of processor "
                "time, client +%.1f MB\n",
                flooded, seconds, hostCost.Spent(), bCost.Spent(), bCost.Grown() / 1e6);
    EXPECT_GE(flooded, static_cast<int>(limits.burstLines) - 1);
    EXPECT_LE(flooded, limits.burstLines + limits.linesPerSecond * seconds);
    // Told of each run of lines held back: once at first, again only after a
    // line passed (or ten seconds went by), never once per line.
    EXPECT_LE(told(),
              2 + (flooded - static_cast<int>(limits.burstLines)) + static_cast<int>(seconds / 10))
        << "told once per run held back, not per line";
    EXPECT_TRUE(veldtest::RoomLines(*b, "Hall").filter("Too Fast").isEmpty())
        << "the notice is Mallory's alone";
    EXPECT_LT(bCost.Spent(), 10 * kSanitizerSlowdown);
    EXPECT_LT(bCost.Grown(), kFloodGrowthLimit);
    EXPECT_EQ(linesWith(host->Errors(), "more lines than the rate"), 1);

    // Honest players talk at their pace, a macro's run of lines included.
    veldtest::OpenRoom(*host, "Hall");
    for (int i = 0; i < 25; ++i)
        b->Send({"say", "Hall", "Zork", QStringLiteral("macro line %1").arg(i)});
    ASSERT_TRUE(host->WaitUntil(
        [&] { return veldtest::RoomLines(*host, "Hall").filter("macro line").size() == 25; }));
    EXPECT_EQ(veldtest::RoomLines(*host, "Hall").filter("Too Fast").size(), 0);
}

// A player who sends a burst beyond the rate, pauses and sends another is told
// of each run of lines the others did not see: a refusal that follows a line
// that passed is told again. Before, he was told once in ten seconds, whatever
// passed between.
TEST_F(Hostile, EachRunOfLinesHeldBackIsToldToItsSender) {
    const auto told = [&] {
        int n = 0;
        for (const veld::net::Frame& f : m.received)
            n += f.kind == veld::net::FrameKind::Message && f.code == codes::kSendChatMsg &&
                 f.number == 1 && f.values.value(2).contains("Too Fast");
        return n;
    };
    const veld::net::LineRate::Limits limits;
    const int burst = static_cast<int>(limits.burstLines) + 20;
    const auto send = [&](const QString& what) {
        QByteArray bytes;
        for (int i = 0; i < burst; ++i)
            bytes += veld::net::EncodeFrame({veld::net::FrameKind::Message,
                                             3,
                                             {},
                                             {},
                                             codes::kSendChatMsg,
                                             {kMal, "", "{\\rtf1 " + what + u'}'}});
        m.SendRaw(bytes);
    };
    send("first burst");
    ASSERT_TRUE(m.WaitUntil([&] { return told() == 1; }));
    // Long enough for some lines' allowance, short of the ten seconds.
    QTest::qWait(2500);
    send("second burst");
    EXPECT_TRUE(m.WaitUntil([&] { return told() == 2; }))
        << told() << " notices: the second run was not told";
    EXPECT_EQ(told(), 2) << "one notice per run, not one per line";
    QTest::qWait(1000); // an allowance for the line below
    sync("after the bursts");
    // The burst less the line Mallory joined with.
    EXPECT_EQ(b->CountLines({"msg", "3", codes::kSendChatMsg, kMal, "", "{\\rtf1 first burst}"}),
              static_cast<int>(limits.burstLines) - 1);
}

// What 100,000 frames of one battle-map code from Mallory cost the honest
// copies, both showing the battle map, and how late an honest line arrives
// behind them: each copy takes what passes the host's rate, a drawing is found
// by its key and a map holds a bounded number, and what changes is shown by
// one repaint a frame. Before, 20,000 new drawings cost a client 1.4 s, 80,000
// more cost minutes, and a line arrived 281 s late.
class BattleMapFlood : public Hostile {
protected:
    void SetUp() override {
        Hostile::SetUp();
        if (HasFatalFailure())
            return;
        for (PeerProcess* p : {host.get(), b.get()}) {
            p->Send({"bm", "setup"});
            ASSERT_FALSE(p->WaitForLine({"bm", "ready"}).isEmpty());
        }
        host->Send({"send", codes::kLoadBM, "Map_Blank.bmp"});
        ASSERT_FALSE(b->WaitForLine({"msg", "1", codes::kLoadBM, "Map_Blank.bmp"}).isEmpty());
    }
    int drawings(PeerProcess& p) {
        const int from = static_cast<int>(p.Lines().size());
        p.Send({"bm", "drawings"});
        return p.WaitForLine({"bm", "drawings"}, from).value(2).toInt();
    }
    // How long a line of `from` (player `number`) takes to reach `to`, in ms;
    // -1 when it does not arrive within a minute.
    static qint64 lineDelay(PeerProcess& from, const QString& number, const QString& marker,
                            PeerProcess& to) {
        QElapsedTimer clock;
        clock.start();
        from.Send({"speak", marker});
        const QString line = QStringLiteral("{\\rtf1 ") + marker + u'}';
        const bool arrived = to.WaitUntil(
            [&] {
                for (const QStringList& l : to.Lines())
                    if (l.value(0) == "msg" && l.value(1) == number && l.value(5) == line)
                        return true;
                return false;
            },
            60000);
        return arrived ? clock.elapsed() : -1;
    }
    // Mallory floods with 100,000 frames of the code, then both honest players
    // speak; their lines must arrive within the bound, and the flood costs the
    // two honest copies a few seconds of processor time in all.
    void flood(const QString& code, const std::function<QStringList(int)>& values) {
        for (PeerProcess* p : {host.get(), b.get()}) {
            p->Send({"mute", code});
            drawings(*p); // the mute is in force once the copy answers
        }
        Cost hostCost(*host), bCost(*b);
        constexpr int kFrames = 100'000;
        QByteArray bytes;
        for (int i = 0; i < kFrames; ++i) {
            bytes +=
                veld::net::EncodeFrame({veld::net::FrameKind::Message, 3, {}, {}, code, values(i)});
            if (bytes.size() > 1024 * 1024) {
                m.SendRaw(std::exchange(bytes, {}));
                m.socket.waitForBytesWritten(PeerProcess::kTimeoutMs);
            }
        }
        m.SendRaw(bytes);
        m.socket.waitForBytesWritten(PeerProcess::kTimeoutMs);
        const qint64 zedToAnn = lineDelay(*b, "2", "Zed behind the flood", *host);
        const qint64 annToZed = lineDelay(*host, "1", "Ann behind the flood", *b);
        sync("after the flood", 300000);
        if (HasFatalFailure())
            std::printf("host: %s\nclient: %s\n", host->Errors().join(u'\n').toStdString().c_str(),
                        b->Errors().join(u'\n').toStdString().c_str());
        const double spent = hostCost.Spent() + bCost.Spent();
        std::printf("%s: lines %lld and %lld ms late; host %.2f s, client %.2f s of processor "
                    "time\n",
                    code.toStdString().c_str(), static_cast<long long>(zedToAnn),
                    static_cast<long long>(annToZed), hostCost.Spent(), bCost.Spent());
        // A second for the line on a quiet machine; a loaded or sanitized one
        // is given more.
        EXPECT_GE(zedToAnn, 0);
        EXPECT_GE(annToZed, 0);
        EXPECT_LT(zedToAnn, 3000 * kSanitizerSlowdown);
        EXPECT_LT(annToZed, 3000 * kSanitizerSlowdown);
        EXPECT_LT(spent, 6 * kSanitizerSlowdown) << "host and client together";
        EXPECT_LT(bCost.Grown(), kFloodGrowthLimit);
        for (PeerProcess* p : {host.get(), b.get()})
            EXPECT_LE(drawings(*p), clsBMShapes::kMaxShapes);
        EXPECT_EQ(linesWith(host->Errors(), "Held back messages from player 3"), 1);
        int told = 0; // Mallory alone hears that the others did not see them
        for (const veld::net::Frame& f : m.received)
            told += f.kind == veld::net::FrameKind::Message && f.number == 1 &&
                    f.values.value(2).contains("Your Changes Come Too Fast");
        EXPECT_GE(told, 1);
        for (const QStringList& line : b->Lines())
            EXPECT_FALSE(line.value(0) == "msg" && line.join(u' ').contains("Too Fast"))
                << "the notice is Mallory's alone";
    }
};

TEST_F(BattleMapFlood, NewDrawingsEachWithANewGUID) {
    flood(codes::kUpdateBMDraw, [](int i) {
        return QStringList{QStringLiteral("<BMShape:flood %1>").arg(i),
                           "100",
                           "100",
                           "300",
                           "300",
                           "0",
                           "255",
                           "1",
                           "0"};
    });
    for (PeerProcess* p : {host.get(), b.get()})
        EXPECT_EQ(drawings(*p), clsBMShapes::kMaxShapes) << "the map is full, no fuller";
    // The DM clears one drawing; every copy follows.
    host->Send({"send", codes::kDelBMDraw, "<BMShape:flood 0>", "0"});
    ASSERT_FALSE(b->WaitForLine({"msg", "1", codes::kDelBMDraw}).isEmpty());
    EXPECT_EQ(drawings(*b), clsBMShapes::kMaxShapes - 1);
}

TEST_F(BattleMapFlood, DeletionsOfNoDrawingBesideAFullMap) {
    // Mallory fills the map first, as far as it goes.
    QByteArray fill;
    for (int i = 0; i < clsBMShapes::kMaxShapes; ++i)
        fill += veld::net::EncodeFrame({veld::net::FrameKind::Message,
                                        3,
                                        {},
                                        {},
                                        codes::kUpdateBMDraw,
                                        {QStringLiteral("<BMShape:held %1>").arg(i), "100", "100",
                                         "300", "300", "0", "255", "1", "0"}});
    m.SendRaw(fill);
    sync("filled");
    ASSERT_EQ(drawings(*b), clsBMShapes::kMaxShapes);
    flood(codes::kDelBMDraw, [](int i) {
        return QStringList{QStringLiteral("<BMShape:none %1>").arg(i), "0"};
    });
    EXPECT_EQ(drawings(*b), clsBMShapes::kMaxShapes) << "no drawing was named";
}

TEST_F(BattleMapFlood, MovesOfTheSendersOwnToken) {
    flood(codes::kUpdateBMPeice, [](int i) {
        return QStringList{
            kMal, "BM_Token_Normal.bmp", "0", QString::number(200 + i % 500), "300", "Normal"};
    });
}

// 64 connections that never say hello, opened again and again: from one
// address only a few wait at once, the oldest making room, so players still
// join. Before, they filled every place ("64 connections are open").
TEST_F(Hostile, SilentConnectionsNeverKeepAPlayerOut) {
    Cost hostCost(*host);
    std::vector<std::unique_ptr<QTcpSocket>> silent;
    const auto openSilent = [&] {
        for (int i = 0; i < 64; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            socket->connectToHost(QStringLiteral("127.0.0.1"), port);
            ASSERT_TRUE(socket->waitForConnected(PeerProcess::kTimeoutMs));
            silent.push_back(std::move(socket));
        }
    };
    const auto stillOpen = [&] {
        return std::count_if(silent.begin(), silent.end(), [](const auto& s) {
            return s->state() == QAbstractSocket::ConnectedState;
        });
    };
    openSilent();
    // The host has taken them all once the newest 4 alone are left.
    ASSERT_TRUE(m.WaitUntil([&] { return stillOpen() <= 4; }, 30000)) << stillOpen();
    const auto yan = veldtest::JoiningPeer({"login", "Yan", "Yark"}, QString::number(port), "4");
    openSilent(); // again, with Yan in the session
    HostileClient late;
    ASSERT_TRUE(late.Join(port, "Late"));
    EXPECT_EQ(late.number, 5);
    EXPECT_TRUE(m.WaitUntil([&] { return stillOpen() <= 4; }, 30000)) << stillOpen();
    for (PeerProcess* p : {host.get(), b.get()})
        EXPECT_EQ(
            Select(p->DumpUntil([](const auto& d) { return Select(d, "player").size() == 5; }),
                   "player")
                .size(),
            5);
    std::printf("host: %.2f s of processor time, +%.1f MB for 128 silent connections\n",
                hostCost.Spent(), hostCost.Grown() / 1e6);
    EXPECT_LT(hostCost.Spent(), 5 * kSanitizerSlowdown);
    EXPECT_LT(hostCost.Grown(), kFloodGrowthLimit);
    EXPECT_LE(linesWith(host->Errors(), "made room"), 2) << "counted, not listed";

    // The session talks on.
    yan->Send({"speak", "made it"});
    ASSERT_FALSE(b->WaitForLine({"msg", "4", codes::kSendChatMsg}).isEmpty());
}

// A name already in the session (letter case, blanks and look-alike letters
// aside), empty, with a control, invisible or formatting character, or
// starting with a combining mark is refused with the reason, before it takes
// a number; an honest copy so refused says why.
TEST_F(Hostile, ANameTakenEmptyOrWithControlCharactersIsRefused) {
    using veld::net::NameRefusal;
    struct Case {
        QString name;
        NameRefusal why;
    };
    const QList<Case> cases = {{"Ann", NameRefusal::Taken},
                               {"zed", NameRefusal::Taken},
                               {" MALLORY ", NameRefusal::Taken},
                               {"", NameRefusal::Empty},
                               {"   ", NameRefusal::Empty},
                               {"Tab\tName", NameRefusal::ControlCharacter},
                               {"New\nLine", NameRefusal::ControlCharacter},
                               {QStringLiteral("Line\u2028Break"), NameRefusal::ControlCharacter},
                               // invisible and formatting characters, bidirectional controls
                               {QStringLiteral("Ze\u200bd"), NameRefusal::ControlCharacter},
                               {QStringLiteral("Zed\u200d"), NameRefusal::ControlCharacter},
                               {QStringLiteral("Z\u00aded"), NameRefusal::ControlCharacter},
                               {QStringLiteral("\u202eZed"), NameRefusal::ControlCharacter},
                               {QStringLiteral("\ufeffZed"), NameRefusal::ControlCharacter},
                               {QStringLiteral("Kim\u2066"), NameRefusal::ControlCharacter},
                               {QStringLiteral("\u200b\u200b"), NameRefusal::ControlCharacter},
                               {QStringLiteral("\u202e"), NameRefusal::ControlCharacter},
                               {QStringLiteral("\U000E0041Kim"), NameRefusal::ControlCharacter},
                               // a combining mark first, which sits on the list's number
                               {QStringLiteral("\u0301Kim"), NameRefusal::ControlCharacter},
                               // look-alikes of names in the session
                               {QStringLiteral("Z\u0435d"), NameRefusal::Taken},
                               {QStringLiteral("\u0410nn"), NameRefusal::Taken},
                               {QStringLiteral("MaIlory"), NameRefusal::Taken},
                               {QStringLiteral("MALL0RY"), NameRefusal::Taken},
                               // an accent put on a letter of a name in the session
                               {QStringLiteral("Zed\u0301"), NameRefusal::Taken},
                               {QStringLiteral("A\u0308nn"), NameRefusal::Taken},
                               {QStringLiteral("\u00c5nn"), NameRefusal::Taken}};
    for (const Case& c : cases) {
        HostileClient joiner;
        ASSERT_TRUE(joiner.Open(port));
        joiner.SayHello(c.name);
        EXPECT_TRUE(joiner.WaitClosed()) << c.name.toStdString();
        ASSERT_EQ(joiner.received.size(), 1) << c.name.toStdString();
        EXPECT_EQ(joiner.received[0].kind, veld::net::FrameKind::Refused);
        EXPECT_EQ(joiner.received[0].number, static_cast<std::int32_t>(c.why))
            << c.name.toStdString();
    }
    // An honest copy whose login is Zed's, in other letters.
    PeerProcess twin;
    twin.Send({"login", "ZED", "Zap"});
    twin.Send({"connect", QString::number(port)});
    ASSERT_TRUE(twin.WaitUntil([&] {
        return veldtest::Listing(twin, {"asked"}, "asked", "asked-end")
            .contains("Connection Refused");
    }));
    EXPECT_EQ(twin.CountLines({"added"}), 0);
    const QStringList errors = twin.Errors();
    EXPECT_EQ(linesWith(errors, "a player of that name is already in the session"), 1)
        << errors.join(u'\n').toStdString();

    HostileClient fits;
    ASSERT_TRUE(fits.Join(port, "Zed the Second"));
    EXPECT_EQ(fits.number, 4) << "the refused ones took no number";
    for (PeerProcess* p : {host.get(), b.get()}) {
        QStringList names;
        for (const QStringList& player :
             Select(p->DumpUntil([](const auto& d) { return Select(d, "player").size() == 4; }),
                    "player"))
            names << player.value(1);
        names.sort();
        EXPECT_EQ(names, (QStringList{"Ann", "Mallory", "Zed", "Zed the Second"}));
    }
    sync("after the names");
}

// Codes any player may send whoever holds the map, the room or the token:
// the battle map's background and drawings, initiative check marks,
// invitations, party moves on an overland map and combat-map tokens (whose
// maps the DM refreshes on request). Every other code of the catalog has a
// sender rule and is judged below; a new code that anyone may send is added
// here on purpose, or the walk fails.
const QStringList kAnyPlayerMay = {
    codes::kLoadBM,       codes::kUpdateBMDraw,       codes::kDelBMDraw,
    codes::kInitCheck,    codes::kInviteToChat,       codes::kPartyUpdatedOverlandMap,
    codes::kCMUpdateItem, codes::kCMMapUpdateRequest, codes::kCMRemoveItem,
};

// A value of that name (the catalog's names) as a player who may not send
// the code writes it: naming another player, the other player's character
// by the GUID given, or himself as the owner of that character.
QString HostileValue(const QString& code, const QString& name, const QString& guid) {
    if (veld::msg::IsGUIDValue(name))
        return guid;
    if (name == "player" || name == "invited")
        return "2";
    if (name == "owner")
        return "3";
    if (name == "record") {
        if (code == codes::kGiveItem) {
            clsItem item;
            item.m_sGUID = "<Item:hostile>";
            return item.Serialize();
        }
        return Record(guid, "Zork", 3);
    }
    if (name == "giver")
        return "Zork";
    if (name == "refresh" || name == "checked")
        return "False";
    if (name == "text" || name == "question")
        return "{\\rtf1 hostile}";
    if (name == "room" || name == "where")
        return "hostile room";
    if (name == "file" || name == "picture")
        return "Map_Blank.bmp";
    if (name == "state")
        return "Normal";
    return "1"; // every number of the catalog
}

// The walk over the whole catalog: every code that changes a record, a map, a
// room or a window on another copy, sent by a player who is neither the DM nor
// the owner of what it names, with the GUID as the owner's copy knows it and
// in both other letter cases, is refused by the host (which does not relay
// it) and by the honest client, should a host relay it; no copy changes.
TEST_F(Hostile, EveryCodeOfTheCatalogIsRefusedFromAPlayerWhoMayNotSendIt) {
    const auto before = [&](PeerProcess& p) { return p.Dump(); };
    const auto hostBefore = before(*host);
    const auto bBefore = before(*b);
    const QString zork = guids["Zork"];
    ASSERT_NE(zork, zork.toUpper());
    ASSERT_NE(zork, zork.toLower());
    QList<QPair<QString, QStringList>> sent;
    for (const veld::msg::CatalogEntry& entry : veld::msg::Catalog()) {
        if (entry.sender == veld::msg::SenderRule::Anyone) {
            EXPECT_TRUE(kAnyPlayerMay.contains(entry.code))
                << entry.code.toStdString() << " may come from anyone: say so in kAnyPlayerMay";
            continue;
        }
        const bool namesGUID =
            std::any_of(entry.values.begin(), entry.values.end(), veld::msg::IsGUIDValue);
        QStringList forms{zork};
        if (namesGUID)
            forms << zork.toUpper() << zork.toLower();
        for (const QString& guid : forms) {
            QStringList values;
            for (const QString& name : entry.values)
                values << HostileValue(entry.code, name, guid);
            m.Send(entry.code, values);
            sent << qMakePair(entry.code, values);
        }
    }
    ASSERT_GT(sent.size(), 30);
    sync("after the walk");
    // The honest client is handed each one as if the host had relayed it.
    for (const auto& [code, values] : sent)
        b->Send(QStringList{"inject", "3", code} + values);
    const QStringList hostErrors = host->Errors();
    const QStringList bErrors = b->Errors();
    for (const auto& [code, values] : sent) {
        SCOPED_TRACE(code.toStdString() + " " + values.value(0).toStdString());
        EXPECT_EQ(b->CountLines(QStringList{"msg", "3", code} + values.mid(0, 2)), 0);
        EXPECT_GE(linesWith(hostErrors, "Refused " + code + " from player 3"), 1);
        EXPECT_GE(linesWith(bErrors, "Refused " + code + " from player 3"), 1);
    }
    EXPECT_EQ(host->Dump(), hostBefore);
    EXPECT_EQ(b->Dump(), bBefore);
    // The honest players go on.
    b->Send({"speak", "still here"});
    ASSERT_FALSE(host->WaitForLine({"msg", "2", codes::kSendChatMsg}).isEmpty());
}

// A player's GUID in another letter case names his character, not a new
// one: nobody registers a minion by it and then moves the character's token
// as that minion's, and the owner still moves his own token.
TEST_F(Hostile, AGUIDInAnotherLetterCaseNamesTheSameCharacter) {
    for (PeerProcess* p : {host.get(), b.get()}) {
        p->Send({"bm", "setup"});
        ASSERT_FALSE(p->WaitForLine({"bm", "ready"}).isEmpty());
    }
    host->Send({"send", codes::kLoadBM, "Map_Blank.bmp"});
    ASSERT_FALSE(b->WaitForLine({"msg", "1", codes::kLoadBM}).isEmpty());
    const QString zork = guids["Zork"];
    m.Send(codes::kMinionAllStats, {zork.toUpper(), Record(zork.toUpper(), "Zork", 3)});
    m.Send(codes::kUpdateBMPeice, {zork, "a.bmp", "0", "50", "60", "Normal"});
    m.Send(codes::kUpdateBMPeice, {zork.toLower(), "a.bmp", "0", "50", "60", "Normal"});
    sync("after the look-alike minion");
    for (PeerProcess* p : {host.get(), b.get()})
        EXPECT_EQ(Select(p->Dump(), "minion").size(), 1) << "only the DM's pseudo-character";
    EXPECT_EQ(reachedB(codes::kMinionAllStats), 0);
    EXPECT_EQ(reachedB(codes::kUpdateBMPeice), 0);
    // The owner's own move still passes.
    b->Send({"send", codes::kUpdateBMPeice, zork, "a.bmp", "0", "70", "80", "Normal"});
    ASSERT_FALSE(host->WaitForLine({"msg", "2", codes::kUpdateBMPeice}).isEmpty());
    EXPECT_EQ(linesWith(host->Errors(), "Refused " + codes::kUpdateBMPeice + " from player 2"), 0);
}

// A player whose copy is busy (it reads nothing for 15 s while lines queue for
// it) keeps his name: a hostile hello under it, in any letter case or with
// look-alike letters, is refused at once, takes no number and hears nothing
// of the session; the busy player then reads everything that waited for him.
TEST_F(Hostile, ABusyPlayerKeepsHisName) {
    b->Send({"busy", "15000"});
    for (int i = 0; i < 50; ++i)
        m.Send(codes::kSendChatMsg, {kMal, "", QStringLiteral("{\\rtf1 queued %1}").arg(i)});
    // The host's own lines fill the busy copy's buffers and wait at the host.
    const QString filler(256 * 1024, u'w');
    for (int i = 0; i < 16; ++i)
        host->Send({"speak", filler});
    host->Send({"speak", "secret plan for Vera"});
    // Hellos under his name, in other letters and with a look-alike letter,
    // one after the other for as long as the copy is busy.
    const QStringList names = {"Zed", " zed", QStringLiteral("Z\u0435d")};
    int tried = 0;
    while (b->CountLines({"awake"}) == 0) {
        const QString name = names.at(tried++ % names.size());
        HostileClient twin;
        ASSERT_TRUE(twin.Open(port));
        twin.SayHello(name);
        EXPECT_TRUE(twin.WaitClosed(8000)) << name.toStdString();
        ASSERT_EQ(twin.received.size(), 1) << name.toStdString() << " try " << tried;
        EXPECT_EQ(twin.received[0].kind, veld::net::FrameKind::Refused);
        EXPECT_EQ(twin.received[0].number,
                  static_cast<std::int32_t>(veld::net::NameRefusal::Taken));
        b->WaitUntil([&] { return b->CountLines({"awake"}) > 0; }, 500);
    }
    EXPECT_GE(tried, 3);
    ASSERT_TRUE(b->WaitUntil([&] { return b->CountLines({"awake"}) == 1; }, 30000));
    // Nothing was lost for the busy player, and he is still player 2.
    ASSERT_TRUE(b->WaitUntil(
        [&] {
            return b->CountLines({"msg", "3", codes::kSendChatMsg}) >= 51;
        },
        20000));
    ASSERT_TRUE(b->WaitUntil(
        [&] {
            return b->CountLines({"msg", "1", codes::kSendChatMsg}) == 17;
        },
        30000));
    EXPECT_EQ(linesWith(host->Errors(), "no answer within"), 0);
    for (PeerProcess* p : {host.get(), b.get()}) {
        QStringList names;
        for (const QStringList& player : Select(p->Dump(), "player"))
            names << player.value(0) + u' ' + player.value(1);
        names.sort();
        EXPECT_EQ(names, (QStringList{"1 Ann", "2 Zed", "3 Mallory"}));
    }
    b->Send({"speak", "back from my nap"});
    ASSERT_FALSE(host->WaitForLine({"msg", "2", codes::kSendChatMsg}).isEmpty());
}
