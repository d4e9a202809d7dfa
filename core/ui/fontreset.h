#pragma once
// Giving a rich text box (a chat room's input box, macro output, spell casting)
// a character's chat font and colour, unless the user has formatted its text in
// several ways.

class TeskRichTextBox;
class clsCharacter;

namespace GlobalFunctions {

// When the whole text shares one font name, size, bold, italic, underline,
// strikethrough and colour, it and the text typed next take the character's
// font and colour; the selection is put back as it was.
void ResetFontToCharacterDefault(TeskRichTextBox& box, const clsCharacter& character);

} // namespace GlobalFunctions
