// A whole game night across three copies of the program, each in its own
// process with its own program folder and player database, on 127.0.0.1: the
// DM hosts, two players join. The night runs as a table of steps; after each
// step the test looks at what every copy holds (registries, open windows,
// shown lines, database rows). A player's copy is killed and restarted in the
// middle; at the end everyone quits, and every account comes back as it was
// left, with its daily backup. Two more nights kill one player's copy after
// every step: the others lose nothing, he finds all he had saved, rejoins and
// is shown the open rooms and maps again, and the night goes on with him.
#include "core/backup.h"
#include "network/messagecodes.h"
#include "tests/network/peerprocess.h"
#include "tests/scenario/tableseats.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

using veldtest::Lines;
using veldtest::PeerProcess;
using veldtest::Select;

// Failures print texts as texts.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

using veldtest::Ask;
using veldtest::AskUntil;
using veldtest::Night;
using veldtest::Rows;
using veldtest::Seat;

struct Holding;

class GameNight : public ::testing::Test {
protected:
    GameNight() { veldtest::SeatTheTable(dm, ann, bob); }

public:
    QList<Seat*> seats() { return {&dm, &ann, &bob}; }

protected:
    QList<PeerProcess*> copies() { return {dm.peer.get(), ann.peer.get(), bob.peer.get()}; }

    // ---- talking to a copy -----------------------------------------------

