#pragma once
// Who is in which chat room, as this copy has seen the session's invitations,
// joins and leaves (rooms are known across copies by name only). A room has
// doors: an invitation comes only from a participant (or opens a room nobody
// is in yet, its inviter the first participant), a join only from a player
// invited to it (or a participant answering a join), and a line for the room
// only from a participant. The host relays every message of the session from
// its start, so its view is whole: it refuses what passes no door, before
// relaying it.
//
// What a room costs is bounded on every copy: a player is in at most
// kMaxRoomsPerPlayer rooms at once, the session holds at most kMaxRooms, and
// only players of the session are invited. An invitation or join past a bound
// is refused and leaves nothing behind, so a flood of new rooms costs nobody
// memory.

#include "network/netmessage.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <cstdint>
#include <optional>

namespace veld::net {

class RoomDoors {
public:
    // A table rarely has more than a handful of rooms; a player in 32 at once
    // has room to spare.
    static constexpr int kMaxRoomsPerPlayer = 32;
    // Every player of a full session (the host's 64 connections and itself)
    // in as many rooms as he may be.
    static constexpr int kMaxRooms = kMaxRoomsPerPlayer * 65;

    static RoomDoors& Instance();

    // Why the message passes no door of its room, or nothing (also for codes
    // that concern no room). Only a whole view (the host's) can tell.
    std::optional<QString> Refusal(const NetMessage& message) const;
    // Why the message would make the rooms cost more than they may, or
    // nothing; every copy can tell.
    std::optional<QString> Overflow(const NetMessage& message) const;
    // A message accepted (or this copy's own): its room's lists follow it.
    void Note(const NetMessage& message);
    // A player left the session: he is in no room and invited to none.
    void PlayerGone(std::int32_t number);
    void Reset() {
        m_rooms.clear();
        m_roomsOf.clear();
    }

    // The participants of that room as known here (tests).
    QSet<std::int32_t> Participants(const QString& room) const;
    // How many rooms are known here (tests).
    qsizetype RoomCount() const { return m_rooms.size(); }

private:
    struct Room {
        QSet<std::int32_t> participants;
        QSet<std::int32_t> invited;
    };
    void enter(Room& room, std::int32_t number);
    void leave(Room& room, std::int32_t number);
    QHash<QString, Room> m_rooms;
    QHash<std::int32_t, int> m_roomsOf; // how many rooms each participant is in
};

} // namespace veld::net
