/*
 * Checks the daily copy of the player database into a zip archive, using real files in a program
 * folder. Each fixture test starts with Bob.PL2 as the current database and backups switched on,
 * and calls BackupPlayerDatabase with a fixed day or builds a broken setup first. The results are
 * read from the archive, the error log with its counter, and the scripted dialogs. The database
 * path, the on/off flag and the fault hook are global, so the fixture sets them before a test or
 * resets them after it.
 */
#include "core/backup.h"
#include "core/settings.h"
#include "platform/dialogs.h"
#include "platform/wholefile.h"
#include "programfolder.h"
#include "readarchive.h"
#include "tests/support/ownnamespace.h"

#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

class BackupTest : public ProgramFolder {
protected:
    void SetUp() override {
        ProgramFolder::SetUp();
        QDir().mkpath(g_sPlayersPath);
        g_bBackupDB = true;
        WriteDatabase("Bob.PL2", "first content");
    }
    // The fault hook and the flag outlive the test object. TearDown runs even after a failed
    // ASSERT, so an armed fault or a switched-off backup cannot reach the next test.
    void TearDown() override {
        veld::SetReplaceFaultForTests({});
        g_bBackupDB = true;
    }
    // Also makes the written file the current database, because BackupPlayerDatabase takes no path
    // and works from g_sPlayerDBPath. WriteOnly truncates, so a second call with the same name
    // replaces the content.
    void WriteDatabase(const QString& name, const QByteArray& content) {
        g_sPlayerDBPath = g_sPlayersPath + name;
        QFile f(g_sPlayerDBPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    const QDate day{2026, 3, 7};
    veld::ScopedScriptedDialogs dialogs;
};

// The name is the text after the last slash, cut at its first dot, then an underscore, the day as
// yyyyMMdd and .Zip. J.R.PL2 gives J, not J.R, and a name without a dot is used whole.
TEST(BackupName, BaseCutAtTheFirstDotAndTheDay) {
    struct Case {
        const char* db;
        const char* archive;
    };
    const Case cases[] = {
        {"/app/Players/Bob.PL2", "/b/Bob_20260307.Zip"},
        {"/app/Players/J.R.PL2", "/b/J_20260307.Zip"},
        {"/my app/Players/Ann Lee.PL2", "/b/Ann Lee_20260307.Zip"},
        {"/app/Players/NoDot", "/b/NoDot_20260307.Zip"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(veld::DatabaseBackupPath(QString::fromUtf8(c.db), QStringLiteral("/b/"),
                                           QDate(2026, 3, 7)),
                  QString::fromUtf8(c.archive));
}

TEST_F(BackupTest, CreatesTheFolderAndOneArchiveWithTheDatabase) {
    ASSERT_FALSE(QDir(g_sBackupsPath).exists());
    veld::BackupPlayerDatabase(day);
    const QString archive = g_sBackupsPath + QStringLiteral("Bob_20260307.Zip");
    const auto entries = ReadArchive(archive);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.value(QStringLiteral("Bob.PL2")), QByteArray("first content"));
    EXPECT_EQ(TeskErrorHandler::HandledCount(), 0);
}

TEST_F(BackupTest, SameDayReusesTheArchiveAnotherDayMakesANewOne) {
    veld::BackupPlayerDatabase(day);
    WriteDatabase(QStringLiteral("Bob.PL2"), "second content");
    // Same day, same archive name: this call must replace the entry. Adding to the archive would
    // give two entries, and skipping the work would leave the first content.
    veld::BackupPlayerDatabase(day);
    const auto sameDay = ReadArchive(g_sBackupsPath + QStringLiteral("Bob_20260307.Zip"));
    ASSERT_EQ(sameDay.size(), 1);
    EXPECT_EQ(sameDay.value(QStringLiteral("Bob.PL2")), QByteArray("second content"));

    // One day later the name ends in 20260308 and the earlier archive stays beside it. entryList
    // sorts by name, which fixes the order.
    veld::BackupPlayerDatabase(day.addDays(1));
    EXPECT_EQ(
        QDir(g_sBackupsPath).entryList(QDir::Files),
        (QStringList{QStringLiteral("Bob_20260307.Zip"), QStringLiteral("Bob_20260308.Zip")}));
}

TEST_F(BackupTest, OffDoesNothing) {
    g_bBackupDB = false;
    veld::BackupPlayerDatabase(day);
    EXPECT_FALSE(QDir(g_sBackupsPath).exists());
}

TEST_F(BackupTest, FailuresAreLoggedNeverSilent) {
    struct Case {
        QString dbPath;
        QString logged;
    };
    // The first path has no slash to cut the file name at; the second is well formed but names a
    // file that does not exist. Both must end in the log, not in an exception.
    const Case cases[] = {
        {QStringLiteral("Bob.PL2"),
         QStringLiteral("GlobalFunctions.MakeValidSaveToPath.Unable to process backup file name, "
                        "no / found in <Bob.PL2>")},
        {g_sPlayersPath + QStringLiteral("Gone.PL2"),
         QStringLiteral("GlobalFunctions.MakeValidSaveToPath.File not found <")},
    };
    int errors = 0;
    for (const Case& c : cases) {
        g_sPlayerDBPath = c.dbPath;
        veld::BackupPlayerDatabase(day);
        // The counter runs on through the test, so each row must add exactly one: 1 after the
        // first, 2 after the second.
        EXPECT_EQ(TeskErrorHandler::HandledCount(), ++errors);
        EXPECT_TRUE(read(QStringLiteral("Error.OUT")).contains(c.logged))
            << read(QStringLiteral("Error.OUT")).toStdString();
    }
    EXPECT_TRUE(QDir(g_sBackupsPath).entryList(QDir::Files).isEmpty());
}

// A backup that cannot be written (a full disk, cut short anywhere on the way)
// is told in a box that names the database and the reason, and leaves no
// archive of its own: none where there was none, the morning's one as it was.
TEST_F(BackupTest, AFailedBackupIsToldInABoxAndLeavesNoPartOfAnArchive) {
    const QString archive = g_sBackupsPath + QStringLiteral("Bob_20260307.Zip");
    for (const bool earlier : {false, true}) {
        for (const veld::ReplaceStage stage :
             {veld::ReplaceStage::Write, veld::ReplaceStage::Sync, veld::ReplaceStage::Rename}) {
            SCOPED_TRACE(testing::Message() << "stage " << static_cast<int>(stage)
                                            << (earlier ? " over the morning's archive" : ""));
            QDir(g_sBackupsPath).removeRecursively();
            WriteDatabase(QStringLiteral("Bob.PL2"), "morning");
            if (earlier)
                veld::BackupPlayerDatabase(day);
            const QByteArray before = [&] {
                QFile f(archive);
                return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            }();
            WriteDatabase(QStringLiteral("Bob.PL2"), QByteArray(200000, 'e'));
            // Armed only after the morning backup, which has to succeed. The hook fails one stage
            // and lets the others through, so each round has a single point of failure.
            veld::SetReplaceFaultForTests([stage](veld::ReplaceStage at) {
                return at == stage ? veld::ReplaceFault::Fail : veld::ReplaceFault::None;
            });
            const std::size_t asked = dialogs->asked().size();
            const int handled = TeskErrorHandler::HandledCount();
            veld::BackupPlayerDatabase(day);
            // Cleared before the checks, because the next round's morning backup and the final one
            // after the loops must run without a fault.
            veld::SetReplaceFaultForTests({});
            ASSERT_EQ(dialogs->asked().size(), asked + 1) << "one box";
            const auto& box = dialogs->asked().back();
            EXPECT_EQ(box.title, QStringLiteral("Backup Error"));
            EXPECT_TRUE(box.prompt.contains(g_sPlayerDBPath)) << box.prompt.toStdString();
            EXPECT_TRUE(box.prompt.contains(QStringLiteral("Unable to write backup archive")))
                << box.prompt.toStdString();
            EXPECT_EQ(TeskErrorHandler::HandledCount(), handled + 1);
            EXPECT_EQ(QDir(g_sBackupsPath).entryList(QDir::Files),
                      earlier ? QStringList{QStringLiteral("Bob_20260307.Zip")} : QStringList());
            if (earlier)
                EXPECT_EQ(ReadArchive(archive).value(QStringLiteral("Bob.PL2")),
                          QByteArray("morning"));
        }
    }
    // Written through, without a box.
    const std::size_t asked = dialogs->asked().size();
    // The last round left the morning's archive in place, so this also shows that a retry on the
    // same day replaces it once the fault is gone.
    veld::BackupPlayerDatabase(day);
    EXPECT_EQ(dialogs->asked().size(), asked);
    EXPECT_EQ(ReadArchive(archive).value(QStringLiteral("Bob.PL2")), QByteArray(200000, 'e'));
}

// The same on a real full disk: the backups folder is a small file system of
// its own (mounted in a namespace of the test's own) that the archive does not
// fit into.
TEST_F(BackupTest, OnAFullDiskTheBackupIsToldInABoxAndLeavesNothing) {
    bool inner = false;
    veldtest::RerunInOwnNamespace(QStringLiteral("-rm"),
                                  "BackupTest.OnAFullDiskTheBackupIsToldInABoxAndLeavesNothing",
                                  &inner);
    // Only the run that has inner set may go on to mount. HasFatalFailure is needed because an
    // ASSERT that fails inside a helper returns from that helper alone.
    if (!inner || HasFatalFailure())
        return;
    ASSERT_TRUE(QDir().mkpath(g_sBackupsPath));
    QString output;
    ASSERT_TRUE(veldtest::RunTool(QStringLiteral("mount"),
                                  {"-t", "tmpfs", "-o", "size=64k", "tmpfs", g_sBackupsPath},
                                  &output))
        << output.toStdString();
    // A database that no compression makes small.
    QByteArray content(400000, '\0');
    // The fixed seed gives the same bytes on each run. Random bytes hardly shrink, so about
    // 400,000 bytes meet 65,536 bytes of room.
    QRandomGenerator random(52);
    for (char& c : content)
        c = static_cast<char>(random.bounded(256));
    WriteDatabase(QStringLiteral("Bob.PL2"), content);
    veld::BackupPlayerDatabase(day);
    ASSERT_EQ(dialogs->asked().size(), 1u) << "one box";
    EXPECT_EQ(dialogs->asked().back().title, QStringLiteral("Backup Error"));
    EXPECT_TRUE(dialogs->asked().back().prompt.contains(QStringLiteral("No space left on device")))
        << dialogs->asked().back().prompt.toStdString();
    // Hidden is included so that a leftover temporary file with a leading dot would be seen too.
    EXPECT_EQ(QDir(g_sBackupsPath).entryList(QDir::Files | QDir::Hidden), QStringList())
        << "no part of an archive is left";
    EXPECT_TRUE(
        read(QStringLiteral("Error.OUT")).contains(QStringLiteral("No space left on device")));
    veldtest::RunTool(QStringLiteral("umount"), {g_sBackupsPath});
}

TEST_F(BackupTest, ABrokenArchiveIsReportedAndLeftAlone) {
    QDir().mkpath(g_sBackupsPath);
    QFile broken(g_sBackupsPath + QStringLiteral("Bob_20260307.Zip"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a zip archive at all");
    broken.close();
    veld::BackupPlayerDatabase(day);
    EXPECT_EQ(TeskErrorHandler::HandledCount(), 1);
    EXPECT_TRUE(read(QStringLiteral("Error.OUT"))
                    .contains(QStringLiteral("Unable to open backup archive")));
}

} // namespace
