#pragma once
// The test peer's talk commands ("talk ..."): what the conversations of the
// peer's chat rooms and private message windows let their reader see, and the
// reader's own scrolling, as event lines.
//   talk view <room>     "view <room> <last line in sight 0|1> <scroll value> <scroll maximum>
//                        <last line's text>" for the first room of that name
//   talk up <room>       the reader drags the room's conversation to its top; "talk-done"
//   talk ims             "imview <in sight 0|1> <scroll value> <scroll maximum> <from key>
//                        <to key> <to entries>" per message window (entries "key=text"
//                        joined by "|"), then "ims-end"
// Errors answer "talk-error <text>".

#include <QList>
#include <QStringList>

namespace veldtest {
QList<QStringList> TalkCommand(const QStringList& args);
} // namespace veldtest
