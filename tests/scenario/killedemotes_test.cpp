// A copy killed (kill -9) while Manage Emotes saves: the kill lands after
// the new file is opened and before a byte of it is written. The user's
// emotes are all there at the next start, and a save then lands.
#include "tests/network/peerprocess.h"
#include "tests/scenario/tableseats.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using veldtest::Night;
using veldtest::Seat;

QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The copy's emote count and the titles of the boxes it showed.
QStringList Emotes(Seat& s) {
    const auto lines = Night(*s.peer, {QStringLiteral("emotes")});
    return lines.isEmpty() ? QStringList() : lines.front().mid(2);
}

TEST(KilledEmoteSave, AKillBetweenTheFilesOpenAndItsWriteLeavesEveryEmote) {
    Seat s;
    s.account = QStringLiteral("Bob");
    s.password = QStringLiteral("bob secret");
    veldtest::LayOutProgramFolder(s.folder.path());
    const QString ini = s.folder.filePath(QStringLiteral("Emotes.ini"));
    QString own;
    for (int i = 1; i <= 72; ++i)
        own += QStringLiteral("\"code%1\",\"does thing %1\",\"Emote %1\"\r\n").arg(i);
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(own.toUtf8());
    }
    const QByteArray before = Bytes(ini);

    ASSERT_NO_FATAL_FAILURE(veldtest::StartCopy(s, true));
    ASSERT_EQ(Emotes(s).value(0), QStringLiteral("72"));
    Night(*s.peer, {QStringLiteral("dieatwrite")});
    s.peer->Send({QStringLiteral("night"), QStringLiteral("emote"), QStringLiteral("bow"),
                  QStringLiteral("bows deeply"), QStringLiteral("Bow")});
    ASSERT_TRUE(s.peer->WaitForExit(60000)) << "the copy did not die in its save";
    EXPECT_EQ(Bytes(ini), before) << "the old file, whole";
    // What the dead copy left: its new file, opened and empty, beside the old.
    const QStringList left =
        QDir(s.folder.path()).entryList({QStringLiteral("Emotes.ini.*")}, QDir::Files);
    ASSERT_EQ(left.size(), 1) << left.join(u' ').toStdString();
    EXPECT_EQ(QFileInfo(s.folder.filePath(left.front())).size(), 0) << "killed before its write";

    ASSERT_NO_FATAL_FAILURE(veldtest::StartCopy(s, false));
    const QStringList next = Emotes(s);
    EXPECT_EQ(next.value(0), QStringLiteral("72")) << "every emote at the next start";
    EXPECT_FALSE(next.contains(QStringLiteral("Error Loading Emotes!")));
    Night(*s.peer, {QStringLiteral("emote"), QStringLiteral("bow"), QStringLiteral("bows deeply"),
                    QStringLiteral("Bow")});
    EXPECT_EQ(Emotes(s).value(0), QStringLiteral("73"));
    EXPECT_TRUE(Bytes(ini).startsWith(before));
    Night(*s.peer, {QStringLiteral("exit")});
    EXPECT_TRUE(s.peer->WaitForExit());
}

} // namespace
