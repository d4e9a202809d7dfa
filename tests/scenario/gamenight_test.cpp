// A whole game night across three copies of the program, each in its own
// process with its own program folder and player database, on 127.0.0.1: the
// DM hosts, two players join. The night runs as a table of steps; after each
// step the test looks at what every copy holds (registries, open windows,
// shown lines, database rows). A player's copy is killed and restarted in the
// middle; at the end everyone quits, and every account comes back as it was
// left, with its daily backup.
#include "combatmap/clscm_item.h"
#include "core/backup.h"
#include "core/playerdbschema.h"
#include "network/messagecodes.h"
#include "tests/network/peerprocess.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

using veldtest::PeerProcess;
using veldtest::Select;
using Lines = QList<QStringList>;

// Failures print texts as texts.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// The program folder as it is installed: the shipped files and the template.
void LayOutProgramFolder(const QString& folder) {
    const QString source = QStringLiteral(VELD_SOURCE_APPDATA);
    QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const QString to = folder + u'/' + from.mid(source.size());
        QDir().mkpath(QFileInfo(to).path());
        QFile::copy(from, to);
    }
    QDir().mkpath(folder + QStringLiteral("/Players"));
    PlayerDatabase::CreateNewDatabase(folder + QStringLiteral("/Players/Template.mdb"));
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
};

class GameNight : public ::testing::Test {
protected:
    GameNight() {
        dm.account = "Dora", dm.password = "dm secret", dm.character = "Warden";
        ann.account = "Ann", ann.password = "ann secret", ann.character = "Kara";
        bob.account = "Bob", bob.password = "bob secret", bob.character = "Bors";
        for (Seat* s : seats())
            LayOutProgramFolder(s->folder.path());
    }

public:
    QList<Seat*> seats() { return {&dm, &ann, &bob}; }

protected:
    QList<PeerProcess*> copies() { return {dm.peer.get(), ann.peer.get(), bob.peer.get()}; }

    // ---- talking to a copy -----------------------------------------------

    // Sends the command and answers its lines up to (without) the end line.
    static Lines Ask(PeerProcess& p, const QStringList& command, const QString& end) {
        const int from = static_cast<int>(p.Lines().size());
        p.Send(command);
        p.WaitForLine(QStringList{end}, from);
        Lines out;
        for (int i = from; i < p.Lines().size() && p.Lines()[i].value(0) != end; ++i)
            if (p.Lines()[i].value(0) != "msg" && p.Lines()[i].value(0) != "state")
                out << p.Lines()[i];
        return out;
    }
    // A "night ..." command; a refused one fails the step.
    static Lines Night(PeerProcess& p, const QStringList& args) {
        Lines out = Ask(p, QStringList{"night"} + args, "night-end");
        for (const QStringList& line : out)
            EXPECT_NE(line.value(1), "error") << line.join(u' ').toStdString();
        return out;
    }
    // A "dmt ..." command: its lines up to its `answer` line.
    static Lines Dmt(PeerProcess& p, const QStringList& args, const QString& answer) {
        const int from = static_cast<int>(p.Lines().size());
        p.Send(QStringList{"dmt"} + args);
        p.WaitForLine(QStringList{"dmt", answer}, from);
        return p.Lines().mid(from);
    }
    // Asks again until the answer is good or the time is up; answers the last.
    static Lines AskUntil(PeerProcess& p, const QStringList& command, const QString& end,
                          const std::function<bool(const Lines&)>& good) {
        QDeadlineTimer deadline(PeerProcess::kTimeoutMs);
        Lines out = Ask(p, command, end);
        while (!good(out) && !deadline.hasExpired())
            out = Ask(p, command, end);
        return out;
    }
    // The rows of the copy's player database.
    static QStringList Rows(PeerProcess& p, const QString& sql) {
        QStringList out;
        for (const QStringList& line : Night(p, {"sql", sql}))
            out << line.mid(2).join(u'|');
        return out;
    }
    // The lines the copy's room of that name shows (waiting until it shows `expected`).
    static QStringList RoomLines(PeerProcess& p, const QString& room,
                                 const QString& expected = {}) {
        QStringList shown;
        AskUntil(p, {"lines", room}, "lines-end", [&](const Lines& lines) {
            shown.clear();
            for (const QStringList& l : lines)
                shown << l.value(2);
            return expected.isEmpty() || shown.contains(expected);
        });
        return shown;
    }
    static QStringList RoomsOf(PeerProcess& p) {
        QStringList out;
        for (const QStringList& line : Night(p, {"rooms"}))
            out << line.value(2);
        return out;
    }
    // Every copy shows the line in the room.
    void EveryoneSees(const QString& line) {
        for (Seat* s : seats()) {
            const QStringList shown = RoomLines(*s->peer, room, line);
            EXPECT_TRUE(shown.contains(line))
                << s->account.toStdString() << " does not show " << line.toStdString() << " but:\n"
                << shown.join(u'\n').toStdString();
        }
    }
    // The characters a copy knows: GUID -> name, owner, hp, items.
    static QMap<QString, QStringList> Characters(PeerProcess& p) {
        QMap<QString, QStringList> out;
        for (const QStringList& c : Select(p.Dump(), "char"))
            out[c.value(1)] = {c.value(2), c.value(3), c.value(4), c.value(6)};
        return out;
    }

