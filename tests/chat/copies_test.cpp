// Chat rooms on three copies of the program, each its own process, in one
// session on 127.0.0.1: A hosts (as the DM) with Kara, B joins with Zork, C
// with Elf. Lines typed into a room reach the rooms of that name everywhere.
#include "network/messagecodes.h"
#include "platform/richtext/makertf.h"
#include "tests/chat/roomcopies.h"
#include "tests/network/peerprocess.h"
#include "tests/support/qtprinters.h"

#include <memory>

using veldtest::PeerProcess;
using veldtest::Select;

namespace {

namespace codes = veld::codes;

// Runs three processes in one session: A hosts as player 1 and DM, B is player 2 and C player 3. A
// test opens rooms, sends from one copy, polls another until its room shows the expected lines,
// and then reads the rest.
class ChatCopies : public ::testing::Test {
protected:
    void SetUp() override {
        a = veldtest::HostingPeer({"login", "Ann", "Kara"}, true, port);
        ASSERT_FALSE(port.isEmpty());
        b = veldtest::JoiningPeer({"login", "Zed", "Zork"}, port, "2");
        c = veldtest::JoiningPeer({"login", "Eve", "Elf"}, port, "3");
        for (PeerProcess* p : {a.get(), b.get(), c.get()})
            p->DumpUntil([](const auto& dump) {
                // A speaker unknown to a copy is refused there, so all three characters have to be
                // known everywhere before the first line is typed.
                return Select(dump, "char").size() == 3 &&
                       Select(dump, "dm").value(0).value(0) == "1";
            });
    }

    // Opens a room on that copy and waits until it is open.
    static void Open(PeerProcess& p, const QString& room) { veldtest::OpenRoom(p, room); }

    // The lines every room of that name shows on that copy.
    static QStringList Lines(PeerProcess& p, const QString& room) {
        return veldtest::RoomLines(p, room);
    }
    // Waits until the copy's rooms of that name show the expected lines.
    static QStringList LinesUntil(PeerProcess& p, const QString& room, const QStringList& want) {
        QStringList now = Lines(p, room);
        QDeadlineTimer deadline(PeerProcess::kTimeoutMs);
        // Waits for an exact match, so an extra or misplaced line also runs into the timeout. The
        // last lines read are returned, and the caller's comparison then shows the difference.
        while (now != want && !deadline.hasExpired())
            now = Lines(p, room);
        return now;
    }
    // Sends a command and collects its answer up to the given end word. Incoming "msg" and "state"
    // lines can fall in between and are left out.
    static QList<QStringList> Listed(PeerProcess& p, const QString& verb, const QString& end) {
        const int from = static_cast<int>(p.Lines().size());
        p.Send({verb});
        p.WaitForLine(QStringList{end}, from);
        QList<QStringList> out;
        for (int i = from; i < p.Lines().size() && p.Lines()[i].value(0) != end; ++i)
            if (p.Lines()[i].value(0) != "msg" && p.Lines()[i].value(0) != "state")
                out << p.Lines()[i];
        return out;
    }
    static QString Rtf(const QString& text) {
        // RTF readers ignore raw line breaks, so removing them leaves the shown text as it is and
        // keeps the argument on one line.
        return TeskUtility::MakeRTF(text, 0, QFont(QStringLiteral("Times New Roman"), 10))
            .remove(u'\r')
            .remove(u'\n');
    }

