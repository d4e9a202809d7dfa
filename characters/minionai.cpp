// The minion combat AI: score characters, choose a target on the other side,
// move toward it on the battle map and make the round's attacks. The move and
// every attack leave as messages, so every copy shows them through its handlers.

#include "characters/clscharacter.h"
#include "characters/rulestables.h"

#include "core/messagesender.h"
#include "platform/basic.h"
#include "platform/errors.h"
#include "platform/teskutility.h"
#include "platform/trap.h"

#include <algorithm>
#include <cmath>

using rules::Num;

namespace {

const QString kUpdateBMPeiceCode = QStringLiteral("<UpdateBMPeiceCode É>");
const QString kWhenMinionsAttackCode = QStringLiteral("<WhenMinionsAttackCode »>");

// A melee minion stops this many feet short of its target, a ranged one keeps
// the larger distance; nobody moves more than the larger distance a turn.
constexpr std::int32_t kMeleeFeet = 3;
constexpr std::int32_t kRangedFeet = 150;
constexpr std::int32_t kMaxStepFeet = 150;

double DistanceBetween(const clsCharacter& a, const clsCharacter& b) {
    return TeskUtility::Distance(a.nX, a.nY, b.nX, b.nY);
}

} // namespace

std::int32_t clsCharacter::AI_EvalStrength() const {
    std::int32_t result = 0;
    veld::Trap(QStringLiteral("clsCharacter.AI_EvalStrength"), [&] {
        const std::int32_t nAC = AC();
        if (nLevel2 <= 0)
            result = nLevel1 * 100 + nAC * 10 + nStr + nHP;
        else
            result = vb::CLng((nLevel1 + nLevel2) / 2.0 * 100 + nAC * 10 + nStr + nHP);
    });
    return result;
}

std::shared_ptr<clsCharacter> clsCharacter::AI_SelectCombatTarget(
    const std::vector<std::shared_ptr<clsCharacter>>& colAllChars) const {
    std::shared_ptr<clsCharacter> choice;
    veld::Trap(QStringLiteral("clsCharacter.AI_SelectCombatTarget"), [&] {
        if (!bCombatAIOn)
            return;
        // The choice's score, kept so that each candidate is scored once.
        double choiceScore = 0;
        auto score = [&](const clsCharacter& c) -> double {
            switch (nTargetChoice) {
            case 0:
                return -DistanceBetween(c, *this); // nearer is better
            case 1:
                return -c.AI_EvalStrength(); // weaker is better
            case 2:
                return c.AI_EvalStrength();
            default:
                return c.nSP;
            }
        };
        for (const auto& candidate : colAllChars) {
            if (!candidate || candidate->sGUID == sGUID ||
                candidate->bWillAttackParty == bWillAttackParty)
                continue;
            const double s = score(*candidate);
            // Only a strictly better candidate replaces the choice: ties keep the earlier.
            if (!choice || s > choiceScore) {
                choice = candidate;
                choiceScore = s;
            }
        }
    });
    return choice;
}

void clsCharacter::AI_Attack(clsCharacter& oTarget, std::int32_t nPixelsPerFoot,
                             std::int32_t nRound) {
    veld::Trap(QStringLiteral("clsCharacter.AI_Attack"), [&] {
        if (nPixelsPerFoot == 0)
            throw veld::VeldError(11, QStringLiteral("Division by zero"));
        const std::int32_t nFeet = vb::CLng(DistanceBetween(oTarget, *this) / nPixelsPerFoot);
        const double angle = TeskUtility::Angle(nX, nY, oTarget.nX, oTarget.nY) + 90;
        const std::int32_t nStep =
            std::min(std::max(nFeet - (bRangedCombat ? kRangedFeet : kMeleeFeet), 0), kMaxStepFeet);
        const std::int32_t nReach = nPixelsPerFoot * nStep;
        nX = vb::CLng(nX + nReach * TeskUtility::CosDeg(angle));
        nY = vb::CLng(nY + nReach * TeskUtility::SinDeg(angle));
        const std::int32_t nOldDirection = nDirection;
        // Four sectors meeting on the diagonals: 0 toward -y, 1 +x, 2 +y, 3 -x.
        nDirection = static_cast<std::int32_t>(std::trunc((angle + 45 + 90) / 90)) % 4;
        if (nStep > 0 || nOldDirection != nDirection)
            veld::SendGameMessage(kUpdateBMPeiceCode, {sGUID, sCondition, Num(nDirection), Num(nX),
                                                       Num(nY), QStringLiteral("Normal")});

        SendAttacksOfRound(oTarget.sGUID, nRound);
    });
}

void clsCharacter::SendAttacksOfRound(const QString& sTargetGUID, std::int32_t nRound) const {
    auto attackWith = [&](std::int32_t nWeapon, const QString& sAttackText) {
        // The count is taken once, before the first roll.
        const std::int32_t k = GetNumAttacksThisRound(nWeapon, nRound);
        for (std::int32_t i = 0; i < k; ++i) {
            std::int32_t nACHit = 0;
            std::int32_t nDamage = 0;
            std::int32_t nRolled = 0;
            RollAttack(nACHit, nDamage, nRolled, nWeapon);
            // Damage below 0 (from negative modifiers) is no damage: a blow
            // never heals its target.
            veld::SendGameMessage(
                kWhenMinionsAttackCode,
                {sGUID, sTargetGUID, Num(std::max(nDamage, 0)), Num(nACHit), sAttackText});
        }
    };
    attackWith(1, AttackText1());
    if (nCombatNumOfAttacks2 > 0)
        attackWith(2, AttackText2());
}
