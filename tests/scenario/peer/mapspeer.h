#pragma once
// The test peer's commands for the maps and minions a table shares ("maps ..."):
// worked through the windows a user works them with, and what a copy shows.
//   maps monster <creature> <name>   the reference browser's Add Minion on that monster
//                                    table row; answers "maps monster <guid>"
//   maps minion <name>               "maps minion <guid> <owner> <lootable> <goes away>
//                                    <items...>" of the minion of that name, or "maps minion"
//   maps menu <map> <token>          the token's right click on the combat map: "maps menu
//                                    <entries shown...>", then Cancel
//   maps flag <map> <token> <entry>  the token menu's entry of that object name
//   maps shown <map>                 "maps shown <0|1>": 1 when the map box shows what a
//                                    redraw of the map as this copy holds it shows
//   maps setupload <path>            the battle map's File, Load..., the file chosen
//   maps resend <name>               Overland Maps..., the map chosen, Send Updated Version
// Each command answers its lines and then "maps-end"; a failure is "maps error <text>".

#include <QList>
#include <QStringList>

namespace veldtest {
QList<QStringList> MapsCommand(const QStringList& args);
} // namespace veldtest
