// The replay ring and its file: escaping, the save schedule, wrapping, bounds.
#include "chat/replayring.h"
#include "chat/replaywriter.h"
#include "platform/dialogs.h"
#include "platform/wholefile.h"
#include "platform/writefailure.h"
#include "tests/core/programfolder.h"
#include "tests/support/raised.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>

namespace {

using veld::chat::ReplayRing;

class Replay : public ProgramFolder {
protected:
    QString file() const { return path(QStringLiteral("Replay.DAT")); }
};

TEST_F(Replay, EscapesRoundTripAndTheWordsThemselvesComeBackAsCharacters) {
    const struct {
        QString shown;
        QString stored;
    } cases[] = {
        {"say \"hi\"", "say <PAREN>hi<PAREN>"},
        {"a\r\nb", "a<VBCR><VBLF>b"},
        {"{\\rtf1 x,y}", "{\\rtf1 x,y}"},
        {"\"\r\n", "<PAREN><VBCR><VBLF>"},
        {"\n{\\rtf1\r\n\\par x}\r", "<VBLF>{\\rtf1<VBCR><VBLF>\\par x}<VBCR>"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(veld::chat::EscapeReplayField(c.shown), c.stored);
        EXPECT_EQ(veld::chat::UnescapeReplayField(c.stored), c.shown);
    }
    EXPECT_EQ(veld::chat::UnescapeReplayField(QStringLiteral("<PAREN><VBLF>")), "\"\n");
}

// Every line stored makes the file due (the room writes it within a second),
// but not the lines read from the file.
TEST_F(Replay, ASaveIsDueAfterEveryLineButNotWhileLoading) {
    ReplayRing ring;
    for (int i = 1; i <= 25; ++i)
        EXPECT_TRUE(
            ring.AddLineToReplay(QStringLiteral("N: "), QStringLiteral("m%1").arg(i), false))
            << i;
    ReplayRing loading;
    for (int i = 1; i <= 10; ++i)
        EXPECT_FALSE(loading.AddLineToReplay(QString(), QStringLiteral("m"), true));
}

TEST_F(Replay, AfterAHundredLinesTheOldestIsOverwrittenAndTheFileHoldsTheLastOnesOldestFirst) {
    ReplayRing ring;
    for (int i = 1; i <= 105; ++i)
        ring.AddLineToReplay(QString(), QStringLiteral("m%1").arg(i), false);
    EXPECT_EQ(ring.At(0).sMsg, QStringLiteral("m101"));
    ASSERT_TRUE(ring.Save(file(), 3));
    EXPECT_EQ(read(QStringLiteral("Replay.DAT")),
              QStringLiteral("\"\",\"m103\"\r\n\"\",\"m104\"\r\n\"\",\"m105\"\r\n"));
    ASSERT_TRUE(ring.Save(file(), 0));
    EXPECT_EQ(read(QStringLiteral("Replay.DAT")), QString()) << "zero lines empty the file";
}

TEST_F(Replay, BlankEntriesAreNeitherWrittenNorReplayed) {
    ReplayRing ring;
    ring.AddLineToReplay(QStringLiteral("  "), QStringLiteral(" "), false);
    ring.AddLineToReplay(QStringLiteral("  "), QStringLiteral("kept"), false);
    EXPECT_EQ(ring.LastLines(50).size(), 1u);
    EXPECT_EQ(ring.LastLines(50)[0].sName, QStringLiteral("  ")) << "remembered with its blanks";
}

// The file holds each line escaped, whether it came from the room or from an
// earlier file; a line of line breaks only is no blank line once escaped.
TEST_F(Replay, TheFileHoldsEveryLineEscapedOnceWhereverItCameFrom) {
    write(QStringLiteral("Replay.DAT"),
          QStringLiteral("\"Old: \",\"said <PAREN>x<PAREN><VBCR><VBLF>\"\r\n"));
    ReplayRing ring;
    ring.Load(file());
    ring.AddLineToReplay(QStringLiteral("Kara: "), QStringLiteral("{\\rtf1 \"hi\"\r\n\\par}"),
                         false);
    ring.AddLineToReplay(QString(), QStringLiteral("\r\n"), false);
    ring.AddLineToReplay(QStringLiteral(" \t"), QStringLiteral(" "), false);
    EXPECT_EQ(ring.LastLines(50).size(), 3u);
    ASSERT_TRUE(ring.Save(file(), 50));
    EXPECT_EQ(read(QStringLiteral("Replay.DAT")),
              QStringLiteral("\"Old: \",\"said <PAREN>x<PAREN><VBCR><VBLF>\"\r\n"
                             "\"Kara: \",\"{\\rtf1 <PAREN>hi<PAREN><VBCR><VBLF>\\par}\"\r\n"
                             "\"\",\"<VBCR><VBLF>\"\r\n"));
    ReplayRing again;
    again.Load(file());
    EXPECT_EQ(veld::chat::UnescapeReplayField(again.LastLines(50)[1].sMsg),
              QStringLiteral("{\\rtf1 \"hi\"\r\n\\par}"));
}

TEST_F(Replay, LoadingReadsEveryRecordAndKeepsTheLastHundred) {
    QString text;
    for (int i = 1; i <= 130; ++i)
        text += QStringLiteral("\"P%1: \",\"m%1\"\r\n").arg(i);
    write(QStringLiteral("Replay.DAT"), text);
    ReplayRing ring;
    ring.Load(file());
    EXPECT_EQ(ring.Next(), 30);
    const auto last = ring.LastLines(100);
    ASSERT_EQ(last.size(), 100u);
    EXPECT_EQ(last.front().sMsg, QStringLiteral("m31"));
    EXPECT_EQ(last.back().sName, QStringLiteral("P130: "));
}

TEST_F(Replay, AMissingOrEmptyFileReadsAsNoneAndABrokenRecordRaises) {
    ReplayRing ring;
    ring.Load(file());
    write(QStringLiteral("Replay.DAT"), QString());
    ring.Load(file());
    EXPECT_EQ(ring.Next(), 0);
    for (const char* broken : {"\"only one\"\r\n", "\"a\",\"never closed\r\n"}) {
        write(QStringLiteral("Replay.DAT"),
              QStringLiteral("\"ok\",\"fine\"\r\n") + QString::fromLatin1(broken));
        ReplayRing r;
        EXPECT_EQ(Raised([&] { r.Load(file()); }), std::optional<long>(-1)) << broken;
        EXPECT_EQ(r.Next(), 1) << "the records before it stay";
    }
}

// A save cut short at any point (the write, the sync, the rename), whether its
// call fails or the program stops right there, leaves the file of the save
// before it whole; the next save that runs through leaves its own file whole.
TEST_F(Replay, ASaveCutShortAtAnyPointLeavesTheOldFileOrTheNewOneWhole) {
    using veld::ReplaceFault;
    using veld::ReplaceStage;
    const auto records = [](const char* word, int n) {
        QString text;
        for (int i = 1; i <= n; ++i)
            text += QStringLiteral("\"%1 %2: \",\"{\\rtf1 line %2\\par}\"\r\n").arg(word).arg(i);
        return text;
    };
    // Longer and shorter than the file it replaces: both are how a tail was left.
    const QString old = records("old", 49);
    for (const QString& next : {records("new", 10), records("new", 80)}) {
        for (const ReplaceStage stage :
             {ReplaceStage::Write, ReplaceStage::Sync, ReplaceStage::Rename}) {
            for (const ReplaceFault fault : {ReplaceFault::Fail, ReplaceFault::Stop}) {
                SCOPED_TRACE(testing::Message()
                             << "stage " << static_cast<int>(stage) << " fault "
                             << static_cast<int>(fault) << " lines " << next.count(u'\n'));
                write(QStringLiteral("Replay.DAT"), old);
                veld::SetReplaceFaultForTests(
                    [&](ReplaceStage at) { return at == stage ? fault : ReplaceFault::None; });
                veld::chat::ReplayWriter writer;
                writer.Write(file(), next);
                EXPECT_FALSE(writer.Wait());
                veld::SetReplaceFaultForTests({});
                EXPECT_EQ(read(QStringLiteral("Replay.DAT")), old);
                ReplayRing ring;
                ring.Load(file());
                EXPECT_EQ(ring.Next(), 49);

                writer.Write(file(), next);
                EXPECT_TRUE(writer.Wait());
                EXPECT_EQ(read(QStringLiteral("Replay.DAT")), next);
                // A failed call cleans up after itself; only a stop leaves its
                // temporary file, never under the file's own name.
                const QStringList left =
                    QDir(g_sAppPath).entryList({QStringLiteral("Replay.DAT.*")}, QDir::Files);
                EXPECT_EQ(left.size(), fault == ReplaceFault::Stop ? 1 : 0)
                    << left.join(u' ').toStdString();
                for (const QString& name : left)
                    QFile::remove(path(name));
            }
        }
    }
}

// A replaced file keeps the permissions of the one it replaces.
TEST_F(Replay, AReplacedFileKeepsItsPermissions) {
    write(QStringLiteral("Replay.DAT"), QStringLiteral("\"\",\"x\"\r\n"));
    const auto perms = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                       QFileDevice::WriteGroup | QFileDevice::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(file(), perms));
    ASSERT_TRUE(veld::ReplaceFileWhole(file(), "\"\",\"y\"\r\n"));
    EXPECT_EQ(QFile::permissions(file()) & 0x7077, perms & 0x7077);
}

// Files that were not written whole, as the old in-place writer left them
// after a stop: new records followed by the old file's tail, a write cut
// halfway, a last record without its end. None of them is shown as history:
// loading raises (the room says so) and keeps only the records before the
// damage.
TEST_F(Replay, AFileNotWrittenWholeIsRefusedAtTheFirstDamagedRecord) {
    const struct {
        const char* text;
        int kept;
    } cases[] = {
        // The old tail begins inside a record: its speaker lost, quotes odd.
        {"\"A: \",\"new 1\"\r\n\"A: \",\"new 2\"\r\nd 43\\par}\"\r\n\"B: \",\"old 44\"\r\n", 2},
        // ... or inside the speaker, quotes even.
        {"\"A: \",\"new 1\"\r\nrn: \",\"old 43\"\r\n\"B: \",\"old 44\"\r\n", 1},
        // A write cut halfway: half a new record runs into an old one.
        {"\"A: \",\"new 1\"\r\n\"A: \",\"ne\"B: \",\"old 12\"\r\n", 1},
        // The file ends inside its last record.
        {"\"A: \",\"new 1\"\r\n\"A: \",\"new", 1},
        {"\"A: \",\"new 1\"\r\n\"A: \",\"", 1},
        {"\"A: \",\"new 1\"\r\n\"A: \"", 1},
        // A record with a field too many, a line break alone, a blank line.
        {"\"A: \",\"new 1\",\"x\"\r\n", 0},
        {"\"A: \",\"new 1\"\n\"A: \",\"new 2\"\r\n", 0},
        {"\"A: \",\"new 1\"\r\n\r\n", 1},
    };
    for (const auto& c : cases) {
        write(QStringLiteral("Replay.DAT"), QString::fromLatin1(c.text));
        ReplayRing ring;
        EXPECT_EQ(Raised([&] { ring.Load(file()); }), std::optional<long>(-1)) << c.text;
        EXPECT_EQ(ring.Next(), c.kept) << c.text;
    }
    // Whole files of records with commas, braces and escape words read as written.
    write(
        QStringLiteral("Replay.DAT"),
        QStringLiteral("\"A, the bold: \",\"{\\rtf1 a,b <PAREN>c<PAREN>\\par}\"\r\n\"\",\"\"\r\n"));
    ReplayRing ring;
    ring.Load(file());
    ASSERT_EQ(ring.Next(), 2);
    EXPECT_EQ(ring.At(0).sName, QStringLiteral("A, the bold: "));
    EXPECT_EQ(ring.At(0).sMsg, QStringLiteral("{\\rtf1 a,b <PAREN>c<PAREN>\\par}"));
}

// A last record that lacks only its line end, or the LF of it (a file that
// another program wrote), is whole: read with the others and written again
// by the next save with its end.
TEST_F(Replay, ALastRecordLackingOnlyItsLineEndIsReadWhole) {
    for (const char* end : {"", "\r"}) {
        SCOPED_TRACE(testing::Message() << "ends with " << static_cast<int>(qstrlen(end)));
        write(QStringLiteral("Replay.DAT"),
              QStringLiteral("\"A: \",\"{\\rtf1 one\\par}\"\r\n\"B: \",\"{\\rtf1 two\\par}\"") +
                  QString::fromLatin1(end));
        ReplayRing ring;
        ring.Load(file());
        ASSERT_EQ(ring.Next(), 2);
        EXPECT_EQ(ring.At(1).sName, QStringLiteral("B: "));
        EXPECT_EQ(ring.At(1).sMsg, QStringLiteral("{\\rtf1 two\\par}"));
        ASSERT_TRUE(ring.Save(file(), 50));
        EXPECT_EQ(
            read(QStringLiteral("Replay.DAT")),
            QStringLiteral("\"A: \",\"{\\rtf1 one\\par}\"\r\n\"B: \",\"{\\rtf1 two\\par}\"\r\n"));
    }
}

// Saves after saves keep the bytes of lines already written: every save still
// holds exactly the file text of its lines, also once the ring has wrapped and
// a position holds a new line with the very text of the old one, and for
// lines that come with no serial of a ring.
TEST_F(Replay, KeptRecordsGiveEverySaveTheFileTextOfItsOwnLines) {
    ReplayRing ring;
    veld::chat::ReplayRecords records;
    const auto check = [&](int xLines, const char* when) {
        const auto lines = ring.LastLines(xLines);
        EXPECT_EQ(records.FileBytes(lines), ReplayRing::FileText(lines).toUtf8()) << when;
    };
    for (int i = 1; i <= 250; ++i) {
        // Every seventh line has the text of an earlier one.
        const QString msg = i % 7 == 0 ? QStringLiteral("{\\rtf1 same \"%1\"\r\n}").arg(i % 3)
                                       : QStringLiteral("{\\rtf1 m%1 \u00e9\r\n}").arg(i);
        if (ring.AddLineToReplay(QStringLiteral("P%1: ").arg(i % 4), msg, false))
            check(i % 20 == 0 ? 100 : 50, "at a due save");
    }
    check(3, "fewer lines");
    check(100, "more lines again");
    check(0, "none");

    const std::vector<veld::chat::ReplayLine> bare = {
        {QStringLiteral("A: "), QStringLiteral("one")},
        {QStringLiteral("B: "), QStringLiteral("two \"2\"")},
    };
    EXPECT_EQ(records.FileBytes(bare), ReplayRing::FileText(bare).toUtf8());
}

TEST_F(Replay, TheReplayedLineCountIsBoundedToTheRing) {
    EXPECT_EQ(veld::chat::ClampReplayXLines(-3), 0);
    EXPECT_EQ(veld::chat::ClampReplayXLines(50), 50);
    EXPECT_EQ(veld::chat::ClampReplayXLines(1000), 100);
}

} // namespace