    // "bm dump": "bm open ..." or "bm none", "token ..." lines, "bm end".
    static Lines BattleMap(PeerProcess& p) {
        const int from = static_cast<int>(p.Lines().size());
        p.Send({"bm", "dump"});
        p.WaitForLine(QStringList{"bm", "end"}, from);
        Lines out;
        for (int i = from; i < p.Lines().size(); ++i)
            if (p.Lines()[i].value(0) == "bm" || p.Lines()[i].value(0) == "token")
                out << p.Lines()[i];
        return out;
    }
    // The copy shows the battle map (waiting for it).
    static bool BattleMapOpen(PeerProcess& p) {
        QDeadlineTimer deadline(PeerProcess::kTimeoutMs);
        while (BattleMap(p).value(0).value(1) != "open")
            if (deadline.hasExpired())
                return false;
        return true;
    }
    // Where the token stands on a copy ("x,y"), waiting until it stands there.
    static QString TokenAt(PeerProcess& p, const QString& guid, const QString& expected) {
        QDeadlineTimer deadline(PeerProcess::kTimeoutMs);
        QString at;
        do {
            at.clear();
            for (const QStringList& l : BattleMap(p))
                if (l.value(0) == "token" && l.value(1) == guid)
                    at = l.value(2) + u',' + l.value(3);
        } while (at != expected && !expected.isEmpty() && !deadline.hasExpired());
        return at;
    }

    // ---- a copy's life ------------------------------------------------------

    // Starts the seat's program on its folder and logs in (creating the account).
    void Start(Seat& s, bool create) {
        s.peer = std::make_unique<PeerProcess>();
        s.peer->Send({"folder", s.folder.path() + u'/'});
        Night(*s.peer, {"program", s.folder.path()});
        s.peer->Send({create ? "create" : "logon", s.account, s.password});
        ASSERT_FALSE(s.peer->WaitForLine(QStringList{"loggedin"}).isEmpty())
            << s.account.toStdString() << " could not log in";
        Night(*s.peer, {"main"});
    }
    // Joins the DM's session; answers the number the host gave.
    QString Join(Seat& s) {
        const int from = static_cast<int>(s.peer->Lines().size());
        s.peer->Send({"wantdm", "0"});
        s.peer->Send({"connect", port});
        QString number;
        s.peer->WaitUntil([&] {
            for (int i = from; i < s.peer->Lines().size(); ++i)
                if (s.peer->Lines()[i].value(0) == "added" && s.peer->Lines()[i].value(2) == "1")
                    number = s.peer->Lines()[i].value(1);
            return !number.isEmpty();
        });
        return number;
    }
    // Every copy knows these players (numbers) and no other.
    void EveryoneKnows(QStringList numbers) {
        numbers.sort();
        for (Seat* s : seats()) {
            QStringList known;
            s->peer->DumpUntil([&](const Lines& dump) {
                known.clear();
                for (const QStringList& p : Select(dump, "player"))
                    known << p.value(0);
                known.sort();
                return known == numbers;
            });
            EXPECT_EQ(known, numbers) << s->account.toStdString();
        }
    }
    // Waits until every other copy has handled all that `from` sent before.
    // The marker goes to every open room as a line of its own.
    void Settle(Seat& from, const QString& marker) {
        veldtest::Settle(*from.peer, from.number, "(" + marker + ")\\par ", copies());
    }

public:
    // ---- the steps of the night, in their order -----------------------------

