/*
 * Carries the characters that open windows hold across a reload, in two steps.
 * RememberOwnCharacters has to run while g_colPlayers still holds the old characters,
 * HandOnReloadedCharacters once the new ones are loaded. In between, the old ones wait in one
 * static list; the pairs made from it go to the open forms that implement HoldsOwnCharacters,
 * which can use RekeyEntries for their keyed lists.
 */
#include "core/reloadedcharacters.h"

#include "characters/clscharacter.h"
#include "characters/clsplayer.h"
#include "core/registry.h"
#include "core/sessionglobals.h"
#include "platform/keyedlistcontrol.h"
#include "platform/trap.h"
#include "platform/windowregistry.h"

#include <vector>

namespace veld {
namespace {

// The own characters of the session that ended, until the next one hands them on.
std::vector<std::shared_ptr<clsCharacter>>& Remembered() {
    // Shared ownership keeps the old characters alive, with their GUIDs and ids, after the
    // registry has dropped them.
    static std::vector<std::shared_ptr<clsCharacter>> characters;
    return characters;
}

} // namespace

void RememberOwnCharacters() {
    // Still remembered (a connect dialog was cancelled): those are what the
    // windows hold, not the characters that dialog loaded.
    if (!Remembered().empty())
        return;
    if (const auto* me = g_colPlayers.Find(u'#' + QString::number(g_nMyPlayerNumber)))
        for (const auto& entry : (*me)->m_colCharacters)
            Remembered().push_back(entry.second);
}

void HandOnReloadedCharacters(const clsPlayer& reloaded) {
    Trap(QStringLiteral("GlobalFunctions.HandOnReloadedCharacters"), [&] {
        // The list is emptied before any window is called, so a later reload can be remembered
        // even if a window raises an error here.
        const std::vector<std::shared_ptr<clsCharacter>> before = std::move(Remembered());
        Remembered().clear();
        if (before.empty())
            return;
        ReloadedCharacters pairs;
        for (const auto& old : before)
            pairs[old->sGUID] = reloaded.GetCharacterByID(old->nCharID);
        HandReloadedToWindows(pairs);
    });
}

void HandReloadedToWindows(const ReloadedCharacters& reloaded) {
    for (QObject* window : WindowRegistry::Instance().Forms())
        if (auto* holder = dynamic_cast<HoldsOwnCharacters*>(window))
            holder->TakeReloadedCharacters(reloaded);
}

void RekeyEntries(KeyedList& list, const ReloadedCharacters& reloaded) {
    // With entries g1, g2, g3 and the pairs g1 -> g9 and g2 -> nullptr, the list becomes g9, g3.
    // If g2 was current, its key turns empty and the first entry, g9, is selected.
    std::vector<std::pair<QString, QString>> entries; // text, key
    bool changed = false;
    for (int i = 0; i < list.ListCount(); ++i) {
        const auto found = reloaded.find(list.ItemKey(i));
        if (found == reloaded.end())
            entries.emplace_back(list.List(i), list.ItemKey(i));
        else if (found->second)
            entries.emplace_back(found->second->sName, found->second->sGUID);
        changed = changed || found != reloaded.end();
    }
    // A list without any reloaded character is left alone, so its selection is not raised again.
    if (!changed)
        return;
    QString current = list.GetCurrentSelectedItemsKey();
    const bool hadCurrent = !current.isEmpty();
    if (const auto found = reloaded.find(current); found != reloaded.end())
        current = found->second ? found->second->sGUID : QString();
    list.Clear();
    for (const auto& [text, key] : entries)
        list.AddItemWithKey(text, key);
    if (!current.isEmpty())
        list.SelItemByKey(current);
    else if (hadCurrent && list.ListCount() > 0)
        list.SetListIndex(0);
}

} // namespace veld
