// Presence and private messages on three copies of the program, each its own
// process, in one session on 127.0.0.1: A hosts with Kara, B joins with Bran,
// C with Elf. Typing announcements and marks, the room handshake (invitation,
// joins and their answers, leaving) and instant messages between the copies.
#include "network/messagecodes.h"
#include "tests/chat/roomcopies.h"
#include "tests/network/peerprocess.h"
#include "tests/support/qtprinters.h"

#include <QElapsedTimer>
#include <QTest>
#include <memory>

using veldtest::PeerProcess;
using veldtest::Select;

namespace {

namespace codes = veld::codes;

// The participant lines as the rooms write them.
const QString kAnn = QStringLiteral(" 1.)  Ann");
// The number in front is the player's: B is invited as "2" and C as "3" in the tests below.
const QString kZed = QStringLiteral(" 2.)  Zed");
const QString kEve = QStringLiteral(" 3.)  Eve");

// Each test gets three freshly started copies. Their answers arrive in one growing list of lines
// per copy, mixed with events such as "msg", so the helpers note the list's length before they
// send and look for the answer only from there on.
class PresenceCopies : public ::testing::Test {
protected:
    void SetUp() override { veldtest::StartPresenceCopies(port, a, b, c); }

    // Must be taken before the command is sent; otherwise the answer could already lie before the
    // mark and be missed, and without a mark an older answer to the same command could match.
    static int Mark(PeerProcess& p) { return static_cast<int>(p.Lines().size()); }

    // Answers the reply lines of a listing command (from the command on).
    static QList<QStringList> Listed(PeerProcess& p, const QStringList& command,
                                     const QString& verb, const QString& end) {
        const int from = Mark(p);
        p.Send(command);
        p.WaitForLine(QStringList{end}, from);
        QList<QStringList> out;
        // The size check ends the loop when the closing line never came before the wait ran out.
        // Lines with another verb, such as events that arrived in between, are skipped.
        for (int i = from; i < p.Lines().size() && p.Lines()[i].value(0) != end; ++i)
            if (p.Lines()[i].value(0) == verb)
                out << p.Lines()[i];
        return out;
    }
    // The third field of each reply line (after the verb and the room).
    static QStringList Thirds(PeerProcess& p, const QStringList& command, const QString& verb,
                              const QString& end) {
        QStringList out;
        for (const QStringList& line : Listed(p, command, verb, end))
            out << line.value(2);
        return out;
    }
    // One "people" command lists both participants and those who can still be invited; the verb of
    // each line tells them apart.
    static QStringList People(PeerProcess& p, const QString& room) {
        return Thirds(p, {"people", room}, "person", "people-end");
    }
    static QStringList Invitees(PeerProcess& p, const QString& room) {
        return Thirds(p, {"people", room}, "invitee", "people-end");
    }
    // Asks until the copy's room lists exactly these participants.
    static QStringList PeopleUntil(PeerProcess& p, const QString& room, QStringList want) {
        // Both lists are sorted, so the order in which players joined does not matter. The result
        // comes back sorted too, so callers must write their expected list in ascending order, "
        // 2.)" before " 3.)".
        want.sort();
        QStringList now;
        QDeadlineTimer deadline(PeerProcess::kTimeoutMs);
        do {
            now = People(p, room);
            now.sort();
        } while (now != want && !deadline.hasExpired());
        // After a timeout this is the last list seen, so the caller's comparison fails and prints
        // what the room really held.
        return now;
    }
    static QStringList Lines(PeerProcess& p, const QString& room) {
        return Thirds(p, {"lines", room}, "line", "lines-end");
    }
    // "found bold r,g,b" of the text in the room's participant list ("": the connection list).
    static QString Look(PeerProcess& p, const QString& room, const QString& text) {
        const int from = Mark(p);
        p.Send({"look", room, text});
        // Drops the verb and the room, leaving for example "1 1 0,0,0": found, bold, black.
        return p.WaitForLine(QStringList{"look", room}, from).mid(2).join(u' ');
    }
    static void Open(PeerProcess& p, const QString& room) {
        const int from = Mark(p);
        p.Send({"room", room});
        // A fatal assertion leaves only this helper; the calling test runs on and fails at its
        // end.
        ASSERT_FALSE(p.WaitForLine(QStringList{"opened", room}, from).isEmpty());
    }
    // A invites the player into the room; his copy answers the question so.
    void Invite(PeerProcess& invitee, const QString& number, const QString& room, bool yes) {
        // The answer has to be in place before the invitation goes out, as the question may come
        // up on the invitee's copy before A reports "invited".
        invitee.Send({"answer", yes ? "yes" : "no"});
        const int from = Mark(*a);
        a->Send({"invite", room, number});
        // Confirms only that A sent the invitation; whether the join has reached the rooms must be
        // waited for separately.
        ASSERT_FALSE(a->WaitForLine(QStringList{"invited"}, from).isEmpty());
    }
    // Everything the copy sent before this was handled on the other copies.
    void Settle(PeerProcess& from, const QString& number) {
        // The counter gives each call its own text, "settled 1", then "settled 2", so a marker
        // left from an earlier call cannot pass for the new one.
        veldtest::Settle(from, number, QStringLiteral("settled %1").arg(++settles),
                         {a.get(), b.get(), c.get()});
    }
    static QList<QStringList> IMs(PeerProcess& p) { return Listed(p, {"ims"}, "imw", "ims-end"); }