    void CreateAccountsAndCharacters();
    void HostAndConnect();
    void ChatRoomWithEmotesAndInvitations();
    void PrivateMessage();
    void ButtonAndEventMacros();
    void RollAndInitiativeRound();
    void BattleMapTokens();
    void CombatMapFogAttackAndLoot();
    void ItemAndExperienceGiven();
    void OverlandMapSent();
    void FileSent();
    void PlayerKilledAndRestarted();
    void EveryoneQuits();
    void EverythingIsThereAfterRestart();

protected:
    Seat dm, ann, bob;
    QString port;
    QString room;                     // the DM's chat room
    QString combatMap;                // the DM's combat map
    QString goblin;                   // the DM's minion on it
    QMap<QString, QString> positions; // battle map tokens as the DM's copy shows them
};

void GameNight::CreateAccountsAndCharacters() {
    for (Seat* s : seats()) {
        Start(*s, true);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(QFile::exists(s->folder.filePath("Players/" + s->account + ".PL2")));
        // Create New gives the account its first character.
        EXPECT_EQ(Rows(*s->peer, "SELECT Name FROM CharacterInfo"), QStringList{"NoName"});
    }
}

void GameNight::HostAndConnect() {
    dm.peer->Send({"wantdm", "1"});
    dm.peer->Send({"host"});
    port = dm.peer->WaitForLine("port").value(1);
    ASSERT_FALSE(port.isEmpty());
    dm.number = "1";
    ann.number = Join(ann);
    bob.number = Join(bob);
    ASSERT_EQ(ann.number, "2");
    ASSERT_EQ(bob.number, "3");
    EveryoneKnows({"1", "2", "3"});
    for (Seat* s : seats())
        EXPECT_EQ(Select(s->peer->DumpUntil([](const Lines& d) {
                      return Select(d, "dm").value(0).value(0) == "1";
                  }),
                         "dm")
                      .value(0)
                      .value(0),
                  "1");

    // Online, each names his character on the sheet: every copy learns the
    // name, and only the owner's database stores it.
    for (Seat* s : seats()) {
        const Lines renamed = Night(*s->peer, {"rename", "NoName", s->character, "12"});
        s->guid = renamed.value(0).value(2);
        EXPECT_EQ(renamed.value(0).value(3), s->character);
        EXPECT_EQ(Rows(*s->peer, "SELECT Name, HP, MaxHP FROM CharacterInfo"),
                  QStringList{s->character + "|12|12"});
    }
    for (Seat* s : seats())
        for (Seat* owner : seats()) {
            QMap<QString, QStringList> known;
            s->peer->DumpUntil([&](const Lines&) {
                known = Characters(*s->peer);
                return known.value(owner->guid).mid(0, 3) ==
                       QStringList{owner->character, owner->number, "12"};
            });
            EXPECT_EQ(known.value(owner->guid).value(0), owner->character)
                << s->account.toStdString() << " about " << owner->account.toStdString();
            EXPECT_EQ(known.value(owner->guid).value(1), owner->number);
            EXPECT_EQ(known.value(owner->guid).value(2), "12");
        }
}

