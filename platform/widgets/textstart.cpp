#include "platform/widgets/textstart.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>

namespace veld {
namespace {

const char* const kWatched = "veldShowsTextStart";
// Set once keys reach the box, cleared when the focus moves on: its caret is
// the user's then.
const char* const kTyping = "veldTypingInBox";

// A selection (the whole text, ready to be typed over) stays as it is.
void ShowStart(QLineEdit* edit) {
    if (!edit->hasFocus() && !edit->property(kTyping).toBool() && !edit->hasSelectedText() &&
        edit->cursorPosition() != 0)
        edit->setCursorPosition(0);
}

// After whatever moved the caret has finished (a combo box sets its text and
// then its caret).
void ShowStartSoon(QLineEdit* edit) {
    QMetaObject::invokeMethod(
        edit, [edit] { ShowStart(edit); }, Qt::QueuedConnection);
}

class TextStarts : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::Polish && type != QEvent::FocusOut && type != QEvent::KeyPress &&
            type != QEvent::InputMethod)
            return false;
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (!edit)
            return false;
        switch (type) {
        case QEvent::KeyPress:
        case QEvent::InputMethod:
            edit->setProperty(kTyping, true);
            break;
        case QEvent::FocusOut: {
            // Left for another box, the text shows from its start again; left
            // for a pop-up or another window, the caret stays for the return.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
                edit->setProperty(kTyping, false);
                ShowStartSoon(edit);
            }
            break;
        }
        default:
            // Every widget is polished before it first shows.
            if (edit->property(kWatched).toBool())
                break;
            edit->setProperty(kWatched, true);
            ShowStart(edit);
            // Setting a text (even the same one again) puts the caret at its end.
            connect(edit, &QLineEdit::cursorPositionChanged, edit, [edit] { ShowStartSoon(edit); });
        }
        return false;
    }
};

} // namespace

void InstallTextStarts(QApplication& app) {
    app.installEventFilter(new TextStarts(&app));
}

} // namespace veld