namespace {

// The writer's thread: writes land in the order asked, whole. A failure is
// told to whoever waits next, with its reason, and said to the user once
// (an error log line and a box naming the file) until a write of that file
// works again, whether anyone waits or not.
TEST_F(Replay, TheWriterWritesInOrderAndSaysAFailureOnceUntilAWriteWorks) {
    veld::ScopedScriptedDialogs dialogs;
    veld::ForgetWriteFailuresForTests();
    veld::chat::ReplayWriter writer;
    const QString other = path(QStringLiteral("Other.DAT"));
    for (int i = 1; i <= 50; ++i) {
        writer.Write(file(), QStringLiteral("replay %1\r\n").arg(i));
        writer.Write(other, QStringLiteral("other %1\r\n").arg(i));
    }
    EXPECT_TRUE(writer.Wait());
    EXPECT_EQ(read(QStringLiteral("Replay.DAT")), QStringLiteral("replay 50\r\n"));
    EXPECT_EQ(read(QStringLiteral("Other.DAT")), QStringLiteral("other 50\r\n"));
    EXPECT_TRUE(dialogs->asked().empty());

    const auto boxes = [&] { return static_cast<int>(dialogs->asked().size()); };
    veld::SetReplaceFaultForTests([](veld::ReplaceStage at) {
        return at == veld::ReplaceStage::Sync ? veld::ReplaceFault::Fail : veld::ReplaceFault::None;
    });
    for (int i = 0; i < 3; ++i)
        writer.Write(file(), QStringLiteral("x\r\n"));
    QString why;
    EXPECT_FALSE(writer.Wait(&why));
    EXPECT_TRUE(why.contains(QStringLiteral("cannot sync"))) << why.toStdString();
    EXPECT_TRUE(writer.Wait()) << "told once";
    ASSERT_EQ(boxes(), 1);
    EXPECT_TRUE(dialogs->asked()[0].prompt.contains(file()))
        << dialogs->asked()[0].prompt.toStdString();
    EXPECT_EQ(errorLines().filter(QStringLiteral("Replay.DAT")).size(), 1);
    // Failing again: not said again.
    writer.Write(file(), QStringLiteral("x\r\n"));
    EXPECT_FALSE(writer.Wait());
    EXPECT_EQ(boxes(), 1) << "a failure already said";
    EXPECT_EQ(read(QStringLiteral("Replay.DAT")), QStringLiteral("replay 50\r\n"));

    veld::SetReplaceFaultForTests({});
    writer.Write(file(), QStringLiteral("back\r\n"));
    EXPECT_TRUE(writer.Wait());
    veld::SetReplaceFaultForTests([](veld::ReplaceStage at) {
        return at == veld::ReplaceStage::Rename ? veld::ReplaceFault::Fail
                                                : veld::ReplaceFault::None;
    });
    // Nobody waits: said when the window's thread turns.
    writer.Write(file(), QStringLiteral("y\r\n"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return boxes() == 2; }, 5000))
        << "a write that worked lets the next failure be said";
    veld::SetReplaceFaultForTests({});
    EXPECT_FALSE(writer.Wait());
    EXPECT_EQ(read(QStringLiteral("Replay.DAT")), QStringLiteral("back\r\n"));
    veld::ForgetWriteFailuresForTests();
}

