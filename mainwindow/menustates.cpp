/*
 * Works out which menu items are enabled as a list of names and flags, and leaves applying it to
 * the caller. A network change yields an entry for each DM command, Connect and each online item,
 * while a change of the DM box yields the DM commands alone. FindMainMenuStates gives the object
 * to report such changes to.
 */
#include "mainwindow/menustates.h"

#include "platform/windowregistry.h"

namespace veld::MainMenuRule {

const QStringList& OnlineItems() {
    static const QStringList items = {
        QStringLiteral("mnuCreateChat"),
        QStringLiteral("mnuMsg"),
        QStringLiteral("mnuDemo"),
        QStringLiteral("mnuOnlineRef"),
        QStringLiteral("mnuAutoGenNames"),
        QStringLiteral("mnuADND_DiceCalculator"),
        QStringLiteral("mnuManageMinions"),
        QStringLiteral("mnuChar"),
        QStringLiteral("mnuADND_EditClasses"),
        QStringLiteral("mnuManageChars"),
        QStringLiteral("mnuAddCharacter"),
        QStringLiteral("mnuADND_PlayerToCharMap"),
        QStringLiteral("mnuADND_OverlandMaps"),
        QStringLiteral("mnuADND_DMItems"),
    };
    return items;
}

const QStringList& DMItems() {
    static const QStringList items = {QStringLiteral("mnuDMControl"), QStringLiteral("mnuLoadBM"),
                                      QStringLiteral("mnuADND_LoadCombatMap")};
    return items;
}

bool IsUp(int networkState) {
    return networkState == kNetStateListening || networkState == kNetStateConnected;
}

MenuEnabling ForNetworkState(int networkState, bool dmBoxChecked) {
    const bool up = IsUp(networkState);
    // State 7 with the DM box clear gives false for the DM commands and Connect, and true for the
    // online items.
    MenuEnabling out;
    for (const QString& name : DMItems())
        out.append({name, up && dmBoxChecked});
    out.append({kConnectItem, !up});
    for (const QString& name : OnlineItems())
        out.append({name, up});
    return out;
}

MenuEnabling ForDMBox(bool dmBoxChecked) {
    MenuEnabling out;
    for (const QString& name : DMItems())
        out.append({name, dmBoxChecked});
    return out;
}

} // namespace veld::MainMenuRule

namespace veld {

MainMenuStates* FindMainMenuStates() {
    // Null is an ordinary answer here, so callers must test for it.
    const auto all = WindowRegistry::Instance().All<MainMenuStates>();
    return all.isEmpty() ? nullptr : all.first();
}

} // namespace veld
