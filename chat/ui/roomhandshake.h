#pragma once
// The chat rooms' side of the room handshake between copies: a player joining
// a room moves from its invitation list to its participants (and is answered,
// so that his own window learns who is there), an invitation opens the room
// when the user accepts, a leave moves the player back.

#include <QString>
#include <cstdint>

namespace MsgHandling {
void ReceivedChatJoin(const QString& sRoom, std::int16_t nJoiner);
void ReceivedChatInvite(const QString& sRoom);
void ReceivedChatQuit(const QString& sRoom, std::int16_t nLeaver);
} // namespace MsgHandling

namespace veld {
// Points the conversation handlers' join, invitation and leave at the above.
void InstallChatRoomHooks();
} // namespace veld
