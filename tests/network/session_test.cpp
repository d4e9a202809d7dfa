// Three copies of the program, each in its own process, in one session on
// 127.0.0.1: a host and two clients.
#include "characters/clscharacter.h"
#include "network/messagecodes.h"
#include "network/netframe.h"
#include "peerprocess.h"
#include "tests/support/qtprinters.h"

#include <QDeadlineTimer>
#include <QSet>
#include <QTcpSocket>
#include <memory>

using veldtest::PeerProcess;
using veldtest::Select;

namespace {

const QString kChat = veld::codes::kSendChatMsg;

// Each test gets three fresh processes in one session. Player numbers follow the order of joining,
// and the tests write them out as literals: the host is "1", b is "2", c is "3".
class Session : public ::testing::Test {
protected:
    void SetUp() override {
        // The host comes first because the port it reports is what both clients connect to.
        // Without a port there is nothing to join, so the setup stops at the assertion below.
        host = veldtest::HostingPeer({"login", "Ann", "Bob", "Cid"}, true, port);
        ASSERT_FALSE(port.isEmpty());
        // b joins before c so that the numbers 2 and 3 are fixed. Swapping these two lines would
        // break the tests that name a sender or an owner by number.
        b = veldtest::JoiningPeer({"login", "Zed", "Zork"}, port, "2");
        c = veldtest::JoiningPeer({"login", "Eve", "Elf"}, port, "3");
        // Every copy holds the three players' four characters.
        for (PeerProcess* p : all())
            p->DumpUntil([](const auto& dump) { return Select(dump, "char").size() == 4; });
    }

    // The order is that of the player numbers, which lets a test count along while it loops. The
    // pointers are borrowed: after a reset() of one copy its entry is null, so tests that end a
    // copy list the remaining ones themselves.
    QList<PeerProcess*> all() { return {host.get(), b.get(), c.get()}; }

    // A message from b that every other copy has seen marks that all b sent
    // before it has been handled there.
    void syncFromB(const QString& marker, bool cToo = true) {
        // The marker must be a text b has not said before in the test, or an earlier line would
        // satisfy the wait at once. Pass cToo as false when c has left, as it would never see the
        // marker. A failed assertion here returns from this helper only, not from the test that
        // called it.
        b->Send({"speak", marker});
        for (PeerProcess* p :
             cToo ? QList<PeerProcess*>{host.get(), c.get()} : QList<PeerProcess*>{host.get()})
            ASSERT_TRUE(p->WaitUntil([&] { return SaidBy(*p, "2").contains(marker); }))
                << marker.toStdString();
    }
    // The chat lines a copy received from that player, in order.
    static QStringList SaidBy(const PeerProcess& p, const QString& number) {
        // A received message is a line with "msg" in field 0, the sender in 1, the code in 2 and
        // the text in 5. For "{\rtf1 first}", mid(7) leaves "first}" and chopped(1) leaves
        // "first".
        QStringList out;
        for (const QStringList& line : p.Lines())
            if (line.value(0) == "msg" && line.value(1) == number && line.value(2) == kChat)
                out << line.value(5).mid(7).chopped(1); // inside "{\rtf1 " and "}"
        return out;
    }

