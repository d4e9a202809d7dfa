// A copy killed (kill -9) while it saves a character: the kill is timed from
// the moment the save's transaction opens its journal, after a delay that
// differs from one round to the next, and the round counts only when the
// journal is still there after the kill (the save had begun and not ended).
// Each time, the database is whole and the character is as it was before the
// save or as the save made it; the copy starts again on it.
#include "platform/database.h"
#include "tests/network/peerprocess.h"
#include "tests/scenario/killoncreate.h"
#include "tests/scenario/tableseats.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlRecord>

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>

namespace {

using veldtest::KillOnCreate;
using veldtest::Night;
using veldtest::Seat;

struct Stored {
    QString name;
    int maxHP = 0;
    int hp = 0;
    int items = 0;
    bool operator==(const Stored&) const = default;
};

void PrintTo(const Stored& s, std::ostream* out) {
    *out << s.name.toStdString() << " " << s.maxHP << "/" << s.hp << " items " << s.items;
}

// Opens the file as the next start does (a journal left behind is rolled back
// then) and answers whether it is whole, and what it holds of the character.
bool ReadBack(const QString& path, Stored& stored, QString& problem) {
    const auto db = veld::Connection::Open(path);
    const auto check = db->Select(QStringLiteral("PRAGMA integrity_check"));
    problem = check.empty() ? QStringLiteral("no answer") : check.front().value(0).toString();
    const auto rows = db->Select(QStringLiteral("SELECT CharacterID, Name, MaxHP, HP FROM "
                                                "CharacterInfo"));
    if (rows.size() == 1) {
        stored.name = rows.front().value(1).toString().trimmed();
        stored.maxHP = rows.front().value(2).toInt();
        stored.hp = rows.front().value(3).toInt();
        stored.items = db->Select(QStringLiteral("SELECT COUNT(*) FROM CharacterItems WHERE "
                                                 "CharacterID = ?"),
                                  {rows.front().value(0)})
                           .front()
                           .value(0)
                           .toInt();
    }
    db->Close();
    return problem == QStringLiteral("ok") && rows.size() == 1;
}

// A character with many items, so that its save writes many rows.
void GiveItems(const QString& path, int count) {
    const auto db = veld::Connection::Open(path);
    const int id = db->Select(QStringLiteral("SELECT CharacterID FROM CharacterInfo"))
                       .front()
                       .value(0)
                       .toInt();
    veld::TransactionGuard tx(*db);
    for (int i = 0; i < count; ++i)
        db->Execute(QStringLiteral("INSERT INTO CharacterItems (CharacterID, DetectsAsMagic, "
                                   "IdentifiedName, UnIdentifiedName) VALUES (?, 0, ?, ?)"),
                    {id, QStringLiteral("Arrow %1").arg(i), QStringLiteral("Arrow")});
    tx.Commit();
    db->Close();
}

TEST(KilledSave, AKillInsideACharacterSaveLeavesTheDatabaseWholeAndTheCharacterBeforeOrAfter) {
    Seat s;
    s.account = QStringLiteral("Ann");
    s.password = QStringLiteral("ann secret");
    veldtest::LayOutProgramFolder(s.folder.path());
    const QString players = s.folder.filePath(QStringLiteral("Players"));
    const QString path = players + QStringLiteral("/Ann.PL2");
    const QString journal = QStringLiteral("Ann.PL2-journal");

    ASSERT_NO_FATAL_FAILURE(veldtest::StartCopy(s, true));
    s.peer->Send({QStringLiteral("night"), QStringLiteral("exit")});
    ASSERT_TRUE(s.peer->WaitForExit());
    constexpr int kItems = 400;
    GiveItems(path, kItems);
    Stored before;
    QString problem;
    ASSERT_TRUE(ReadBack(path, before, problem)) << problem.toStdString();

    // Delays after the journal appears, in microseconds: from at once to well
    // into the writing of the rows.
    const int delays[] = {0, 100, 300, 600, 1000, 2000, 4000, 8000};
    int inside = 0;
    int rolledBack = 0; // rounds whose journal held pages the save had changed
    const int rounds = 2 * static_cast<int>(std::size(delays));
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        ASSERT_NO_FATAL_FAILURE(veldtest::StartCopy(s, false));
        s.peer->Send({QStringLiteral("host")});
        ASSERT_FALSE(s.peer->WaitForLine(QStringList{QStringLiteral("port")}).isEmpty());
        // The edit a user makes on the sheet: a new name and new hit points,
        // each saved as it is made.
        const Stored after{QStringLiteral("Kara%1").arg(round), 20 + round, 20 + round, kItems};
        KillOnCreate killer(players, journal, static_cast<pid_t>(s.peer->Pid()),
                            std::chrono::microseconds(delays[round % std::size(delays)]));
        ASSERT_TRUE(killer.Watching());
        s.peer->Send({QStringLiteral("night"), QStringLiteral("rename"), before.name, after.name,
                      QString::number(after.hp)});
        // A loaded machine (a sanitized build beside other tests) may take a
        // while over the first save; a copy that saves nothing never ends.
        ASSERT_TRUE(s.peer->WaitForExit(60000))
            << "the edit saved nothing; the copy's last lines: " << [&] {
                   QStringList last;
                   for (const QStringList& line :
                        s.peer->Lines().mid(std::max<qsizetype>(0, s.peer->Lines().size() - 5)))
                       last << line.join(u' ');
                   return last.join(QStringLiteral(" | ")).toStdString();
               }();
        ASSERT_TRUE(killer.Killed());
        const QFileInfo left(players + u'/' + journal);
        const bool landedInside = left.exists();
        inside += landedInside ? 1 : 0;
        rolledBack += landedInside && left.size() > 0 ? 1 : 0;

        Stored found;
        ASSERT_TRUE(ReadBack(path, found, problem)) << problem.toStdString();
        // The saves of the edit in their order: the name, then the maximum
        // hit points, then the hit points.
        const Stored states[] = {before,
                                 {after.name, before.maxHP, before.hp, kItems},
                                 {after.name, after.maxHP, before.hp, kItems},
                                 after};
        EXPECT_NE(std::find(std::begin(states), std::end(states), found), std::end(states))
            << testing::PrintToString(found) << (landedInside ? " (inside a save)" : "");
        before = found;
        // A journal the reading above judged not hot (the kill came before
        // its header was written) stays behind; the database ignores it, but
        // the next save would open it instead of creating it, and the kill
        // would never be timed. It is removed, as the database could.
        if (QFileInfo::exists(players + u'/' + journal))
            ASSERT_TRUE(QFile::remove(players + u'/' + journal));
    }
    EXPECT_GE(inside, rounds / 2) << "of " << rounds << " kills, too few landed inside a save";
    EXPECT_GE(rolledBack, 1) << "no kill left a save's changes to roll back";
    // The copy starts again on the file and finds its character.
    ASSERT_NO_FATAL_FAILURE(veldtest::StartCopy(s, false));
    EXPECT_EQ(veldtest::Rows(*s.peer, QStringLiteral("SELECT COUNT(*) FROM CharacterItems")),
              QStringList{QString::number(kItems)});
}

} // namespace
