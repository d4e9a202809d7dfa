#pragma once
// What every dialog shares: a title bar with a close box and nothing to minimise or
// maximise (the customize hint makes window managers honour exactly these), Escape as
// Cancel and Enter as the default button, also for windows that are plain widgets.

#include <Qt>

class QAbstractButton;
class QWidget;

namespace veld {

inline constexpr Qt::WindowFlags kDialogFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// Gives `window` the dialog flags; Escape clicks `cancel` and Enter or Return clicks
// `defaultButton` while it is enabled (either may be null). The default button is drawn
// as such.
void MakeDialog(QWidget* window, QAbstractButton* defaultButton, QAbstractButton* cancel);

// Escape clicks `cancel` in `window`, which keeps its own window flags (a
// viewer or editor that is a plain window, not a dialog).
void CancelOnEscape(QWidget* window, QAbstractButton* cancel);

} // namespace veld
