// Boxes whose text the program sets show its start; what the user selected or
// types keeps its place.
#include "platform/widgets/textstart.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

void InstallOnce() {
    static bool installed = false;
    if (!std::exchange(installed, true))
        veld::InstallTextStarts(*qApp);
}

TEST(TextStarts, AProgramSetTextShowsItsStartASelectionStaysAndTypingKeepsItsCaret) {
    InstallOnce();
    QWidget window;
    auto* edit = new QLineEdit(&window);
    auto* typed = new QLineEdit(&window);
    edit->setGeometry(0, 0, 40, 24);
    typed->setGeometry(0, 30, 200, 24);
    window.show();
    typed->setFocus(); // the user is in the other box
    QCoreApplication::processEvents();
    const QString value = QStringLiteral("1500.5 GP of the dragon's hoard");
    for (const QString& text : {value, value.left(10), value}) {
        edit->setText(text);
        QCoreApplication::processEvents();
        EXPECT_EQ(edit->cursorPosition(), 0) << text.toStdString();
    }
    edit->selectAll();
    QCoreApplication::processEvents();
    EXPECT_EQ(edit->selectedText(), value);

    QTest::keyClicks(typed, QStringLiteral("abc"));
    QCoreApplication::processEvents();
    EXPECT_EQ(typed->text(), QStringLiteral("abc"));
    EXPECT_EQ(typed->cursorPosition(), 3);
}

} // namespace
