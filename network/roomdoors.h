#pragma once
// Who is in which chat room, as this copy has seen the session's invitations,
// joins and leaves (rooms are known across copies by name only). A room has
// doors: an invitation comes only from a participant (or opens a room nobody
// is in yet, its inviter the first participant), a join only from a player
// invited to it (or a participant answering a join), and a line for the room
// only from a participant. The host relays every message of the session from
// its start, so its view is whole: it refuses what passes no door, before
// relaying it.

#include "network/netmessage.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <cstdint>
#include <optional>

namespace veld::net {

class RoomDoors {
public:
    static RoomDoors& Instance();

    // Why the message passes no door of its room, or nothing (also for codes
    // that concern no room).
    std::optional<QString> Refusal(const NetMessage& message) const;
    // A message accepted (or this copy's own): its room's lists follow it.
    void Note(const NetMessage& message);
    // A player left the session: he is in no room and invited to none.
    void PlayerGone(std::int32_t number);
    void Reset() { m_rooms.clear(); }

    // The participants of that room as known here (tests).
    QSet<std::int32_t> Participants(const QString& room) const;

private:
    struct Room {
        QSet<std::int32_t> participants;
        QSet<std::int32_t> invited;
    };
    QHash<QString, Room> m_rooms;
};

} // namespace veld::net
