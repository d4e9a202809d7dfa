#include "network/roomdoors.h"

#include "network/messagecodes.h"
#include "network/refusallog.h"

namespace veld::net {
namespace {

// The room a message of these codes names, or nothing.
std::optional<QString> RoomOf(const NetMessage& m) {
    if (m.Code() == codes::kInviteToChat)
        return m.Value(2);
    if (m.Code() == codes::kJoinChat || m.Code() == codes::kQuitChat)
        return m.Value(1);
    if (m.Code() == codes::kSendChatMsg && !m.Value(2).trimmed().isEmpty())
        return m.Value(2); // a line without room goes to every room: no door
    return std::nullopt;
}

} // namespace

RoomDoors& RoomDoors::Instance() {
    static RoomDoors doors;
    return doors;
}

QSet<std::int32_t> RoomDoors::Participants(const QString& room) const {
    return m_rooms.value(room).participants;
}

std::optional<QString> RoomDoors::Refusal(const NetMessage& m) const {
    const auto room = RoomOf(m);
    if (!room || m.Code() == codes::kQuitChat)
        return std::nullopt;
    const std::int32_t sender = m.SenderNumber();
    const Room known = m_rooms.value(*room);
    if (known.participants.contains(sender))
        return std::nullopt;
    const QString name = ForLog(*room);
    if (m.Code() == codes::kInviteToChat) {
        if (known.participants.isEmpty())
            return std::nullopt; // a new room
        return QStringLiteral("player %1 invites to the room %2 he is not in")
            .arg(sender)
            .arg(name);
    }
    if (m.Code() == codes::kJoinChat) {
        if (known.invited.contains(sender))
            return std::nullopt;
        return QStringLiteral("player %1 joins the room %2 uninvited").arg(sender).arg(name);
    }
    if (known.participants.isEmpty())
        return std::nullopt; // a room nobody else was invited to: nobody else shows it
    return QStringLiteral("player %1 speaks in the room %2 he is not in").arg(sender).arg(name);
}

void RoomDoors::Note(const NetMessage& m) {
    const auto room = RoomOf(m);
    if (!room || m.Code() == codes::kSendChatMsg)
        return;
    const std::int32_t sender = m.SenderNumber();
    if (m.Code() == codes::kInviteToChat) {
        Room& r = m_rooms[*room];
        r.participants.insert(sender); // the inviter of a new room is in it
        bool ok = false;
        const std::int32_t invited = m.Value(1).trimmed().toInt(&ok);
        if (ok && !r.participants.contains(invited))
            r.invited.insert(invited);
        return;
    }
    if (m.Code() == codes::kJoinChat) {
        Room& r = m_rooms[*room];
        r.invited.remove(sender);
        r.participants.insert(sender);
        return;
    }
    // A leave: the last one out closes the room.
    const auto it = m_rooms.find(*room);
    if (it == m_rooms.end())
        return;
    it->participants.remove(sender);
    if (it->participants.isEmpty())
        m_rooms.erase(it);
}

void RoomDoors::PlayerGone(std::int32_t number) {
    for (auto it = m_rooms.begin(); it != m_rooms.end();) {
        it->participants.remove(number);
        it->invited.remove(number);
        it = it->participants.isEmpty() ? m_rooms.erase(it) : std::next(it);
    }
}

} // namespace veld::net
