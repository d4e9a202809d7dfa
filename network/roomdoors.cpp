/*
 * Tracks who is in or invited to each chat room and judges messages against that record. Refusal
 * and Overflow only read it and return a reason or nothing; Note changes it, so a message has to
 * be judged before it is noted. A room stays in m_rooms only while it has a participant, and
 * m_roomsOf must keep matching the participant sets, which is why enter and leave change both
 * together.
 */
#include "network/roomdoors.h"

#include "core/registry.h"
#include "network/messagecodes.h"
#include "network/refusallog.h"

namespace veld::net {
namespace {

// The room a message of these codes names, or nothing.
std::optional<QString> RoomOf(const NetMessage& m) {
    // The room's place depends on the code: an invitation has the invited player in value 1 and
    // the room in value 2, a join or leave has the room in value 1.
    if (m.Code() == codes::kInviteToChat)
        return m.Value(2);
    if (m.Code() == codes::kJoinChat || m.Code() == codes::kQuitChat)
        return m.Value(1);
    if (m.Code() == codes::kSendChatMsg && !m.Value(2).trimmed().isEmpty())
        return m.Value(2); // a line without room goes to every room: no door
    return std::nullopt;
}

// The player a value names, when it is a number.
std::optional<std::int32_t> NumberIn(const QString& value) {
    bool ok = false;
    const std::int32_t number = value.trimmed().toInt(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

bool InSession(std::int32_t number) {
    return g_colPlayers.Find(u'#' + QString::number(number)) != nullptr;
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
    // For an unknown room value() gives an empty Room and, unlike operator[], adds no entry, so a
    // refused message leaves no trace.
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
    // A room nobody is in has no invitations either, so a join cannot open one; only an invitation
    // does.
    if (m.Code() == codes::kJoinChat) {
        if (known.invited.contains(sender))
            return std::nullopt;
        return QStringLiteral("player %1 joins the room %2 uninvited").arg(sender).arg(name);
    }
    if (known.participants.isEmpty())
        return std::nullopt; // a room nobody else was invited to: nobody else shows it
    return QStringLiteral("player %1 speaks in the room %2 he is not in").arg(sender).arg(name);
}

std::optional<QString> RoomDoors::Overflow(const NetMessage& m) const {
    const auto room = RoomOf(m);
    if (!room || (m.Code() != codes::kInviteToChat && m.Code() != codes::kJoinChat))
        return std::nullopt;
    const std::int32_t sender = m.SenderNumber();
    if (m.Code() == codes::kInviteToChat) {
        const auto invited = NumberIn(m.Value(1));
        if (!invited || !InSession(*invited))
            return QStringLiteral("player %1 invites %2, who is not in the session")
                .arg(sender)
                .arg(ForLog(m.Value(1)));
    }
    const auto known = m_rooms.constFind(*room);
    if (known != m_rooms.cend() && known->participants.contains(sender))
        return std::nullopt; // in it already: nothing new to hold
    // Only the sender's count matters here, since an invited player is not counted until he joins.
    // With 31 rooms he may enter one more; with 32 he is refused.
    if (m_roomsOf.value(sender) >= kMaxRoomsPerPlayer)
        return QStringLiteral("player %1 is in %2 rooms already")
            .arg(sender)
            .arg(kMaxRoomsPerPlayer);
    // The total of 32 * 65 = 2080 limits new rooms only; a known room can still be entered when it
    // is reached.
    if (known == m_rooms.cend() && m_rooms.size() >= kMaxRooms)
        return QStringLiteral("%1 rooms are open").arg(m_rooms.size());
    return std::nullopt;
}

void RoomDoors::enter(Room& room, std::int32_t number) {
    if (!room.participants.contains(number)) {
        room.participants.insert(number);
        ++m_roomsOf[number];
    }
}

void RoomDoors::leave(Room& room, std::int32_t number) {
    if (!room.participants.remove(number))
        return;
    // The entry goes when its count falls from 1 to 0, so players in no room take up no space.
    if (const auto it = m_roomsOf.find(number); it != m_roomsOf.end() && --*it <= 0)
        m_roomsOf.erase(it);
}

void RoomDoors::Note(const NetMessage& m) {
    const auto room = RoomOf(m);
    if (!room || m.Code() == codes::kSendChatMsg)
        return;
    const std::int32_t sender = m.SenderNumber();
    if (m.Code() == codes::kInviteToChat || m.Code() == codes::kJoinChat) {
        // The own copy's messages are not checked before; past a bound they
        // are not held either.
        if (Overflow(m))
            return;
        // operator[] creates a room not yet known, so this must stay behind the Overflow check.
        Room& r = m_rooms[*room];
        enter(r, sender); // the inviter of a new room is in it
        if (m.Code() == codes::kJoinChat) {
            // Joining uses the invitation up: once he leaves, Refusal wants a new one before he
            // joins again.
            r.invited.remove(sender);
            return;
        }
        // Overflow has already turned away a value that is no number, so the optional holds one
        // here.
        const std::int32_t invited = *NumberIn(m.Value(1));
        if (!r.participants.contains(invited))
            r.invited.insert(invited);
        return;
    }
    // A leave: the last one out closes the room.
    const auto it = m_rooms.find(*room);
    if (it == m_rooms.end())
        return;
    leave(*it, sender);
    if (it->participants.isEmpty())
        m_rooms.erase(it);
}

void RoomDoors::PlayerGone(std::int32_t number) {
    for (auto it = m_rooms.begin(); it != m_rooms.end();) {
        leave(*it, number);
        it->invited.remove(number);
        // erase() already returns the next room, so the iterator is advanced only when the room
        // stays. Invitations still open in an erased room go with it.
        it = it->participants.isEmpty() ? m_rooms.erase(it) : std::next(it);
    }
    m_roomsOf.remove(number);
}

} // namespace veld::net
