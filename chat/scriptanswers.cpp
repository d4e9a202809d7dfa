/*
 * Turns the text a script uses into an answer or a character: NamedCharacter hands the word
 * CURRENTCHAR to TalkingCharacter, which raises instead of returning null, and looks up any other
 * text by name.
 */
#include "chat/scriptanswers.h"

#include "core/registry.h"
#include "platform/errors.h"

namespace veld::chat {

QString Quoted(const QString& text) {
    return u'"' + text + u'"';
}

std::shared_ptr<clsCharacter> TalkingCharacter(const ScriptRoom& room) {
    auto talking = room.TalkingChar();
    if (!talking)
        RaiseError(QStringLiteral("No character talks in this room"),
                   QStringLiteral("Veldmoran.frmChatRoom_3_0_0.TalkingCharacter"));
    return talking;
}

std::shared_ptr<clsCharacter> NamedCharacter(const ScriptRoom& room, const QString& part) {
    if (part.toUpper() == QStringLiteral("CURRENTCHAR"))
        return TalkingCharacter(room);
    auto who = GlobalFunctions::GetCharacterByName(part);
    // Below two characters there is no pair to strip, and the length given to mid would be
    // negative.
    if (!who && part.size() >= 2)
        who = GlobalFunctions::GetCharacterByName(part.mid(1, part.size() - 2));
    return who;
}

} // namespace veld::chat
