// Numbers as users type them, at a table whose DM writes numbers the German
// way (LANG=de_DE.UTF-8: "1.000" is a thousand, "2,5" two and a half) and
// whose player writes them the English way, each copy in its own process with
// its own program folder, on 127.0.0.1. What a user types is read as he
// writes it; what is stored and sent is the same plain number on every copy;
// a text that is no number is told to the user who typed it.
#include "tests/network/peerprocess.h"
#include "tests/scenario/maptable.h"
#include "tests/scenario/tableseats.h"

#include <QDeadlineTimer>
#include <QHash>

#include <cmath>

#include <gtest/gtest.h>

using veldtest::Ask;
using veldtest::Lines;
using veldtest::MapTable;
using veldtest::PeerProcess;
using veldtest::Seat;

namespace {

class TwoLocales : public MapTable {
protected:
    TwoLocales() {
        dm.lang = QStringLiteral("de_DE.UTF-8");
        ann.lang = QStringLiteral("en_US.UTF-8");
    }

    // The experience of class 1 the seat's copy holds for its character.
    static QString StoredExperience(Seat& s) {
        const int from = static_cast<int>(s.peer->Lines().size());
        s.peer->Send({"dmt", "items", s.character});
        s.peer->WaitForLine(QStringList{"dmt", "end"}, from);
        for (int i = from; i < s.peer->Lines().size(); ++i)
            if (s.peer->Lines()[i].value(1) == "exp")
                return s.peer->Lines()[i].value(2);
        return {};
    }
    // Waits until Ann's copy holds that experience.
    QString AnnsExperienceBecomes(const QString& expected) {
        QDeadlineTimer deadline(PeerProcess::kTimeoutMs);
        QString held = StoredExperience(ann);
        while (held != expected && !deadline.hasExpired()) {
            Settle(dm, "the experience");
            held = StoredExperience(ann);
        }
        return held;
    }
    void GiveExperience(const QString& typed) {
        const int from = static_cast<int>(dm.peer->Lines().size());
        dm.peer->Send({"dmt", "pool", "exp", typed, ann.character});
        dm.peer->WaitForLine(QStringList{"dmt", "expgiven"}, from);
    }
    // "<strength> <exceptional strength>" of the character as the copy holds it.
    static QString StrengthOf(PeerProcess& p, const QString& character) {
        return Ask(p, {"rejoin", "strof", character}, "rejoin-end").value(0).mid(2).join(u' ');
    }
    static void TypeStrength(Seat& s, const QString& typed) {
        Ask(*s.peer, {"rejoin", "strength", s.character, typed}, "rejoin-end");
    }
    // The titles of the message boxes the copy showed since the last look.
    QStringList BoxesShown(PeerProcess& p) {
        QStringList titles;
        for (const QStringList& line : Ask(p, {"asked"}, "asked-end"))
            if (line.value(0) == "asked" && line.value(1) == "MsgBox")
                titles << line.value(2);
        const QStringList fresh = titles.mid(m_boxesSeen.value(&p));
        m_boxesSeen[&p] = static_cast<int>(titles.size());
        return fresh;
    }

private:
    QHash<PeerProcess*, int> m_boxesSeen;
};

TEST_F(TwoLocales, NumbersAreReadAsEachUserWritesThemAndTravelPlain) {
    const double start = StoredExperience(ann).toDouble();

    // The German DM gives a thousand, then two and a half.
    GiveExperience("1.000");
    EXPECT_EQ(AnnsExperienceBecomes(QString::number(start + 1000)), QString::number(start + 1000));
    GiveExperience("2,5");
    const QString halfMore = QString::number(std::nearbyint(start + 1002.5)); // halves to even
    EXPECT_EQ(AnnsExperienceBecomes(halfMore), halfMore);
    // An amount that is no number is told to him, and nothing is given.
    BoxesShown(*dm.peer);  // "Finished" for each gift
    BoxesShown(*ann.peer); // "Exp Distributed", as no room is open
    GiveExperience("zwei");
    EXPECT_EQ(BoxesShown(*dm.peer), QStringList{"Distribute Exp"});
    Settle(dm, "no experience");
    EXPECT_EQ(StoredExperience(ann), halfMore);

    // Strength as each writes it: stored and held the same on both copies.
    TypeStrength(dm, "17,5");
    Settle(dm, "the DM's strength");
    for (Seat* s : seated())
        EXPECT_EQ(StrengthOf(*s->peer, dm.character), "18 ") << s->account.toStdString();
    TypeStrength(ann, "16.5");
    Settle(ann, "Ann's strength");
    for (Seat* s : seated())
        EXPECT_EQ(StrengthOf(*s->peer, ann.character), "16 ") << s->account.toStdString();
    // A strength that is no number: the box shows the stored one again, and
    // the user is told.
    TypeStrength(dm, "viel");
    EXPECT_EQ(BoxesShown(*dm.peer), QStringList{"Character Sheet"});
    Settle(dm, "no strength");
    for (Seat* s : seated())
        EXPECT_EQ(StrengthOf(*s->peer, dm.character), "18 ") << s->account.toStdString();
    EXPECT_FALSE(BoxesShown(*ann.peer).contains("Character Sheet"));
    EXPECT_NO_NEW_ERRORS();
}

} // namespace
