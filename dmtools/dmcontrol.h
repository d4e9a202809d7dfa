#pragma once
// The rules behind the DM control window that need no widget: the combat
// buttons' states, the monsters' initiative, the acknowledgement question, the
// reply marks and their tally, and the minions' turn.

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

namespace veld::dm {

// What the combat buttons show for a round (-1 outside combat) and whether the
// battle map is open.
struct CombatButtons {
    QString beginCaption; // "Begin Combat" or "End Combat"
    bool endRoundEnabled = false;
    bool minionButtonsEnabled = false; // "Monsters Go", "End Round Then Monsters Go"
};
CombatButtons TrackingFor(std::int32_t round, bool battleMapLoaded);

// The monsters' initiative: a whole number from 1 to 10 from the program's dice.
std::int32_t RollMonstersInitiative();

// The question sent: the message, followed directly by the "Auto Num" choice
// unless that is exactly "None".
QString AckQuestion(const QString& message, const QString& autoNumber);

// A player as the tally sees it.
struct TallyPlayer {
    std::int32_t number = 0;
    QString name;
};

// Who has answered the last acknowledgement request: one mark per player
// number 0 to 100, kept for the whole run (closing the window keeps them).
class AckReplies {
public:
    static constexpr std::int32_t kLastNumber = 100;

    void Clear() { m_bReplied.fill(false); }
    // Marks the player's reply; raises for a number outside 0 to 100.
    void Mark(std::int32_t nWho);
    // "All Have" when every counted player has answered, else "replies / total".
    // Unnamed players and the player `self` (the DM, who is never asked) are
    // not counted; a counted player outside 0 to 100 raises.
    QString Tally(const QList<TallyPlayer>& players, std::int32_t self) const;
    // The counted players still to answer: "(07)  Name", in registry order.
    QStringList Outstanding(const QList<TallyPlayer>& players, std::int32_t self) const;

private:
    bool Replied(std::int32_t number) const;
    std::array<bool, kLastNumber + 1> m_bReplied{};
};

// The marks of this run.
AckReplies& Replies();
// The registered players, in registry order.
QList<TallyPlayer> RegisteredPlayers();

} // namespace veld::dm

namespace GlobalFunctions {

// Every minion with combat AI on whose token stands on the battle map picks a
// target among every character and minion (the DM's pseudo-character excepted)
// and moves and attacks through the minion AI, in registry order. Needs the
// battle map's scale: without an open battle map nothing happens (logged).
void MinionsTakeTurn();
// The same with a given scale (world units per foot).
void MinionsTakeTurn(std::int32_t nPixelsPerFoot);

} // namespace GlobalFunctions