// Saves close together or far apart, each longer or shorter than the file it
// replaces: each is written whole, with nothing of the one before left over.
TEST_F(Replay, TheWriterWritesEachSaveWhetherItComesSoonOrLate) {
    veld::chat::ReplayWriter writer;
    const int pausesMs[] = {0, 0, 3, 0, 1, 5, 0, 2, 0, 4};
    for (int i = 0; i < 40; ++i) {
        const QString text = QStringLiteral("save %1 ").arg(i).repeated(i % 2 ? 3 : 40) + "\r\n";
        writer.Write(file(), text);
        if (i % 4 == 3) {
            ASSERT_TRUE(writer.Wait());
            EXPECT_EQ(read(QStringLiteral("Replay.DAT")), text) << i;
        }
        QThread::msleep(pausesMs[i % 10]);
    }
    // Written without a wait: the writer finds it all the same.
    writer.Write(file(), QStringLiteral("last\r\n"));
    QElapsedTimer waited;
    waited.start();
    while (read(QStringLiteral("Replay.DAT")) != QStringLiteral("last\r\n") &&
           waited.elapsed() < 5000)
        QThread::msleep(1);
    EXPECT_EQ(read(QStringLiteral("Replay.DAT")), QStringLiteral("last\r\n"));
}

// Ending the writer finishes what it was asked to write.
TEST_F(Replay, TheWriterFinishesItsWritesBeforeItEnds) {
    {
        veld::chat::ReplayWriter writer;
        for (int i = 1; i <= 20; ++i)
            writer.Write(file(), QStringLiteral("line %1\r\n").arg(i));
    }
    EXPECT_EQ(read(QStringLiteral("Replay.DAT")), QStringLiteral("line 20\r\n"));
}

} // namespace
