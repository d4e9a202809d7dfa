#pragma once
// The test peer's commands for what players meet across rejoins ("rejoin ..."),
// worked through the windows as a user works them.
//   rejoin treemonster <map> <creature>  the combat map's items tree: the monster table opened,
//                                        a right press on the creature's row, "Add ... To Map";
//                                        answers "rejoin monster <guid>"
//   rejoin minion <guid>                 "rejoin minion <known 0|1> <shown 0|1> <lists...>": the
//                                        open lists that hold it ("im" per message window's To
//                                        list, "room" per room's speaker list, "spell" per spell
//                                        target list)
//   rejoin hp <room> <text>              types the text into the room's HP box (focus, select
//                                        all, the keys, Tab); answers "rejoin points <hp> <sp>"
//   rejoin rest <room>                   presses the room's Rest; answers "rejoin points <hp> <sp>"
//   rejoin strength <character> <text>   the sheet on that own character, the text typed into the
//                                        strength box, Tab; answers "rejoin str <chooser enabled
//                                        0|1> <chooser text> <stored exceptional strength>"
//   rejoin except <index>                picks the entry of the sheet's exceptional-strength
//                                        chooser (refused when it is not editable); the same answer
//   rejoin strof <character>             "rejoin strof <strength> <exceptional strength>" as this
//                                        copy holds the character
//   rejoin offered                       opens the connect dialog (it stays open for "connect");
//                                        "rejoin offered <name> <checked 0|1>" per listed character
// Each command answers its lines and then "rejoin-end"; a failure is "rejoin error <text>".

#include <QList>
#include <QStringList>

namespace veldtest {
QList<QStringList> RejoinCommand(const QStringList& args);
} // namespace veldtest
