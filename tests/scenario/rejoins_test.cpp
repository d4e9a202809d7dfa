// What players meet across rejoins, restarts and hidden monsters, as a table
// of three copies plays it, each copy in its own process with its own program
// folder and player database, on 127.0.0.1: the DM (Dora, Warden) hosts, Ann
// (Kara) and Bob (Bors) join. A player's copy restarts or is kicked and
// connects again; the others go on in the windows they kept open.
#include "network/messagecodes.h"
#include "tests/network/peerprocess.h"
#include "tests/scenario/tableseats.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using veldtest::Lines;
using veldtest::Night;
using veldtest::PeerProcess;
using veldtest::Seat;
using veldtest::Select;

// Failures print texts as texts.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

class RejoinTable : public ::testing::Test {
protected:
    RejoinTable() { veldtest::SeatTheTable(dm, ann, bob); }
    void SetUp() override {
        for (Seat* s : seats()) {
            veldtest::StartCopy(*s, true);
            ASSERT_FALSE(HasFatalFailure());
        }
        port = veldtest::HostAsDM(dm);
        ASSERT_FALSE(port.isEmpty());
        ann.number = veldtest::JoinCopy(ann, port);
        bob.number = veldtest::JoinCopy(bob, port);
        ASSERT_EQ(ann.number, "2");
        ASSERT_EQ(bob.number, "3");
        for (Seat* s : seats())
            Rename(*s);
    }
    void TearDown() override {
        for (Seat* s : seats())
            if (s->peer && s->peer->Running()) {
                const QStringList errors = s->peer->Errors().mid(s->errorsSeen);
                EXPECT_EQ(errors, QStringList()) << s->account.toStdString();
            }
    }

    QList<Seat*> seats() { return {&dm, &ann, &bob}; }
    QList<PeerProcess*> copies() {
        QList<PeerProcess*> out;
        for (Seat* s : seats())
            if (s->peer && s->peer->Running())
                out << s->peer.get();
        return out;
    }

    // The account's first character takes its name and 12 hit points on the
    // sheet; every copy learns it.
    void Rename(Seat& s) {
        for (const QStringList& line : Night(*s.peer, {"rename", "NoName", s.character, "12"}))
            if (line.value(1) == "renamed")
                s.guid = line.value(2);
        ASSERT_FALSE(s.guid.isEmpty());
        EveryoneKnows(s);
    }
    // Every copy knows the seat's character (its GUID and name) as his.
    void EveryoneKnows(Seat& s) {
        for (Seat* other : seats())
            EXPECT_TRUE(KnowsCharacter(*other->peer, s.guid, s.character, s.number))
                << other->account.toStdString() << " about " << s.account.toStdString();
    }
    static bool KnowsCharacter(PeerProcess& p, const QString& guid, const QString& name,
                               const QString& owner) {
        bool known = false;
        p.DumpUntil([&](const Lines& d) {
            for (const QStringList& c : Select(d, "char"))
                known = known || (c.value(1) == guid && c.value(2) == name && c.value(0) == owner);
            return known;
        });
        return known;
    }
    // Waits until every other copy has handled what `from` sent before.
    void Settle(Seat& from, const QString& marker) {
        veldtest::Settle(*from.peer, from.number, "(" + marker + ")", copies());
    }
    // The rows of the copy's player database, each "value|value...".
    static QStringList Saved(PeerProcess& p, const QString& sql) {
        QStringList out;
        for (const QStringList& line : Night(p, {"sql", sql}))
            if (line.value(0) == "night" && line.value(1) == "row")
                out << line.mid(2).join(u'|');
        return out;
    }
    static Lines Rejoin(PeerProcess& p, const QStringList& args) {
        Lines out;
        for (const QStringList& line : veldtest::Ask(p, QStringList{"rejoin"} + args, "rejoin-end"))
            if (line.value(0) == "rejoin") {
                EXPECT_NE(line.value(1), "error") << line.join(u' ').toStdString();
                out << line;
            }
        return out;
    }
    // "in sight, value, maximum, from key, to key, to entries" per message window.
    static QList<QStringList> MessageWindows(PeerProcess& p) {
        QList<QStringList> out;
        for (const QStringList& line : veldtest::Ask(p, {"talk", "ims"}, "ims-end"))
            if (line.value(0) == "imview")
                out << line.mid(1);
        return out;
    }
    // "from text, to text, shown text" per message window.
    static QList<QStringList> ShownWindows(PeerProcess& p) {
        QList<QStringList> out;
        for (const QStringList& line : veldtest::Ask(p, {"ims"}, "ims-end"))
            if (line.value(0) == "imw")
                out << line.mid(1);
        return out;
    }
    static bool AnyWindowShows(PeerProcess& p, const QString& text) {
        return p.WaitUntil([&] {
            for (const QStringList& w : ShownWindows(p))
                if (w.value(2).contains(text))
                    return true;
            return false;
        });
    }
    // The player's copy leaves the table and comes back: restarted, or kicked
    // by the host and connected again without a restart.
    void LeaveAndComeBack(Seat& s, bool restart) {
        const QString oldNumber = s.number;
        if (restart) {
            s.peer->Kill();
            ASSERT_TRUE(s.peer->WaitForEnd());
        } else {
            dm.peer->Send({"kick", oldNumber});
            ASSERT_FALSE(s.peer->WaitForLine({"state", "0"}).isEmpty());
        }
        for (Seat* other : seats())
            if (other != &s)
                ASSERT_FALSE(other->peer->WaitForLine({"removed", oldNumber}).isEmpty());
        if (!restart) {
            // The kick is the one thing the host's and the kicked copy note.
            ExpectNoted(dm, "player " + oldNumber + " kicked by the host");
            ExpectNoted(s, "The connection to the host was closed");
        }
        if (restart) {
            veldtest::StartCopy(s, false);
            ASSERT_FALSE(HasFatalFailure());
        }
        JoinAgain(s);
    }
    // The player's copy joins again: his character, under its new GUID, is
    // known everywhere.
    void JoinAgain(Seat& s) {
        s.number = veldtest::JoinCopy(s, port);
        ASSERT_FALSE(s.number.isEmpty());
        s.peer->Send({"guid", s.character});
        s.guid = s.peer->WaitForLine(QStringList{"guid", s.character}).value(2);
        ASSERT_FALSE(s.guid.isEmpty());
        EveryoneKnows(s);
    }

