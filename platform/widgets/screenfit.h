#pragma once
// A window never opens larger than the screen it opens on: one whose controls
// need more room than the screen's free area has shows them in a scrolling
// area instead, so that every control (Send, OK) can still be reached, and the
// window can be made as small as the screen. The window's own rows of buttons
// (OK, Cancel, Done, Help at its bottom right) stay below that area, always in
// sight.

#include <QRect>

class QScrollArea;
class QWidget;

namespace veld {

// Makes `window` (with the frame `frame` around it) fit `area`: a window whose
// layout cannot shrink that far has its contents, but not its own buttons,
// moved into a scroll area first. Windows that already fit are left as they are.
void FitToArea(QWidget* window, const QRect& area, const QMargins& frame);

// The scroll area FitToArea put around `window`'s contents, if it did.
QScrollArea* ScreenFitArea(const QWidget* window);

} // namespace veld
