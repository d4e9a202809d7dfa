#include "platform/interpreter/teskids.h"

namespace tesk {

QString NewId(const QString& kind) {
    static quint64 counter = 0; // one user-interface thread
    return QStringLiteral("<%1:%2>").arg(kind).arg(++counter);
}

} // namespace tesk
