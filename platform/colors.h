#pragma once
// Colour numbers (R + 256*G + 65536*B) and twips, converted in one place.

#include <QColor>

namespace veld {

QColor ColorFromNumber(long number);
long NumberFromColor(const QColor& color);

inline constexpr int kTwipsPerPixel = 15;
inline int TwipsToPixels(int twips) {
    return twips / kTwipsPerPixel;
}
inline int PixelsToTwips(int pixels) {
    return pixels * kTwipsPerPixel;
}

} // namespace veld