void GameNight::ChatRoomWithEmotesAndInvitations() {
    Night(*dm.peer, {"menu", "mnuCreateChat"});
    const QStringList rooms = RoomsOf(*dm.peer);
    ASSERT_EQ(rooms.size(), 1);
    room = rooms.first();
    for (Seat* s : {&ann, &bob}) {
        // The player answers the invitation Yes (the first button).
        dm.peer->Send({"invite", room, s->number});
        Lines shown = AskUntil(*s->peer, {"night", "rooms"}, "night-end",
                               [&](const Lines& l) { return !l.isEmpty(); });
        EXPECT_EQ(shown.value(0).value(2), room) << s->account.toStdString();
    }
    // Typed emote codes turn into their texts on every copy.
    ann.peer->Send({"say", room, ann.character, "brb"});
    EveryoneSees(ann.character + ": [Be right back]");
    bob.peer->Send({"say", room, bob.character, "gg lol"});
    EveryoneSees(bob.character + ": Good game! *laughs out loud*");
    dm.peer->Send({"say", room, dm.character, "Welcome to the Rusty Flagon"});
    EveryoneSees(dm.character + ": Welcome to the Rusty Flagon");
}

void GameNight::PrivateMessage() {
    ann.peer->Send({"imsend", ann.character, bob.character, "Meet me behind the inn"});
    Lines windows = AskUntil(*bob.peer, {"ims"}, "ims-end", [](const Lines& l) {
        return !l.isEmpty() && l.first().value(3).contains("Meet me behind the inn");
    });
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(windows[0].value(1), bob.character);
    EXPECT_EQ(windows[0].value(2), ann.character);
    Settle(ann, "after the message");
    EXPECT_TRUE(Ask(*dm.peer, {"ims"}, "ims-end").isEmpty()) << "the DM's copy opens no window";
    for (Seat* s : seats())
        for (const QString& line : RoomLines(*s->peer, room))
            EXPECT_FALSE(line.contains("behind the inn")) << "never in the room";
}

void GameNight::ButtonAndEventMacros() {
    Night(*ann.peer, {"macro", "Wave", "", "Send(\"waves to everyone\")", ann.character});
    Night(*ann.peer,
          {"macro", "Ready", "Event_CombatBegins()", "Send(\"draws her sword\")", ann.character});
    EXPECT_EQ(Rows(*ann.peer, "SELECT sMacroName FROM Macros ORDER BY sMacroName"),
              (QStringList{"Ready", "Wave"}));
    EXPECT_EQ(Rows(*ann.peer, "SELECT COUNT(*) FROM CharacterMacros"), QStringList{"2"});
    EXPECT_EQ(Rows(*bob.peer, "SELECT COUNT(*) FROM Macros"), QStringList{"0"});
    Night(*ann.peer, {"press", room, "Wave"});
    EveryoneSees(ann.character + ": waves to everyone");
    // The event macro fires when the DM begins combat (the next step).
}

void GameNight::RollAndInitiativeRound() {
    const int before = static_cast<int>(RoomLines(*dm.peer, room).size());
    Night(*bob.peer, {"roll", room, "5"}); // Str
    QStringList shown;
    for (Seat* s : seats()) {
        QStringList lines;
        AskUntil(*s->peer, {"lines", room}, "lines-end",
                 [&](const Lines& l) { return l.size() > before; });
        lines = RoomLines(*s->peer, room);
        ASSERT_GT(lines.size(), before) << s->account.toStdString();
        if (shown.isEmpty())
            shown = lines;
        EXPECT_EQ(lines.last(), shown.last()) << "every copy shows the same roll";
    }
    EXPECT_TRUE(shown.last().startsWith(bob.character)) << shown.last().toStdString();

    Ask(*dm.peer, {"combat", "start", room}, "combat-done");
    EveryoneSees(ann.character + ": draws her sword"); // her event macro
    Ask(*dm.peer, {"combat", "next", room}, "combat-done");
    Settle(dm, "after the first round");
    QString caption;
    for (Seat* s : seats()) {
        const Lines dump = Ask(*s->peer, {"combat", "dump"}, "combat-end");
        QString own;
        for (const QStringList& l : dump)
            if (l.value(0) == "room" && l.value(1) == room)
                own = l.value(2);
        EXPECT_FALSE(own.isEmpty()) << s->account.toStdString();
        if (caption.isEmpty())
            caption = own;
        EXPECT_EQ(own, caption) << s->account.toStdString() << " shows another round";
    }
    // The round is over: the DM ends combat, so no minion acts on its own later.
    Ask(*dm.peer, {"combat", "start", room}, "combat-done");
}

