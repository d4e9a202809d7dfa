#pragma once
// Small helpers the combat map windows share: their trace names, the
// rounding of mouse coordinates to whole view pixels and the map box's mouse
// states.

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

// What the mouse is doing on the map box (m_nMouseState).
inline constexpr int kIdle = 0;
inline constexpr int kDragging = 1;
inline constexpr int kZooming = 2;
inline constexpr int kAttackTargeting = 3;
inline constexpr int kTreeCharacter = 4;
inline constexpr int kTreeNode = 5;
inline constexpr int kTokenMenu = 6;
inline constexpr int kLootTargeting = 7;

} // namespace veld::cm
