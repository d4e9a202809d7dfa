// The real dialog service's translations: Basic's message box styles and
// answers, and Basic's file filters in Qt's form.

#include "platform/widgets/qtdialogs.h"
#include "tests/support/qtprinters.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using B = QMessageBox;

TEST(QtDialogs, MessageBoxButtonsAndAnswers) {
    // Each row gives a Basic style, the buttons it must show in order, the button pressed and
    // Basic's answer to it. NoButton stands for a box closed without a press: it answers OK where
    // OK is the one button, Cancel where there is one, and No for a Yes/No box.
    const struct {
        int style;
        QList<B::StandardButton> buttons;
        B::StandardButton clicked;
        int answer;
    } cases[] = {
        {veld::vbOKOnly, {B::Ok}, B::Ok, veld::vbOK},
        {veld::vbOKOnly, {B::Ok}, B::NoButton, veld::vbOK},
        {veld::vbOKCancel, {B::Ok, B::Cancel}, B::NoButton, veld::vbCancel},
        {veld::vbAbortRetryIgnore, {B::Abort, B::Retry, B::Ignore}, B::Retry, veld::vbRetry},
        {veld::vbYesNoCancel | veld::vbQuestion, {B::Yes, B::No, B::Cancel}, B::No, veld::vbNo},
        {veld::vbYesNo | veld::vbCritical, {B::Yes, B::No}, B::Yes, veld::vbYes},
        {veld::vbYesNo, {B::Yes, B::No}, B::NoButton, veld::vbNo}, // never an unasked Yes
        {veld::vbRetryCancel, {B::Retry, B::Cancel}, B::Cancel, veld::vbCancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        QList<B::StandardButton> buttons;
        // The buttons are compared as a list, so their order counts as well as their presence.
        for (const auto& b : veld::MsgBoxButtons(c.style))
            buttons << b.button;
        EXPECT_EQ(buttons, c.buttons);
        EXPECT_EQ(veld::MsgBoxAnswer(c.style, c.clicked), c.answer);
    }
    // In Basic's numbering the icon is a field and not a set of flags: vbCritical is 16,
    // vbQuestion 32 and vbExclamation 48, which is both together. The icon has to be compared as a
    // whole, with the button bits such as those of vbYesNo masked off.
    EXPECT_EQ(veld::MsgBoxIcon(veld::vbCritical), B::Critical);
    EXPECT_EQ(veld::MsgBoxIcon(veld::vbQuestion | veld::vbYesNo), B::Question);
    EXPECT_EQ(veld::MsgBoxIcon(veld::vbExclamation), B::Warning);
    EXPECT_EQ(veld::MsgBoxIcon(veld::vbInformation | veld::vbOKOnly), B::Information);
    EXPECT_EQ(veld::MsgBoxIcon(veld::vbOKOnly), B::NoIcon);
}

TEST(QtDialogs, TheMessageBoxShowsTheStyleAndAnswersTheClickedButton) {
    // Filled in while the box is open and checked after MsgBox has returned.
    int defaultAnswer = 0;
    // Answered from inside its own event loop, as a user would click.
    QTimer::singleShot(0, [&] {
        // The timer is queued before MsgBox is called, because that call blocks in the box's own
        // event loop; the loop then fires the timer while the box is the active modal widget.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Phantom Player Check"));
        EXPECT_EQ(box->text(), QStringLiteral("Kill?"));
        EXPECT_EQ(box->icon(), B::Critical);
        // The default button is turned into Basic's answer the same way as a clicked one, so a
        // default of No reads as vbNo.
        defaultAnswer =
            veld::MsgBoxAnswer(veld::vbYesNo, box->standardButton(box->defaultButton()));
        box->button(B::No)->click();
    });
    veld::QtDialogs dialogs;
    // The one style number carries the button set, the icon and the default button, added together
    // with "or".
    const int answer = dialogs.MsgBox(QStringLiteral("Kill?"),
                                      veld::vbYesNo | veld::vbCritical | veld::vbDefaultButton2,
                                      QStringLiteral("Phantom Player Check"));
    EXPECT_EQ(answer, veld::vbNo);
    EXPECT_EQ(defaultAnswer, veld::vbNo); // the second button is the default
}

TEST(QtDialogs, APasswordIsTypedMaskedAndAPlainInputInClear) {
    struct Seen {
        // The plain input also expects Normal, so its echo check alone would pass if the box was
        // never seen; its start text "Bob" proves that it was.
        QLineEdit::EchoMode echo = QLineEdit::Normal;
        QString startText;
    };
    // Types into the box from inside its own event loop, as a user would.
    const auto answer = [](const char* typed, Seen& seen) {
        // Must be queued before the box opens, since opening it blocks. The result is taken by
        // reference, so the caller's Seen has to live until the box has closed.
        QTimer::singleShot(0, [typed, &seen] {
            auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            auto* field = box->findChild<QLineEdit*>();
            ASSERT_NE(field, nullptr);
            // Read before the typing below replaces the start text.
            seen = {field->echoMode(), field->text()};
            field->setText(QString::fromLatin1(typed));
            box->accept();
        });
    };
    veld::QtDialogs dialogs;
    Seen password;
    answer("secret", password);
    // An accepted box gives the typed text; the optional leaves room for a box that gives none.
    EXPECT_EQ(dialogs.PasswordBox(QStringLiteral("Please Enter Your New Password:"),
                                  QStringLiteral("New Password")),
              std::optional<QString>(QStringLiteral("secret")));
    EXPECT_EQ(password.echo, QLineEdit::Password);
    EXPECT_EQ(password.startText, QString());

    Seen plain;
    answer("Ann", plain);
    // The typed "Ann" replaces the suggested "Bob" instead of being added to it.
    EXPECT_EQ(
        dialogs.InputBox(QStringLiteral("Name?"), QStringLiteral("Name"), QStringLiteral("Bob")),
        std::optional<QString>(QStringLiteral("Ann")));
    EXPECT_EQ(plain.echo, QLineEdit::Normal);
    EXPECT_EQ(plain.startText, QStringLiteral("Bob"));
}

TEST(QtDialogs, BasicFileFiltersInQtForm) {
    // Basic parts descriptions from patterns with bars. Each pattern keeps its own spelling first
    // and gets the other letter case after it, so "*.JPG" gives "*.JPG *.jpg", while "*.*" has no
    // letters and stays single. Patterns already named in the description are not shown twice.
    const struct {
        const char* basic;
        const char* qt;
    } cases[] = {
        {"Minion Files (*.MNS)|*.MNS", "Minion Files (*.MNS *.mns)"},
        {"Battle Maps|*.bms|All Files (*.*)|*.*", "Battle Maps (*.bms *.BMS);;All Files (*.*)"},
        {"Pictures|*.bmp;*.JPG", "Pictures (*.bmp *.BMP *.JPG *.jpg)"},
        {"Text", ""}, // a description without patterns is no filter
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(veld::QtFileFilter(QString::fromUtf8(c.basic)), QString::fromUtf8(c.qt))
            << c.basic;
}

// The font dialog lists the screen fonts and hands back what the user changed
// and nothing else: a face this machine lacks (shown as a substitute) stays.
// It offers no effects group and no colour: a font that comes in underlined or
// struck out comes back so, and no box or button for them shows.
TEST(QtDialogs, TheFontDialogOffersNoEffectsAndNoColour) {
    struct Seen {
        int effectsShown = 0; // visible check boxes (Underline, Strikeout)
        bool colorButton = false;
    };
    const auto pressOk = [](Seen& seen) {
        QTimer::singleShot(0, [&seen] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            // The mnemonic mark is taken out first, so "&Color" is found too; "Colo" covers both
            // spellings of the word.
            for (QPushButton* button : dialog->findChildren<QPushButton*>())
                if (button->text().remove(u'&').startsWith(QStringLiteral("Colo")))
                    seen.colorButton = true;
            // Check boxes may exist as long as they are hidden. isVisibleTo asks whether a box
            // would show within the dialog.
            for (QCheckBox* box : dialog->findChildren<QCheckBox*>())
                if (box->isVisibleTo(dialog))
                    ++seen.effectsShown;
            // Direct children only, so that the button box found is the dialog's own and not one
            // inside a nested widget.
            auto* buttons =
                dialog->findChild<QDialogButtonBox*>(QString(), Qt::FindDirectChildrenOnly);
            ASSERT_NE(buttons, nullptr);
            buttons->button(QDialogButtonBox::Ok)->click();
        });
    };
    veld::QtDialogs dialogs;
    // Both states are tried, because a dialog that dropped the effects would still pass with a
    // plain font.
    for (const bool effects : {false, true}) {
        SCOPED_TRACE(effects ? "underlined and struck out" : "plain");
        // A face that is not installed makes Qt show a substitute; the name coming back must be
        // the stored one.
        QFont stored(QStringLiteral("Veldmoran No Such Face"), 9);
        stored.setUnderline(effects);
        stored.setStrikeOut(effects);
        Seen seen;
        pressOk(seen);
        const auto same = dialogs.FontDialog({stored});
        ASSERT_TRUE(same.has_value());
        EXPECT_EQ(same->font.family(), stored.family()) << "not the substitute";
        EXPECT_EQ(same->font.pointSizeF(), 9.0);
        EXPECT_EQ(same->font.underline(), effects);
        EXPECT_EQ(same->font.strikeOut(), effects);
        EXPECT_EQ(seen.effectsShown, 0);
        EXPECT_FALSE(seen.colorButton);
    }
}

TEST(QtDialogs, TheFileDialogShowsTheStartOfANameTooLongForItsColumn) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString name = QStringLiteral("Overland Map of the Whispering Caverns Sample.bmp");
    // An empty file is enough, as the dialog's views are what is looked at here.
    QFile file(folder.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QList<Qt::TextElideMode> modes;
    QTimer::singleShot(0, [&modes] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // The views are found as child widgets of the dialog, so this works with a dialog built
        // from Qt widgets and not with one drawn by the desktop.
        for (const QAbstractItemView* view : dialog->findChildren<QAbstractItemView*>())
            modes << view->textElideMode();
        // Rejecting ends the blocking call below, which then gives no file.
        dialog->reject();
    });
    veld::QtDialogs dialogs;
    veld::FileRequest request;
    request.title = QStringLiteral("Open");
    request.initialDir = folder.path();
    request.filter = QStringLiteral("Bitmaps (*.bmp)|*.bmp");
    EXPECT_FALSE(dialogs.FileDialog(request).has_value());
    // With no views found, the loop below would pass without checking a thing.
    ASSERT_FALSE(modes.isEmpty());
    // ElideRight puts the dots at the end of the name, which leaves its start readable.
    for (const Qt::TextElideMode mode : modes)
        EXPECT_EQ(mode, Qt::ElideRight);
}

} // namespace
