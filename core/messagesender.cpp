/*
 * Passes a game message to the one installed send function; without one it writes a debug line and
 * drops the message, keeping nothing for later.
 */
#include "core/messagesender.h"

#include "platform/logs.h"

namespace veld {
namespace {
MessageSenderFn& sender() {
    static MessageSenderFn s;
    return s;
}
} // namespace

void SetMessageSender(MessageSenderFn s) {
    sender() = std::move(s);
}

void SendGameMessage(const QString& code, const QStringList& values) {
    if (!sender()) {
        GlobalFunctions::WriteDebugLine(3, QStringLiteral("No connection to send ") + code);
        return;
    }
    sender()(code, values);
}

} // namespace veld
