#pragma once
// The "Char" buttons of the chat room and the instant message window: the
// character's sheet, or the minions window for a character no player owns.

#include <QString>

namespace veld {

// The player-to-character chart's window name (a participant line's right click).
inline const QString kFrmPlayerToCharMap = QStringLiteral("frmPlayerToCharMap");

// Brings the sheet (or the minions window) back when hidden, else shows it
// modeless; with select set, the sheet then shows that character.
void ShowCharacterWindow(const QString& sGUID, bool select);

// The player-to-character chart, shown modeless (once its window exists in the
// program; until then nothing opens).
void ShowPlayerToCharMap();

} // namespace veld
