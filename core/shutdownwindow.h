#pragma once
// Windows that only hide when the user closes them (combat maps, the battle
// map) close for good through ShutDown: it marks the window as shutting down and
// unloads it. The dispatcher and the main window's stop sequence call it.

namespace veld {

class ShutDownWindow {
public:
    virtual ~ShutDownWindow() = default;
    virtual void ShutDown() = 0;
};

} // namespace veld
