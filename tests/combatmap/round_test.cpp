// A whole combat round on a combat map between three copies of the program,
// each in its own process, on 127.0.0.1: the DM (Ann with Bob) fogs the map and
// places the tokens, starts combat from the map, Zed moves Zork and attacks
// Eve's Elf from the token menu, the DM goes on to the next round and ends
// combat. After every step each copy is read back: the map's grid and fog, the
// tokens, the round caption, the initiative list of the map and of the open
// chat room (texts, keys, order and marks) and the attack's report and damage.
#include "chat/initiativelist.h"
#include "tests/chat/roomcopies.h"
#include "tests/combatmap/cmcopies.h"
#include "tests/support/qtprinters.h"

#include <algorithm>

using veldtest::PeerProcess;
using veldtest::Select;
using veldtest::TokenRecord;
using namespace veld::codes;

namespace {

const QString kRoom = QStringLiteral("Tavern");

// What one copy shows of combat: its map's line ("map <guid> <frame shown>
// <round> <combat caption> <next shown>"), its room's line ("room <name>
// <caption> ..."), and the entries of both lists as "text|key|mark".
struct CombatView {
    QStringList map;
    QStringList room;
    QStringList mapList;
    QStringList roomList;
};

class CombatMapRound : public veldtest::CombatMapCopies {
protected:
    static CombatView Combat(PeerProcess& p) {
        const int from = static_cast<int>(p.Lines().size());
        p.Send({"combat", "dump"});
        p.WaitForLine(QStringList{"combat-end"}, from);
        CombatView view;
        for (int i = from; i < p.Lines().size() && p.Lines()[i].value(0) != "combat-end"; ++i) {
            const QStringList& line = p.Lines()[i];
            if (line.value(0) == "map")
                view.map = line.mid(1);
            else if (line.value(0) == "room" && line.value(1) == kRoom)
                view.room = line.mid(1);
            else if (line.value(0) == "minit")
                view.mapList << line.mid(2).join(u'|');
            else if (line.value(0) == "rinit" && line.value(1) == kRoom)
                view.roomList << line.mid(2).join(u'|');
        }
        return view;
    }
    // Reads the copy again until the condition holds (or the time is up).
    static CombatView CombatUntil(PeerProcess& p,
                                  const std::function<bool(const CombatView&)>& ok) {
        QDeadlineTimer deadline(PeerProcess::kTimeoutMs);
        CombatView view = Combat(p);
        while (!ok(view) && !deadline.hasExpired())
            view = Combat(p);
        return view;
    }

    // The last initiative that `owner` announced for the key, as `listener` heard it.
    static int Announced(PeerProcess& listener, const QString& owner, const QString& key) {
        QStringList found;
        EXPECT_TRUE(listener.WaitUntil([&] {
            for (const QStringList& l : listener.Lines())
                if (l.value(0) == "msg" && l.value(1) == owner && l.value(2) == kCharInit &&
                    l.value(3) == key)
                    found = l;
            return !found.isEmpty();
        }));
        return found.value(4).toInt();
    }
    // The list every copy must show: one entry per character and the
    // monsters', lowest initiative first, then by name, none marked unless named.
    QStringList ExpectedList(int monsters, const QString& marked = {}) {
        struct Entry {
            int initiative;
            QString name, key;
        };
        std::vector<Entry> entries{
            {Announced(*b, "1", guids["Bob"]), "Bob", guids["Bob"]},
            {Announced(*host, "2", guids["Zork"]), "Zork", guids["Zork"]},
            {Announced(*host, "3", guids["Elf"]), "Elf", guids["Elf"]},
            {monsters, "Monsters", QString()},
        };
        std::stable_sort(entries.begin(), entries.end(), [](const Entry& x, const Entry& y) {
            if (x.initiative != y.initiative)
                return x.initiative < y.initiative;
            return x.name.compare(y.name, Qt::CaseInsensitive) < 0;
        });
        QStringList out;
        for (const Entry& e : entries)
            out << veld::combat::EntryText(e.initiative, e.name) + u'|' + e.key + u'|' +
                       (e.key == marked && !marked.isEmpty() ? "1" : "0");
        return out;
    }
    // Every copy's map and room show the round and the list; the Next Rnd button
    // shows on the DM's copy alone.
    void ExpectCombatEverywhere(const QString& round, const QString& roomCaption,
                                const QStringList& list) {
        for (PeerProcess* p : all()) {
            const CombatView view = CombatUntil(*p, [&](const CombatView& v) {
                return v.mapList == list && v.roomList == list && v.map.value(2) == round;
            });
            const std::string who = p == host.get() ? "the DM" : "a player";
            EXPECT_EQ(view.map.value(1), "1") << who << ": the frame shows";
            EXPECT_EQ(view.map.value(2), round) << who;
            EXPECT_EQ(view.map.value(3), "End Combat") << who;
            EXPECT_EQ(view.map.value(4), p == host.get() ? "1" : "0") << who << ": Next Rnd";
            EXPECT_EQ(view.room.value(1), roomCaption) << who;
            EXPECT_EQ(view.mapList, list) << who;
            EXPECT_EQ(view.roomList, list) << who;
        }
    }
    // Every copy holds the DM's map: name, background, grid and fog.
    void ExpectTheDMsGridEverywhere(const QString& map) {
        const QStringList grid = Grid(*host, map);
        ASSERT_EQ(grid.size(), 5);
        for (PeerProcess* p : {b.get(), c.get()})
            EXPECT_EQ(Grid(*p, map), grid);
    }
    // Every copy holds the DM's grid and fog and these tokens.
    void ExpectTheSameMapEverywhere(const QString& map, const QStringList& tokens) {
        ExpectTheDMsGridEverywhere(map);
        ExpectTokensEverywhere(map, tokens);
    }
    // A combat command on the copy, answered "combat-done".
    static void Press(PeerProcess& p, const QString& verb) {
        const int from = static_cast<int>(p.Lines().size());
        p.Send({"combat", verb});
        ASSERT_FALSE(p.WaitForLine(QStringList{"combat-done"}, from).isEmpty())
            << verb.toStdString();
    }
    QString HitPoints(PeerProcess& p, const QString& name) {
        for (const QStringList& ch : Select(p.Dump(), "char"))
            if (ch.value(2) == name)
                return ch.value(4);
        return {};
    }
    int CharInitsOf(PeerProcess& listener, const QString& owner, const QString& key) {
        return listener.CountLines({"msg", owner, kCharInit, key});
    }
};

} // namespace