    QString port;
    // Members are destroyed in reverse order, so the host A goes last, after the copies that
    // joined it.
    std::unique_ptr<PeerProcess> a, b, c;
    int settles = 0;
};

TEST_F(PresenceCopies, AnAcceptedInvitationJoinsEveryCopyAndLeavingUndoesIt) {
    Open(*a, "R");
    Invite(*c, "3", "R", true);
    // A room does not list its own player: A sees only Eve and C only Ann.
    EXPECT_EQ(PeopleUntil(*a, "R", {kEve}), QStringList{kEve});
    EXPECT_EQ(PeopleUntil(*c, "R", {kAnn}), QStringList{kAnn});

    Invite(*b, "2", "R", true);
    EXPECT_EQ(PeopleUntil(*a, "R", {kZed, kEve}), (QStringList{kZed, kEve}));
    // C learns of Zed although A did the inviting, and B learns of Eve, who was in the room before
    // him.
    EXPECT_EQ(PeopleUntil(*c, "R", {kAnn, kZed}), (QStringList{kAnn, kZed}));
    EXPECT_EQ(PeopleUntil(*b, "R", {kAnn, kEve}), (QStringList{kAnn, kEve}));
    for (PeerProcess* p : {a.get(), c.get()}) {
        // Exactly one line: a join that reached a copy by two ways and was written twice would
        // fail here.
        EXPECT_EQ(Lines(*p, "R").count("<Player Zed Has Joined The Chat Room>"), 1);
        EXPECT_FALSE(Invitees(*p, "R").contains("2"));
    }
    EXPECT_TRUE(Invitees(*b, "R").isEmpty());

    // Marked before B closes the room, so only a quit message caused by that closing can satisfy
    // the wait.
    const int fromA = Mark(*a);
    b->Send({"close", "R"});
    ASSERT_FALSE(a->WaitForLine({"msg", "2", codes::kQuitChat}, fromA).isEmpty());
    EXPECT_EQ(PeopleUntil(*a, "R", {kEve}), QStringList{kEve});
    EXPECT_EQ(PeopleUntil(*c, "R", {kAnn}), QStringList{kAnn});
    for (PeerProcess* p : {a.get(), c.get()}) {
        EXPECT_EQ(Invitees(*p, "R").count("2"), 1) << "B may be invited again";
        EXPECT_TRUE(Lines(*p, "R").contains("<Player Zed Has Left The Chat Room>"));
    }
}

TEST_F(PresenceCopies, ADeclinedInvitationSendsNothing) {
    Open(*a, "S");
    Invite(*b, "2", "S", false);
    ASSERT_FALSE(b->WaitForLine({"msg", "1", codes::kInviteToChat}).isEmpty());
    // A missing message proves nothing while it could still be on its way; once B's earlier
    // traffic has been handled, a count of 0 for the join is final.
    Settle(*b, "2");
    bool asked = false;
    // Makes sure the question really came up, so the missing join is due to the "no" and not to an
    // invitation that was never shown.
    for (const QStringList& line : Listed(*b, {"asked"}, "asked", "asked-end"))
        asked = asked || line.value(2) == "Chat Invitation Received";
    EXPECT_TRUE(asked);
    EXPECT_EQ(a->CountLines({"msg", "2", codes::kJoinChat}), 0);
    EXPECT_TRUE(People(*a, "S").isEmpty());
    EXPECT_TRUE(Listed(*b, {"lines", "S"}, "line", "lines-end").isEmpty());
}

TEST_F(PresenceCopies, FiveSecondsOfTypingAnnounceFourTimesAndTheMarkGoesAfterTheHold) {
    Open(*a, "R");
    Invite(*c, "3", "R", true);
    Invite(*b, "2", "R", true);
    ASSERT_EQ(PeopleUntil(*a, "R", {kZed, kEve}), (QStringList{kZed, kEve}));
    ASSERT_EQ(PeopleUntil(*c, "R", {kAnn, kZed}), (QStringList{kAnn, kZed}));

    QElapsedTimer clock;
    clock.start();
    QString typed;
    bool markedOnA = false, markedOnC = false;
    // The text grows by one letter about every 200 ms, at most 25 changes in the 5 seconds, yet
    // only four announcements are expected.
    while (clock.elapsed() < 5000) {
        typed += u'a';
        b->Send({"type", "R", typed});
        // The first 600 ms leave time for an announcement to arrive. Until A shows the mark the
        // look is repeated on each pass; after that it stops.
        if (clock.elapsed() > 600 && !markedOnA) {
            // Typing in the room itself: bold, in black.
            markedOnA = Look(*a, "R", kZed) == "1 1 0,0,0";
            markedOnC = Look(*c, "R", kZed) == "1 1 0,0,0";
            // The empty room name asks for the connection list. left(3) keeps only found and bold,
            // since the colour is not part of this check.
            EXPECT_EQ(Look(*a, "", "Zed").left(3), "1 1") << "bold in the connection list";
        }
        QTest::qWait(200);
    }
    EXPECT_TRUE(markedOnA);
    EXPECT_TRUE(markedOnC);
    for (PeerProcess* p : {a.get(), c.get()})
        EXPECT_TRUE(p->WaitUntil([&] {
            return p->CountLines({"msg", "2", codes::kHasTyped}) == 4;
        }));
    // No more announcements once the typing stopped; the hold then clears the mark.
    EXPECT_TRUE(a->WaitUntil([&] { return Look(*a, "R", kZed) == "1 0 0,0,0"; }));
    // The first 1 says that Zed is still listed; only the bold flag has gone back to 0.
    EXPECT_TRUE(c->WaitUntil([&] { return Look(*c, "R", kZed) == "1 0 0,0,0"; }));
    Settle(*b, "2");
    // Counted again after the mark has gone and B's traffic is settled, so a late fifth
    // announcement would be caught.
    for (PeerProcess* p : {a.get(), c.get()}) {
        EXPECT_EQ(p->CountLines({"msg", "2", codes::kHasTyped}), 4);
        for (const QStringList& line : p->Lines())
            if (line.mid(0, 3) == QStringList{"msg", "2", codes::kHasTyped})
                EXPECT_EQ(line.mid(3), (QStringList{"2", "R"}));
    }

    b->Send({"say", "R", "Bran", "done"});
    EXPECT_FALSE(a->WaitForLine({"msg", "2", codes::kStoppedTyping}).isEmpty());
    // The wait above is content with the first stop message; settling before the count lets a
    // second one show up.
    Settle(*b, "2");
    EXPECT_EQ(a->CountLines({"msg", "2", codes::kStoppedTyping}), 1);
}

TEST_F(PresenceCopies, AnIMReachesOneWindowOfItsPairOnlyOnTheReceiversCopy) {
    a->Send({"imsend", "Kara", "Bran", "psst"});
    ASSERT_TRUE(b->WaitUntil([&] { return IMs(*b).size() == 1; }));
    QList<QStringList> onB = IMs(*b);
    // A window's line names its own character first and the other one second, so on B's copy Bran
    // stands before Kara.
    EXPECT_EQ(onB[0].mid(1, 2), (QStringList{"Bran", "Kara"}));
    EXPECT_TRUE(onB[0].value(3).contains("Kara: psst"));

    a->Send({"imsend", "Kara", "Bran", "again"});
    // value() on a missing window or field gives an empty string, so the polling needs no test for
    // whether the window exists yet.
    ASSERT_TRUE(b->WaitUntil([&] { return IMs(*b).value(0).value(3).contains("Kara: again"); }));
    EXPECT_EQ(IMs(*b).size(), 1) << "the pair's window is reused";
    Settle(*c, "3");
    EXPECT_TRUE(IMs(*c).isEmpty()) << "a third copy shows nothing";

    // A closed window is made again with the next line.
    b->Send({"closeims"});
    ASSERT_FALSE(b->WaitForLine("imsclosed").isEmpty());
    a->Send({"imsend", "Kara", "Bran", "third"});
    ASSERT_TRUE(b->WaitUntil([&] { return IMs(*b).size() == 1; }));
    EXPECT_TRUE(IMs(*b)[0].value(3).contains("Kara: third"));
    // The new window starts without the lines of the closed one.
    EXPECT_FALSE(IMs(*b)[0].value(3).contains("psst"));
}

TEST_F(PresenceCopies, AnIMClaimingAnotherPlayersCharacterIsRefused) {
    // One mark serves both lookups, because the name in each answer keeps them apart.
    const int from = Mark(*c);
    c->Send({"guid", "Kara"});
    const QString kara = c->WaitForLine(QStringList{"guid", "Kara"}, from).value(2);
    c->Send({"guid", "Bran"});
    const QString bran = c->WaitForLine(QStringList{"guid", "Bran"}, from).value(2);
    ASSERT_FALSE(kara.isEmpty());
    ASSERT_FALSE(bran.isEmpty());
    // Sent as a raw message from C's copy, with Kara's id as the sender although Kara belongs to
    // A.
    c->Send({"send", codes::kSendMsg, kara, bran, "{\\rtf1 forged}"});
    Settle(*c, "3"); // handled (or refused) everywhere before the next line
    // The honest line opens the window, so the checks below look at a real conversation and cannot
    // pass merely because none exists.
    a->Send({"imsend", "Kara", "Bran", "honest"});
    ASSERT_TRUE(b->WaitUntil([&] { return IMs(*b).value(0).value(3).contains("honest"); }));
    for (const QStringList& window : IMs(*b))
        EXPECT_FALSE(window.value(3).contains("forged"));
    EXPECT_EQ(IMs(*b).size(), 1);
    // The refusal is logged where it happened (the host, or the receiver).
    bool logged = false;
    // Either copy may be the one that refused, so both logs are searched. The part of Kara's id
    // before its first '(' is enough to recognise the entry.
    for (PeerProcess* p : {a.get(), b.get()})
        for (const QStringList& line : Listed(*p, {"errors"}, "errorline", "errors-end"))
            logged = logged || (line.value(1).contains("Refused") &&
                                line.value(1).contains(kara.section(u'(', 0, 0)));
    EXPECT_TRUE(logged);
}

} // namespace