    QString port;
    // Resetting one of these makes that copy quit. Members are destroyed in reverse order, so at
    // the end of a test c goes first, then b, and the host last.
    std::unique_ptr<PeerProcess> host, b, c;
};

// Turns the fields of each line into one string, such as "1|Ann", and drops the order, so copies
// that list the same players differently compare equal. Equal lines collapse into one, so a
// duplicate does not show here.
QSet<QString> Joined(const QList<QStringList>& lines) {
    QSet<QString> out;
    for (const QStringList& line : lines)
        out << line.join(u'|');
    return out;
}

// "player|name|owner" of each character in a dump.
QSet<QString> Characters(const QList<QStringList>& dump) {
    // Field 1, the GUID, is left out: expected values can then be written as literals such as
    // "2|Zork|2", and identity is compared through CharacterGUIDs.
    QSet<QString> out;
    for (const QStringList& c : Select(dump, "char"))
        out << QStringList{c.value(0), c.value(2), c.value(3)}.join(u'|');
    return out;
}

QSet<QString> CharacterGUIDs(const QList<QStringList>& dump) {
    QSet<QString> out;
    for (const QStringList& c : Select(dump, "char"))
        out << c.value(1);
    return out;
}

// The GUID of the character of that name in a dump.
QString GUIDOf(const QList<QStringList>& dump, const QString& name) {
    // Takes the first match, which is enough while the character names in a session differ. An
    // unknown name gives an empty string.
    for (const QStringList& c : Select(dump, "char"))
        if (c.value(2) == name)
            return c.value(1);
    return {};
}

TEST_F(Session, EachCopyLearnsItsOwnNumberFirstAndAllHoldTheSamePlayersAndCharacters) {
    // The last field is "1" when a copy is told of its own number; for another player it is "0",
    // as the wait for player 4 in BadPeer shows.
    const QStringList expectedFirst[] = {
        {"added", "1", "1"}, {"added", "2", "1"}, {"added", "3", "1"}};
    int i = 0;
    for (PeerProcess* p : all()) {
        QStringList first;
        // Only the first "added" line counts, hence the break. A copy that heard of another player
        // before itself would fail here, and one with no such line leaves the list empty and fails
        // too.
        for (const QStringList& line : p->Lines())
            if (line.value(0) == "added") {
                first = line;
                break;
            }
        EXPECT_EQ(first, expectedFirst[i++]);
    }

    const QSet<QString> players = {"1|Ann", "2|Zed", "3|Eve"};
    const QSet<QString> characters = {"1|Bob|1", "1|Cid|1", "2|Zork|2", "3|Elf|3"};
    // The host's GUIDs are the reference: a client that made up its own for a character would hold
    // a different set.
    const QSet<QString> guids = CharacterGUIDs(host->Dump());
    i = 1;
    for (PeerProcess* p : all()) {
        const auto dump = p->Dump();
        EXPECT_EQ(Select(dump, "me").value(0).value(0), QString::number(i));
        EXPECT_EQ(Joined(Select(dump, "player")), players);
        EXPECT_EQ(Characters(dump), characters);
        EXPECT_EQ(CharacterGUIDs(dump), guids) << "one identity everywhere";
        EXPECT_EQ(Select(dump, "minion").value(0).value(1), "DM");
        // The host claimed the DM role; each newcomer learnt it on joining.
        EXPECT_EQ(Select(dump, "dm").value(0).value(0), "1");
        // The own player has no line in the player list; the others have one each.
        const QString list = Select(dump, "list").value(0).value(0);
        // On copy 2 the list must contain " 1.)  " and " 3.)  " but not " 2.)  ": the comparison
        // with n != i checks presence and absence in one go.
        for (int n = 1; n <= 3; ++n)
            EXPECT_EQ(list.contains(QStringLiteral(" %1.)  ").arg(n)), n != i)
                << list.toStdString();
        ++i;
    }
}

TEST_F(Session, MessagesFromOneClientReachTheOtherOnceInOrderWithTheirSender) {
    const QStringList texts = {"first", "second", "third", "fourth", "fifth"};
    for (const QString& text : texts)
        b->Send({"speak", text});
    // Once the marker is there, the five texts before it have been handled, so the exact
    // comparison below catches a lost, repeated or reordered line without a fixed delay.
    syncFromB("marker");
    for (PeerProcess* p : {host.get(), c.get()})
        EXPECT_EQ(SaidBy(*p, "2"),
                  (QStringList{"first", "second", "third", "fourth", "fifth", "marker"}));
    EXPECT_EQ(b->CountLines({"msg", "2"}), 0) << "the sender gets no copy back";
}

TEST_F(Session, AClientLeavingIsRemovedEverywhereWithItsCharacters) {
    c.reset(); // quits
    for (PeerProcess* p : {host.get(), b.get()}) {
        // The dump is taken only after the removal is reported; one taken earlier could still show
        // player 3. Three of the four characters then remain: Bob, Cid and Zork.
        ASSERT_FALSE(p->WaitForLine({"removed", "3"}).isEmpty());
        const auto dump = p->Dump();
        EXPECT_EQ(Joined(Select(dump, "player")), (QSet<QString>{"1|Ann", "2|Zed"}));
        EXPECT_EQ(Select(dump, "char").size(), 3);
        EXPECT_FALSE(Select(dump, "list").value(0).value(0).contains(" 3.)  "));
    }
}

TEST_F(Session, TheHostKicksAClientAfterTellingEveryone) {
    host->Send({"kick", "3"}); // the question is answered Yes
    for (PeerProcess* p : {host.get(), b.get()})
        ASSERT_FALSE(p->WaitForLine({"removed", "3"}).isEmpty());
    // State "0" is the copy no longer being connected. The notice is looked for after it, although
    // it has to reach c before the connection ends.
    ASSERT_FALSE(c->WaitForLine({"state", "0"}).isEmpty());
    for (PeerProcess* p : {b.get(), c.get()}) {
        const QStringList notice = p->WaitForLine({"msg", "1", kChat, "", ""});
        EXPECT_TRUE(notice.value(5).contains("Has Been Kicked By The Host"))
            << "the kicked copy learns it too: " << notice.join(u' ').toStdString();
    }
    EXPECT_EQ(Select(c->Dump(), "player").size(), 1) << "the kicked copy is alone";
    // c is out of the session, so only the host is asked for the marker.
    syncFromB("still here", false);
}

TEST_F(Session, ARecordClaimingAnotherOwnerIsRefused) {
    const auto before = host->Dump();
    clsCharacter forged;
    forged.sGUID = GUIDOf(before, "Elf");
    forged.sName = QStringLiteral("Hacked");
    // Serialize writes the owner the object has at that moment, so the same character is
    // serialized twice: here owned by 3, below by 2.
    forged.nOwnerNumber = 3;
    const QString record = forged.Serialize(false);
    forged.nOwnerNumber = 2;
    const QString recordOwnedByB = forged.Serialize(false);
    // Claiming to be player 3; then as itself over player 3's character.
    b->Send({"send", veld::codes::kPlayerAllStats, "3", forged.sGUID, record, "False"});
    // b is player 2 whatever it writes into the values. This record names b truthfully as owner
    // but carries the GUID of player 3's character; the kill after it aims at a character of the
    // host.
    b->Send({"send", veld::codes::kPlayerAllStats, "2", forged.sGUID, recordOwnedByB, "False"});
    b->Send({"send", veld::codes::kKillCharacter, GUIDOf(before, "Bob")});
    // The checks below expect that nothing changed, which would also hold if the forgeries had not
    // arrived yet. The marker rules that out.
    syncFromB("after the forgeries");
    for (PeerProcess* p : {host.get(), c.get()}) {
        const auto chars = Characters(p->Dump());
        EXPECT_TRUE(chars.contains("3|Elf|3"));
        EXPECT_TRUE(chars.contains("1|Bob|1"));
    }
}

TEST_F(Session, AnHonestSessionLeavesNoRefusalAnywhere) {
    // An honest session (the host is DM here) leaves no refusal anywhere.
    syncFromB("settled");
    for (PeerProcess* p : all())
        for (const QString& line : p->Errors())
            EXPECT_FALSE(line.contains("Refused")) << line.toStdString();
}

TEST_F(Session, TwoClaimsAtOnceEndWithOneDMThatEveryCopyAgreesOn) {
    host->Send({"claimdm", "0"}); // the host lets go of the role first
    // Both claims must start from a session without a DM. Otherwise the old holder could still be
    // seen on some copy when the claims arrive.
    for (PeerProcess* p : all())
        p->DumpUntil([](const auto& d) { return Select(d, "dm").value(0).value(0) == "-1"; });
    b->Send({"claimdm", "1"});
    c->Send({"claimdm", "1"});
    for (PeerProcess* p : {b.get(), c.get()})
        ASSERT_FALSE(p->WaitForLine("claimed").isEmpty());
    // The host's order decides; the host's choice does not change again.
    const QString dm = Select(host->DumpUntil([](const auto& d) {
                           // Either client may win, since the two claims race, so the test accepts
                           // both and takes the winner from the host.
                           const QString seen = Select(d, "dm").value(0).value(0);
                           return seen == "2" || seen == "3";
                       }),
                              "dm")
                           .value(0)
                           .value(0);
    ASSERT_TRUE(dm == "2" || dm == "3") << dm.toStdString();
    for (PeerProcess* p : all()) {
        // A copy agrees when it names the winner and its own box is ticked only if it is the
        // winner: with "2" as DM, b shows "1" and the host and c show "0".
        const auto agrees = [&](const QList<QStringList>& d) {
            const bool mine = Select(d, "me").value(0).value(0) == dm;
            return Select(d, "dm").value(0).value(0) == dm &&
                   Select(d, "dmbox").value(0).value(0) == (mine ? "1" : "0");
        };
        EXPECT_TRUE(agrees(p->DumpUntil(agrees)));
    }
}

TEST(SessionWithAClientAsDM, JoiningRaisesNoFalseAlarm) {
    // The DM's pseudo-character is announced by every copy that joins; with a
    // client as DM those announcements must not be taken for an owner change.
    PeerProcess host;
    host.Send({"login", "Ann", "Bob"});
    host.Send({"host"});
    const QString port = host.WaitForLine("port").value(1);
    PeerProcess dm;
    dm.Send({"login", "Zed", "Zork"});
    dm.Send({"wantdm", "1"});
    dm.Send({"connect", port});
    ASSERT_FALSE(dm.WaitForLine({"added", "2", "1"}).isEmpty());
    // The third copy may start only when the host already sees player 2 as DM; joining earlier, it
    // would not meet the case under test.
    host.DumpUntil([](const auto& d) { return Select(d, "dm").value(0).value(0) == "2"; });
    PeerProcess late;
    late.Send({"login", "Eve", "Elf"});
    late.Send({"connect", port});
    ASSERT_FALSE(late.WaitForLine({"added", "3", "1"}).isEmpty());
    for (PeerProcess* p : {&host, &dm, &late}) {
        const auto dump = p->DumpUntil([](const auto& d) { return Select(d, "char").size() == 3; });
        EXPECT_EQ(Select(dump, "dm").value(0).value(0), "2");
        const auto minion = Select(dump, "minion").value(0);
        EXPECT_EQ(minion.value(1), "DM");
    }
    for (PeerProcess* p : {&host, &dm, &late})
        for (const QString& line : p->Errors())
            EXPECT_FALSE(line.contains("Refused")) << line.toStdString();
}

TEST_F(Session, TheHostLeavingLeavesClientsNotConnected) {
    host.reset();
    for (PeerProcess* p : {b.get(), c.get()}) {
        ASSERT_FALSE(p->WaitForLine({"state", "0"}).isEmpty());
        const auto dump = p->Dump();
        EXPECT_EQ(Select(dump, "player").size(), 1);
        EXPECT_EQ(Select(dump, "list").value(0).value(0), QString());
    }
}

// A raw client that joins as player 4 and then misbehaves.
struct BadFrame {
    // Also becomes the suffix of the test's name, so it may hold only letters, digits and
    // underscores and must be unique among the values.
    const char* name;
    QByteArray bytes;
};

class BadPeer : public Session, public ::testing::WithParamInterface<BadFrame> {};

TEST_P(BadPeer, IsDroppedAloneAndTheOthersGoOn) {
    QTcpSocket raw;
    raw.connectToHost(QStringLiteral("127.0.0.1"), port.toUShort());
    ASSERT_TRUE(raw.waitForConnected(PeerProcess::kTimeoutMs));
    veld::net::Frame hello;
    hello.kind = veld::net::FrameKind::Hello;
    hello.name = QStringLiteral("Mallory");
    // A valid hello goes first, so the peer is a numbered player on every copy before it sends the
    // bad bytes, and its removal can be awaited as player 4.
    raw.write(veld::net::EncodeFrame(hello));
    for (PeerProcess* p : all())
        ASSERT_FALSE(p->WaitForLine({"added", "4", "0"}).isEmpty());

    raw.write(GetParam().bytes);
    for (PeerProcess* p : all())
        ASSERT_FALSE(p->WaitForLine({"removed", "4"}).isEmpty());
    // The state is asked first because waitForDisconnected() returns false on a socket that is
    // already unconnected.
    EXPECT_TRUE(raw.state() == QAbstractSocket::UnconnectedState ||
                raw.waitForDisconnected(PeerProcess::kTimeoutMs));
    syncFromB("the session goes on");
    // One removal in total means that only player 4 was dropped. The marker before it gives a
    // wrongful second removal time to show.
    for (PeerProcess* p : all())
        EXPECT_EQ(p->CountLines({"removed"}), 1);
}

QByteArray Garbage() {
    // All eight announced bytes follow, so the frame is complete and must be rejected for its
    // content.
    return QByteArray::fromHex("0000000863616e6e6f747061"); // a length of 8, then no frame
}
QByteArray Oversized() {
    // Only two bytes follow the length, so the drop has to come from the length alone; a reader
    // waiting for the body would let the test time out.
    return QByteArray::fromHex("7fffffff0105"); // 2 GiB announced; the body never needed
}

INSTANTIATE_TEST_SUITE_P(Frames, BadPeer,
                         ::testing::Values(BadFrame{"garbage", Garbage()},
                                           BadFrame{"oversized", Oversized()}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// Copies of two protocol versions (files once checked with another checksum)
// never start playing: each tells its user, naming both versions, and the
// client is not let in.
TEST(CopiesOfAnotherProtocolVersion, AreToldSoOnBothSidesAndNeverJoin) {
    // A 0 leaves that copy at its own version. The 3 must differ from kProtocolVersion, or both
    // copies would speak the same version and join.
    const struct { int host, client; } pairs[] = {{0, 3}, {3, 0}};
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair.host);
        PeerProcess host;
        host.Send({"login", "Ann", "Bob"});
        if (pair.host)
            host.Send({"protocol", QString::number(pair.host)});
        host.Send({"host"});
        const QString port = host.WaitForLine("port").value(1);
        PeerProcess client;
        client.Send({"login", "Zed", "Zork"});
        if (pair.client)
            client.Send({"protocol", QString::number(pair.client)});
        client.Send({"connect", port});
        const QString own = QString::number(veld::net::kProtocolVersion);
        const auto said = [](PeerProcess& p, const QString& theirs, const QString& mine) {
            const QString text = QStringLiteral("The other copy speaks network protocol version ") +
                                 theirs + QStringLiteral(", this copy version ") + mine +
                                 QStringLiteral(": they cannot exchange messages or files. Both "
                                                "players need the same version of the program.");
            // Asked again each time the copy answered, until the box is there.
            const QDeadlineTimer deadline(PeerProcess::kTimeoutMs);
            while (!deadline.hasExpired()) {
                // Only lines from here on belong to the answer to this request, and "asked-end"
                // closes it. The box may not be up yet, so the question is repeated until the
                // deadline.
                const int from = p.Lines().size();
                p.Send({"asked"});
                p.WaitForLine({"asked-end"}, from);
                for (int i = from; i < p.Lines().size(); ++i)
                    if (p.Lines()[i] == QStringList{"asked", "MsgBox", "Other Version", text})
                        return true;
            }
            return false;
        };
        const QString hostVersion = pair.host ? QString::number(pair.host) : own;
        const QString clientVersion = pair.client ? QString::number(pair.client) : own;
        // Each side names the other's version first and its own second. For the pair {3, 0} the
        // host reports itself as 3 and the client as kProtocolVersion.
        EXPECT_TRUE(said(host, clientVersion, hostVersion));
        EXPECT_TRUE(said(client, hostVersion, clientVersion));
        const int from = client.Lines().size();
        client.Send({"dump"});
        // WaitForLine gives the whole line with its tag, so the number is field 1 here, while
        // Select strips the tag and leaves it in field 0.
        const QStringList me = client.WaitForLine({"me"}, from);
        EXPECT_EQ(me.value(1), "0") << "never numbered";
    }
}

} // namespace