void GameNight::BattleMapTokens() {
    Night(*dm.peer, {"menu", "mnuLoadBM"});
    for (Seat* s : seats())
        EXPECT_TRUE(BattleMapOpen(*s->peer)) << s->account.toStdString();
    ann.peer->Send({"bm", "drop", ann.guid, "1500", "900"});
    bob.peer->Send({"bm", "drop", bob.guid, "3000", "1200"});
    // Every copy shows both tokens where their players dropped them.
    for (Seat* player : {&ann, &bob}) {
        QString dropped;
        QDeadlineTimer deadline(PeerProcess::kTimeoutMs);
        do
            dropped = TokenAt(*player->peer, player->guid, {});
        while ((dropped.isEmpty() || dropped == "0,0") && !deadline.hasExpired());
        ASSERT_FALSE(dropped.isEmpty()) << player->account.toStdString();
        positions[player->guid] = dropped;
        for (Seat* s : seats())
            EXPECT_EQ(TokenAt(*s->peer, player->guid, dropped), dropped)
                << s->account.toStdString() << " about " << player->account.toStdString();
    }
}

QString TokenRecord(const QString& guid, int x, int y) {
    clsCM_Item token;
    token.SetGUID(guid);
    token.SetX(x);
    token.SetY(y);
    token.SetWidth(30);
    token.SetHeight(30);
    return token.Serialize();
}