    // The copy's Error.OUT gained one line, which says that.
    static void ExpectNoted(Seat& s, const QString& text) {
        QStringList noted;
        s.peer->WaitUntil([&] {
            noted = s.peer->Errors().mid(s.errorsSeen);
            return !noted.isEmpty();
        });
        ASSERT_EQ(noted.size(), 1) << s.account.toStdString();
        EXPECT_TRUE(noted[0].contains(text)) << noted[0].toStdString();
        ++s.errorsSeen;
    }
    // A message window's "To" entries ("key=text" joined by "|"): characters
    // and minions the copy knows, each with its name, the partner among them.
    static void ExpectCharactersOnly(PeerProcess& p, const QString& listed, const Seat& partner) {
        QStringList known;
        const Lines dump = p.Dump();
        for (const QStringList& c : Select(dump, "char"))
            known << c.value(1);
        for (const QStringList& m : Select(dump, "minion"))
            known << m.value(0);
        const QStringList entries = listed.split(u'|', Qt::SkipEmptyParts);
        for (const QString& entry : entries) {
            EXPECT_TRUE(known.contains(entry.section(u'=', 0, 0)))
                << "not a character or minion: " << entry.toStdString();
            EXPECT_FALSE(entry.section(u'=', 1).isEmpty()) << entry.toStdString();
        }
        EXPECT_TRUE(entries.contains(partner.guid + u'=' + partner.character))
            << listed.toStdString();
    }

    Seat dm, ann, bob;
    QString port;
};

