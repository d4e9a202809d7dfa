/*
 * Copies values as text between a character and the widgets of a window, using each widget's "Tag"
 * as the field name for clsCharacter::Item. Both directions walk all nested widgets and pass over
 * those whose tag names no field. They are not symmetrical: filling also covers combo boxes, rich
 * text and check boxes, while reading back takes only labels, line edits and plain text edits. An
 * edit in one of the other kinds has to be stored by other means.
 */
#include "characters/ui/characterform.h"

#include "characters/clscharacter.h"
#include "platform/basic.h"
#include "platform/keyedlistcontrol.h"
#include "platform/trap.h"
#include "platform/widgets/teskrichtextbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

namespace CharacterForm {
namespace {

QString TagOf(const QWidget& control) {
    return control.property("Tag").toString();
}

// The field's value as the controls show it; "[NotAStat]" for no field.
QString FieldText(const QVariant& value) {
    // An invalid value becomes empty text, which differs from kNotAStat, so its control is cleared
    // and not passed over.
    if (!value.isValid())
        return {};
    return vb::CStr(value);
}

// Every control of the window, in its own order (children before grandchildren
// of the same branch).
QList<QWidget*> Controls(QWidget& oForm) {
    return oForm.findChildren<QWidget*>();
}

} // namespace

void SetToForm(clsCharacter& oChar, QWidget& oForm) {
    // The trap surrounds the whole loop, so a field that raises leaves the controls after it
    // unfilled.
    veld::Trap(QStringLiteral("clsCharacter.SetToForm"), [&] {
        for (QWidget* control : Controls(oForm)) {
            const QString tag = TagOf(*control);
            // With kNothing as second argument Item is asked for the value; GetFromForm passes a
            // text there to store it.
            const QString text = FieldText(oChar.Item(tag, kNothing));
            if (text == kNotAStat || dynamic_cast<veld::KeyedList*>(control))
                continue;
            if (auto* label = qobject_cast<QLabel*>(control)) {
                label->setText(text);
            } else if (auto* line = qobject_cast<QLineEdit*>(control)) {
                line->setText(text);
            } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
                plain->setPlainText(text);
            } else if (auto* rich = qobject_cast<TeskRichTextBox*>(control)) {
                rich->SetText(text);
            } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
                // A fixed list can only show one of its own entries: findText gives -1 for a text
                // it lacks, and the box then shows no selection.
                if (combo->isEditable())
                    combo->setEditText(text);
                else
                    combo->setCurrentIndex(combo->findText(text));
            } else if (auto* check = qobject_cast<QCheckBox*>(control)) {
                check->setCheckState(vb::CBool(text) ? Qt::Checked : Qt::Unchecked);
            }
        }
    });
}

void GetFromForm(clsCharacter& oChar, QWidget& oForm) {
    veld::Trap(QStringLiteral("clsCharacter.GetFromForm"), [&] {
        for (QWidget* control : Controls(oForm)) {
            const QString tag = TagOf(*control);
            // The field is read first only to learn whether the tag names one; nothing is written
            // for other tags.
            if (FieldText(oChar.Item(tag, kNothing)) == kNotAStat)
                continue;
            if (auto* label = qobject_cast<QLabel*>(control))
                oChar.Item(tag, label->text());
            else if (auto* line = qobject_cast<QLineEdit*>(control))
                oChar.Item(tag, line->text());
            else if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
                oChar.Item(tag, plain->toPlainText());
        }
    });
}

} // namespace CharacterForm
