/*
 * Turns text commands into the clicks, menu choices and mouse events a user would make on an open
 * combat map, and answers with rows of strings. CombatMapCommand finds the window by its GUID,
 * redraws it so that world positions can be converted to view points, and then runs the verb or
 * passes it to TreeCommand. Events are sent synchronously, so each step has been handled before
 * the next line reads the window's state. What went wrong comes back as a "cm-error" row and not
 * as an exception.
 */
#include "tests/combatmap/peer/cmpeer.h"

#include "characters/clscharacter.h"
#include "combatmap/cmview.h"
#include "combatmap/combatmapwindows.h"
#include "combatmap/ui/cmboxes.h"
#include "combatmap/ui/frmcombatmap.h"
#include "combatmap/ui/frmcombatmap_fogofwar.h"
#include "core/registry.h"
#include "platform/windowregistry.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace veldtest {

// The registry hands out plain QObjects, so each is cast before its GUID is compared. The first
// match is returned; the window is not handed over to the caller.
frmCombatMap* MapOf(const QString& guid) {
    for (QObject* window : veld::WindowRegistry::Instance().FindAll(veld::kFrmCombatMap))
        if (auto* map = dynamic_cast<frmCombatMap*>(window); map && map->GUID() == guid)
            return map;
    return nullptr;
}

namespace {

// The button is the one that caused the event, and held is the set still down after it: a press
// lists its own button there, a release does not, and a move has no causing button. sendEvent
// delivers at once and does not take ownership, so the event can live on the stack.
void Mouse(QWidget* box, QEvent::Type type, QPoint at, Qt::MouseButton button,
           Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), box->mapToGlobal(QPointF(at)), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(box, &event);
}

} // namespace

// The view point at the centre of the token, or nothing.
std::optional<QPoint> CentreOf(frmCombatMap* map, const QString& token) {
    const clsCM_Item* item = map->m_oMap()->Find(token);
    if (!item)
        return std::nullopt;
    return veld::cm::WorldToMap(map->View(), map->Canvas().Extent(),
                                {item->X() + item->Width() / 2, item->Y() + item->Height() / 2});
}

namespace {

// Counts up to and including Width() and Height(), which are highest indexes: bounds of 28 and 22
// mean 667 blocks.
int FoggedBlocks(const clsCM_Map& map) {
    int n = 0;
    for (int x = 0; x <= map.Width(); ++x)
        for (int y = 0; y <= map.Height(); ++y)
            n += map.FOW(x, y) ? 0 : 1;
    return n;
}

} // namespace

// Opens the token menu of the token as a right click does; false without one.
bool OpenTokenMenu(frmCombatMap* map, QPoint at) {
    Mouse(map->picMap, QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
    Mouse(map->picMap, QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton);
    // Read before the menu is hidden, so that the answer describes the moment after the click. The
    // hide runs in either case and does nothing when no menu opened.
    const bool open = map->m_nMouseState == 6;
    map->mnuMapCharMenu->hide();
    return open;
}

namespace {

// Walks the whole tree, not just its top level. The key is in the user data of column 0; the
// visible text is not compared.
QTreeWidgetItem* TreeNodeKeyed(QTreeWidget* tree, const QString& key) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString() == key)
            return *it;
    return nullptr;
}

// A press of that button on the node, as the user presses it in the tree.
void PressNode(frmCombatMap* map, QTreeWidgetItem* node, Qt::MouseButton button) {
    // The node must be scrolled into view first, because visualItemRect gives viewport coordinates
    // and has no usable rectangle for a node that is not laid out. The events go to the viewport,
    // which is the widget that receives the mouse in a Qt item view.
    map->treItems->scrollToItem(node);
    const QPoint at = map->treItems->visualItemRect(node).center();
    Mouse(map->treItems->viewport(), QEvent::MouseButtonPress, at, button, button);
    Mouse(map->treItems->viewport(), QEvent::MouseButtonRelease, at, button, Qt::NoButton);
}

