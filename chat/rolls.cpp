/*
 * Builds the texts and script event calls for attack, initiative and stat rolls, and decides which
 * combat round an attack counts for. The round choice runs in steps: the raw combat round is
 * raised to at least 1, checked against the character's last attack, and moved on by one only if
 * the user agrees. The event builders return call text and run nothing themselves.
 */
#include "chat/rolls.h"

#include "characters/clscharacter.h"
#include "platform/dialogs.h"
#include "platform/interpreter/teskinterpreter.h"
#include "platform/random.h"

#include <algorithm>

namespace veld::rolls {

// The size is fixed at 13: an extra row fails to compile, but a missing one leaves a default entry
// at the end.
const std::array<StatButton, 13> kStatButtons = {{
    {"nDeath", "Para/Pois/Death", "Death"},
    {"nRod", "Rod/Staff/Wand", "Rod"},
    {"nPoly", "Petri/Polymorph", "Poly"},
    {"nBreath", "Breath Weapon", "Breath"},
    {"nSpell", "Spell", "Spell"},
    {"nStr", "Str", "Str"},
    {"nDex", "Dex", "Dex"},
    {"nCon", "Con", "Con"},
    {"nInt", "Int", "Int"},
    {"nWis", "Wis", "Wis"},
    {"nChr", "Chr", "Chr"},
    {"nCom", "Com", "Com"},
    {"nPer", "Per", "Per"},
}};

namespace {
const QString kAttackAdjustmentPrompt = QStringLiteral(
    "The round has not changed since the last time you attacked with this weapon.  This weapon "
    "has a partial attack which means that the number of attacks you get changes based on the "
    "round.  Should I automatically adujust your attack for the next round?");
} // namespace

QString InitiativeText(std::int32_t nInit) {
    if (nInit == 0)
        return QStringLiteral("[Rolls an initiative of 0 (Not 10)]");
    return QStringLiteral("[Rolls an initiative of ") + QString::number(nInit) + u']';
}

std::int32_t AttackRound(std::int32_t nCombatRound) {
    return std::max<std::int32_t>(nCombatRound, 1);
}

bool AsksForNextRound(const clsCharacter& oChar, std::int32_t r) {
    if (r != oChar.nLastRoundAttackedFor)
        return false;
    // One weapon slot whose count differs is enough: 1 attack in round 3 and 2 in round 4 gives
    // true.
    for (std::int32_t weapon : {1, 2})
        if (oChar.GetNumAttacksThisRound(weapon, r) != oChar.GetNumAttacksThisRound(weapon, r + 1))
            return true;
    return false;
}

std::int32_t ChooseAttackRound(const clsCharacter& oChar, std::int32_t nCombatRound) {
    const std::int32_t round = AttackRound(nCombatRound);
    // The test comes first, so the dialog opens only when the answer matters. With combat round 0
    // and a last attack in round 1, Yes gives 2; any other answer gives 1.
    if (AsksForNextRound(oChar, round) &&
        Dialogs().MsgBox(kAttackAdjustmentPrompt, vbYesNo | vbQuestion,
                         QStringLiteral("Attack Adjustment")) == vbYes)
        return round + 1;
    return round;
}

QString RollAttackEvent(const QString& sAttackText) {
    return QStringLiteral("Event_RollAttack(") + TeskInterpreter::QuoteText(sAttackText) + u')';
}

QString RollInitEvent(const QString& sInitText, std::int32_t nInit) {
    return QStringLiteral("Event_RollInit(") + TeskInterpreter::QuoteText(sInitText) + u',' +
           QString::number(nInit) + u')';
}

// The score goes in unquoted, so it must already read as a single argument.
QString RollStatEvent(const QString& sStatName, const QString& sStatScore,
                      const QString& sStatRollText) {
    return QStringLiteral("Event_RollStat(") + TeskInterpreter::QuoteText(sStatName) + u',' +
           sStatScore + u',' + TeskInterpreter::QuoteText(sStatRollText) + u')';
}

// A positive modifier lowers the result: a roll of 3 with modifier 3 gives 0, and a larger
// modifier goes negative.
std::int32_t PlainInitiative(const clsCharacter& oChar) {
    return RollDie(10) - oChar.nCombatInitModifier;
}

} // namespace veld::rolls
