#pragma once
// The program's version numbers and the running version text "major.minor.revision".

#include <QString>

namespace veld {

inline constexpr int kVersionMajor = VELD_VERSION_MAJOR;
inline constexpr int kVersionMinor = VELD_VERSION_MINOR;
inline constexpr int kVersionRevision = VELD_VERSION_REVISION;

inline QString RunningVersionText() {
    return QStringLiteral("%1.%2.%3").arg(kVersionMajor).arg(kVersionMinor).arg(kVersionRevision);
}

} // namespace veld
