#pragma once
// The clipped-text check for windows held by reference: the same check as
// tests/support/clippedtext.h (one implementation for every window test).

#include "tests/support/clippedtext.h"

#include <QWidget>

namespace veldtest {

inline QStringList ClippedTexts(const QWidget& window) {
    return ClippedTexts(const_cast<QWidget*>(&window));
}

} // namespace veldtest
