#pragma once
// The real dialogs behind the dialog service: QMessageBox with Basic's button
// styles and answers, QInputDialog, QFileDialog, a font dialog with a colour
// choice, and QColorDialog. Installed by the program at start; tests keep the
// scripted service.

#include "platform/dialogs.h"

#include <QMessageBox>

namespace veld {

class QtDialogs : public DialogService {
public:
    int MsgBox(const QString& prompt, int buttons, const QString& title) override;
    std::optional<QString> InputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText) override;
    std::optional<QString> PasswordBox(const QString& prompt, const QString& title) override;
    std::optional<QString> FileDialog(const FileRequest& request) override;
    std::optional<FontChoice> FontDialog(const FontChoice& initial) override;
    std::optional<long> ColorDialog(long initial) override;
    std::optional<bool> AboutBox(const QString& title, bool debugOn, const QString& text) override;
};

// A Basic filter ("Text (*.txt)|*.txt|All|*.*;*.bak") in Qt's form
// ("Text (*.txt);;All (*.* *.bak)").
QString QtFileFilter(const QString& basicFilter);

// The font a font dialog hands back: the given font with only what the user
// changed from what the dialog first showed (a missing face shows as a
// substitute, which is not a change).
QFont ChangedFont(const QFont& given, const QFont& shown, const QFont& picked);

// The message box buttons of a Basic style, in order, with their answers.
struct MsgBoxButton {
    QMessageBox::StandardButton button;
    int answer;
};
QList<MsgBoxButton> MsgBoxButtons(int style);
QMessageBox::Icon MsgBoxIcon(int style);
// The answer for the button a message box returned (vbCancel when closed by
// Escape on a box with a Cancel button, the only button's answer otherwise).
int MsgBoxAnswer(int style, QMessageBox::StandardButton clicked);

} // namespace veld