// The DM adds a monster from the monster table to a combat map, hidden from
// the players: it reaches the other copies once, hidden, and no player's list
// of characters (message windows, rooms) ever holds it.
TEST_F(RejoinTable, AMonsterAddedToACombatMapHiddenReachesThePlayersHidden) {
    // Each player has a message window open and a room: lists that take shown minions.
    ann.peer->Send({"imsend", ann.character, bob.character, "Ready?"});
    ASSERT_TRUE(AnyWindowShows(*bob.peer, "Ready?"));
    for (Seat* s : {&ann, &bob})
        veldtest::Ask(*s->peer, {"room", "Party"}, "opened");
    Night(*dm.peer, {"menu", "mnuADND_LoadCombatMap"});
    QString map;
    for (Seat* s : seats()) {
        const Lines dump =
            s->peer->DumpUntil([](const Lines& d) { return !Select(d, "cmap").isEmpty(); });
        const QString shown = Select(dump, "cmap").value(0).value(0);
        if (map.isEmpty())
            map = shown;
        EXPECT_EQ(shown, map) << s->account.toStdString();
    }
    ASSERT_FALSE(map.isEmpty());

    const QString orc = Rejoin(*dm.peer, {"treemonster", map, "Orc"}).value(0).value(2);
    ASSERT_FALSE(orc.isEmpty());
    Settle(dm, "the orc is out");
    for (Seat* s : {&ann, &bob}) {
        SCOPED_TRACE(s->account.toStdString());
        int records = 0;
        for (const QStringList& line : s->peer->Lines())
            if (line.value(0) == "msg" && line.value(1) == dm.number &&
                line.value(2) == veld::codes::kMinionAllStats && line.value(3) == orc)
                ++records;
        EXPECT_EQ(records, 1) << "the minion's record goes out once";
        EXPECT_EQ(Rejoin(*s->peer, {"minion", orc}).value(0).mid(2), (QStringList{"1", "0"}))
            << "known, hidden, and in no list";
    }
    EXPECT_EQ(Rejoin(*dm.peer, {"minion", orc}).value(0).mid(2, 2), (QStringList{"1", "0"}));
}

// A message window left open while its partner's copy leaves and comes back:
// it picks the returning character again, its "To" list holds characters and
// minions only, and the conversation goes on in it; no second window opens.
class RejoinWithWindowOpen : public RejoinTable, public ::testing::WithParamInterface<bool> {};

TEST_P(RejoinWithWindowOpen, TheWindowPicksTheReturningCharacterAndStaysTheOnlyOne) {
    const bool restart = GetParam();
    bob.peer->Send({"imsend", bob.character, ann.character, "Are you there?"});
    ASSERT_TRUE(AnyWindowShows(*ann.peer, "Bors: Are you there?"));
    const QString oldKara = ann.guid;

    LeaveAndComeBack(ann, restart);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(ann.guid, oldKara) << "she comes back under a new GUID";

    // Bob's window: one, to the returning Kara, its list holding only
    // characters and minions.
    QList<QStringList> windows = MessageWindows(*bob.peer);
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(windows[0].value(3), bob.guid);
    EXPECT_EQ(windows[0].value(4), ann.guid) << "the window picks the returning Kara";
    ExpectCharactersOnly(*bob.peer, windows[0].value(5), ann);

    // The conversation goes on in it, both ways.
    veldtest::Ask(*bob.peer, {"talk", "imsay", "0", "Welcome back"}, "talk-done");
    EXPECT_TRUE(AnyWindowShows(*ann.peer, "Bors: Welcome back"));
    // Hers (kept through a kick, or opened by the line) lists characters only too.
    for (const QStringList& window : MessageWindows(*ann.peer))
        ExpectCharactersOnly(*ann.peer, window.value(5), bob);
    ann.peer->Send({"imsend", ann.character, bob.character, "Thanks"});
    ASSERT_TRUE(AnyWindowShows(*bob.peer, "Kara: Thanks"));
    Settle(ann, "after her answer");
    const QList<QStringList> shown = ShownWindows(*bob.peer);
    ASSERT_EQ(shown.size(), 1) << "one partner, one window";
    EXPECT_EQ(shown[0].mid(0, 2), (QStringList{bob.character, ann.character}));
    const QString text = shown[0].value(2);
    EXPECT_TRUE(text.contains("Bors: Are you there?")) << text.toStdString();
    EXPECT_TRUE(text.contains("Bors: Welcome back")) << text.toStdString();
    EXPECT_TRUE(text.contains("Kara: Thanks")) << text.toStdString();
    EXPECT_FALSE(text.contains("Not sent")) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Rejoins, RejoinWithWindowOpen, ::testing::Values(true, false),
                         [](const auto& info) {
                             return info.param ? "Restart" : "KickAndReconnect";
                         });

