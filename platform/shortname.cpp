/*
 * Cuts the middle out of a name that is too long for its place.
 */
#include "platform/shortname.h"

namespace veld {

QString ShortenedInTheMiddle(const QString& name, qsizetype letters) {
    if (name.size() <= letters || letters < 3)
        return name;
    // For 64 letters: tail 31, head 32, and one for the ellipsis.
    const qsizetype tail = (letters - 1) / 2;
    const qsizetype head = letters - 1 - tail;
    return name.left(head) + QChar(0x2026) + name.right(tail);
}

} // namespace veld
