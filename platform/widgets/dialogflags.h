#pragma once
// The window flags every dialog shares: a title bar with a close box and nothing to
// minimise or maximise (the customize hint makes window managers honour exactly these).

#include <Qt>

namespace veld {

inline constexpr Qt::WindowFlags kDialogFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

} // namespace veld
