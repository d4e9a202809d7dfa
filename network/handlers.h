#pragma once
// The handlers of the message catalog, one per code, grouped by what they keep
// in step: conversation and roles, characters and minions, items and attacks,
// combat rounds and the battle map, combat maps and overland maps.

#include "network/messagevalues.h"

namespace veld::handlers {

using msg::MessageValues;

// conversation and roles
void AckRequest(const MessageValues& v);
void AckReply(const MessageValues& v);
void Broadcast(const MessageValues& v);
void IAmNotTheDM(const MessageValues& v);
void IAmTheDM(const MessageValues& v);
void HasTyped(const MessageValues& v);
void StoppedTyping(const MessageValues& v);
void QuitChat(const MessageValues& v);
void JoinChat(const MessageValues& v);
void InviteToChat(const MessageValues& v);
void SendChatMsg(const MessageValues& v);
void SendMsg(const MessageValues& v);

// characters and minions
void MinionAllStats(const MessageValues& v);
void KillCharacter(const MessageValues& v);
void KillMinion(const MessageValues& v);
void PlayerAllStats(const MessageValues& v);

// items, experience, attacks
void GiveExp(const MessageValues& v);
void GiveItem(const MessageValues& v);
void WhenMinionsAttack(const MessageValues& v);

// combat rounds and the battle map
void BMSizeChange(const MessageValues& v);
void CloseBM(const MessageValues& v);
void LoadBM(const MessageValues& v);
void UpdateBMDraw(const MessageValues& v);
void DelBMDraw(const MessageValues& v);
void UpdateBMPeice(const MessageValues& v);
void BeginCombat(const MessageValues& v);
void EndCombat(const MessageValues& v);
void NextRound(const MessageValues& v);
void CharInit(const MessageValues& v);
void InitCheck(const MessageValues& v);
void CombatRound(const MessageValues& v);

// combat maps and overland maps
void UpdatedOverlandMap(const MessageValues& v);
void PartyUpdatedOverlandMap(const MessageValues& v);
void StartCM(const MessageValues& v);
void CMUpdate(const MessageValues& v);
void CMUpdateItem(const MessageValues& v);
void CMMapUpdateRequest(const MessageValues& v);
void CMRemoveItem(const MessageValues& v);

} // namespace veld::handlers
