// A character saved while another program holds a write transaction on the
// player database: the save waits for the file; released in time, it lands;
// held past the wait, the user is told in a box and nothing is dropped
// silently, and the next save lands once the file is free.
#include "characters/clscharacter.h"
#include "platform/database.h"
#include "platform/dialogs.h"
#include "platform/writefailure.h"
#include "tests/core/playerdbfolder.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Another program's hold on the file: BEGIN IMMEDIATE and a change, on a
// connection of its own on a thread of its own, until released.
class WriteHold {
public:
    explicit WriteHold(const QString& path) {
        m_thread = std::thread([this, path] {
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                            QStringLiteral("other program"));
                db.setDatabaseName(path);
                bool held = db.open();
                QSqlQuery query(db);
                held = held && query.exec(QStringLiteral("BEGIN IMMEDIATE")) &&
                       query.exec(QStringLiteral("UPDATE DBInfo SET Version = Version"));
                {
                    std::unique_lock lock(m_mutex);
                    m_held = held;
                    m_state = State::Holding;
                    m_changed.notify_all();
                    m_changed.wait(lock, [this] { return m_state == State::Releasing; });
                }
                query.exec(QStringLiteral("ROLLBACK"));
                query = QSqlQuery();
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("other program"));
        });
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_state == State::Holding; });
    }
    ~WriteHold() {
        Release();
        m_thread.join();
    }
    bool Held() const { return m_held; }
    void Release() {
        std::lock_guard lock(m_mutex);
        m_state = State::Releasing;
        m_changed.notify_all();
    }

private:
    enum class State { Starting, Holding, Releasing };
    std::mutex m_mutex;
    std::condition_variable m_changed;
    State m_state = State::Starting;
    bool m_held = false;
    std::thread m_thread;
};

class BusyDatabase : public PlayerDbFolder {
protected:
    void SetUp() override {
        PlayerDbFolder::SetUp();
        veld::ForgetWriteFailuresForTests();
        hero.sName = QStringLiteral("Kara");
        ASSERT_TRUE(hero.Save(g_oDB));
    }
    void TearDown() override {
        veld::ForgetWriteFailuresForTests();
        PlayerDbFolder::TearDown();
    }
    QString storedName() const {
        return Column(QStringLiteral("SELECT Name FROM CharacterInfo WHERE CharacterID = ?"),
                      {hero.nCharID})
            .value(0)
            .toString()
            .trimmed();
    }
    std::size_t boxes() { return (*dialogs).asked().size(); }

    veld::ScopedScriptedDialogs dialogs;
    clsCharacter hero;
};

TEST_F(BusyDatabase, ASaveWaitsForAHoldReleasedWithinTheTimeoutAndLands) {
    WriteHold hold(m_dbPath);
    ASSERT_TRUE(hold.Held());
    // The other program ends its transaction a second into the save's wait.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        hold.Release();
    });
    hero.sName = QStringLiteral("Kara the Bold");
    const bool saved = hero.Save(g_oDB);
    release.join();
    EXPECT_TRUE(saved);
    EXPECT_EQ(boxes(), 0u);
    EXPECT_EQ(storedName(), QStringLiteral("Kara the Bold"));
}

TEST_F(BusyDatabase, ASaveHeldOffPastTheTimeoutIsToldInABoxAndTheNextSaveLands) {
    {
        WriteHold hold(m_dbPath);
        ASSERT_TRUE(hold.Held());
        hero.sName = QStringLiteral("Kara the Bold");
        QElapsedTimer waited;
        waited.start();
        EXPECT_FALSE(hero.Save(g_oDB));
        EXPECT_GE(waited.elapsed(), veld::Connection::kBusyTimeoutMs - 500) << "it waited";
        ASSERT_EQ(boxes(), 1u);
        const auto& box = (*dialogs).asked().front();
        EXPECT_TRUE(box.prompt.contains(QStringLiteral("Tester.PL2"))) << box.prompt.toStdString();
        EXPECT_TRUE(box.prompt.contains(QStringLiteral("database is locked")))
            << box.prompt.toStdString();
        EXPECT_TRUE(read(QStringLiteral("Error.OUT")).contains(QStringLiteral("Tester.PL2")));
        // A second save while the file is still held adds no second box.
        EXPECT_FALSE(hero.Save(g_oDB));
        EXPECT_EQ(boxes(), 1u);
    }
    EXPECT_EQ(storedName(), QStringLiteral("Kara"));
    EXPECT_TRUE(hero.Save(g_oDB));
    EXPECT_EQ(storedName(), QStringLiteral("Kara the Bold"));
    EXPECT_EQ(boxes(), 1u);
}

} // namespace
