#pragma once
// The font text (FontText) that character records and the CharacterInfo table
// store: face name, size, bold, italic, underline, strikethrough, as
// "Times New Roman,10,False,False,False,False". The size is written with "." and
// at most four decimals, whatever the user's locale. It never holds a record
// marker, since a face name cannot.

#include <QFont>
#include <QString>

namespace TeskUtility {

QString FontToText(const QFont& font);
// Raises "Type mismatch" (13) for a text that is not a FontText.
QFont TextToFont(const QString& text);

} // namespace TeskUtility
