#pragma once
// What the roll buttons of chat rooms and instant message windows share: the
// thirteen save and ability buttons, the texts of an initiative roll, the round
// an attack is rolled for, and the macro events that take a roll instead of the
// input box.

#include <QString>
#include <array>
#include <cstdint>

class clsCharacter;

namespace veld::rolls {

struct StatButton {
    const char* tag;         // the clsCharacter field the roll reads
    const char* roomCaption; // the chat room's caption, written into the roll text
    const char* imCaption;   // the instant message window's short caption
};
extern const std::array<StatButton, 13> kStatButtons;

// "[Rolls an initiative of 7]"; a 0 reads "[Rolls an initiative of 0 (Not 10)]".
QString InitiativeText(std::int32_t nInit);

// The round an attack is rolled for: the combat round, 1 outside combat.
std::int32_t AttackRound(std::int32_t nCombatRound);
// Whether a second attack in round r must ask about the next round: the
// character attacked in r already and a weapon's number of attacks differs
// between r and r + 1.
bool AsksForNextRound(const clsCharacter& oChar, std::int32_t r);
// The round to roll the attack for: AttackRound, or the next one when the
// question "Attack Adjustment" is answered Yes.
std::int32_t ChooseAttackRound(const clsCharacter& oChar, std::int32_t nCombatRound);

// The macro events: the text goes in as one script literal.
QString RollAttackEvent(const QString& sAttackText);
QString RollInitEvent(const QString& sInitText, std::int32_t nInit);
QString RollStatEvent(const QString& sStatName, const QString& sStatScore,
                      const QString& sStatRollText);

// The IM window's initiative: a d10 less the character's modifier only.
std::int32_t PlainInitiative(const clsCharacter& oChar);

} // namespace veld::rolls
