// Two copies over 127.0.0.1: this process edits on its sheet, a second copy
// (the test peer, its own process and database) receives the record.
#include "sheetfixture.h"
#include "tests/network/peerprocess.h"

#include "platform/widgets/teskcombobox.h"

#include <QPushButton>

namespace {

using veldtest::PeerProcess;
using veldtest::Select;

// This process hosts the session and edits its own sheet, while b logs in as Zed with Zork, joins
// through the host's port and reports what it receives as lines of fields. The tests take a count
// at b, edit here, send a marker through Sync, then count again.
class TwoCopies : public SheetTest {
protected:
    void SetUp() override {
        SheetTest::SetUp();
        b = std::make_unique<PeerProcess>();
        b->Send({"login", "Zed", "Zork"});
        b->WaitForLine("ok");
        b->Send({"connect", QString::number(host.ListeningPort())});
        // Both waits have to succeed before a test may edit. A fatal failure in SetUp makes
        // GoogleTest skip the test body, yet TearDown still runs.
        ASSERT_FALSE(b->WaitForLine("added").isEmpty());
        ASSERT_FALSE(b->WaitForLine({"state", "7"}).isEmpty());
    }
    void TearDown() override {
        // The peer goes first, while the host it is connected to still stands.
        b.reset();
        SheetTest::TearDown();
    }

    // Lines the peer answers to a command, up to its "end".
    QList<QStringList> Ask(const QString& verb) {
        // Taken before sending, so that the "end" of an earlier answer can't be mistaken for the
        // end of this one.
        const int from = static_cast<int>(b->Lines().size());
        b->Send({verb});
        b->WaitForLine(QStringList{QStringLiteral("end")}, from);
        QList<QStringList> out;
        // The size check also ends the loop when the wait gave up without an "end"; the caller
        // then gets the lines that did arrive.
        for (int i = from; i < b->Lines().size() && b->Lines()[i].value(0) != "end"; ++i)
            out << b->Lines()[i];
        return out;
    }
    // The peer has handled all this copy sent before the marker.
    void Sync(const QString& marker) {
        MsgHandling::MakeProcessSendMsg(veld::codes::kSendChatMsg, QString(), QString(), marker);
        // The pattern repeats the call above field by field: the two empty strings are its two
        // empty arguments. Give each call in a test its own marker text, or an older line could
        // satisfy the wait.
        ASSERT_FALSE(b->WaitForLine({"msg", QString::number(g_nMyPlayerNumber),
                                     veld::codes::kSendChatMsg, "", "", marker})
                         .isEmpty());
    }
    int StatsMessagesAtB() const {
        return b->CountLines(
            {"msg", QString::number(g_nMyPlayerNumber), veld::codes::kPlayerAllStats});
    }

    std::unique_ptr<PeerProcess> b;
};

TEST_F(TwoCopies, AnEditOnTheSheetReachesTheOtherRegistryOnceAndNeverItsDatabase) {
    // Joining may already have brought stats records, so the tests compare with this count and not
    // with zero.
    const int before = StatsMessagesAtB();
    // The answer is queued before the click because the click asks for the new name while it is
    // being handled.
    dialogs->QueueInput(QStringLiteral("Brother Kell"));
    sheet->cmdChangeName->click();
    TypeAndLeave(1, QStringLiteral("15"));
    Sync(QStringLiteral("after the edits"));
    EXPECT_EQ(StatsMessagesAtB(), before + 2) << "one record per committed edit";

    // The dump is repeated until the character's GUID turns up among b's "char" lines. That stops
    // at the first match, so the loop below still has to count the copies to catch a duplicate.
    const QList<QStringList> chars = Select(b->DumpUntil([&](const auto& dump) {
        for (const QStringList& c : Select(dump, "char"))
            if (c.value(1) == character->sGUID)
                return true;
        return false;
    }),
                                            "char");
    int copies = 0;
    for (const QStringList& c : chars)
        if (c.value(1) == character->sGUID) {
            ++copies;
            EXPECT_EQ(c.value(0), QString::number(g_nMyPlayerNumber));
            EXPECT_EQ(c.value(2), QStringLiteral("Brother Kell"));
        }
    EXPECT_EQ(copies, 1);

    // The received character is in b's registry by now, so finding Zork alone in its database
    // shows that the record was not stored there.
    const QList<QStringList> stored = Select(Ask(QStringLiteral("dbchars")), "dbchar");
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].value(1), QStringLiteral("Zork"));
}

TEST_F(TwoCopies, ABoxLeftUnchangedOrWithLettersSendsNothing) {
    const int before = StatsMessagesAtB();
    TypeAndLeave(1, QStringLiteral("10"));
    TypeAndLeave(1, QStringLiteral("ten"));
    // Without the marker the count below could be read before a wrongly sent record had arrived,
    // and the test would pass by being early.
    Sync(QStringLiteral("nothing before this"));
    EXPECT_EQ(StatsMessagesAtB(), before);
}

} // namespace
