// Talk as three copies of the program show it, each its own process, in one
// session on 127.0.0.1: A hosts with Kara, B joins with Bran, C with Elf. What
// the reader of a room or a message window sees of the newest line.
#include "network/messagecodes.h"
#include "tests/chat/roomcopies.h"
#include "tests/network/peerprocess.h"
#include "tests/support/qtprinters.h"

#include <QElapsedTimer>
#include <memory>

using veldtest::PeerProcess;
using veldtest::Select;

namespace {

namespace codes = veld::codes;

class TalkCopies : public ::testing::Test {
protected:
    void SetUp() override { veldtest::StartPresenceCopies(port, a, b, c); }

    QList<PeerProcess*> all() const { return {a.get(), b.get(), c.get()}; }
    static int Mark(PeerProcess& p) { return static_cast<int>(p.Lines().size()); }

    // The lines of a command's answer from the command on, up to its end line.
    static QList<QStringList> Answer(PeerProcess& p, const QStringList& command,
                                     const QString& end) {
        const int from = Mark(p);
        p.Send(command);
        p.WaitForLine(QStringList{end}, from);
        QList<QStringList> out;
        for (int i = from; i < p.Lines().size() && p.Lines()[i].value(0) != end; ++i)
            out << p.Lines()[i];
        return out;
    }
    // Asks the copy until the condition holds (true) or the time is up (false).
    static bool Eventually(PeerProcess& p, const std::function<bool()>& condition) {
        QElapsedTimer clock;
        clock.start();
        while (!condition()) {
            if (clock.elapsed() > PeerProcess::kTimeoutMs)
                return false;
            p.WaitUntil([] { return false; }, 20);
        }
        return true;
    }
    // "in sight, value, maximum, last line" of the room's conversation, once the
    // room shows that line (the lines of other copies may still follow it).
    static QStringList ViewOnceShown(PeerProcess& p, const QString& room, const QString& line) {
        Eventually(p, [&] { return veldtest::RoomLines(p, room).contains(line); });
        const int from = Mark(p);
        p.Send({"talk", "view", room});
        return p.WaitForLine(QStringList{"view", room}, from).mid(2);
    }
    // A invites the player into the room and his copy accepts.
    void Invite(PeerProcess& invitee, const QString& number, const QString& room) {
        invitee.Send({"answer", "yes"});
        const int from = Mark(*a);
        a->Send({"invite", room, number});
        ASSERT_FALSE(a->WaitForLine(QStringList{"invited"}, from).isEmpty());
    }
    void Say(const QString& room, const QString& text) {
        const int from = Mark(*a);
        a->Send({"say", room, "Kara", text});
        ASSERT_FALSE(a->WaitForLine(QStringList{"said"}, from).isEmpty());
    }
    QString Guid(PeerProcess& p, const QString& name) {
        const int from = Mark(p);
        p.Send({"guid", name});
        return p.WaitForLine(QStringList{"guid", name}, from).value(2);
    }

    // A talk command that changes something; true once done.
    static bool Talk(PeerProcess& p, const QStringList& args) {
        const int from = Mark(p);
        p.Send(QStringList{"talk"} + args);
        return !p.WaitForLine(QStringList{"talk-done"}, from).isEmpty();
    }
    static QString IMShown(PeerProcess& p, int window) {
        const int from = Mark(p);
        p.Send({"talk", "imshown", QString::number(window)});
        return p.WaitForLine(QStringList{"imshown"}, from).value(1);
    }
    // "in sight, value, maximum, from key, to key, to entries" per message window.
    static QList<QStringList> IMs(PeerProcess& p) {
        QList<QStringList> out;
        for (const QStringList& line : Answer(p, {"talk", "ims"}, "ims-end"))
            if (line.value(0) == "imview")
                out << line.mid(1);
        return out;
    }
    // The participant lines of the copy's room, sorted.
    static QStringList People(PeerProcess& p, const QString& room) {
        QStringList out;
        for (const QStringList& line : Answer(p, {"people", room}, "people-end"))
            if (line.value(0) == "person")
                out << line.value(2);
        out.sort();
        return out;
    }
    // Everything the copy sent before was handled on the other copies.
    void Settle(PeerProcess& from, const QString& number) {
        veldtest::Settle(from, number, QStringLiteral("settled %1").arg(++settles), all());
    }