// After Add Character the next start offers both characters with one of them
// checked, and Connect brings it: the player has a speaker in the session.
TEST_F(RejoinTable, AfterAddCharacterTheNextStartBringsOneCharacter) {
    Night(*ann.peer, {"menu", "mnuAddCharacter"});
    EXPECT_EQ(Saved(*ann.peer, "SELECT Name FROM CharacterInfo ORDER BY CharacterID"),
              (QStringList{ann.character, "NoName"}));
    Night(*ann.peer, {"exit"});
    ASSERT_TRUE(ann.peer->WaitForEnd());
    for (Seat* other : {&dm, &bob})
        ASSERT_FALSE(other->peer->WaitForLine({"removed", ann.number}).isEmpty());
    veldtest::StartCopy(ann, false);
    ASSERT_FALSE(HasFatalFailure());

    QStringList offered;
    for (const QStringList& line : Rejoin(*ann.peer, {"offered"}))
        offered << line.value(2) + u' ' + line.value(3);
    EXPECT_EQ(offered, (QStringList{ann.character + " 1", "NoName 0"}));
    JoinAgain(ann);
}

// Hit points typed into a room and a Rest there are kept in the player's
// database when his copy stops, as the sheet's edits are.
TEST_F(RejoinTable, PointsChangedInARoomAreStoredWhenTheCopyStops) {
    veldtest::Ask(*ann.peer, {"room", "Camp"}, "opened");
    EXPECT_EQ(Rejoin(*ann.peer, {"hp", "Camp", "9"}).value(0).value(2), "9");
    EXPECT_EQ(Rejoin(*ann.peer, {"rest", "Camp"}).value(0).value(2), "10");
    Settle(ann, "after the rest");
    for (Seat* s : {&dm, &bob})
        for (const QStringList& c : Select(s->peer->Dump(), "char"))
            if (c.value(1) == ann.guid)
                EXPECT_EQ(c.value(4), "10") << s->account.toStdString();
    EXPECT_EQ(Saved(*ann.peer, "SELECT HP, MaxHP FROM CharacterInfo"), QStringList{"12|12"})
        << "a room stores nothing while it runs";

    Night(*ann.peer, {"exit"});
    ASSERT_TRUE(ann.peer->WaitForEnd());
    EXPECT_EQ(ann.peer->ExitCode(), 0);
    veldtest::StartCopy(ann, false);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Saved(*ann.peer, "SELECT HP, MaxHP FROM CharacterInfo"), QStringList{"10|12"});
}

// A priest's exceptional strength: chosen at strength 18, gone at 17 (not
// back at 18 until chosen again); every copy holds it, and Add Character
// copies it.
TEST_F(RejoinTable, AnExceptionalStrengthIsChosenAt18WhateverTheClassAndGoneBelow) {
    const QString priest = "3";
    veldtest::Ask(*ann.peer, {"class", ann.character, priest}, "classed");
    struct Step {
        const char* typed; // strength typed, or "" for the chooser's third entry
        const char* shown; // chooser editable, chooser text, stored value
        const char* held;  // the DM's copy: strength, exceptional strength
        const char* saved; // the database row: strength|exceptional strength
    };
    const Step steps[] = {
        {"18", "1  ", "18 ", "18|"},
        {"", "1 76-90 76-90", "18 76-90", "18|76-90"},
        {"17", "0  ", "17 ", "17|"},
        {"18", "1  ", "18 ", "18|"},
        {"", "1 76-90 76-90", "18 76-90", "18|76-90"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string("typed ") + step.typed);
        const QString typed = QString::fromUtf8(step.typed);
        const Lines answer = typed.isEmpty()
                                 ? Rejoin(*ann.peer, {"except", "2"})
                                 : Rejoin(*ann.peer, {"strength", ann.character, typed});
        EXPECT_EQ(answer.value(0).mid(2).join(u' '), QString::fromUtf8(step.shown));
        Settle(ann, QStringLiteral("step %1").arg(&step - steps));
        EXPECT_EQ(Rejoin(*dm.peer, {"strof", ann.character}).value(0).mid(2).join(u' '),
                  QString::fromUtf8(step.held));
        EXPECT_EQ(Saved(*ann.peer, "SELECT Strength, ExceptionalStr FROM CharacterInfo"),
                  QStringList{QString::fromUtf8(step.saved)});
    }
    Night(*ann.peer, {"menu", "mnuAddCharacter"});
    EXPECT_EQ(Saved(*ann.peer, "SELECT Name, Strength, ExceptionalStr FROM CharacterInfo "
                               "ORDER BY CharacterID"),
              (QStringList{ann.character + "|18|76-90", "NoName|18|76-90"}));
}

} // namespace
