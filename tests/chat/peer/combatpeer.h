#pragma once
// The test peer's combat commands ("combat ..."): the peer's chat rooms and
// combat maps driven as their users would, and what they show, as event lines.
//   combat start <room>               clicks the room's Start/End Combat button
//   combat next <room>                clicks the room's Next Round button
//   combat check <room> <key> <0|1>   sets the mark of the room's entry with that key
//   combat mapcheck <key> <0|1>       the same on the first open combat map
//   combat mapstart | mapnext         the first combat map's Start/End Combat or Next Rnd
//   combat dump                       "room <name> <caption> <start caption> <start enabled>
//                                     <next enabled>", "rinit <name> <text> <key> <0|1>" per
//                                     entry; "map <guid> <frame shown> <round caption>
//                                     <combat caption> <next shown>", "minit <guid> <text>
//                                     <key> <0|1>";
//                                     then "combat-end"
// Each command but dump answers "combat-done" or "combat-error <text>".

#include <QList>
#include <QStringList>

class frmChatRoom_3_0_0;

namespace veldtest {
QList<QStringList> CombatCommand(const QStringList& args);
// The first open chat room of that name, or nullptr.
frmChatRoom_3_0_0* RoomNamed(const QString& name);
} // namespace veldtest