    QString port;
    std::unique_ptr<PeerProcess> a, b, c;
    int settles = 0;
};

TEST_F(TalkCopies, EveryCopyKeepsTheNewestLineInSightThroughNoticesUntilItsReaderScrollsUp) {
    veldtest::OpenRoom(*a, "R");
    Invite(*b, "2", "R");
    ASSERT_FALSE(b->WaitForLine(QStringList{"msg", "1", codes::kJoinChat}).isEmpty());
    for (int i = 1; i <= 30; ++i)
        Say("R", QStringLiteral("line %1").arg(i));
    for (PeerProcess* p : {a.get(), b.get()})
        ASSERT_EQ(ViewOnceShown(*p, "R", "Kara: line 30").value(0), "1");

    // Notices land below the end: C joins the room, then leaves it.
    Invite(*c, "3", "R");
    ASSERT_EQ(ViewOnceShown(*a, "R", "<Player Eve Has Joined The Chat Room>").value(0), "1");
    Say("R", "after the join");
    for (PeerProcess* p : all())
        EXPECT_EQ(ViewOnceShown(*p, "R", "Kara: after the join").value(0), "1")
            << "copy " << all().indexOf(p);
    c->Send({"close", "R"});
    ASSERT_FALSE(c->WaitForLine("closed").isEmpty());
    ASSERT_EQ(ViewOnceShown(*a, "R", "<Player Eve Has Left The Chat Room>").value(0), "1");
    Say("R", "after the leave");
    for (PeerProcess* p : {a.get(), b.get()})
        EXPECT_EQ(ViewOnceShown(*p, "R", "Kara: after the leave").value(0), "1");

    // B's reader scrolls up to read: his view stays; A's follows on.
    const int from = Mark(*b);
    b->Send({"talk", "up", "R"});
    ASSERT_FALSE(b->WaitForLine(QStringList{"talk-done"}, from).isEmpty());
    Say("R", "while B reads");
    const QStringList onB = ViewOnceShown(*b, "R", "Kara: while B reads");
    EXPECT_EQ(onB.value(0), "0");
    EXPECT_EQ(onB.value(1), "0") << "the view stays where the reader left it";
    EXPECT_NE(onB.value(2), "0");
    EXPECT_EQ(ViewOnceShown(*a, "R", "Kara: while B reads").value(0), "1");
}

TEST_F(TalkCopies, AMessageWindowKeepsTheNewestLineInSight) {
    const QString kara = Guid(*a, "Kara");
    const QString bran = Guid(*a, "Bran");
    ASSERT_FALSE(kara.isEmpty());
    ASSERT_FALSE(bran.isEmpty());
    for (int i = 1; i <= 30; ++i)
        a->Send(
            {"send", codes::kSendMsg, kara, bran, QStringLiteral("{\\rtf1 note %1\\par}").arg(i)});
    ASSERT_TRUE(b->WaitUntil([&] { return b->CountLines({"msg", "1", codes::kSendMsg}) == 30; }));
    const QList<QStringList> windows = Answer(*b, {"talk", "ims"}, "ims-end");
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(windows[0].value(1), "1") << windows[0].join(u' ').toStdString();
    EXPECT_NE(windows[0].value(3), "0") << "more lines than the window shows at once";
}

TEST_F(TalkCopies, AMessageToACharacterWhoLeftIsNotSentAndTheWindowPicksHimWhenHeIsBack) {
    const QString oldBran = Guid(*a, "Bran");
    a->Send({"imsend", "Kara", "Bran", "first"});
    ASSERT_TRUE(b->WaitUntil([&] { return b->CountLines({"msg", "1", codes::kSendMsg}) == 1; }));
    b.reset(); // Zed quits
    for (PeerProcess* p : {a.get(), c.get()})
        ASSERT_FALSE(p->WaitForLine({"removed", "2"}).isEmpty());
    QList<QStringList> onA = IMs(*a);
    ASSERT_EQ(onA.size(), 1);
    EXPECT_EQ(onA[0].value(4), "") << "no one is chosen in place of Bran";
    EXPECT_FALSE(onA[0].value(5).contains(oldBran));
    EXPECT_FALSE(onA[0].value(5).contains("2="));

    // Sent to the Bran who left: refused in the window.
    ASSERT_TRUE(Talk(*a, {"imsay", "0", "lost?"}));
    const QString shown = IMShown(*a, 0);
    EXPECT_TRUE(shown.contains("<Not sent: there is no character Bran in the game>\\n"))
        << shown.toStdString();
    EXPECT_FALSE(shown.contains("Kara: lost?"));

    // He connects again, a new player with his character under a new GUID:
    // the window picks him again, and its list holds characters only.
    b = veldtest::JoiningPeer({"login", "Zed", "Bran"}, port, "4");
    b->Send({"presence", "2000", "3000"});
    a->DumpUntil([](const auto& dump) { return Select(dump, "char").size() == 3; });
    const QString newBran = Guid(*a, "Bran");
    ASSERT_NE(newBran, oldBran);
    onA = IMs(*a);
    EXPECT_EQ(onA[0].value(4), newBran);
    EXPECT_TRUE(onA[0].value(5).contains(newBran + "=Bran"));
    EXPECT_FALSE(onA[0].value(5).contains(oldBran));
    EXPECT_FALSE(onA[0].value(5).contains("4=")) << "no entry for the player";

    ASSERT_TRUE(Talk(*a, {"imsay", "0", "welcome back"}));
    EXPECT_TRUE(Eventually(*b, [&] { return IMShown(*b, 0).contains("Kara: welcome back"); }));
    ASSERT_TRUE(c->WaitUntil([&] { return c->CountLines({"msg", "1", codes::kSendMsg}) == 2; }));
    for (const QStringList& line : c->Lines())
        EXPECT_FALSE(line.join(u' ').contains("lost?")) << "the refused line went out";
    for (PeerProcess* p : all())
        for (const QString& line : p->Errors())
            EXPECT_FALSE(line.contains("No character has the GUID")) << line.toStdString();
}

} // namespace

