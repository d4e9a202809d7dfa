#pragma once
// Binding a window's controls to character fields: a control whose "Tag"
// property names a field (clsCharacter::Item) shows that field. Labels show it
// as their caption, text boxes, standard combo boxes and rich text boxes as their
// text, check boxes as their check mark; other controls, keyed lists and combo
// boxes among them, stay as they are.

class QWidget;
class clsCharacter;

namespace CharacterForm {

// Fills every bound control of the window, in the window's control order.
void SetToForm(clsCharacter& oChar, QWidget& oForm);
// Writes the window's bound labels and text boxes back into the character.
void GetFromForm(clsCharacter& oChar, QWidget& oForm);

} // namespace CharacterForm