void GameNight::CombatMapFogAttackAndLoot() {
    using namespace veld::codes;
    combatMap = "<CombatMap:night>";
    const int from = static_cast<int>(dm.peer->Lines().size());
    dm.peer->Send({"dmt", "minion", "Goblin", "400", "100", "30"});
    goblin = dm.peer->WaitForLine(QStringList{"dmt", "minion"}, from).value(2);
    ASSERT_FALSE(goblin.isEmpty());
    dm.peer->Send({"send", kStartCM, combatMap});
    dm.peer->Send({"send", kCMUpdateItem, combatMap, ann.guid, TokenRecord(ann.guid, 100, 100)});
    dm.peer->Send({"send", kCMUpdateItem, combatMap, bob.guid, TokenRecord(bob.guid, 200, 100)});
    dm.peer->Send({"send", kCMUpdateItem, combatMap, goblin, TokenRecord(goblin, 140, 100)});
    Settle(dm, "the map is laid out");
    for (Seat* s : seats()) {
        const Lines dump =
            s->peer->DumpUntil([&](const Lines& d) { return Select(d, "cmtoken").size() == 3; });
        EXPECT_EQ(Select(dump, "cmap").value(0).value(0), combatMap) << s->account.toStdString();
        EXPECT_EQ(Select(dump, "cmtoken").size(), 3) << s->account.toStdString();
    }

    // Fog: the DM fills it; every copy shows the same fogged blocks.
    Ask(*dm.peer, {"cm", "fogfill", combatMap}, "cm-done");
    Settle(dm, "the fog is down");
    const auto fogged = [&](PeerProcess& p) {
        for (const QStringList& l : Ask(p, {"cm", "dump"}, "cm-end"))
            if (l.value(0) == "cmfog" && l.value(1) == combatMap)
                return l.value(2).toInt();
        return -1;
    };
    const int dmFog = fogged(*dm.peer);
    EXPECT_GT(dmFog, 0);
    for (Seat* s : {&ann, &bob})
        EXPECT_EQ(fogged(*s->peer), dmFog) << s->account.toStdString();

    // Ann attacks the goblin: every copy holds the goblin's new hit points.
    const auto goblinHP = [&](PeerProcess& p) {
        const int from = static_cast<int>(p.Lines().size());
        p.Send({"dmt", "minions"});
        p.WaitForLine(QStringList{"dmt", "end"}, from);
        for (int i = from; i < p.Lines().size(); ++i)
            if (p.Lines()[i].value(1) == "m" && p.Lines()[i].value(2) == goblin)
                return p.Lines()[i].value(5);
        return QString();
    };
    Ask(*ann.peer, {"cm", "attack", combatMap, ann.guid, goblin}, "cm-done");
    Settle(ann, "after the attack");
    const QString hp = goblinHP(*ann.peer);
    EXPECT_FALSE(hp.isEmpty());
    for (Seat* s : {&dm, &bob})
        EXPECT_EQ(goblinHP(*s->peer), hp) << s->account.toStdString();

    // The DM lets the goblin be looted; Bob loots its dagger into his own database.
    Night(*dm.peer, {"lootable", "Goblin", "Dagger"});
    Settle(dm, "the goblin carries a dagger");
    Ask(*bob.peer, {"cm", "loot", combatMap, bob.guid, goblin}, "cm-done");
    EXPECT_EQ(Rows(*bob.peer, "SELECT IdentifiedName FROM CharacterItems"), QStringList{"Dagger"});
    EXPECT_EQ(Night(*bob.peer, {"items", bob.character}).value(0).mid(2), QStringList{"Dagger"});
    Settle(bob, "after the loot");
    // The goblin's dagger is gone on every copy: nobody can loot it twice.
    for (Seat* s : seats())
        EXPECT_EQ(Night(*s->peer, {"items", "Goblin"}).value(0).mid(2), QStringList())
            << s->account.toStdString() << " still holds the goblin's dagger";
    EveryoneSees(bob.character + ": [loots Goblin]");
}

void GameNight::ItemAndExperienceGiven() {
    // The DM adds a longsword to his item pool and gives it to Kara, then
    // experience as he types it to both characters.
    Dmt(*dm.peer, {"refdata", QStringLiteral(VELD_SOURCE_APPDATA) + "Data/"}, "refdata");
    Dmt(*dm.peer, {"pool", "add", "Longsword"}, "pooladded");
    Dmt(*dm.peer, {"pool", "give", "Longsword", ann.character}, "poolgiven");
    const auto storedExperience = [&](Seat& s) {
        for (const QStringList& l : Dmt(*s.peer, {"items", s.character}, "end"))
            if (l.value(1) == "exp")
                return l.value(2);
        return QString();
    };
    const auto annItems = [&] {
        return Rows(*ann.peer, "SELECT IdentifiedName FROM CharacterItems ORDER BY IdentifiedName");
    };
    QDeadlineTimer deadline(PeerProcess::kTimeoutMs);
    while (annItems() != QStringList{"Longsword"} && !deadline.hasExpired())
        Settle(dm, "waiting for the gift");
    EXPECT_EQ(annItems(), QStringList{"Longsword"});
    // The pool keeps its row; Bob's copy stores nothing new.
    EXPECT_EQ(Rows(*dm.peer, "SELECT IdentifiedName FROM CharacterItems WHERE CharacterID = -1"),
              QStringList{"Longsword"});
    EXPECT_EQ(Rows(*bob.peer, "SELECT IdentifiedName FROM CharacterItems"), QStringList{"Dagger"});

    Dmt(*dm.peer, {"pool", "exp", "5,000", ann.character, bob.character}, "expgiven");
    for (Seat* s : {&ann, &bob}) {
        QDeadlineTimer expDeadline(PeerProcess::kTimeoutMs);
        while (storedExperience(*s) != "5000" && !expDeadline.hasExpired())
            Settle(dm, "waiting for the experience");
        EXPECT_EQ(storedExperience(*s), "5000") << s->account.toStdString();
    }
}

