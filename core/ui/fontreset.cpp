/*
 * Probes a rich text box's formatting by selecting its whole text, applies the character's font
 * and colour when the probe finds it uniform, then restores the user's selection. The steps run
 * inside one error trap.
 */
#include "core/ui/fontreset.h"

#include "characters/clscharacter.h"
#include "platform/trap.h"
#include "platform/widgets/teskrichtextbox.h"

namespace GlobalFunctions {

void ResetFontToCharacterDefault(TeskRichTextBox& box, const clsCharacter& character) {
    veld::Trap(QStringLiteral("GlobalFunctions.ResetFontToCharacterDefault"), [&] {
        // Saved first, because the Sel getters and setters below work on the current selection,
        // which has to be widened to the whole text.
        const int start = box.SelStart();
        const int length = box.SelLength();
        box.SetSelStart(0);
        box.SetSelLength(static_cast<int>(box.Text().size()));
        const bool uniform = box.SelStrikeThru() && box.SelItalic() && box.SelBold() &&
                             box.SelFontSize() && box.SelFontName() && box.SelUnderline() &&
                             box.SelColor();
        // One property that tests false is enough to leave the text's formatting untouched.
        if (uniform) {
            const QFont& font = character.m_oFont;
            box.SetFont(font);
            box.SetSelColor(character.m_nFontColor);
            box.SetSelBold(font.bold());
            box.SetSelItalic(font.italic());
            box.SetSelFontSize(font.pointSizeF());
            box.SetSelFontName(font.family());
            box.SetSelUnderline(font.underline());
            box.SetSelStrikeThru(font.strikeOut());
        }
        // Needed in both cases, since the probe has already moved the selection.
        box.SetSelStart(start);
        box.SetSelLength(length);
    });
}

} // namespace GlobalFunctions
