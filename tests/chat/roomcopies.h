#pragma once
// Chat rooms on test peers: a session of three copies whose rooms talk, opening
// a room and reading what the rooms of a name show.

#include "tests/network/peerprocess.h"

#include <memory>

namespace veldtest {

// Three copies in one session on 127.0.0.1, each knowing the three characters:
// A hosts (no DM) with Kara, B joins with Bran, C with Elf. Their rooms answer
// joins, invitations and leaves and route private messages; typing is
// announced with the option defaults (every 2 s, marks held 3 s).
inline void StartPresenceCopies(QString& port, std::unique_ptr<PeerProcess>& a,
                                std::unique_ptr<PeerProcess>& b, std::unique_ptr<PeerProcess>& c) {
    a = HostingPeer({"login", "Ann", "Kara"}, false, port);
    ASSERT_FALSE(port.isEmpty());
    b = JoiningPeer({"login", "Zed", "Bran"}, port, "2");
    c = JoiningPeer({"login", "Eve", "Elf"}, port, "3");
    for (PeerProcess* p : {a.get(), b.get(), c.get()}) {
        p->DumpUntil([](const auto& dump) { return Select(dump, "char").size() == 3; });
        p->Send({"presence", "2000", "3000"});
        ASSERT_FALSE(p->WaitForLine("presence").isEmpty());
    }
}

// Opens a room on that copy and waits until it is open.
inline void OpenRoom(PeerProcess& p, const QString& room) {
    const int from = static_cast<int>(p.Lines().size());
    p.Send({"room", room});
    ASSERT_FALSE(p.WaitForLine(QStringList{"opened", room}, from).isEmpty());
}

// The third field (after the verb and the room) of each reply line of that
// verb to a listing command, up to its end line.
inline QStringList Listing(PeerProcess& p, const QStringList& command, const QString& verb,
                           const QString& end) {
    const int from = static_cast<int>(p.Lines().size());
    p.Send(command);
    p.WaitForLine(QStringList{end}, from);
    QStringList out;
    for (int i = from; i < p.Lines().size() && p.Lines()[i].value(0) != end; ++i)
        if (p.Lines()[i].value(0) == verb)
            out << p.Lines()[i].value(2);
    return out;
}

// The lines every room of that name shows on that copy.
inline QStringList RoomLines(PeerProcess& p, const QString& room) {
    return Listing(p, {"lines", room}, "line", "lines-end");
}

// The participant lines of the copy's rooms of that name.
inline QStringList RoomPeople(PeerProcess& p, const QString& room) {
    return Listing(p, {"people", room}, "person", "people-end");
}

} // namespace veldtest
