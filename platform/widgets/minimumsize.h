#pragma once
// A window's smallest size: the designed minimum, or more while its controls
// need more (a frame that shows during combat, longer captions), so that at its
// smallest no control is cut or covered.

#include <QSize>

class QWidget;

namespace veld {

// Keeps `window`'s minimum at `designed` or its layout's minimum, whichever is
// larger, now and whenever its layout changes; a smaller window grows.
void KeepMinimumSize(QWidget* window, QSize designed);

} // namespace veld
