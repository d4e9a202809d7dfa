/*
 * Queues message boxes by kind and shows them one at a time from the event loop. AskInTurn stores
 * a box and calls Schedule, which posts RaiseNext; RaiseNext runs one box and calls Schedule again
 * for the next. The flags in Turns keep each kind to one posted call and one open box.
 */
#include "core/boxesinturn.h"

#include "platform/logs.h"
#include "platform/trap.h"

#include <QCoreApplication>
#include <QHash>
#include <deque>
#include <utility>

namespace veld {
namespace {

struct Turns {
    std::deque<std::pair<QString, std::function<void()>>> waiting;
    bool open = false;
    bool scheduled = false;
    bool overflowLogged = false;
};

QHash<QString, Turns>& AllTurns() {
    static QHash<QString, Turns> turns;
    return turns;
}

void Schedule(const QString& kind);

// Raises the first waiting box of the kind; the next follows once it is answered.
void RaiseNext(const QString& kind) {
    Turns& turns = AllTurns()[kind];
    turns.scheduled = false;
    if (turns.open || turns.waiting.empty())
        return;
    // Taken off the queue before it runs, so a box with the same key can be queued while this one
    // is open.
    std::function<void()> ask = std::move(turns.waiting.front().second);
    turns.waiting.pop_front();
    // An emptied queue ends the overflow, so the next one is logged again.
    if (turns.waiting.empty())
        turns.overflowLogged = false;
    turns.open = true;
    // Nothing may leave a slot of the event loop: an error is logged here.
    Trap(QStringLiteral("Veldmoran.AskInTurn"), kNoTrace, ask);
    // Looked up afresh: the box may run an event loop in which other kinds are added, and a
    // growing QHash moves its values, leaving the earlier reference dangling.
    AllTurns()[kind].open = false;
    Schedule(kind);
}

void Schedule(const QString& kind) {
    Turns& turns = AllTurns()[kind];
    if (turns.scheduled || turns.open || turns.waiting.empty())
        return;
    turns.scheduled = true;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [kind] { RaiseNext(kind); }, Qt::QueuedConnection);
}

} // namespace

void AskInTurn(const QString& kind, const QString& key, std::function<void()> ask) {
    if (!QCoreApplication::instance()) {
        ask();
        return;
    }
    Turns& turns = AllTurns()[kind];
    for (const auto& [waitingKey, waitingAsk] : turns.waiting)
        if (waitingKey == key)
            return;
    // The open box is not counted, so with one open and 16 waiting the next is dropped.
    if (static_cast<int>(turns.waiting.size()) >= kMaxWaitingBoxes) {
        if (!turns.overflowLogged)
            GlobalFunctions::WriteErrorOut(
                QStringLiteral("Veldmoran.AskInTurn.%1 boxes of the kind \"%2\" wait; more are "
                               "dropped")
                    .arg(kMaxWaitingBoxes)
                    .arg(kind.left(40)));
        turns.overflowLogged = true;
        return;
    }
    turns.waiting.emplace_back(key, std::move(ask));
    Schedule(kind);
}

int WaitingBoxes(const QString& kind) {
    const auto it = AllTurns().constFind(kind);
    return it == AllTurns().constEnd() ? 0 : static_cast<int>(it->waiting.size());
}

} // namespace veld