void GameNight::OverlandMapSent() {
    const Lines sent = Night(*dm.peer, {"overland", "Westmarch"});
    EXPECT_EQ(sent.value(0).value(2), "Update of map Westmarch has been sent.");
    for (Seat* s : {&ann, &bob}) {
        QStringList maps;
        QDeadlineTimer deadline(PeerProcess::kTimeoutMs);
        while ((maps = Rows(*s->peer, "SELECT sName FROM Maps")).isEmpty() &&
               !deadline.hasExpired())
            Settle(dm, "waiting for the map");
        EXPECT_EQ(maps, QStringList{"Westmarch"}) << s->account.toStdString();
    }
}

void GameNight::FileSent() {
    const QString file = dm.folder.filePath("Handout.txt");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray(50000, 'h'));
    }
    const QString kept = ann.folder.filePath("Handout from the DM.txt");
    Night(*ann.peer, {"accept", kept});
    Night(*dm.peer, {"sendfile", file, ann.number});
    ASSERT_TRUE(ann.peer->WaitUntil([&] { return QFileInfo(kept).size() == 50000; }));
}

void GameNight::PlayerKilledAndRestarted() {
    const QStringList dmLines = RoomLines(*dm.peer, room);
    const QStringList annLines = RoomLines(*ann.peer, room);
    bob.peer->Kill();
    for (Seat* s : {&dm, &ann})
        s->peer->DumpUntil([](const Lines& d) { return Select(d, "player").size() == 2; });
    // The others lose nothing but Bob: their rooms, maps and characters stay.
    for (Seat* s : {&dm, &ann}) {
        const Lines dump = s->peer->Dump();
        EXPECT_EQ(Select(dump, "player").size(), 2) << s->account.toStdString();
        EXPECT_EQ(Select(dump, "cmap").value(0).value(0), combatMap);
        EXPECT_TRUE(RoomsOf(*s->peer).contains(room));
    }
    EXPECT_TRUE(RoomLines(*dm.peer, room).mid(0, dmLines.size()) == dmLines);
    EXPECT_TRUE(RoomLines(*ann.peer, room).mid(0, annLines.size()) == annLines);

    // Bob starts again and rejoins.
    Start(bob, false);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Rows(*bob.peer, "SELECT Name FROM CharacterInfo"), QStringList{bob.character});
    EXPECT_EQ(Rows(*bob.peer, "SELECT IdentifiedName FROM CharacterItems"), QStringList{"Dagger"});
    bob.number = Join(bob);
    ASSERT_FALSE(bob.number.isEmpty());
    EveryoneKnows({"1", "2", bob.number});
    // The room invites him again, and the DM's maps open on his copy.
    const Lines rooms = AskUntil(*bob.peer, {"night", "rooms"}, "night-end",
                                 [](const Lines& l) { return !l.isEmpty(); });
    EXPECT_EQ(rooms.value(0).value(2), room);
    const Lines dump =
        bob.peer->DumpUntil([](const Lines& d) { return !Select(d, "cmap").isEmpty(); });
    EXPECT_EQ(Select(dump, "cmap").value(0).value(0), combatMap);
    // Everyone knows his character again (under the new GUID of this run); the
    // battle map shows the tokens where they stood.
    bob.peer->Send({"guid", bob.character});
    bob.guid = bob.peer->WaitForLine(QStringList{"guid", bob.character}).value(2);
    ASSERT_FALSE(bob.guid.isEmpty());
    for (Seat* s : seats()) {
        QMap<QString, QStringList> known;
        s->peer->DumpUntil([&](const Lines&) {
            known = Characters(*s->peer);
            return known.value(bob.guid).value(0) == bob.character;
        });
        EXPECT_EQ(known.value(bob.guid).value(0), bob.character) << s->account.toStdString();
    }
    ASSERT_TRUE(BattleMapOpen(*bob.peer));
    EXPECT_EQ(TokenAt(*bob.peer, ann.guid, positions.value(ann.guid)), positions.value(ann.guid));
    bob.peer->Send({"say", room, bob.character, "Back again"});
    EveryoneSees(bob.character + ": Back again");
}

