/*
 * Carries out a join or a leave on this copy, each inside a veld::Trap call that names it.
 * AddPlayer fills in the player's record, enters him in the open windows and sends out what this
 * copy holds: its characters, DM claim, minions and, on the host, the maps, with token positions
 * last. RemovePlayer undoes the local part and works from the record until it drops it from
 * g_colPlayers near the end. Both key list entries by the player's number as text, so the two must
 * build the same key. Windows that are not open are skipped.
 */
#include "network/presence.h"

#include "chat/combattracking.h"
#include "core/openwindows.h"
#include "core/registry.h"
#include "core/returningcharacters.h"
#include "core/sessionglobals.h"
#include "core/settings.h"
#include "core/tokenrights.h"
#include "core/windowinterfaces.h"
#include "network/connectionwindow.h"
#include "network/messagecodes.h"
#include "network/msghandling.h"
#include "network/returningcharacters.h"
#include "platform/teskutility.h"
#include "platform/trap.h"
#include "platform/windowregistry.h"

namespace GlobalFunctions {
namespace {

template <typename Interface> QList<Interface*> Open(const QString& name) {
    return veld::OpenWindows<Interface>(name);
}

// The DM claim's value: the own number padded to two characters.
QString PaddedOwnNumber() {
    return TeskUtility::Pad(g_nMyPlayerNumber, QStringLiteral(" "), 2, true);
}

} // namespace

void AddPlayer(const QString& sName, std::int32_t nID, const QString& sVersion) {
    veld::Trap(QStringLiteral("GlobalFunctions.AddPlayer"), [&] {
        using namespace veld::codes;
        const auto player = GetPlayer(nID);
        player->sName = sName;
        player->sVersion = sVersion;
        player->nNumber = nID;
        // Player 3 gets "#3" here, the form RemovePlayer uses to take him out of g_colPlayers,
        // while the window lists use the plain "3" built below.
        player->sUnique = u'#' + QString::number(nID);
        const QString key = QString::number(nID);

        // May be null when the window is not there, so each use of status is guarded and the rest
        // of the join goes on without it.
        veld::ConnectionStatus* status = veld::FindConnectionStatus();
        if (auto* typing = veld::FindTypingIndicators())
            typing->CheckAndCreateTimer(nID);
        if (status)
            status->AddPlayerLine(player->PlayerName(true));

        // For the own number there is no newcomer who lacks these characters, so none are sent.
        if (nID != g_nMyPlayerNumber) {
            const auto me = GetPlayer(g_nMyPlayerNumber);
            // A copy of the list: sending may change the registries.
            std::vector<std::shared_ptr<clsCharacter>> mine;
            for (const auto& entry : me->m_colCharacters)
                mine.push_back(entry.second);
            for (const auto& character : mine)
                MsgHandling::MakeProcessSendMsg(kPlayerAllStats, g_nMyPlayerNumber,
                                                character->sGUID, character->Serialize(false),
                                                QStringLiteral("True"));
        }

        // Done per open room, so a newcomer gets one invitation for each room that invites new
        // players by itself.
        for (auto* room : Open<veld::ChatRoomConversation>(veld::kFrmChatRoom)) {
            room->lstInvites().AddItemWithKey(player->PlayerName(false), key);
            room->AddChatLine(QStringLiteral("<Player ") + player->sName +
                                  QStringLiteral(" Has Joined Veldmoran>"),
                              g_nSystemFontColor, g_oSystemFont);
            if (room->AutoInviteNewPlayers())
                MsgHandling::MakeProcessSendMsg(kInviteToChat, nID, room->ChatRoomName());
        }
        // A message window's To list holds characters and minions only: the
        // newcomer's characters reach it when they arrive.
        for (auto* transfer : Open<veld::FileTransferWindow>(veld::kFrmFileTransfer))
            transfer->lstWhoToSendTo().AddItemWithKey(sName, key);

        // The claim is repeated at each join while the box is checked, since a newcomer was not
        // there for earlier ones.
        if (status && status->DMBoxChecked())
            MsgHandling::MakeProcessSendMsg(kIAmTheDM, PaddedOwnNumber());
        // A player who joins during combat is in it at once, at the table's
        // round: the DM, who runs the rounds, tells him after the claim.
        if (nID != g_nMyPlayerNumber && g_nCombatRound > 0 &&
            g_nMyPlayerNumber == g_nDMPlayerNumber)
            MsgHandling::MakeProcessSendMsg(kCombatRound, g_nCombatRound,
                                            veld::combat::SerializeRound(veld::combat::KnownEntries(
                                                veld::combat::ThisRound())));

        // Each copy sends the minions its own player owns; the one with kDMMinionGUID also goes
        // out from the host, whatever its owner number. They are gathered first, because sending
        // may change g_colMinions while it is being walked.
        std::vector<std::shared_ptr<clsCharacter>> minions;
        for (const auto& entry : g_colMinions) {
            const clsCharacter& m = *entry.second;
            if ((m.sGUID == veld::kDMMinionGUID && g_bIsHost) ||
                m.nOwnerNumber == g_nMyPlayerNumber)
                minions.push_back(entry.second);
        }
        // With their items: a newcomer sees what every minion carries.
        for (const auto& minion : minions)
            MsgHandling::MakeProcessSendMsg(kMinionAllStats, minion->sGUID,
                                            minion->Serialize(true));

        // Only the host sends the open maps, so that the other copies do not repeat them to the
        // newcomer.
        if (g_bIsHost) {
            if (auto* map = veld::LoadedWindow<veld::BattleMapMessages>(veld::kFrmBattleMap))
                MsgHandling::MakeProcessSendMsg(kLoadBM, map->sMapName());
            for (auto* map : Open<veld::CombatMapWindow>(veld::kFrmCombatMap)) {
                // A window that does not implement CombatMapMessages yields null here; its map is
                // then started without a content update.
                auto* record = dynamic_cast<veld::CombatMapMessages*>(map);
                // The start goes out before the update with the same GUID, so that the map is
                // announced before its content.
                MsgHandling::MakeProcessSendMsg(kStartCM, map->GUID());
                if (record)
                    MsgHandling::MakeProcessSendMsg(kCMUpdate, map->GUID(),
                                                    record->SerializeCombatMap());
            }
        }
        // The newcomer's battle map (the host opens it for him above) shows the
        // tokens this copy speaks for where they stand; sent after the map, so
        // they arrive after it.
        if (nID != g_nMyPlayerNumber)
            if (auto* map = veld::LoadedWindow<veld::BattleMapMessages>(veld::kFrmBattleMap))
                for (const QString& guid : map->TokensInUse())
                    if (const auto c = GetCharacter(guid); c && veld::SpeaksForToken(guid))
                        MsgHandling::MakeProcessSendMsg(kUpdateBMPeice, c->sGUID, c->sCondition,
                                                        c->nDirection, c->nX, c->nY, c->sState);
        if (status)
            status->PlayWavFile(g_sEnterSound);
    });
}

void RemovePlayer(std::int32_t nID) {
    veld::Trap(QStringLiteral("GlobalFunctions.RemovePlayer"), [&] {
        // The characters are remembered while the record still holds them; after the removals
        // below there would be nothing left to remember.
        const auto player = GetPlayer(nID);
        // Windows kept open take his characters again if he comes back.
        if (nID != g_nMyPlayerNumber)
            veld::RememberLeavingCharacters(*player);
        // RemoveCharacter may shrink m_colCharacters, so the GUIDs are copied out first instead of
        // removing entries during the walk.
        QStringList guids;
        for (const auto& entry : player->m_colCharacters)
            guids << entry.second->sGUID;
        for (const QString& guid : guids)
            RemoveCharacter(guid);

        veld::ConnectionStatus* status = veld::FindConnectionStatus();
        if (nID == g_nDMPlayerNumber) {
            if (status)
                status->EnableDMBox(true);
            // With -1 here no player counts as the DM, and the combat round test in AddPlayer
            // fails until the number is set again.
            g_nDMPlayerNumber = -1;
        }
        // The line is found by its text, not by number: PlayerName(true) has to give the same
        // string that AddPlayer listed.
        if (status)
            status->RemovePlayerLine(player->PlayerName(true));
        if (nID != g_nMyPlayerNumber)
            if (auto* typing = veld::FindTypingIndicators())
                typing->StopTypeTimer(nID);

        const QString key = QString::number(nID);
        // Invitations are removed by number key, but participants by PlayerName(false), so the
        // record's name must still be intact here.
        for (auto* room : Open<veld::ChatRoomConversation>(veld::kFrmChatRoom)) {
            room->lstInvites().RemoveItemByKeyIfFound(key);
            room->RemoveParticipant(player->PlayerName(false));
            room->AddChatLine(QStringLiteral("<Player ") + player->sName +
                                  QStringLiteral(" Has Left Veldmoran>"),
                              g_nSystemFontColor, g_oSystemFont);
        }
        if (auto* dm = veld::LoadedWindow<veld::CharacterListWindow>(veld::kFrmDMControl)) {
            // The leaving player's minions leave the DM's list; they stay registered.
            for (const auto& entry : g_colMinions)
                if (entry.second->nOwnerNumber == nID)
                    dm->lstCharacters().RemoveItemByKeyIfFound(entry.second->sGUID);
        }
        for (auto* transfer : Open<veld::FileTransferWindow>(veld::kFrmFileTransfer))
            transfer->lstWhoToSendTo().RemoveItemByKeyIfFound(key);

        // Comes after the steps that look him up or read his name, characters and number from the
        // registered record.
        g_colPlayers.Remove(u'#' + QString::number(nID));
        if (status)
            status->PlayWavFile(g_sExitSound);
    });
}

} // namespace GlobalFunctions
