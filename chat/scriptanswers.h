#pragma once
// What the answers to script functions and data names share: the quoted form
// of a text answer and the character a script names.

#include "chat/scriptroom.h"

namespace veld::chat {

// A text answer: the text between double quotes, nothing inside escaped.
QString Quoted(const QString& text);
// The room's talking character; raises an error (ending the request) when
// none talks.
std::shared_ptr<clsCharacter> TalkingCharacter(const ScriptRoom& room);
// The character a script names before a dot: CurrentChar (any letter case) is
// the talking character, any other text a name, exact, tried once more without
// its first and last characters (a name in quotes or brackets). None: nullptr.
std::shared_ptr<clsCharacter> NamedCharacter(const ScriptRoom& room, const QString& part);

} // namespace veld::chat
