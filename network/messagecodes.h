#pragma once
// The codes of the message protocol, compared as whole texts. Several share
// their last character; they differ in the word.

#include <QString>

namespace veld::codes {

inline const QString kAckRequest = QStringLiteral("<AckRequestCode à>");
inline const QString kAckReply = QStringLiteral("<AckReplyCode ¿>");
inline const QString kBroadcast = QStringLiteral("<BroadcastCode Ü>");
inline const QString kIAmNotTheDM = QStringLiteral("<IAmNotTheDMCode Ç>");
inline const QString kIAmTheDM = QStringLiteral("<IAmTheDMCode Ñ>");
inline const QString kHasTyped = QStringLiteral("<HasTypedCode Å>");
inline const QString kStoppedTyping = QStringLiteral("<StoppedTypingCode è>");
inline const QString kQuitChat = QStringLiteral("<QuitChatCode ƒ>");
inline const QString kJoinChat = QStringLiteral("<JoinChatCode ô>");
inline const QString kInviteToChat = QStringLiteral("<InviteToChatCode Ä>");
inline const QString kSendChatMsg = QStringLiteral("<SendChatMsgCode ±>");
inline const QString kMinionAllStats = QStringLiteral("<MinionAllStatsCode ÿ>");
inline const QString kKillCharacter = QStringLiteral("<KillCharacterCode â>");
inline const QString kKillMinion = QStringLiteral("<KillMinionCode Ç>");
inline const QString kPlayerAllStats = QStringLiteral("<PlayerAllStatsCode É>");
inline const QString kSendMsg = QStringLiteral("<SendMsgCode å>");
inline const QString kBMSizeChange = QStringLiteral("<BMSizeChangeCode æ>");
inline const QString kCloseBM = QStringLiteral("<CloseBMCode ç>");
inline const QString kLoadBM = QStringLiteral("<LoadBMCode ö>");
inline const QString kUpdateBMDraw = QStringLiteral("<UpdateBMDrawCode è>");
inline const QString kDelBMDraw = QStringLiteral("<DelBMDrawCode å>");
inline const QString kUpdateBMPeice = QStringLiteral("<UpdateBMPeiceCode É>");
inline const QString kBeginCombat = QStringLiteral("<BeginCombatCode û>");
inline const QString kEndCombat = QStringLiteral("<EndCombatCode ä>");
inline const QString kNextRound = QStringLiteral("<NextRoundCode ù>");
inline const QString kCharInit = QStringLiteral("<CharInitCode ä>");
inline const QString kInitCheck = QStringLiteral("<InitCheckCode â>");
// The round of the combat under way, told to a player who joins during it.
inline const QString kCombatRound = QStringLiteral("<CombatRoundCode ü>");
inline const QString kGiveExp = QStringLiteral("<GiveExpCode ë>");
inline const QString kGiveItem = QStringLiteral("<GiveItemCode É>");
inline const QString kUpdatedOverlandMap = QStringLiteral("<UpdatedOverlandMapCode ê>");
inline const QString kPartyUpdatedOverlandMap = QStringLiteral("<PartyUpdatedOverlandMapCode à>");
inline const QString kWhenMinionsAttack = QStringLiteral("<WhenMinionsAttackCode »>");
inline const QString kStartCM = QStringLiteral("<StartCMCode ï>");
inline const QString kCMUpdate = QStringLiteral("<CMUpdateCode Ö>");
inline const QString kCMUpdateItem = QStringLiteral("<CMUpdateItemCode è>");
inline const QString kCMMapUpdateRequest = QStringLiteral("<CMMapUpdateRequestCode ë>");
inline const QString kCMRemoveItem = QStringLiteral("<CMRemoveItemCode é>");

// Every code above.
inline const QString* const kAll[] = {&kAckRequest,
                                      &kAckReply,
                                      &kBroadcast,
                                      &kIAmNotTheDM,
                                      &kIAmTheDM,
                                      &kHasTyped,
                                      &kStoppedTyping,
                                      &kQuitChat,
                                      &kJoinChat,
                                      &kInviteToChat,
                                      &kSendChatMsg,
                                      &kMinionAllStats,
                                      &kKillCharacter,
                                      &kKillMinion,
                                      &kPlayerAllStats,
                                      &kSendMsg,
                                      &kBMSizeChange,
                                      &kCloseBM,
                                      &kLoadBM,
                                      &kUpdateBMDraw,
                                      &kDelBMDraw,
                                      &kUpdateBMPeice,
                                      &kBeginCombat,
                                      &kEndCombat,
                                      &kNextRound,
                                      &kCharInit,
                                      &kInitCheck,
                                      &kCombatRound,
                                      &kGiveExp,
                                      &kGiveItem,
                                      &kUpdatedOverlandMap,
                                      &kPartyUpdatedOverlandMap,
                                      &kWhenMinionsAttack,
                                      &kStartCM,
                                      &kCMUpdate,
                                      &kCMUpdateItem,
                                      &kCMMapUpdateRequest,
                                      &kCMRemoveItem};

} // namespace veld::codes
