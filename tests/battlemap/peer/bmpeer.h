#pragma once
// The test peer's battle-map commands ("bm ..."): the peer's own copy of the
// battle map driven as its user would, and what it shows, as event lines.
//   bm setup                 the shipped blank background into the peer's maps folder
//   bm drop <guid> <x> <y>   the token dropped on the view at (x, y) view twips
//   bm close                 the battle map's close box
//   bm drawings              "bm drawings <n>": how many drawings the map holds (-1: no map)
//   bm dump                  "bm open <name> <loaded> <visible>" or "bm none", then
//                            "token <guid> <x> <y> <state> <onMap> <label>" per token, then
//                            "bm end"

#include <QList>
#include <QStringList>

namespace veldtest {
QList<QStringList> BattleMapCommand(const QStringList& args);
} // namespace veldtest
