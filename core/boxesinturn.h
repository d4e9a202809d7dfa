#pragma once
// Boxes that a message from another copy raises (a chat invitation, a download
// request, a notice) are shown from the event loop, never from inside the
// handling of a message. While one is open the copy goes on reading its
// connection and handling what follows, in order; a box never stops the
// session. Boxes of one kind take turns: the next is raised only once the open
// one is answered, and only a bounded number wait.

#include <QString>
#include <functional>

namespace veld {

// Boxes of one kind that may wait at once; more are dropped with a log line.
inline constexpr int kMaxWaitingBoxes = 16;

// Raises the box (ask) soon, after every earlier box of that kind was
// answered. A box of the same kind and key that is still waiting is not queued
// twice. Without an event loop (no application) it runs at once.
void AskInTurn(const QString& kind, const QString& key, std::function<void()> ask);

// Boxes of that kind waiting, the open one not counted (tests).
int WaitingBoxes(const QString& kind);

} // namespace veld