TEST_F(CombatMapRound, AFullRoundLeavesEveryCopyWithTheSameMapTokensAndList) {
    const QString map = "<CombatMap:round>";
    for (PeerProcess* p : all()) {
        ASSERT_NO_FATAL_FAILURE(LoadRules(*p));
        veldtest::OpenRoom(*p, kRoom);
        p->Send({"autodamage", "1"});
    }
    b->Send({"class", "Zork", "4"}); // a warrior
    ASSERT_EQ(b->WaitForLine(QStringList{"classed"}).value(1), guids["Zork"]);
    // The DM opens the map, places the three tokens and fogs all but the middle.
    host->Send({"send", kStartCM, map});
    host->Send({"send", kCMUpdateItem, map, guids["Bob"], TokenRecord(guids["Bob"], 60, 60)});
    host->Send({"send", kCMUpdateItem, map, guids["Zork"], TokenRecord(guids["Zork"], 180, 90)});
    host->Send({"send", kCMUpdateItem, map, guids["Elf"], TokenRecord(guids["Elf"], 330, 240)});
    ASSERT_TRUE(Cm(*host, {"fogopen", map}));
    Settle(*host, "1", "prepared");
    const int fogged = Fogged(*host, map);
    EXPECT_GT(fogged, 0);
    EXPECT_LT(fogged, 29 * 23) << "the brush cleared some blocks";
    ExpectTheDMsGridEverywhere(map);
    const QStringList placed{guids["Bob"] + " 60 60 0", guids["Zork"] + " 180 90 0",
                             guids["Elf"] + " 330 240 0"};
    ExpectTokensEverywhere(map, placed);
    const QString elfHP = HitPoints(*host, "Elf");
    for (PeerProcess* p : {b.get(), c.get()})
        ASSERT_EQ(HitPoints(*p, "Elf"), elfHP);

    // Start: every copy lists each character once with its owner's roll, and
    // the monsters with the d10 that began combat.
    Press(*host, "mapstart");
    const QStringList begun = b->WaitForLine({"msg", "1", kBeginCombat});
    ASSERT_FALSE(begun.isEmpty());
    const int monsters1 = begun.value(3).toInt();
    EXPECT_GE(monsters1, 1);
    EXPECT_LE(monsters1, 10);
    const QStringList round1 = ExpectedList(monsters1);
    ExpectCombatEverywhere("1st Round", "Chat Room      <Combat: Round 1>", round1);
    ExpectTheSameMapEverywhere(map, placed);

    // A move: Zed drags Zork; every copy has him at the same new place.
    ASSERT_TRUE(Cm(*b, {"drag", map, guids["Zork"], "60", "30"}));
    Settle(*b, "2", "moved");
    QStringList moved = placed;
    for (const QString& t : Tokens(b->Dump(), map))
        if (t.startsWith(guids["Zork"]))
            moved[1] = t;
    EXPECT_NE(moved[1], placed[1]);
    ExpectTheSameMapEverywhere(map, moved);

    // An attack from Zork's token menu on Elf: one attack message, the same
    // report and damage on every copy, Zork's entry marked in every list.
    ASSERT_TRUE(Cm(*b, {"attack", map, guids["Zork"], guids["Elf"]}));
    Settle(*b, "2", "attacked");
    const QStringList attack =
        host->WaitForLine({"msg", "2", kWhenMinionsAttack, guids["Zork"], guids["Elf"]});
    ASSERT_FALSE(attack.isEmpty());
    const QString damage = attack.value(5);
    for (PeerProcess* p : {host.get(), c.get()})
        EXPECT_EQ(p->CountLines({"msg", "2", kWhenMinionsAttack}), 1);
    const QStringList reports = [&] {
        QStringList out;
        for (const QString& line : veldtest::RoomLines(*host, kRoom))
            if (line.contains("Elf doing ") || line.contains("Elf but misses>"))
                out << line;
        return out;
    }();
    ASSERT_EQ(reports.size(), 1);
    const bool hit = reports[0].contains("Elf doing " + damage + " damage>");
    EXPECT_TRUE(hit || reports[0].contains("but misses>")) << reports[0].toStdString();
    const QString elfAfter = hit ? QString::number(elfHP.toInt() - damage.toInt()) : elfHP;
    for (PeerProcess* p : all()) {
        EXPECT_EQ(veldtest::RoomLines(*p, kRoom).filter(reports[0]).size(), 1);
        EXPECT_EQ(HitPoints(*p, "Elf"), elfAfter);
    }
    // Elf's player reads what became of his hit points behind the same report.
    EXPECT_EQ(veldtest::RoomLines(*c, kRoom)
                  .filter(reports[0] + (hit ? "     (Damage was removed from your HP)"
                                            : "     (No damage was removed from your HP)"))
                  .size(),
              1);
    ExpectTheSameMapEverywhere(map, moved);
    ExpectCombatEverywhere("1st Round", "Chat Room      <Combat: Round 1>",
                           ExpectedList(monsters1, guids["Zork"]));
    EXPECT_EQ(host->CountLines({"msg", "2", kInitCheck, guids["Zork"], "True"}), 1)
        << "the mark travels once";

    // Next: a new list everywhere, with new rolls and no marks.
    Press(*host, "mapnext");
    ASSERT_TRUE(b->WaitUntil([&] { return b->CountLines({"msg", "1", kNextRound}) == 1; }));
    ASSERT_TRUE(host->WaitUntil([&] {
        return CharInitsOf(*host, "2", guids["Zork"]) == 2 &&
               CharInitsOf(*host, "3", guids["Elf"]) == 2;
    }));
    ASSERT_TRUE(b->WaitUntil([&] {
        return CharInitsOf(*b, "1", guids["Bob"]) == 2 && CharInitsOf(*b, "1", QString()) == 2;
    }));
    int monsters2 = 0;
    for (const QStringList& l : b->Lines())
        if (l.value(0) == "msg" && l.value(1) == "1" && l.value(2) == kCharInit &&
            l.value(3).isEmpty())
            monsters2 = l.value(4).toInt();
    const QStringList round2 = ExpectedList(monsters2);
    ExpectCombatEverywhere("2nd Round", "Chat Room      <Combat: Round 2>", round2);
    ExpectTheSameMapEverywhere(map, moved);

    // End: the frame hides and the button offers "Begin Combat"; the map keeps the
    // last round's list, the room empties its own.
    Press(*host, "mapstart");
    for (PeerProcess* p : all()) {
        const CombatView view = CombatUntil(*p, [](const CombatView& v) {
            return v.map.value(1) == "0" && v.room.value(1) == "Chat Room";
        });
        EXPECT_EQ(view.map.value(1), "0");
        EXPECT_EQ(view.map.value(3), "Begin Combat");
        EXPECT_EQ(view.room.value(1), "Chat Room");
        EXPECT_EQ(view.mapList, round2);
        EXPECT_TRUE(view.roomList.isEmpty());
    }
    // Each copy rolled its own character once a round, with a room and a map open.
    Settle(*c, "3", "ended");
    EXPECT_EQ(CharInitsOf(*host, "2", guids["Zork"]), 2);
    EXPECT_EQ(CharInitsOf(*host, "3", guids["Elf"]), 2);
    EXPECT_EQ(CharInitsOf(*b, "1", guids["Bob"]), 2);

    // The same map, tokens and fog on every copy at the end, and no copy logged a fault.
    ExpectTheSameMapEverywhere(map, moved);
    for (PeerProcess* p : all())
        EXPECT_EQ(p->Errors().join(u'\n').toStdString(), "")
            << (p == host.get() ? "the DM" : "a player");
}
