/*
 * Fills keyed lists with the names of characters, minions or other players, picked by the side
 * they belong to. Characters and minions are keyed by their GUID, players by their number. The two
 * character loaders add to whatever the list already holds, so the caller clears it when a fresh
 * list is wanted; LoadWithAllPlayers clears it itself.
 */
#include "core/pickers.h"

#include "core/registry.h"
#include "core/sessionglobals.h"
#include "platform/trap.h"

namespace GlobalFunctions {
namespace {

// The flags are independent: both set admits everyone, neither admits nobody.
bool SideAdmitted(std::int32_t number, bool bMine, bool bOthers) {
    return number == g_nMyPlayerNumber ? bMine : bOthers;
}

void AddEntry(veld::KeyedList& list, const clsCharacter& character) {
    list.AddItemWithKey(character.sName, character.sGUID);
}

} // namespace

void LoadWithAllChars(veld::KeyedList& list, bool bMine, bool bOthers, bool bCharacters,
                      bool bShownMinions, bool bHiddenMinions) {
    veld::Trap(QStringLiteral("GlobalFunctions.LoadWithAllChars"), [&] {
        if (bCharacters) {
            for (const auto& player : g_colPlayers) {
                // Characters carry no check of their own here; the player's number decides for all
                // of them at once.
                if (!SideAdmitted(player.second->nNumber, bMine, bOthers))
                    continue;
                for (const auto& character : player.second->m_colCharacters)
                    AddEntry(list, *character.second);
            }
        }
        if (bShownMinions || bHiddenMinions) {
            for (const auto& entry : g_colMinions) {
                const clsCharacter& minion = *entry.second;
                // A minion is either shown or hidden, so just one of the two flags applies to it.
                // A hidden minion is left out when only bShownMinions is set.
                const bool kindAdmitted = minion.bShowToUsers ? bShownMinions : bHiddenMinions;
                if (kindAdmitted && SideAdmitted(minion.nOwnerNumber, bMine, bOthers))
                    AddEntry(list, minion);
            }
        }
    });
}

void LoadWithAllChars_OLD(veld::KeyedList& list, bool bMine, bool bWithMinions) {
    veld::Trap(QStringLiteral("GlobalFunctions.LoadWithAllChars_OLD"), [&] {
        for (const auto& player : g_colPlayers) {
            // Passing bMine and its opposite selects exactly one side: the own characters or those
            // of the others, never both.
            if (!SideAdmitted(player.second->nNumber, bMine, !bMine))
                continue;
            for (const auto& character : player.second->m_colCharacters)
                AddEntry(list, *character.second);
        }
        if (!bWithMinions)
            return;
        for (const auto& entry : g_colMinions) {
            const clsCharacter& minion = *entry.second;
            // Hidden minions are left out here even when they are the player's own.
            if (minion.bShowToUsers && SideAdmitted(minion.nOwnerNumber, bMine, !bMine))
                AddEntry(list, minion);
        }
    });
}

void LoadWithAllPlayers(veld::KeyedList& list) {
    veld::Trap(QStringLiteral("GlobalFunctions.LoadWithAllPlayers"), [&] {
        list.Clear();
        for (const auto& entry : g_colPlayers) {
            const clsPlayer& player = *entry.second;
            if (player.nNumber != g_nMyPlayerNumber)
                list.AddItemWithKey(player.PlayerName(), QString::number(player.nNumber));
        }
    });
}

} // namespace GlobalFunctions
