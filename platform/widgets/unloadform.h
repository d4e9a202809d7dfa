#pragma once
// Unloading a window: its close handlers run and may cancel; when they accept,
// the window is destroyed at once and so leaves the window registry. Windows in
// the registry own themselves (others hold them only through QPointer), so the
// unload is what ends them.

#include <QWidget>

namespace veld {

// True when the window accepted its close and is gone.
bool UnloadForm(QWidget* window);

} // namespace veld
