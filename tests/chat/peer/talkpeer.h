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
//   talk imto <n> <name>  picks the entry of that text in the n-th message window's To list
//   talk imsay <n> <text> types the text into the n-th message window and presses Send
//   talk imshown <n>      "imshown <text shown>" of the n-th message window ("" when none)
// The commands that change something answer "talk-done"; errors "talk-error <text>".

#include <QList>
#include <QStringList>

namespace veldtest {
QList<QStringList> TalkCommand(const QStringList& args);
} // namespace veldtest