namespace {

TEST_F(TalkCopies, ACopyThatConnectsAgainGoesOnInTheWindowsItKeptOpen) {
    veldtest::OpenRoom(*a, "R");
    Invite(*b, "2", "R");
    Invite(*c, "3", "R");
    ASSERT_TRUE(Eventually(*b, [&] { return People(*b, "R").size() == 2; }));
    b->Send({"imsend", "Bran", "Kara", "before"});
    ASSERT_TRUE(Eventually(*a, [&] { return IMShown(*a, 0).contains("Bran: before"); }));
    const QString oldBran = Guid(*b, "Bran");

    // The host kicks Zed; his copy connects again without a restart.
    a->Send({"kick", "2"});
    ASSERT_FALSE(b->WaitForLine({"state", "0"}).isEmpty());
    for (PeerProcess* p : {a.get(), c.get()})
        ASSERT_FALSE(p->WaitForLine({"removed", "2"}).isEmpty());
    const int from = Mark(*b);
    b->Send({"connect", port});
    ASSERT_FALSE(b->WaitForLine(QStringList{"added", "4", "1"}, from).isEmpty());
    const QString newBran = Guid(*b, "Bran");
    ASSERT_NE(newBran, oldBran);
    // Kara invites him back, as her room's automatic invitation would; the
    // room he kept open takes the invitation without asking.
    const auto boxes = [&] {
        return veldtest::Listing(*b, {"asked"}, "asked", "asked-end").size();
    };
    const auto boxesBefore = boxes();
    const int invitedFrom = Mark(*a);
    a->Send({"invite", "R", "4"});
    ASSERT_FALSE(a->WaitForLine(QStringList{"invited"}, invitedFrom).isEmpty());

    // The room he kept open: in it again everywhere, and his lines reach everyone.
    EXPECT_TRUE(Eventually(*b, [&] {
        return People(*b, "R") == QStringList{" 1.)  Ann", " 3.)  Eve"};
    }));
    for (PeerProcess* p : {a.get(), c.get()})
        EXPECT_TRUE(Eventually(*p, [&] { return People(*p, "R").contains(" 4.)  Zed"); }));
    ASSERT_TRUE(a->DumpUntil([&](const auto& d) {
                     for (const QStringList& ch : Select(d, "char"))
                         if (ch.value(1) == newBran)
                             return true;
                     return false;
                 }).size() > 0);
    EXPECT_EQ(boxes(), boxesBefore) << "no box for a room he kept open";
    b->Send({"say", "R", "Bran", "I am back"});
    for (PeerProcess* p : all())
        EXPECT_TRUE(Eventually(
            *p, [&] { return veldtest::RoomLines(*p, "R").contains("Bran: I am back"); }))
            << "copy " << all().indexOf(p);
    b->Send({"say", "R", "Bran", "and talking"});
    for (PeerProcess* p : {a.get(), c.get()})
        EXPECT_TRUE(Eventually(
            *p, [&] { return veldtest::RoomLines(*p, "R").contains("Bran: and talking"); }));

    // The message window he kept open speaks as the reloaded Bran, to Kara again.
    QList<QStringList> onB = IMs(*b);
    ASSERT_EQ(onB.size(), 1);
    EXPECT_EQ(onB[0].value(3), newBran);
    a->Send({"imsend", "Kara", "Bran", "welcome back"});
    EXPECT_TRUE(Eventually(*b, [&] { return IMShown(*b, 0).contains("Kara: welcome back"); }));
    EXPECT_EQ(IMs(*b).size(), 1) << "the kept window takes the line";
    ASSERT_TRUE(Talk(*b, {"imsay", "0", "thanks"}));
    EXPECT_TRUE(Eventually(*a, [&] {
        for (int i = 0; i < IMs(*a).size(); ++i)
            if (IMShown(*a, i).contains("Bran: thanks"))
                return true;
        return false;
    }));
    for (const QString& line : b->Errors()) {
        EXPECT_FALSE(line.contains("No character speaks")) << line.toStdString();
        EXPECT_FALSE(line.contains("could not find")) << line.toStdString();
    }
}

} // namespace
