#pragma once
// Boxes that a received message raises come up from the event loop once the
// message was handled (core/boxesinturn.h); this lets every waiting one come
// up now, in turn.

#include <QCoreApplication>
#include <QEvent>

inline void RaiseWaitingBoxes() {
    for (int turn = 0; turn < 64; ++turn)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}
