#pragma once
// A long name shortened for a box or a label: its start and its end (where a
// file name's extension stands) with "…" between them.

#include <QString>

namespace veld {

// `name` itself when it has at most `letters` characters, else its first and
// last characters around "…", `letters` in all.
QString ShortenedInTheMiddle(const QString& name, qsizetype letters = 64);

} // namespace veld
