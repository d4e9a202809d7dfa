#pragma once
// The blink of a conversation window's icon while it is not in front.

#include <QString>

class QWidget;

namespace veld {

inline const QString kProgramIcon = QStringLiteral("Veldmoran.ico");
inline const QString kBubbleIcon = QStringLiteral("BubbleI.ico");

// Sets the window's icon to that file of the Graphics folder (none when it is
// missing) and hands it to the window system at once.
void SetBlinkIcon(QWidget& window, const QString& fileName);

} // namespace veld
