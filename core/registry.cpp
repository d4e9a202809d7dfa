/*
 * Keeps the registries of players and minions, finds characters in them and keeps the windows'
 * lists in step. A player's characters live in that player's own collection, while minions live in
 * a shared one, which GetCharacter and GetCharacterByName search first. Adding or removing a
 * character changes the registry first and the windows after it. AddMinion and RemoveMinion go
 * through AddCharacter and RemoveCharacter for the window part. The searches for a character
 * return a null pointer when nothing matches, so callers must test the result.
 */
#include "core/registry.h"

#include "core/openwindows.h"
#include "core/sessionglobals.h"
#include "core/windowinterfaces.h"
#include "platform/errors.h"
#include "platform/logs.h"
#include "platform/trap.h"

// Entries are keyed by the player's sUnique. GetPlayer looks for "#" and the number, "#7" for
// player 7, so a player added elsewhere must carry that form or a second one is created for the
// number.
veld::KeyedCollection<std::shared_ptr<clsPlayer>> g_colPlayers;
// Holds shown and hidden minions alike; bShowToUsers only decides whether AddMinion also lists
// them in the windows.
veld::KeyedCollection<std::shared_ptr<clsCharacter>> g_colMinions;

namespace GlobalFunctions {
namespace {

// Each copy numbers its minions downwards from -1; ids are never reused.
std::int32_t g_nLastMinionID = 0;

// A missing object is Basic's "Object variable not set" (91), trapped like any error.
template <typename T> T& Required(const std::shared_ptr<T>& object) {
    // The exception ends the caller's trapped block before anything is registered or listed.
    if (!object)
        throw veld::VeldError(91, QStringLiteral("Object variable or With block variable not set"));
    return *object;
}

// The minions are stored under this prefixed key, whereas the windows' lists use the bare guid;
// the two must not be mixed up.
QString MinionKey(const QString& guid) {
    return u'#' + guid;
}

// Removes the character's entry from a chooser; when it was the selected one and
// entries remain, the first entry is selected instead.
void RemoveFromChooser(veld::KeyedComboList& chooser, const QString& guid) {
    // The selection has to be read before the removal, since afterwards the removed entry can no
    // longer be the selected one. The comparison below is exact, so the guid must be spelled as it
    // was when the entry was added.
    const QString selected = chooser.GetCurrentSelectedItemsKey();
    chooser.RemoveItemByKeyIfFound(guid);
    if (chooser.ListCount() > 0 && selected == guid)
        chooser.SetListIndex(0);
}

template <typename Interface, typename Step> void ForOpen(const QString& name, Step step) {
    for (Interface* window : veld::OpenWindows<Interface>(name))
        step(*window);
}

// Leaves a window that is not loaded alone, unlike LoadedOrCreatedWindow, which the character
// sheet is fetched with.
template <typename Interface, typename Step> void IfLoaded(const QString& name, Step step) {
    if (Interface* window = veld::LoadedWindow<Interface>(name))
        step(*window);
}

} // namespace

void AddPlayerToCollection(std::shared_ptr<clsPlayer> player) {
    veld::Trap(QStringLiteral("GlobalFunctions.AddPlayerToCollection"), [&] {
        // The key is copied out first because the pointer is moved into the collection in the next
        // statement and could be empty by the time it was read there.
        const QString key = Required(player).sUnique;
        g_colPlayers.Add(std::move(player), key);
    });
}

// An unknown number is not an error: a new player is created and registered for it. Asking for a
// number therefore changes g_colPlayers, so this is no way to test whether a player exists.
std::shared_ptr<clsPlayer> GetPlayer(std::int32_t number) {
    std::shared_ptr<clsPlayer> result;
    const QString traceName = QStringLiteral("GlobalFunctions.GetPlayer");
    veld::Trap(traceName, veld::kNoTrace, [&] {
        const QString key = u'#' + QString::number(number);
        if (auto* found = g_colPlayers.Find(key)) {
            result = *found;
            return;
        }
        // Only the creation is traced: the failed lookup is the normal route here.
        veld::TraceGuard trace(traceName);
        auto player = std::make_shared<clsPlayer>();
        player->nNumber = number;
        // Must be set before the player is added, because AddPlayerToCollection takes the key from
        // it.
        player->sUnique = key;
        AddPlayerToCollection(player);
        result = std::move(player);
    });
    return result;
}

// Asks each player in turn and stops at the first who has the character. Minions are not searched,
// so a minion's guid gives null; RemoveCharacter relies on this to tell the two apart.
std::shared_ptr<clsPlayer> GetPlayerForCharacter(const QString& guid) {
    std::shared_ptr<clsPlayer> result;
    const QString traceName = QStringLiteral("GlobalFunctions.GetPlayerForCharacter");
    veld::Trap(traceName, veld::kNoTrace, [&] {
        WriteProcStart(traceName);
        for (const auto& entry : g_colPlayers) {
            if (entry.second->GetCharacter(guid)) {
                result = entry.second;
                return;
            }
        }
        WriteProcStop(traceName);
    });
    return result;
}

std::shared_ptr<clsCharacter> GetCharacter(const QString& guid) {
    std::shared_ptr<clsCharacter> result;
    const QString traceName = QStringLiteral("GlobalFunctions.GetCharacter");
    veld::Trap(traceName, veld::kNoTrace, [&] {
        // The minions need one lookup by key, the characters a walk over all players, so the walk
        // runs only when no minion matches. The return leaves just the lambda; the function then
        // hands back the result.
        if (auto* minion = g_colMinions.Find(MinionKey(guid))) {
            result = *minion;
            return;
        }
        WriteProcStart(traceName);
        for (const auto& player : g_colPlayers) {
            if (auto character = player.second->GetCharacter(guid)) {
                result = std::move(character);
                return;
            }
        }
        WriteProcStop(traceName);
    });
    return result;
}

// Replaces the guid by the one stored in the character it finds. An empty or unknown guid comes
// back unchanged, so the result is no proof that the character exists.
QString CanonicalGUID(const QString& guid) {
    if (guid.isEmpty())
        return guid;
    if (const auto character = GetCharacter(guid))
        return character->sGUID;
    return guid;
}

// Names are compared exactly and need not be unique: the first match wins, and a minion, even a
// hidden one, comes before a player's character of the same name.
std::shared_ptr<clsCharacter> GetCharacterByName(const QString& name) {
    std::shared_ptr<clsCharacter> result;
    const QString traceName = QStringLiteral("GlobalFunctions.GetCharacterByName");
    veld::Trap(traceName, veld::kNoTrace, [&] {
        WriteProcStart(traceName);
        for (const auto& minion : g_colMinions) {
            if (minion.second->sName == name) {
                result = minion.second;
                return;
            }
        }
        for (const auto& player : g_colPlayers) {
            for (const auto& character : player.second->m_colCharacters) {
                if (character.second->sName == name) {
                    result = character.second;
                    return;
                }
            }
        }
        WriteProcStop(traceName);
    });
    return result;
}

// With a player, the character is registered in that player's collection and then listed. With a
// null player it is taken for a minion that AddMinion has already registered, and is only listed.
void AddCharacter(const std::shared_ptr<clsPlayer>& player,
                  const std::shared_ptr<clsCharacter>& character) {
    veld::Trap(QStringLiteral("GlobalFunctions.AddCharacter"), [&] {
        const clsCharacter& c = Required(character);
        // Used for the message windows even when a player is given, so nOwnerNumber must be set
        // before the call and agree with the player's number.
        const bool mine = c.nOwnerNumber == g_nMyPlayerNumber;
        if (player) {
            player->AddCharacter(character);
            if (player->nNumber == g_nMyPlayerNumber) {
                // The sheet is created if need be, so its chooser holds my characters even before
                // the window has been used.
                if (auto* sheet = veld::LoadedOrCreatedWindow<veld::CharacterSheetWindow>(
                        veld::kFrmCharacter))
                    sheet->cboCharacter().AddItemWithKey(c.sName, c.sGUID);
                ForOpen<veld::ChatRoomWindow>(veld::kFrmChatRoom, [&](auto& room) {
                    room.cboCharacters().AddItemWithKey(c.sName, c.sGUID);
                });
            }
        } else if (mine) {
            // My own minion is offered in the chat rooms but not on the character sheet. Other
            // owners' minions appear in neither.
            ForOpen<veld::ChatRoomWindow>(veld::kFrmChatRoom, [&](auto& room) {
                room.cboCharacters().AddItemWithKey(c.sName, c.sGUID);
            });
        }
        WriteDebugLine(3, QStringLiteral("Add Minion to the message window invites"));
        ForOpen<veld::MessageWindow>(veld::kFrmMessage, [&](auto& im) {
            (mine ? im.cboMyChars() : im.cboTheirCharacters()).AddItemWithKey(c.sName, c.sGUID);
        });
        IfLoaded<veld::CharacterListWindow>(veld::kFrmDMControl, [&](auto& dm) {
            dm.lstCharacters().AddItemWithKey(c.sName, c.sGUID);
        });
        // The minion with this fixed guid is listed in the windows like the others but gets no
        // token on the battle map.
        if (c.sGUID != veld::kDMMinionGUID)
            // Every copy's battle map shows the new token waiting among the
            // players' tokens, and each copy puts it there itself: an
            // announcement from another copy may arrive before the character
            // it names, and one sent by a copy that learns of a character late
            // would throw a token everyone has placed back into the frame.
            IfLoaded<veld::BattleMapWindow>(veld::kFrmBattleMap, [&](auto& map) {
                map.MoveBMPeice(c.sGUID, c.nX, c.nY, c.nDirection, c.sCondition,
                                QStringLiteral("UnUsed"), true);
                map.ArrangeUnUsedTokens();
            });
        IfLoaded<veld::CharacterListWindow>(veld::kFrmDMItems, [&](auto& items) {
            items.lstCharacters().AddItemWithKey(c.sName, c.sGUID);
        });
        IfLoaded<veld::CharacterListWindow>(veld::kFrmGiveItemToPlayer, [&](auto& give) {
            give.lstCharacters().AddItemWithKey(c.sName, c.sGUID);
        });
        ForOpen<veld::SpellCastingWindow>(veld::kFrmSpellCasting, [&](auto& spell) {
            spell.lstTarget().AddItemWithKey(c.sName, c.sGUID);
        });
    });
}

void RemoveCharacter(const QString& guid) {
    veld::Trap(QStringLiteral("GlobalFunctions.RemoveCharacter"), [&] {
        // Both lookups must come before the removal, as neither would find the character
        // afterwards. The shared pointer also keeps the object alive for the last step, which
        // still needs its sGUID.
        const std::shared_ptr<clsPlayer> owner = GetPlayerForCharacter(guid);
        const std::shared_ptr<clsCharacter> character = GetCharacter(guid);
        if (!owner) {
            // Without an owning player the guid must belong to a minion. If none is removed, the
            // error ends the block here and the windows are left untouched.
            if (!g_colMinions.Remove(MinionKey(guid)))
                throw veld::VeldError(veld::kErrInvalidCall,
                                      QStringLiteral("Invalid procedure call or argument"));
        } else if (character) {
            owner->RemoveCharacter(*character);
        }
        // The window entries were added under the character's own sGUID, so that spelling is used
        // rather than the caller's.
        UnlistInWindows(character ? character->sGUID : guid);
    });
}

// The counterpart of the listing in AddCharacter: a window list filled there needs its removal
// here, or the character stays on offer after it is gone. Entries are removed only if found,
// because no window lists every character.
void UnlistInWindows(const QString& key) {
    veld::Trap(QStringLiteral("GlobalFunctions.UnlistInWindows"), [&] {
        if (auto* sheet =
                veld::LoadedOrCreatedWindow<veld::CharacterSheetWindow>(veld::kFrmCharacter))
            RemoveFromChooser(sheet->cboCharacter(), key);
        IfLoaded<veld::CharacterListWindow>(
            veld::kFrmDMControl, [&](auto& dm) { dm.lstCharacters().RemoveItemByKeyIfFound(key); });
        IfLoaded<veld::CharacterListWindow>(veld::kFrmGiveItemToPlayer, [&](auto& give) {
            give.lstCharacters().RemoveItemByKeyIfFound(key);
        });
        IfLoaded<veld::BattleMapWindow>(veld::kFrmBattleMap, [&](auto& map) {
            map.KillCharacter(key);
            // Comes after the removal, so that the waiting tokens are laid out without this one.
            map.ArrangeUnUsedTokens();
        });
        IfLoaded<veld::CharacterListWindow>(veld::kFrmDMItems, [&](auto& items) {
            items.lstCharacters().RemoveItemByKeyIfFound(key);
        });
        ForOpen<veld::ChatRoomWindow>(
            veld::kFrmChatRoom, [&](auto& room) { RemoveFromChooser(room.cboCharacters(), key); });
        // A message window whose partner left keeps no one selected: nothing is
        // sent to a character that is gone, nor to another one by mistake.
        ForOpen<veld::MessageWindow>(veld::kFrmMessage, [&](auto& im) {
            im.cboMyChars().RemoveItemByKeyIfFound(key);
            im.cboTheirCharacters().RemoveItemByKeyIfFound(key);
        });
        ForOpen<veld::SpellCastingWindow>(veld::kFrmSpellCasting, [&](auto& spell) {
            spell.lstTarget().RemoveItemByKeyIfFound(key);
        });
    });
}

void AddMinion(const std::shared_ptr<clsCharacter>& minion, bool announced) {
    veld::Trap(QStringLiteral("GlobalFunctions.AddMinion"), [&] {
        clsCharacter& registered = Required(minion);
        // Counts down before assigning, so the first minion gets -1 and the second -2. The number
        // is valid in this copy only; the guid is what identifies the minion elsewhere.
        registered.nCharID = --g_nLastMinionID;
        WriteDebugLine(2, QStringLiteral("Preparing to Add Minon to Global collection "));
        // Registering comes before the window updates, so that code they run can already find the
        // minion.
        g_colMinions.Add(minion, MinionKey(minion->sGUID));
        if (auto* minions = veld::LoadedWindow<veld::MinionsWindow>(veld::kFrmMinions)) {
            WriteDebugLine(2, QStringLiteral("Update Minons"));
            minions->UpdateMinions();
        } else if (minion->nOwnerNumber == g_nMyPlayerNumber && announced) {
            WriteDebugLine(2, QStringLiteral("Preparing to Open minons form"));
        }
        WriteDebugLine(2, QStringLiteral("Add the character"));
        // A hidden minion stays in the registry without entering any chooser or getting a token.
        // The null player tells AddCharacter that there is nothing left to register.
        if (minion->bShowToUsers)
            AddCharacter(nullptr, minion);
    });
}

// Searches the minions only; the guid of a player's character gives null here, while GetCharacter
// would find it.
std::shared_ptr<clsCharacter> GetMinion(const QString& guid) {
    std::shared_ptr<clsCharacter> result;
    const QString traceName = QStringLiteral("GlobalFunctions.GetMinion");
    veld::Trap(traceName, veld::kNoTrace, [&] {
        WriteProcStart(traceName);
        if (auto* minion = g_colMinions.Find(MinionKey(guid))) {
            result = *minion;
            return;
        }
        WriteProcStop(traceName);
    });
    return result;
}

void RemoveMinion(const QString& guid) {
    veld::Trap(QStringLiteral("GlobalFunctions.RemoveMinion"), [&] {
        // A minion has no owning player, so RemoveCharacter takes it out of g_colMinions and the
        // window lists. The minions window is updated only after that, when the entry is gone.
        RemoveCharacter(guid);
        if (auto* minions = veld::LoadedWindow<veld::MinionsWindow>(veld::kFrmMinions))
            minions->UpdateMinions();
    });
}

} // namespace GlobalFunctions