// "cmmenu <caption> <enabled>" per visible entry of the tree's open menu,
// which then closes as the user leaves it.
QList<QStringList> TreeMenuShown(frmCombatMap* map) {
    QList<QStringList> out;
    // A left press, or a node without a menu, leaves nothing visible, and the list is then empty.
    if (!map->mnuTreItemsMenu->isVisible())
        return out;
    for (QAction* entry : map->mnuTreItemsMenu->actions())
        if (entry->isVisible() && !entry->isSeparator())
            out << QStringList{"cmmenu", entry->text(), entry->isEnabled() ? "1" : "0"};
    map->mnuTreItemsMenu->hide();
    return out;
}

// Handles "tree" and "treepress" by name and takes any other verb as "treeadd", so the caller must
// pass only these three. Missing arguments read as empty text, because QStringList::value gives a
// default instead of failing.
QList<QStringList> TreeCommand(frmCombatMap* map, const QStringList& args) {
    const QString verb = args.value(0);
    if (verb == QStringLiteral("tree")) { // the minions branch
        QList<QStringList> out;
        // Without a minions branch the answer is just "cm-done", the same as for an empty one.
        if (QTreeWidgetItem* minions = TreeNodeKeyed(map->treItems, QStringLiteral("MINION")))
            for (int i = 0; i < minions->childCount(); ++i)
                out << QStringList{"cmtree", minions->child(i)->data(0, Qt::UserRole).toString(),
                                   minions->child(i)->text(0)};
        out << QStringList{"cm-done"};
        return out;
    }
    if (verb == QStringLiteral("treepress")) { // treepress <map> <key> left|right
        QTreeWidgetItem* node = TreeNodeKeyed(map->treItems, args.value(2));
        if (!node)
            return {{"cm-error", "no node " + args.value(2)}};
        PressNode(map, node,
                  args.value(3) == QStringLiteral("right") ? Qt::RightButton : Qt::LeftButton);
        QList<QStringList> out = TreeMenuShown(map);
        out << QStringList{"cmstate", QString::number(map->m_nMouseState)};
        out << QStringList{"cm-done"};
        return out;
    }
    // treeadd <map> <table key> <row text>: the row's menu, "Add ... To Map";
    // answers "cmadded <guid>" of the minion it made.
    QTreeWidgetItem* table = TreeNodeKeyed(map->treItems, args.value(2));
    if (!table)
        return {{"cm-error", "no table " + args.value(2)}};
    // The rows of a collapsed table have no rectangle on screen, so the press below would miss the
    // row.
    table->setExpanded(true);
    QTreeWidgetItem* row = nullptr;
    for (int i = 0; i < table->childCount() && !row; ++i)
        if (table->child(i)->text(0) == args.value(3))
            row = table->child(i);
    if (!row)
        return {{"cm-error", "no row " + args.value(3)}};
    // The new minion is recognised by comparison: the GUIDs are noted before the menu entry runs,
    // and the first one not in that list afterwards is the answer.
    QStringList before;
    for (const auto& entry : g_colMinions)
        before << entry.second->sGUID;
    // The press has to come before the trigger, so that the window has dealt with this row when
    // "Add ... To Map" runs.
    PressNode(map, row, Qt::RightButton);
    map->mnuTreItems_AddChar->trigger();
    map->mnuTreItemsMenu->hide();
    for (const auto& entry : g_colMinions)
        if (!before.contains(entry.second->sGUID))
            return {{"cmadded", entry.second->sGUID}, {"cm-done"}};
    return {{"cm-error", "no minion made"}};
}

} // namespace

