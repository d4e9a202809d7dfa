/*
 * Checks how resetting a text box to a character's font treats uniform and mixed text. The fixture
 * pairs a character of known font and colour with a box; each test fills the box, sets a
 * selection, runs the reset and reads the formatting back. Reading needs a selection of its own,
 * so the caret is checked before the whole text is selected.
 */
#include "../programfolder.h"
#include "characters/clscharacter.h"
#include "core/ui/fontreset.h"
#include "platform/widgets/teskrichtextbox.h"

#include <gtest/gtest.h>

namespace {

class FontResetTest : public ProgramFolder {
protected:
    void SetUp() override {
        ProgramFolder::SetUp();
        QFont font(QStringLiteral("Courier New"), 14);
        font.setBold(true);
        font.setUnderline(true);
        character.m_oFont = font;
        character.m_nFontColor = 255; // red
    }
    clsCharacter character;
    TeskRichTextBox box;
};

TEST_F(FontResetTest, UniformTextTakesTheCharacterFontAndTheCaretStays) {
    box.SetText(QStringLiteral("hello world"));
    box.SetSelStart(5);
    box.SetSelLength(0);
    GlobalFunctions::ResetFontToCharacterDefault(box, character);
    EXPECT_EQ(box.SelStart(), 5);
    EXPECT_EQ(box.SelLength(), 0);
    box.SetSelStart(0);
    box.SetSelLength(static_cast<int>(box.Text().size()));
    EXPECT_EQ(box.SelFontName(), std::optional<QString>(QStringLiteral("Courier New")));
    EXPECT_EQ(box.SelFontSize(), std::optional<double>(14.0));
    EXPECT_EQ(box.SelBold(), std::optional<bool>(true));
    EXPECT_EQ(box.SelUnderline(), std::optional<bool>(true));
    EXPECT_EQ(box.SelItalic(), std::optional<bool>(false));
    EXPECT_EQ(box.SelColor(), std::optional<long>(255));
}

TEST_F(FontResetTest, MixedFormattingIsKept) {
    box.SetText(QStringLiteral("hello world"));
    box.SetSelStart(0);
    box.SetSelLength(5);
    box.SetSelItalic(true);
    // These three characters lie wholly inside the italic run, so the selection is uniform while
    // the box is mixed. The box as a whole decides.
    box.SetSelStart(2);
    box.SetSelLength(3);
    GlobalFunctions::ResetFontToCharacterDefault(box, character);
    EXPECT_EQ(box.SelStart(), 2);
    EXPECT_EQ(box.SelLength(), 3);
    box.SetSelStart(0);
    box.SetSelLength(static_cast<int>(box.Text().size()));
    // An empty optional means italic and upright characters are both present.
    EXPECT_EQ(box.SelItalic(), std::nullopt);
    EXPECT_NE(box.SelColor(), std::optional<long>(255));
}

} // namespace
