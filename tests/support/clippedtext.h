#pragma once
// Finds text that a window cuts: a label, button, tab, check or radio box, line edit, combo
// entry, group box title or list header narrower (or lower) than its text at the current font.

#include <QStringList>

class QWidget;

namespace veldtest {

// Lays out `window` (showing it if hidden, as a user would open it) and returns one line per
// cut text, e.g. `QPushButton cmdOK "Ok": text needs 58x17, has 41x17`. Empty when every
// text is whole. Use: EXPECT_EQ(veldtest::ClippedTexts(&window), QStringList{});
QStringList ClippedTexts(QWidget* window);

} // namespace veldtest
