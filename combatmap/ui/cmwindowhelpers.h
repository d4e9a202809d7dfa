#pragma once
// Small helpers the combat map windows share: their trace names and the
// rounding of mouse coordinates to whole view pixels.

#include "platform/basic.h"

#include <QString>

namespace veld::cm {

// "Window.Procedure", the name the trace lines and the error log use.
inline QString TraceName(const char* window, const char* procedure) {
    return QString::fromLatin1(window) + u'.' + QString::fromLatin1(procedure);
}

// A mouse coordinate as a whole view pixel, halves to the even one.
inline int ToPixel(double value) {
    return static_cast<int>(vb::BankersRound(value));
}

} // namespace veld::cm
