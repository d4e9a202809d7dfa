#pragma once
// Key events as the windows' KeyUp and KeyDown handlers see them: Windows
// virtual-key codes and the shift state (1 Shift, 2 Ctrl, 4 Alt).

#include <Qt>

namespace veld {

int VirtualKey(int qtKey);
int ShiftState(Qt::KeyboardModifiers modifiers);

} // namespace veld
