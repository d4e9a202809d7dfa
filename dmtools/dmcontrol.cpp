/*
 * Supports the DM's combat controls: which buttons apply, the monsters' initiative, the count of
 * acknowledgement replies and the minions' automatic turn. Replies are marked by player number in
 * one shared record, which the tally and the list of outstanding players compare with a snapshot
 * of the registered players. The minions' turn first takes the scale from the open battle map,
 * then lets each able minion choose a target and attack.
 */
#include "dmtools/dmcontrol.h"

#include "core/openwindows.h"
#include "core/registry.h"
#include "core/sessionglobals.h"
#include "core/windowinterfaces.h"
#include "platform/basic.h"
#include "platform/errors.h"
#include "platform/logs.h"
#include "platform/random.h"
#include "platform/trap.h"

#include <cmath>

namespace veld::dm {

// A negative round means no combat; round 0 already counts as combat. Round 0 with the map closed
// gives "End Combat" and an enabled end-round button, but disabled minion buttons.
CombatButtons TrackingFor(std::int32_t round, bool battleMapLoaded) {
    CombatButtons out;
    out.beginCaption = round < 0 ? QStringLiteral("Begin Combat") : QStringLiteral("End Combat");
    out.endRoundEnabled = round >= 0;
    out.minionButtonsEnabled = round >= 0 && battleMapLoaded;
    return out;
}

std::int32_t RollMonstersInitiative() {
    // Draws from 0 up to but not including 1 give 1 to 10: 0.37 becomes 4.7 and so 4.
    return static_cast<std::int32_t>(std::floor(Random().Next() * 10 + 1));
}

QString AckQuestion(const QString& message, const QString& autoNumber) {
    return autoNumber == QStringLiteral("None") ? message : message + autoNumber;
}

void AckReplies::Mark(std::int32_t nWho) {
    // Checked before the cast below, which would turn a negative number into a huge index. A
    // repeated reply just sets the same mark again and counts once.
    if (nWho < 0 || nWho > kLastNumber)
        RaiseError(QStringLiteral("A reply from player %1 cannot be counted: player numbers "
                                  "run from 0 to %2.")
                       .arg(nWho)
                       .arg(kLastNumber),
                   QStringLiteral("Veldmoran.frmDMControl.AckReplyReceived"));
    m_bReplied[static_cast<std::size_t>(nWho)] = true;
}

bool AckReplies::Replied(std::int32_t number) const {
    if (number < 0 || number > kLastNumber)
        throw VeldError(9, QStringLiteral("Subscript out of range"));
    return m_bReplied[static_cast<std::size_t>(number)];
}

QString AckReplies::Tally(const QList<TallyPlayer>& players, std::int32_t self) const {
    int total = 0;
    int replies = 0;
    for (const TallyPlayer& p : players) {
        // Nameless entries and the asking player are skipped before Replied is called, so their
        // numbers are not range-checked.
        if (p.name.isEmpty() || p.number == self)
            continue;
        ++total;
        if (Replied(p.number))
            ++replies;
    }
    // With nobody to wait for, 0 equals 0 and the answer is also "All Have". Two replies from
    // three players give "2 / 3".
    if (replies == total)
        return QStringLiteral("All Have");
    return QString::number(replies) + QStringLiteral(" / ") + QString::number(total);
}

// Uses the same filter as Tally, so the list holds exactly the players missing from its count.
QStringList AckReplies::Outstanding(const QList<TallyPlayer>& players, std::int32_t self) const {
    QStringList out;
    for (const TallyPlayer& p : players)
        if (!p.name.isEmpty() && p.number != self && !Replied(p.number))
            out << u'(' + vb::Pad(QString::number(p.number), u'0', 2) + QStringLiteral(")  ") +
                       p.name;
    return out;
}

// Created on the first call and shared by all callers until the program ends.
AckReplies& Replies() {
    static AckReplies replies;
    return replies;
}

QList<TallyPlayer> RegisteredPlayers() {
    QList<TallyPlayer> out;
    for (const auto& entry : g_colPlayers)
        out.append({entry.second->nNumber, entry.second->sName});
    return out;
}

} // namespace veld::dm

namespace GlobalFunctions {

void MinionsTakeTurn() {
    std::int32_t scale = 0;
    bool open = false;
    veld::Trap(QStringLiteral("GlobalFunctions.MinionsTakeTurn"), [&] {
        if (auto* map = veld::LoadedWindow<veld::BattleMapMessages>(veld::kFrmBattleMap)) {
            scale = map->m_nPixelsEqualingAFoot();
            // Set after the scale has been read, so a failure while reading it leaves open false
            // and no minion moves by a scale of 0.
            open = true;
        }
    });
    if (!open) {
        // Closing the battle map leaves the buttons enabled; without a map
        // there are no positions or scale to move by.
        WriteDebugLine(1, QStringLiteral("The minions take no turn: the battle map is closed."));
        return;
    }
    MinionsTakeTurn(scale);
}

void MinionsTakeTurn(std::int32_t nPixelsPerFoot) {
    veld::Trap(QStringLiteral("GlobalFunctions.MinionsTakeTurn"), [&] {
        // References to the registered characters (no copies), players' first.
        std::vector<std::shared_ptr<clsCharacter>> candidates;
        for (const auto& player : g_colPlayers)
            for (const auto& character : player.second->m_colCharacters)
                candidates.push_back(character.second);
        // A separate list of shared pointers, so an attack that changes g_colMinions cannot
        // disturb the loop below or destroy a minion still waiting its turn.
        std::vector<std::shared_ptr<clsCharacter>> minions;
        for (const auto& minion : g_colMinions) {
            minions.push_back(minion.second);
            // The minion with this GUID is not offered as a target, yet it stays among those that
            // may attack.
            if (minion.second->sGUID != veld::kDMMinionGUID)
                candidates.push_back(minion.second);
        }
        // Each attack is handled here before the next minion is asked, so a
        // later minion sees what the earlier ones left (hit points, AI off).
        for (const auto& minion : minions) {
            // Read when the minion's turn comes, not when the list was built.
            if (!minion->bCombatAIOn || minion->sState != QStringLiteral("Normal"))
                continue;
            // The candidates are unfiltered and include the attacker itself; the choice is left to
            // this call, and no target means no attack.
            const auto target = minion->AI_SelectCombatTarget(candidates);
            if (!target)
                continue;
            minion->AI_Attack(*target, nPixelsPerFoot, g_nCombatRound);
        }
    });
}

} // namespace GlobalFunctions
