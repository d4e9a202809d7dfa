#pragma once
// Procedures of the chat subsystem that the conversation handlers call: the
// chat-room handshake (join, invitation, leave) and the delivery of instant
// messages. The chat subsystem fills them in; until it does, these messages
// change nothing.

#include <QString>
#include <cstdint>
#include <functional>

namespace veld {

struct ChatHooks {
    std::function<void(const QString& sRoom, std::int16_t nJoiner)> ReceivedChatJoin;
    std::function<void(const QString& sRoom)> ReceivedChatInvite;
    std::function<void(const QString& sRoom, std::int16_t nLeaver)> ReceivedChatQuit;
    // GlobalFunctions.ReceivedIM: receiving character, sending character, rich text.
    std::function<void(const QString& sTo, const QString& sFrom, const QString& sRTF)> ReceivedIM;
    // GlobalFunctions.ReceivedMessageForPlayer: player number, text.
    std::function<void(std::int32_t nPlayer, const QString& sText)> ReceivedMessageForPlayer;
};

ChatHooks& Chat();

} // namespace veld