    QString port;
    std::unique_ptr<PeerProcess> a, b, c;
};

TEST_F(ChatCopies, ALineTypedInTavernShowsOnceInTheTavernOfEveryCopyAndNowhereElse) {
    Open(*a, "Tavern");
    Open(*b, "Tavern");
    // C has a different room open, so it receives the line but has no place to show it.
    Open(*c, "Camp");
    a->Send({"say", "Tavern", "Kara", "hi"});
    EXPECT_EQ(LinesUntil(*b, "Tavern", {"Kara: hi"}), QStringList{"Kara: hi"});
    EXPECT_EQ(Lines(*a, "Tavern"), QStringList{"Kara: hi"});
    // C handled the line (its marker from A came after it) and shows nothing.
    a->Send({"say", "Tavern", "Kara", "again"});
    ASSERT_FALSE(c->WaitForLine({"msg", "1", codes::kSendChatMsg}).isEmpty());
    EXPECT_TRUE(Lines(*c, "Camp").isEmpty());
    EXPECT_EQ(LinesUntil(*b, "Tavern", {"Kara: hi", "Kara: again"}),
              (QStringList{"Kara: hi", "Kara: again"}));
}

TEST_F(ChatCopies, ALineWithoutARoomNameReachesEveryRoomWithoutASpeaker) {
    // A notice without speaker comes from the host (here also the DM).
    Open(*a, "Tavern");
    Open(*b, "Tavern");
    Open(*b, "Camp");
    // The two empty fields are the speaker and the room. With no room named, the text goes to both
    // rooms on B.
    a->Send({"send", codes::kSendChatMsg, "", "", Rtf("The host speaks")});
    EXPECT_EQ(LinesUntil(*b, "Tavern", {"The host speaks"}), QStringList{"The host speaks"});
    EXPECT_EQ(Lines(*b, "Camp"), QStringList{"The host speaks"});
    EXPECT_EQ(Lines(*a, "Tavern"), QStringList{"The host speaks"});
}

TEST_F(ChatCopies, AnUnknownSpeakerFromAnotherCopyIsRefusedAndLogged) {
    Open(*a, "Tavern");
    Open(*b, "Tavern");
    a->Send({"send", codes::kSendChatMsg, "Character:nobody", "Tavern", Rtf("boo")});
    // A valid line follows the refused one. Had "boo" been shown, B's Tavern would list it before
    // "Kara: after" and never match.
    a->Send({"say", "Tavern", "Kara", "after"});
    EXPECT_EQ(LinesUntil(*b, "Tavern", {"Kara: after"}), QStringList{"Kara: after"});
    bool logged = false;
    // The refusal is looked up on B, the receiving copy, which makes the check itself.
    for (const QStringList& line : Listed(*b, "errors", "errors-end"))
        logged = logged || line.value(1).contains("Refused " + codes::kSendChatMsg);
    EXPECT_TRUE(logged);
}

TEST_F(ChatCopies, TheDMsAcknowledgementRequestIsAskedOnBAndBsReplyReachesTheDM) {
    a->Send({"send", codes::kAckRequest, "Ready to roll?"});
    // Waiting for the reply first ensures that B has already asked its question when the list of
    // dialogs is read below.
    const QStringList reply = a->WaitForLine({"msg", "2", codes::kAckReply});
    EXPECT_EQ(reply.value(3), QStringLiteral("2"));
    bool asked = false;
    for (const QStringList& line : Listed(*b, "asked", "asked-end"))
        asked = asked || (line.value(1) == "MsgBox" && line.value(2) == "DM Acknoladgement" &&
                          line.value(3) == "Ready to roll?");
    EXPECT_TRUE(asked);
    for (const QStringList& line : Listed(*a, "asked", "asked-end"))
        EXPECT_NE(line.value(2), QStringLiteral("DM Acknoladgement")) << "not on the DM's copy";
}

TEST_F(ChatCopies, OnlyTheDMsBroadcastIsShownOnTheOtherCopies) {
    Open(*a, "Tavern");
    Open(*c, "Camp");
    // B's broadcast goes out before the DM's, but nothing makes one arrive first; an exact match
    // on "Hear ye" alone rules out B's text in the lines read.
    b->Send({"send", codes::kBroadcast, "I am no DM"});
    a->Send({"send", codes::kBroadcast, "Hear ye"});
    EXPECT_EQ(LinesUntil(*c, "Camp", {"Hear ye"}), QStringList{"Hear ye"});
    EXPECT_EQ(LinesUntil(*a, "Tavern", {"Hear ye"}), QStringList{"Hear ye"});
    bool refused = false;
    // The host logs the refusal under the message's code, so this shows that B's broadcast did
    // arrive and was turned down.
    for (const QStringList& line : Listed(*a, "errors", "errors-end"))
        refused = refused || line.value(1).contains("Refused " + codes::kBroadcast);
    EXPECT_TRUE(refused);
}

TEST_F(ChatCopies, TheDMClaimDisablesTheDMBoxOnTheOtherCopiesAndTheReleaseEnablesIt) {
    // The two fields are whether the box is checked and whether it is enabled: "1", "1" for the
    // DM, "0", "0" while someone else is DM, "0", "1" when the place is free.
    const auto box = [](PeerProcess& p) { return Select(p.Dump(), "dmbox").value(0); };
    EXPECT_EQ(box(*a), (QStringList{"1", "1"}));
    EXPECT_EQ(box(*b), (QStringList{"0", "0"}));
    EXPECT_EQ(box(*c), (QStringList{"0", "0"}));
    a->Send({"claimdm", "0"});
    for (PeerProcess* p : {b.get(), c.get()})
        EXPECT_EQ(Select(p->DumpUntil([](const auto& d) {
                      return Select(d, "dmbox").value(0) == QStringList{"0", "1"};
                  }),
                         "dmbox")
                      .value(0),
                  (QStringList{"0", "1"}));
    // The claim has to come after the release has reached B, which the loop above has waited for.
    b->Send({"claimdm", "1"});
    EXPECT_EQ(
        Select(c->DumpUntil([](const auto& d) { return Select(d, "dm").value(0).value(0) == "2"; }),
               "dmbox")
            .value(0),
        (QStringList{"0", "0"}));
}

} // namespace