void GameNight::EveryoneQuits() {
    for (Seat* s : {&bob, &ann, &dm}) {
        Night(*s->peer, {"exit"});
        EXPECT_TRUE(s->peer->WaitForEnd()) << s->account.toStdString() << " did not end";
        const QString backup = veld::DatabaseBackupPath(
            s->folder.filePath("Players/" + s->account + ".PL2"),
            s->folder.filePath("Players/Backups") + u'/', QDate::currentDate());
        EXPECT_TRUE(QFile::exists(backup)) << backup.toStdString();
    }
}

void GameNight::EverythingIsThereAfterRestart() {
    for (Seat* s : seats()) {
        Start(*s, false);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(Rows(*s->peer, "SELECT Name FROM CharacterInfo"), QStringList{s->character});
    }
    EXPECT_EQ(Rows(*ann.peer, "SELECT sMacroName FROM Macros ORDER BY sMacroName"),
              (QStringList{"Ready", "Wave"}));
    EXPECT_EQ(Rows(*ann.peer, "SELECT COUNT(*) FROM CharacterMacros"), QStringList{"2"});
    EXPECT_EQ(Rows(*bob.peer, "SELECT IdentifiedName FROM CharacterItems"), QStringList{"Dagger"});
    EXPECT_EQ(Rows(*ann.peer, "SELECT IdentifiedName FROM CharacterItems"),
              QStringList{"Longsword"});
    EXPECT_EQ(Rows(*dm.peer, "SELECT IdentifiedName FROM CharacterItems WHERE CharacterID = -1"),
              QStringList{"Longsword"});
    for (Seat* s : {&ann, &bob})
        EXPECT_EQ(Rows(*s->peer, "SELECT sName FROM Maps"), QStringList{"Westmarch"});
    EXPECT_EQ(Rows(*dm.peer, "SELECT sName FROM Maps"), QStringList{"Westmarch"});
    for (Seat* s : seats())
        Night(*s->peer, {"exit"});
}

struct Step {
    const char* name;
    void (GameNight::*run)();
};

const Step kNight[] = {
    {"accounts and characters are created", &GameNight::CreateAccountsAndCharacters},
    {"the DM hosts, the players connect", &GameNight::HostAndConnect},
    {"a chat room with emotes and invitations", &GameNight::ChatRoomWithEmotesAndInvitations},
    {"a private message", &GameNight::PrivateMessage},
    {"a button macro and an event macro", &GameNight::ButtonAndEventMacros},
    {"a roll and an initiative round", &GameNight::RollAndInitiativeRound},
    {"the battle map with a token moved by each player", &GameNight::BattleMapTokens},
    {"a combat map with fog, an attack and a loot", &GameNight::CombatMapFogAttackAndLoot},
    {"an item and experience given", &GameNight::ItemAndExperienceGiven},
    {"an overland map sent", &GameNight::OverlandMapSent},
    {"a file sent", &GameNight::FileSent},
    {"a player's copy killed and restarted", &GameNight::PlayerKilledAndRestarted},
    {"everyone quits", &GameNight::EveryoneQuits},
    {"everything is there after a restart", &GameNight::EverythingIsThereAfterRestart},
};

} // namespace

TEST_F(GameNight, FromAccountsToQuitting) {
    for (const Step& step : kNight) {
        SCOPED_TRACE(step.name);
        (this->*step.run)();
        // No copy logged an error on the way.
        for (Seat* s : seats())
            if (s->peer && s->peer->Running()) {
                const QStringList errors = s->peer->Errors();
                EXPECT_EQ(errors.mid(s->errorsSeen), QStringList()) << s->account.toStdString();
                s->errorsSeen = static_cast<int>(errors.size());
            }
        if (HasFatalFailure())
            return;
    }
}