QList<QStringList> CombatMapCommand(const QStringList& args) {
    const QString verb = args.value(0);
    // Handled before the lookup below because it covers the open maps and takes no GUID.
    if (verb == QStringLiteral("dump")) {
        QList<QStringList> out;
        for (QObject* window : veld::WindowRegistry::Instance().FindAll(veld::kFrmCombatMap))
            if (auto* map = dynamic_cast<frmCombatMap*>(window)) {
                const clsCM_Map& model = *map->m_oMap();
                out << QStringList{"cmfog", map->GUID(), QString::number(FoggedBlocks(model))};
                out << QStringList{"cmgrid",
                                   map->GUID(),
                                   model.MapName(),
                                   model.MapBitMapName(),
                                   QString::number(model.Width()),
                                   QString::number(model.Height()),
                                   model.SerializeFOW()};
            }
        out << QStringList{"cm-end"};
        return out;
    }
    frmCombatMap* map = MapOf(args.value(1));
    if (!map)
        return {{"cm-error", "no map " + args.value(1)}};
    map->ReDrawAllOfMap(); // the view's extent for the conversions
    if (verb == QStringLiteral("tree") || verb == QStringLiteral("treepress") ||
        verb == QStringLiteral("treeadd"))
        return TreeCommand(map, args);
    if (verb == QStringLiteral("addall")) { // the items tree's "Add All Chars"
        map->mnuTreItems_AddAllChars->trigger();
        return {{"cm-done"}};
    }
    if (verb == QStringLiteral("drag")) {
        const auto from = CentreOf(map, args.value(2));
        if (!from)
            return {{"cm-error", "no token"}};
        // The offsets are view pixels, so the distance in world units depends on the current view.
        // A missing or non-numeric offset counts as 0.
        const QPoint to = *from + QPoint(args.value(3).toInt(), args.value(4).toInt());
        Mouse(map->picMap, QEvent::MouseButtonPress, *from, Qt::LeftButton, Qt::LeftButton);
        Mouse(map->picMap, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        Mouse(map->picMap, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        return {{"cm-done"}};
    }
    if (verb == QStringLiteral("attack") || verb == QStringLiteral("loot") ||
        verb == QStringLiteral("status")) {
        const auto from = CentreOf(map, args.value(2));
        // Opening the menu by a right click tells the window which token the chosen entry is for;
        // the menu is already hidden again when the entry is triggered.
        if (!from || !OpenTokenMenu(map, *from))
            return {{"cm-error", "no token menu"}};
        if (verb == QStringLiteral("status")) {
            map->mnuMapCharStatus_CombatStatus.at(args.value(3).toInt())->trigger();
            return {{"cm-done"}};
        }
        // Looked up before the entry is triggered, so an unknown target does not leave the window
        // waiting for one.
        const auto to = CentreOf(map, args.value(3));
        if (!to)
            return {{"cm-error", "no target"}};
        (verb == QStringLiteral("loot") ? map->mnuMapChar_Loot : map->mnuMapChar_Attack)->trigger();
        // No button is held here, unlike in a drag: after the menu entry the target is picked with
        // a separate click.
        Mouse(map->picMap, QEvent::MouseMove, *to, Qt::NoButton, Qt::NoButton);
        Mouse(map->picMap, QEvent::MouseButtonPress, *to, Qt::LeftButton, Qt::LeftButton);
        Mouse(map->picMap, QEvent::MouseButtonRelease, *to, Qt::LeftButton, Qt::NoButton);
        return {{"cm-done"}};
    }
    if (verb == QStringLiteral("fogfill") || verb == QStringLiteral("fogopen")) {
        map->cmdFogOfWar->click();
        // The editor is created by the click, so it can be looked up only now.
        auto* editor = dynamic_cast<frmCombatMap_FogOfWar*>(
            veld::WindowRegistry::Instance().Find(veld::kFrmCombatMapFogOfWar));
        if (!editor)
            return {{"cm-error", "no fog editor"}};
        editor->cmdFill->click();
        if (verb == QStringLiteral("fogopen")) {
            const QPoint middle = editor->picMap->rect().center();
            Mouse(editor->picMap, QEvent::MouseButtonPress, middle, Qt::RightButton,
                  Qt::RightButton);
            Mouse(editor->picMap, QEvent::MouseButtonRelease, middle, Qt::RightButton,
                  Qt::NoButton);
        }
        // Fill and the right press work in the editor; Apply has to come before the close to bring
        // the result to the map.
        editor->cmdApplyChanges->click();
        editor->close();
        return {{"cm-done"}};
    }
    return {{"cm-error", "unknown " + verb}};
}

} // namespace veldtest
