/*
 * Answers the test's "maps" commands inside a running copy. MapsCommand picks a handler by the
 * first word; the handler works on the copy's own windows and minions and returns lines that start
 * with "maps". A handler that cannot go on returns a "maps error" line, which the table's Maps
 * helper turns into a test failure. No state is kept here between commands: each looks up its map,
 * window or minion anew.
 */
#include "tests/scenario/peer/mapspeer.h"

#include "battlemap/ui/frmbattlemap.h"
#include "characters/clscharacter.h"
#include "combatmap/ui/frmcombatmap.h"
#include "core/registry.h"
#include "overland/ui/frmmaps.h"
#include "overland/ui/overlandhooks.h"
#include "platform/dialogs.h"
#include "platform/windowregistry.h"
#include "refdata/monsterminionhook.h"
#include "tests/combatmap/peer/cmpeer.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

namespace veldtest {
namespace {

using Lines = QList<QStringList>;

Lines Error(const QString& text) {
    return {{"maps", "error", text}};
}

// Null when the copy runs with other dialogs, so check it before queueing an answer.
veld::ScriptedDialogs* Scripted() {
    return dynamic_cast<veld::ScriptedDialogs*>(&veld::Dialogs());
}

// The hook's result is not used; the minion is found again by name. With an empty name that is the
// creature's: "Orc" and "" look up "Orc", "Orc" and "Orc2" look up "Orc2".
Lines Monster(const QString& creature, const QString& name) {
    const auto& make = veld::MonsterMinionHook();
    if (!make)
        return Error("no monster maker");
    make(creature, name, false);
    const auto minion = GlobalFunctions::GetCharacterByName(name.isEmpty() ? creature : name);
    if (!minion || !minion->IsMinion())
        return Error("no minion " + name);
    return {{"maps", "monster", minion->sGUID}};
}

// An unknown name gives a bare "maps minion" line, not an error, so a test can keep asking until
// the minion arrives. "1 1 0 Gold Pouch" after the guid reads: owner 1, lootable, stays when
// looted, carries a pouch.
Lines Minion(const QString& name) {
    QStringList line{"maps", "minion"};
    for (const auto& entry : g_colMinions) {
        const clsCharacter& m = *entry.second;
        if (m.sName != name)
            continue;
        line << m.sGUID << QString::number(m.nOwnerNumber) << (m.bCanLootMinion ? "1" : "0")
             << (m.bGoesAwayWhenLooted ? "1" : "0");
        for (const auto& item : m.m_oItems.Col())
            line << item.second->ItemName();
    }
    return {line};
}

// The verb is still args[0], so the map is 1, the token 2 and, for "flag", the entry 3.
Lines TokenMenu(const QStringList& args, bool trigger) {
    frmCombatMap* map = MapOf(args.value(1));
    if (!map)
        return Error("no map " + args.value(1));
    map->ReDrawAllOfMap(); // the view's extent for the conversions
    const auto at = CentreOf(map, args.value(2));
    if (!at)
        return Error("no token " + args.value(2));
    if (!OpenTokenMenu(map, *at))
        return {{"maps", "menu"}};
    QStringList shown{"maps", "menu"};
    for (QAction* entry : map->mnuMapCharMenu->actions())
        if (entry->isVisible() && !entry->isSeparator())
            shown << entry->objectName();
    if (!trigger) {
        map->mnuMapChar_Cancel->trigger(); // the user leaves it with Cancel
        return {shown};
    }
    for (QAction* entry : map->mnuMapCharMenu->actions())
        if (entry->objectName() == args.value(3)) {
            entry->trigger();
            return {{"maps", "flagged", args.value(3)}};
        }
    return Error("no entry " + args.value(3));
}

// The map box shows what a redraw of the map, as this copy holds it, shows.
Lines Shown(const QString& guid) {
    frmCombatMap* map = MapOf(guid);
    if (!map)
        return Error("no map " + guid);
    // A deep copy, taken first: the redraw changes the map's image, and the old pixels are needed
    // for the comparison. The redraw also refreshes the map, so only the first ask can reveal a
    // missed draw.
    const QImage shown = map->Canvas().MapImage().copy();
    map->ReDrawAllOfMap();
    return {{"maps", "shown", shown == map->Canvas().MapImage() ? "1" : "0"}};
}

Lines SetupLoad(const QString& path) {
    auto* map =
        qobject_cast<frmBattleMap*>(veld::WindowRegistry::Instance().Find(veld::kFrmBattleMap));
    if (!map || !Scripted())
        return Error("no battle map");
    // Queue the path before the click, as the load takes its file from the scripted dialogs.
    Scripted()->QueueFile(path);
    map->mnuFile_Load_Click();
    return {{"maps", "setuploaded"}};
}

Lines Resend(const QString& name) {
    overland::ShowMapsWindow();
    auto* maps = qobject_cast<frmMaps*>(veld::WindowRegistry::Instance().Find(veld::kFrmMaps));
    if (!maps)
        return Error("no maps window");
    const auto found = maps->lstItems->findItems(name, Qt::MatchExactly);
    if (found.isEmpty())
        return Error("map not listed " + name);
    maps->lstItems->setCurrentItem(found.first());
    // The row must be current before the click. "resent" tells only that the button was clicked,
    // not that a copy received the map.
    maps->cmdUpdate->click();
    return {{"maps", "resent", name}};
}

} // namespace

// Missing words arrive as empty strings through value(), so "monster Orc" works like "monster Orc"
// with an empty name.
QList<QStringList> MapsCommand(const QStringList& args) {
    const QString verb = args.value(0);
    Lines out;
    if (verb == QStringLiteral("monster"))
        out = Monster(args.value(1), args.value(2));
    else if (verb == QStringLiteral("minion"))
        out = Minion(args.value(1));
    else if (verb == QStringLiteral("menu") || verb == QStringLiteral("flag"))
        out = TokenMenu(args, verb == QStringLiteral("flag"));
    else if (verb == QStringLiteral("shown"))
        out = Shown(args.value(1));
    else if (verb == QStringLiteral("setupload"))
        out = SetupLoad(args.value(1));
    else if (verb == QStringLiteral("resend"))
        out = Resend(args.value(1));
    else
        out = Error("unknown " + verb);
    out << QStringList{"maps-end"};
    return out;
}

} // namespace veldtest
