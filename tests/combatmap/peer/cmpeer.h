#pragma once
// The test peer's combat map commands ("cm ..."): the peer's open combat map
// worked with real mouse events and its fog editor's buttons, as a user would.
//   cm addall <map>                    the items tree menu's "Add All Chars"
//   cm drag <map> <token> <dx> <dy>    drags the token from its centre by dx, dy view pixels
//   cm attack <map> <attacker> <target> the attacker's token menu, Attack..., a drop on the target
//   cm loot <map> <looter> <target>    the looter's token menu, Loot..., a drop on the target
//   cm status <map> <token> <index>    the token menu's combat status of that index (0 to 4)
//   cm fogfill <map>                   the Fog Of War button, Fill, Apply, then closes the editor
//   cm fogopen <map>                   the same, with a right press (clear) at the middle of the
//                                      editor's map between Fill and Apply
//   cm tree <map>                      "cmtree <key> <text>" per node of the items tree's minions
//   cm treepress <map> <key> left|right a press on the tree's node of that key: "cmmenu <caption>
//                                      <enabled>" per entry of the menu it opened, "cmstate <n>"
//   cm treeadd <map> <table> <row>     the table row's menu in the tree, "Add ... To Map";
//                                      answers "cmadded <guid>" of the minion made
//   cm dump                            "cmfog <map> <fogged blocks>" and "cmgrid <map> <name>
//                                      <background> <width> <height> <fog text>" per open map,
//                                      then "cm-end"
// Each command but dump answers "cm-done" or "cm-error <text>".

#include <QList>
#include <QPoint>
#include <QStringList>
#include <optional>

class frmCombatMap;

namespace veldtest {
QList<QStringList> CombatMapCommand(const QStringList& args);
// The open combat map window of that map GUID, or nullptr.
frmCombatMap* MapOf(const QString& guid);
// The view point at the centre of the token, or nothing.
std::optional<QPoint> CentreOf(frmCombatMap* map, const QString& token);
// Opens the token menu at that view point as a right click does (the menu
// then closes again); false when none opened.
bool OpenTokenMenu(frmCombatMap* map, QPoint at);
} // namespace veldtest
