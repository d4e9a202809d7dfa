// The real dialog service's translations: Basic's message box styles and
// answers, and Basic's file filters in Qt's form.

#include "platform/widgets/qtdialogs.h"
#include "tests/support/qtprinters.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using B = QMessageBox;

TEST(QtDialogs, MessageBoxButtonsAndAnswers) {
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
        for (const auto& b : veld::MsgBoxButtons(c.style))
            buttons << b.button;
        EXPECT_EQ(buttons, c.buttons);
        EXPECT_EQ(veld::MsgBoxAnswer(c.style, c.clicked), c.answer);
    }
    EXPECT_EQ(veld::MsgBoxIcon(veld::vbCritical), B::Critical);
    EXPECT_EQ(veld::MsgBoxIcon(veld::vbQuestion | veld::vbYesNo), B::Question);
    EXPECT_EQ(veld::MsgBoxIcon(veld::vbExclamation), B::Warning);
    EXPECT_EQ(veld::MsgBoxIcon(veld::vbInformation | veld::vbOKOnly), B::Information);
    EXPECT_EQ(veld::MsgBoxIcon(veld::vbOKOnly), B::NoIcon);
}

TEST(QtDialogs, TheMessageBoxShowsTheStyleAndAnswersTheClickedButton) {
    int defaultAnswer = 0;
    // Answered from inside its own event loop, as a user would click.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Phantom Player Check"));
        EXPECT_EQ(box->text(), QStringLiteral("Kill?"));
        EXPECT_EQ(box->icon(), B::Critical);
        defaultAnswer =
            veld::MsgBoxAnswer(veld::vbYesNo, box->standardButton(box->defaultButton()));
        box->button(B::No)->click();
    });
    veld::QtDialogs dialogs;
    const int answer = dialogs.MsgBox(QStringLiteral("Kill?"),
                                      veld::vbYesNo | veld::vbCritical | veld::vbDefaultButton2,
                                      QStringLiteral("Phantom Player Check"));
    EXPECT_EQ(answer, veld::vbNo);
    EXPECT_EQ(defaultAnswer, veld::vbNo); // the second button is the default
}

TEST(QtDialogs, APasswordIsTypedMaskedAndAPlainInputInClear) {
    struct Seen {
        QLineEdit::EchoMode echo = QLineEdit::Normal;
        QString startText;
    };
    // Types into the box from inside its own event loop, as a user would.
    const auto answer = [](const char* typed, Seen& seen) {
        QTimer::singleShot(0, [typed, &seen] {
            auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            auto* field = box->findChild<QLineEdit*>();
            ASSERT_NE(field, nullptr);
            seen = {field->echoMode(), field->text()};
            field->setText(QString::fromLatin1(typed));
            box->accept();
        });
    };
    veld::QtDialogs dialogs;
    Seen password;
    answer("secret", password);
    EXPECT_EQ(dialogs.PasswordBox(QStringLiteral("Please Enter Your New Password:"),
                                  QStringLiteral("New Password")),
              std::optional<QString>(QStringLiteral("secret")));
    EXPECT_EQ(password.echo, QLineEdit::Password);
    EXPECT_EQ(password.startText, QString());

    Seen plain;
    answer("Ann", plain);
    EXPECT_EQ(
        dialogs.InputBox(QStringLiteral("Name?"), QStringLiteral("Name"), QStringLiteral("Bob")),
        std::optional<QString>(QStringLiteral("Ann")));
    EXPECT_EQ(plain.echo, QLineEdit::Normal);
    EXPECT_EQ(plain.startText, QStringLiteral("Bob"));
}

TEST(QtDialogs, BasicFileFiltersInQtForm) {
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

// The font dialog hands back what the user changed and nothing else: a face
// this machine lacks (shown as a substitute) stays, the effects the user ticks
// are taken, and the colour button is there only when a colour is asked for.
TEST(QtDialogs, TheFontDialogKeepsWhatWasNotChangedAndTakesTheEffects) {
    struct Seen {
        bool colorButton = false;
    };
    const auto pressOk = [](const char* tick, Seen& seen) {
        QTimer::singleShot(0, [tick, &seen] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            for (QPushButton* button : dialog->findChildren<QPushButton*>())
                if (button->text() == QStringLiteral("Color..."))
                    seen.colorButton = true;
            if (tick)
                for (QCheckBox* box : dialog->findChildren<QCheckBox*>())
                    if (box->text().remove(u'&') == QString::fromLatin1(tick))
                        box->click();
            auto* buttons =
                dialog->findChild<QDialogButtonBox*>(QString(), Qt::FindDirectChildrenOnly);
            ASSERT_NE(buttons, nullptr);
            buttons->button(QDialogButtonBox::Ok)->click();
        });
    };
    QFont stored(QStringLiteral("Veldmoran No Such Face"), 9);
    veld::QtDialogs dialogs;

    Seen untouched;
    pressOk(nullptr, untouched);
    const auto same = dialogs.FontDialog({stored, 0, false});
    ASSERT_TRUE(same.has_value());
    EXPECT_EQ(same->font.family(), stored.family()) << "not the substitute";
    EXPECT_EQ(same->font.pointSizeF(), 9.0);
    EXPECT_FALSE(same->font.underline());
    EXPECT_FALSE(untouched.colorButton);

    for (const char* effect : {"Underline", "Strikeout"}) {
        SCOPED_TRACE(effect);
        Seen seen;
        pressOk(effect, seen);
        const auto picked = dialogs.FontDialog({stored, 255, true});
        ASSERT_TRUE(picked.has_value());
        EXPECT_EQ(picked->font.underline(), QByteArray(effect) == "Underline");
        EXPECT_EQ(picked->font.strikeOut(), QByteArray(effect) == "Strikeout");
        EXPECT_EQ(picked->font.family(), stored.family());
        EXPECT_EQ(picked->color, 255);
        EXPECT_TRUE(seen.colorButton);
    }
}

} // namespace
