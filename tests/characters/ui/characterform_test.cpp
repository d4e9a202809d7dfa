// Binding a window's controls to character fields by their Tag.

#include "characters/ui/characterform.h"
#include "platform/widgets/teskrichtextbox.h"
#include "tests/characters/rulesfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Gives each test a bare parent widget to hang controls on, so the binding is checked without any
// real window of the program.
class CharacterFormBinding : public RulesTest {
protected:
    template <typename W> W* Add(const char* tag) {
        auto* w = new W(&m_form);
        // The tag is a dynamic Qt property named "Tag", a string holding the field's name. The
        // binding finds its field through it, so the spelling here has to match.
        w->setProperty("Tag", QString::fromUtf8(tag));
        return w;
    }
    // Parent of the controls made by Add, which it deletes with itself; a test must not delete
    // them.
    QWidget m_form;
};

TEST_F(CharacterFormBinding, SetToFormFillsBoundControlsOnly) {
    auto* ac = Add<QLabel>("nAC");
    auto* ai = Add<QCheckBox>("bCombatAIOn");
    auto* button = Add<QPushButton>("nStr");
    button->setText(QStringLiteral("Str"));
    auto* name = Add<QLineEdit>("sName");
    auto* alignment = Add<QComboBox>("sAlignment");
    // Adding items to an empty combo box selects the first, LG, so CN showing later proves that
    // the fill moved the selection.
    alignment->addItems({QStringLiteral("LG"), QStringLiteral("CN")});
    auto* notes = Add<TeskRichTextBox>("sNotes");
    auto* free = Add<QLabel>("");
    free->setText(QStringLiteral("Hit Points"));
    auto* unknown = Add<QLabel>("nLuck");
    unknown->setText(QStringLiteral("keep"));

    auto c = Character();
    c->nDex = 17;
    c->sName = QStringLiteral("Brenna");
    c->sAlignment = QStringLiteral("CN");
    c->sNotes = QStringLiteral("Owes the guild 40 gp");
    CharacterForm::SetToForm(*c, m_form);
    // The test gives nDex 17 and sets no nAC, yet the label is expected to read 7.
    EXPECT_EQ(ac->text(), QStringLiteral("7"));
    EXPECT_TRUE(ai->isChecked());
    EXPECT_EQ(button->text(), QStringLiteral("Str"));
    EXPECT_EQ(name->text(), QStringLiteral("Brenna"));
    EXPECT_EQ(alignment->currentText(), QStringLiteral("CN"));
    EXPECT_EQ(notes->Text(), QStringLiteral("Owes the guild 40 gp"));
    EXPECT_EQ(free->text(), QStringLiteral("Hit Points"));
    EXPECT_EQ(unknown->text(), QStringLiteral("keep"));

    // Filling a second time shows that a false field clears a box already ticked.
    c->bCombatAIOn = false;
    CharacterForm::SetToForm(*c, m_form);
    EXPECT_FALSE(ai->isChecked());
}

TEST_F(CharacterFormBinding, ACheckBoxBoundToTextStopsTheFilling) {
    // Added first on purpose: the line edit after it must stay empty, which shows the pass ended
    // at the mismatch.
    auto* wrong = Add<QCheckBox>("sName");
    auto* later = Add<QLineEdit>("sRace");
    auto c = Character();
    c->sName = QStringLiteral("Brenna");
    c->sRace = QStringLiteral("Dwarf");
    CharacterForm::SetToForm(*c, m_form);
    EXPECT_FALSE(wrong->isChecked());
    EXPECT_EQ(later->text(), QString());
    EXPECT_TRUE(errorLines().last().contains(QStringLiteral("clsCharacter.SetToForm.")));
}

TEST_F(CharacterFormBinding, GetFromFormReadsLabelsAndTextBoxesOnly) {
    auto* hp = Add<QLabel>("nHP");
    hp->setText(QStringLiteral("12"));
    auto* name = Add<QLineEdit>("sName");
    name->setText(QStringLiteral("Tamsin"));
    auto* str = Add<QLineEdit>("nStr");
    str->setText(QStringLiteral("strong")); // no number: that field keeps its value
    auto* race = Add<QLineEdit>("sRace");
    race->setText(QStringLiteral("Gnome"));
    auto* alignment = Add<QComboBox>("sAlignment");
    alignment->addItem(QStringLiteral("LG"));
    auto* ai = Add<QCheckBox>("bCombatAIOn");
    // Differs from the character's true value, so a form that was wrongly read back would show in
    // the last check.
    ai->setChecked(false);

    auto c = Character();
    // A value other than 0 tells a kept field from one overwritten by a failed number conversion.
    c->nStr = 15;
    CharacterForm::GetFromForm(*c, m_form);
    EXPECT_EQ(c->nHP, 12);
    EXPECT_EQ(c->sName, QStringLiteral("Tamsin"));
    EXPECT_EQ(c->nStr, 15);
    EXPECT_EQ(c->sRace, QStringLiteral("Gnome")); // the pass went on
    EXPECT_EQ(c->sAlignment, QString());
    EXPECT_TRUE(c->bCombatAIOn);
}

} // namespace
