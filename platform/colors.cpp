/*
 * Unpacks and packs colour numbers with red in the lowest byte, so 255 is pure red; unpacking
 * ignores bits above the lowest 24.
 */
#include "platform/colors.h"

namespace veld {

QColor ColorFromNumber(long number) {
    const unsigned long n = static_cast<unsigned long>(number) & 0xFFFFFFul;
    return QColor(static_cast<int>(n & 0xFF), static_cast<int>((n >> 8) & 0xFF),
                  static_cast<int>((n >> 16) & 0xFF));
}

long NumberFromColor(const QColor& color) {
    return color.red() + 256L * color.green() + 65536L * color.blue();
}

} // namespace veld