    // A "dmt ..." command: its lines up to its `answer` line.
    static Lines Dmt(PeerProcess& p, const QStringList& args, const QString& answer) {
        const int from = static_cast<int>(p.Lines().size());
        p.Send(QStringList{"dmt"} + args);
        p.WaitForLine(QStringList{"dmt", answer}, from);
        return p.Lines().mid(from);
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

    void Start(Seat& s, bool create) { veldtest::StartCopy(s, create); }
    QString Join(Seat& s) { return veldtest::JoinCopy(s, port); }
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
    static void Quit(Seat& s);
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
    void CombatRoundShownAndEnded();
    void BattleMapTokens();
    void CombatMapFogAttackAndLoot();
    void ItemAndExperienceGiven();
    void OverlandMapSent();
    void FileSent();
    void PlayerKilledAndRestarted();
    void KillAndRejoin(Seat& victim, const std::function<void()>& justBefore = {});
    void KilledWhileReceivingAFile(Seat& victim);
    Holding Look(Seat& s);
    void EveryoneQuits();
    void EverythingIsThereAfterRestart();
    void Play(Seat* victim);

protected:
    Seat dm, ann, bob;
    QString port;
    QString room;      // the DM's chat room
    QString combatMap; // the DM's combat map
    QString goblin;    // the DM's minion on it
    Seat* cameBackDuringCombat = nullptr;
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
    port = veldtest::HostAsDM(dm);
    ASSERT_FALSE(port.isEmpty());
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
    QMap<Seat*, qsizetype> before;
    for (Seat* s : seats())
        before[s] = RoomLines(*s->peer, room).size();
    Night(*bob.peer, {"roll", room, "5"}); // Str
    QStringList shown;
    for (Seat* s : seats()) {
        AskUntil(*s->peer, {"lines", room}, "lines-end", [&](const Lines& l) {
            return l.size() > before[s] && l.last().value(2).contains(" Str Check ");
        });
        const QStringList lines = RoomLines(*s->peer, room);
        ASSERT_GT(lines.size(), before[s]) << s->account.toStdString();
        if (shown.isEmpty())
            shown = lines;
        EXPECT_EQ(lines.last(), shown.last()) << "every copy shows the same roll:\n"
                                              << lines.join(u'\n').toStdString();
    }
    EXPECT_TRUE(shown.last().startsWith(bob.character)) << shown.last().toStdString();

    Ask(*dm.peer, {"combat", "start", room}, "combat-done");
    EveryoneSees(ann.character + ": draws her sword"); // her event macro
    Ask(*dm.peer, {"combat", "next", room}, "combat-done");
}

void GameNight::CombatRoundShownAndEnded() {
    Settle(dm, "after the first round");
    const auto caption = [&](Seat& s) {
        for (const QStringList& l : Ask(*s.peer, {"combat", "dump"}, "combat-end"))
            if (l.value(0) == "room" && l.value(1) == room)
                return l.value(2);
        return QString();
    };
    // A room opened during combat follows it from the next round on; a copy
    // that came back during combat counts the rounds as the table does.
    QString round = "<Combat: Round 2>";
    if (cameBackDuringCombat) {
        Ask(*dm.peer, {"combat", "next", room}, "combat-done");
        Settle(dm, "after the next round");
        round = "<Combat: Round 3>";
    }
    const QString shown = caption(dm);
    EXPECT_TRUE(shown.endsWith(round)) << shown.toStdString();
    for (Seat* s : {&ann, &bob})
        EXPECT_EQ(caption(*s), shown) << s->account.toStdString() << " shows another round";
    // The round is over: the DM ends combat, so no minion acts on its own
    // later, and every room leaves combat.
    Ask(*dm.peer, {"combat", "start", room}, "combat-done");
    Settle(dm, "combat is over");
    for (Seat* s : seats())
        EXPECT_FALSE(caption(*s).contains("<Combat")) << s->account.toStdString();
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

void GameNight::CombatMapFogAttackAndLoot() {
    // The DM's goblin, then his "Load Combat Map...": the new map opens on every copy.
    const int from = static_cast<int>(dm.peer->Lines().size());
    dm.peer->Send({"dmt", "minion", "Goblin", "400", "100", "30"});
    goblin = dm.peer->WaitForLine(QStringList{"dmt", "minion"}, from).value(2);
    ASSERT_FALSE(goblin.isEmpty());
    Settle(dm, "the goblin is out");
    Night(*dm.peer, {"menu", "mnuADND_LoadCombatMap"});
    // The combat map a copy shows, once it shows one.
    const auto openMap = [](PeerProcess& p) {
        const Lines dump = p.DumpUntil([](const Lines& d) { return !Select(d, "cmap").isEmpty(); });
        return Select(dump, "cmap").value(0).value(0);
    };
    combatMap = openMap(*dm.peer);
    ASSERT_TRUE(combatMap.startsWith("<CombatMap:")) << combatMap.toStdString();
    for (Seat* s : {&ann, &bob})
        EXPECT_EQ(openMap(*s->peer), combatMap) << s->account.toStdString();

    // Each places what his items tree holds with "Add All Chars": the DM his
    // character and the goblin, each player his character. They all start in
    // the view's corner, so the players drag theirs apart.
    for (Seat* s : seats()) {
        Ask(*s->peer, {"cm", "addall", combatMap}, "cm-done");
        Settle(*s, "tokens placed");
    }
    Ask(*ann.peer, {"cm", "drag", combatMap, ann.guid, "0", "90"}, "cm-done");
    Ask(*bob.peer, {"cm", "drag", combatMap, bob.guid, "90", "90"}, "cm-done");
    Settle(ann, "Kara moved");
    Settle(bob, "Bors moved");
    const auto tokens = [&](PeerProcess& p) {
        QStringList out;
        for (const QStringList& t : Select(p.Dump(), "cmtoken"))
            if (t.value(0) == combatMap)
                out << t.mid(1, 3).join(u' ');
        out.sort();
        return out;
    };
    const QStringList placed = tokens(*dm.peer);
    ASSERT_EQ(placed.size(), 4) << placed.join(u'\n').toStdString();
    for (const QString& guid : {dm.guid, ann.guid, bob.guid, goblin})
        EXPECT_EQ(placed.filter(guid + u' ').size(), 1) << guid.toStdString();
    for (Seat* s : {&ann, &bob})
        EXPECT_EQ(tokens(*s->peer), placed) << s->account.toStdString();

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
    // The reference tables of the DM's own program folder.
    Dmt(*dm.peer, {"refdata", dm.folder.filePath("Data") + u'/'}, "refdata");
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

// What a copy holds: what it knows of the session and shows, and what its
// player database has saved.
struct Holding {
    QStringList players;                   // numbers
    QMap<QString, QStringList> characters; // GUID -> name, owner, hp, items
    QStringList minions;
    QMap<QString, QStringList> rooms; // name -> shown lines
    QStringList combatMaps;           // "guid name"
    QStringList combatTokens;         // "map token x y status"
    Lines battleMap;
    QStringList saved; // "table: row" of the tables a night writes
};

Holding GameNight::Look(Seat& s) {
    Holding h;
    const Lines dump = s.peer->Dump();
    for (const QStringList& p : Select(dump, "player"))
        h.players << p.value(0);
    h.players.sort();
    h.characters = Characters(*s.peer);
    for (const QStringList& m : Select(dump, "minion"))
        h.minions << m.join(u' ');
    for (const QString& name : RoomsOf(*s.peer))
        h.rooms[name] = RoomLines(*s.peer, name);
    for (const QStringList& m : Select(dump, "cmap"))
        h.combatMaps << m.value(0) + u' ' + m.value(2);
    for (const QStringList& t : Select(dump, "cmtoken"))
        h.combatTokens << t.join(u' ');
    h.combatTokens.sort();
    h.battleMap = BattleMap(*s.peer);
    for (const char* table : {"CharacterInfo", "CharacterItems", "Spells", "Macros",
                              "CharacterMacros", "Maps", "MapItems", "PlayerInfo"})
        for (const QString& row : Rows(*s.peer, QStringLiteral("SELECT * FROM ") + table))
            h.saved << table + QStringLiteral(": ") + row;
    h.saved.sort();
    return h;
}

// The victim's process dies. The others lose nothing but him; he starts
// again, finds all he had saved, rejoins (when there is a session) and is
// shown the open rooms and maps again.
void GameNight::KillAndRejoin(Seat& victim, const std::function<void()>& justBefore) {
    QList<Seat*> others;
    for (Seat* s : seats())
        if (s != &victim)
            others << s;
    QMap<Seat*, Holding> before;
    for (Seat* s : seats())
        before[s] = Look(*s);
    const QString oldNumber = victim.number;
    if (justBefore)
        justBefore();
    ASSERT_FALSE(HasFatalFailure());

    victim.peer->Kill();
    ASSERT_TRUE(victim.peer->WaitForEnd());
    QStringList remaining = before[others[0]].players;
    remaining.removeAll(oldNumber);
    if (!port.isEmpty())
        for (Seat* s : others)
            s->peer->DumpUntil(
                [&](const Lines& d) { return Select(d, "player").size() == remaining.size(); });
    for (Seat* s : others) {
        SCOPED_TRACE(s->account.toStdString() + " after " + victim.account.toStdString() +
                     " was killed");
        const Holding was = before[s];
        const Holding now = Look(*s);
        EXPECT_EQ(now.players, remaining);
        QMap<QString, QStringList> characters = was.characters;
        for (auto it = characters.begin(); it != characters.end();)
            it = it.value().value(1) == oldNumber ? characters.erase(it) : std::next(it);
        EXPECT_EQ(now.characters, characters);
        EXPECT_EQ(now.minions, was.minions);
        EXPECT_EQ(now.rooms.keys(), was.rooms.keys());
        for (const QString& name : was.rooms.keys())
            EXPECT_EQ(now.rooms.value(name).mid(0, was.rooms.value(name).size()),
                      was.rooms.value(name))
                << "the room " << name.toStdString() << " lost lines";
        EXPECT_EQ(now.combatMaps, was.combatMaps);
        EXPECT_EQ(now.combatTokens, was.combatTokens);
        // His characters leave the battle map with him; their tokens go.
        Lines battleMap = was.battleMap;
        battleMap.removeIf([&](const QStringList& l) {
            return l.value(0) == "token" && was.characters.value(l.value(1)).value(1) == oldNumber;
        });
        EXPECT_EQ(now.battleMap, battleMap);
        EXPECT_EQ(now.saved, was.saved);
    }

    Start(victim, false);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Look(victim).saved, before[&victim].saved) << "what he had saved";
    if (port.isEmpty())
        return; // no session yet
    victim.number = Join(victim);
    ASSERT_FALSE(victim.number.isEmpty());
    EveryoneKnows(remaining + QStringList{victim.number});
    victim.peer->Send({"guid", victim.character});
    victim.guid = victim.peer->WaitForLine(QStringList{"guid", victim.character}).value(2);
    ASSERT_FALSE(victim.guid.isEmpty());
    for (Seat* s : seats()) {
        QMap<QString, QStringList> known;
        s->peer->DumpUntil([&](const Lines&) {
            known = Characters(*s->peer);
            return known.value(victim.guid).value(0) == victim.character;
        });
        EXPECT_EQ(known.value(victim.guid).value(0), victim.character) << s->account.toStdString();
    }

    // He is invited into the rooms again and shown the DM's maps as they stand.
    const QStringList hisRooms = before[&victim].rooms.keys();
    const Lines rooms = AskUntil(*victim.peer, {"night", "rooms"}, "night-end",
                                 [&](const Lines& l) { return l.size() >= hisRooms.size(); });
    QStringList names;
    for (const QStringList& l : rooms)
        names << l.value(2);
    names.sort();
    EXPECT_EQ(names, hisRooms);
    const Holding dmNow = Look(dm);
    QStringList maps;
    victim.peer->DumpUntil([&](const Lines& d) {
        maps.clear();
        for (const QStringList& m : Select(d, "cmap"))
            maps << m.value(0) + u' ' + m.value(2);
        return maps == dmNow.combatMaps;
    });
    EXPECT_EQ(maps, dmNow.combatMaps);
    if (dmNow.battleMap.value(0).value(1) == "open") {
        ASSERT_TRUE(BattleMapOpen(*victim.peer));
        for (const QStringList& token : dmNow.battleMap)
            if (token.value(0) == "token" && token.value(1) != victim.guid)
                EXPECT_EQ(
                    TokenAt(*victim.peer, token.value(1), token.value(2) + u',' + token.value(3)),
                    token.value(2) + u',' + token.value(3))
                    << token.join(u' ').toStdString();
    }
    // He speaks in each room again: every copy shows one more line of his.
    const QString back = victim.character + ": Back again";
    for (const QString& name : hisRooms) {
        QMap<Seat*, qsizetype> shownBefore;
        for (Seat* s : seats())
            shownBefore[s] = RoomLines(*s->peer, name).count(back);
        victim.peer->Send({"say", name, victim.character, "Back again"});
        for (Seat* s : seats()) {
            QStringList shown;
            AskUntil(*s->peer, {"lines", name}, "lines-end", [&](const Lines& lines) {
                shown.clear();
                for (const QStringList& l : lines)
                    shown << l.value(2);
                return shown.count(back) > shownBefore[s];
            });
            EXPECT_EQ(shown.count(back), shownBefore[s] + 1)
                << s->account.toStdString() << " shows:\n"
                << shown.join(u'\n').toStdString();
        }
    }
}

// The DM sends the victim a large file; the victim's copy dies halfway. The
// DM's transfer ends and its window closes, the victim keeps no part of the
// file, and once he is back a file sent to him arrives whole.
void GameNight::KilledWhileReceivingAFile(Seat& victim) {
    const QString file = dm.folder.filePath("Atlas.bin");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_TRUE(out.resize(qint64(256) << 20)); // zeros, without filling the disk
    }
    const QString kept = victim.folder.filePath("Atlas from the DM.bin");
    const auto transferWindows = [&] {
        QStringList titles;
        for (const QStringList& l : Night(*dm.peer, {"windows"}))
            if (l.value(2) == "frmFileTransfer_3_11_0" && l.value(3) == "1")
                titles << l.value(4);
        return titles;
    };
    KillAndRejoin(victim, [&] {
        Night(*victim.peer, {"accept", kept});
        Night(*dm.peer, {"sendfile", file, victim.number});
        // Under way: the sender's window title shows the share sent.
        QString title;
        QDeadlineTimer deadline(PeerProcess::kTimeoutMs);
        do
            title = transferWindows().value(0);
        while ((!title.startsWith(u'%') || title.startsWith("%0.00 ")) && !deadline.hasExpired());
        ASSERT_TRUE(title.startsWith(u'%') && !title.startsWith("%100")) << title.toStdString();
    });
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(transferWindows().isEmpty()) << "the DM's transfer window stays open";
    QStringList left = QDir(victim.folder.path()).entryList({"Atlas*"}, QDir::Files);
    EXPECT_EQ(left, QStringList()) << "a part of the file was kept";

    // A second file, once he is back, arrives whole.
    const QString handout = dm.folder.filePath("Handout.txt");
    const QString handoutKept = victim.folder.filePath("Second handout.txt");
    Night(*victim.peer, {"accept", handoutKept});
    Night(*dm.peer, {"sendfile", handout, victim.number});
    EXPECT_TRUE(victim.peer->WaitUntil(
        [&] { return QFileInfo(handoutKept).size() == QFileInfo(handout).size(); }));
}

void GameNight::PlayerKilledAndRestarted() {
    KillAndRejoin(bob);
}

// The lines of the copy's Error.OUT, read from its folder (also once it ended).
QStringList ErrorFileLines(const Seat& s) {
    QFile file(s.folder.filePath("Error.OUT"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
}

// File -> Exit -> Yes. The copy ends by itself with status 0 (no crash, no
// sanitizer report), has made today's backup of its player file, leaves no
// lock beside it and logged nothing on the way out.
void GameNight::Quit(Seat& s) {
    SCOPED_TRACE(s.account.toStdString() + " exits");
    Night(*s.peer, {"exit"});
    ASSERT_TRUE(s.peer->WaitForEnd()) << "did not end";
    EXPECT_EQ(s.peer->ExitCode(), 0) << s.peer->ErrorOutput().toStdString();
    const QString backup =
        veld::DatabaseBackupPath(s.folder.filePath("Players/" + s.account + ".PL2"),
                                 s.folder.filePath("Players/Backups") + u'/', QDate::currentDate());
    EXPECT_TRUE(QFile::exists(backup)) << backup.toStdString();
    EXPECT_EQ(QDir(s.folder.filePath("Players")).entryList({"*.lock"}, QDir::Files | QDir::Hidden),
              QStringList());
    EXPECT_EQ(ErrorFileLines(s).mid(s.errorsSeen), QStringList());
}

// The DM leaves first, while the players are connected; what his copy says as
// it stops reaches them: his combat map closes on every player's copy. Then
// the players leave, their host gone.
void GameNight::EveryoneQuits() {
    QMap<Seat*, int> closesBefore;
    for (Seat* s : {&ann, &bob}) {
        ASSERT_FALSE(Select(s->peer->Dump(), "cmap").isEmpty())
            << s->account.toStdString() << " shows no combat map to close";
        closesBefore[s] = s->peer->CountLines({"msg", dm.number, veld::codes::kCloseBM});
    }
    Quit(dm);
    for (Seat* s : {&ann, &bob}) {
        SCOPED_TRACE(s->account.toStdString() + " after the DM left");
        EXPECT_TRUE(s->peer->WaitUntil([&] {
            return s->peer->CountLines({"removed", dm.number});
        }));
        EXPECT_EQ(s->peer->CountLines({"msg", dm.number, veld::codes::kCloseBM}),
                  closesBefore[s] + 1);
        EXPECT_EQ(Select(s->peer->Dump(), "cmap"), Lines()) << "the combat map stays open";
        // The host's going is the one thing his copy notes.
        const QStringList errors = s->peer->Errors().mid(s->errorsSeen);
        EXPECT_EQ(errors.size(), 1) << errors.join(u'\n').toStdString();
        EXPECT_TRUE(errors.value(0).contains("The connection to the host was closed"))
            << errors.value(0).toStdString();
        s->errorsSeen += static_cast<int>(errors.size());
    }
    Quit(ann);
    Quit(bob);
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
    // The DM hosts again, and leaves with no player connected; the players
    // leave without a session. Each exit ends as cleanly as the first.
    dm.peer->Send({"wantdm", "1"});
    dm.peer->Send({"host"});
    ASSERT_FALSE(dm.peer->WaitForLine("port").isEmpty());
    for (Seat* s : seats())
        Quit(*s);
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
    {"a roll, and the DM begins combat", &GameNight::RollAndInitiativeRound},
    {"every copy shows the round, and combat ends", &GameNight::CombatRoundShownAndEnded},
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

// Plays the night. With a victim, his copy is killed and restarted after
// every step that leaves the session open, instead of at one place.
void GameNight::Play(Seat* victim) {
    for (const Step& step : kNight) {
        if (victim && step.run == &GameNight::PlayerKilledAndRestarted)
            continue;
        SCOPED_TRACE(step.name);
        (this->*step.run)();
        if (!HasFatalFailure() && victim && step.run != &GameNight::EveryoneQuits &&
            step.run != &GameNight::EverythingIsThereAfterRestart) {
            SCOPED_TRACE(victim->account.toStdString() + "'s copy killed after this step");
            if (step.run == &GameNight::RollAndInitiativeRound)
                cameBackDuringCombat = victim;
            if (step.run == &GameNight::FileSent)
                KilledWhileReceivingAFile(*victim);
            else
                KillAndRejoin(*victim);
        }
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

TEST_F(GameNight, FromAccountsToQuitting) {
    Play(nullptr);
}

// Killing a player's process at any step of the night.
class GameNightKills : public GameNight, public ::testing::WithParamInterface<QString> {};

TEST_P(GameNightKills, AfterEveryStepThePlayerRejoinsAndNothingIsLost) {
    for (Seat* s : seats())
        if (s->account == GetParam())
            Play(s);
}

INSTANTIATE_TEST_SUITE_P(Players, GameNightKills, ::testing::Values("Ann", "Bob"),
                         [](const auto& info) { return info.param.toStdString(); });
