#pragma once
// Chat rooms on test peers: opening one and reading what the rooms of a name show.

#include "tests/network/peerprocess.h"

namespace veldtest {

// Opens a room on that copy and waits until it is open.
inline void OpenRoom(PeerProcess& p, const QString& room) {
    const int from = static_cast<int>(p.Lines().size());
    p.Send({"room", room});
    ASSERT_FALSE(p.WaitForLine(QStringList{"opened", room}, from).isEmpty());
}

// The lines every room of that name shows on that copy.
inline QStringList RoomLines(PeerProcess& p, const QString& room) {
    const int from = static_cast<int>(p.Lines().size());
    p.Send({"lines", room});
    p.WaitForLine(QStringList{"lines-end"}, from);
    QStringList out;
    for (int i = from; i < p.Lines().size() && p.Lines()[i].value(0) != "lines-end"; ++i)
        if (p.Lines()[i].value(0) == "line")
            out << p.Lines()[i].value(2);
    return out;
}

} // namespace veldtest
