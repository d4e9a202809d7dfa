#pragma once
// The players at a table of copies: each copy of the program in its own
// process with its own program folder laid out as installed, and the commands
// that talk to it (tests/network/peer, tests/scenario/peer/nightpeer.h).

#include "tests/network/peerprocess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace veldtest {

using Lines = QList<QStringList>;

// A copy of the built program folder as it ships: the files the build lays
// out (appdata and the player template), without the executable (the copy's
// program is the test peer) and without what an earlier run wrote there.
inline void LayOutProgramFolder(const QString& folder) {
    const QString built = QStringLiteral(VELD_PROGRAM_FOLDER);
    const QString shipped = QStringLiteral(VELD_SOURCE_APPDATA);
    QDirIterator it(built, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const QString relative = from.mid(built.size());
        if (relative != QStringLiteral("Players/Template.mdb") &&
            !QFile::exists(shipped + relative))
            continue;
        const QString to = folder + u'/' + relative;
        QDir().mkpath(QFileInfo(to).path());
        QFile::copy(from, to);
    }
    QDir().mkpath(folder + QStringLiteral("/Players"));
}

// One player at the table: his account, his copy's folder and process.
struct Seat {
    QString account;
    QString password;
    QString character; // the name the account's first character is given
    QString number;    // his player number in the session
    QTemporaryDir folder;
    std::unique_ptr<PeerProcess> peer;
    QString guid;       // his character's GUID
    int errorsSeen = 0; // lines of his copy's Error.OUT already looked at
    QString lang;       // his session's LANG; empty: the test's own
};

// The table of the scenarios: Dora (Warden) the DM, Ann (Kara) and Bob
// (Bors), each with a program folder laid out as shipped.
inline void SeatTheTable(Seat& dm, Seat& ann, Seat& bob) {
    dm.account = "Dora", dm.password = "dm secret", dm.character = "Warden";
    ann.account = "Ann", ann.password = "ann secret", ann.character = "Kara";
    bob.account = "Bob", bob.password = "bob secret", bob.character = "Bors";
    for (Seat* s : {&dm, &ann, &bob})
        LayOutProgramFolder(s->folder.path());
}

// Sends the command and answers its lines up to (without) the end line.
inline Lines Ask(PeerProcess& p, const QStringList& command, const QString& end) {
    const int from = static_cast<int>(p.Lines().size());
    p.Send(command);
    p.WaitForLine(QStringList{end}, from);
    Lines out;
    for (int i = from; i < p.Lines().size() && p.Lines()[i].value(0) != end; ++i)
        if (p.Lines()[i].value(0) != QStringLiteral("msg") &&
            p.Lines()[i].value(0) != QStringLiteral("state"))
            out << p.Lines()[i];
    return out;
}
// A "night ..." command; a refused one fails the step.
inline Lines Night(PeerProcess& p, const QStringList& args) {
    Lines out = Ask(p, QStringList{QStringLiteral("night")} + args, QStringLiteral("night-end"));
    for (const QStringList& line : out)
        EXPECT_NE(line.value(1), QStringLiteral("error")) << line.join(u' ').toStdString();
    return out;
}
// Asks again until the answer is good or the time is up; answers the last.
inline Lines AskUntil(PeerProcess& p, const QStringList& command, const QString& end,
                      const std::function<bool(const Lines&)>& good) {
    QDeadlineTimer deadline(PeerProcess::kTimeoutMs);
    Lines out = Ask(p, command, end);
    while (!good(out) && !deadline.hasExpired())
        out = Ask(p, command, end);
    return out;
}
// The rows of the copy's player database.
inline QStringList Rows(PeerProcess& p, const QString& sql) {
    QStringList out;
    for (const QStringList& line : Night(p, {QStringLiteral("sql"), sql}))
        out << line.mid(2).join(u'|');
    return out;
}

// Starts the seat's program on its folder and logs in (creating the account).
inline void StartCopy(Seat& s, bool create) {
    s.peer = std::make_unique<PeerProcess>(s.lang);
    s.peer->Send({QStringLiteral("folder"), s.folder.path() + u'/'});
    Night(*s.peer, {QStringLiteral("program"), s.folder.path()});
    s.peer->Send(
        {create ? QStringLiteral("create") : QStringLiteral("logon"), s.account, s.password});
    ASSERT_FALSE(s.peer->WaitForLine(QStringList{QStringLiteral("loggedin")}).isEmpty())
        << s.account.toStdString() << " could not log in";
    Night(*s.peer, {QStringLiteral("main")});
}
// The DM's copy hosts the session as DM (player 1); answers the port it
// listens on, "" when it does not.
inline QString HostAsDM(Seat& dm) {
    dm.peer->Send({QStringLiteral("wantdm"), QStringLiteral("1")});
    dm.peer->Send({QStringLiteral("host")});
    dm.number = QStringLiteral("1");
    return dm.peer->WaitForLine(QStringLiteral("port")).value(1);
}
// Joins the session of the host listening on that port as a player; answers
// the number the host gave.
inline QString JoinCopy(Seat& s, const QString& port) {
    const int from = static_cast<int>(s.peer->Lines().size());
    s.peer->Send({QStringLiteral("wantdm"), QStringLiteral("0")});
    s.peer->Send({QStringLiteral("connect"), port});
    QString number;
    s.peer->WaitUntil([&] {
        for (int i = from; i < s.peer->Lines().size(); ++i)
            if (s.peer->Lines()[i].value(0) == QStringLiteral("added") &&
                s.peer->Lines()[i].value(2) == QStringLiteral("1"))
                number = s.peer->Lines()[i].value(1);
        return !number.isEmpty();
    });
    return number;
}

} // namespace veldtest
