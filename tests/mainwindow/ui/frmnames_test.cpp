// The name generator offscreen: 22 x 8 names filled column by column, More
// replacing all of them, and a click copying one name to the clipboard with a
// message that goes after ten seconds.
#include "mainwindow/ui/frmnames.h"
#include "platform/random.h"
#include "platform/randomname.h"
#include "platform/widgets/unloadform.h"
#include "tests/core/programfolder.h"
#include "tests/support/clippedtext.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTimer>

namespace {

// Opens the name window on a scripted or seeded random source and checks the grid, the clipboard
// and the message timer. The source has to be in force before DisplayMe(), because the names are
// drawn while the window opens. The window is held by a QPointer, which turns null if the window
// is deleted elsewhere, so TearDown deletes it only if it is still there.
class Names : public ProgramFolder {
protected:
    void TearDown() override {
        if (window)
            delete window.data();
        ProgramFolder::TearDown();
    }
    // A cell without an item reads as empty text, so a gap in the grid fails a comparison instead
    // of crashing.
    QString cell(int row, int col) const {
        const QTableWidgetItem* item = window->dgNames->item(row, col);
        return item ? item->text() : QString();
    }
    QPointer<frmNames> window;
};

// The name drawn for the k-th cell: given and family names by index.
QString NameNumber(int k) {
    // Each list wraps at its own length, so the pairs go on past the end of the shorter one.
    const QStringList& given = TeskUtility::GivenNames();
    const QStringList& family = TeskUtility::FamilyNames();
    return given[k % given.size()] + u' ' + family[k % family.size()];
}

TEST_F(Names, OpeningFillsAll176CellsColumnByColumnAndMoreReplacesThem) {
    auto rolls = std::make_unique<veld::FixedRolls>(std::initializer_list<int>{});
    for (int k = 0; k < 176; ++k) {
        // Two rolls a cell, given name first and then family name, 352 in all; the window must
        // draw them in that order.
        rolls->Queue(k % TeskUtility::GivenNames().size());
        rolls->Queue(k % TeskUtility::FamilyNames().size());
    }
    veld::ScopedRandom random(std::move(rolls));
    window = frmNames::DisplayMe();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Auto-Generated Names"));
    ASSERT_EQ(window->dgNames->rowCount(), 22);
    ASSERT_EQ(window->dgNames->columnCount(), 8);
    // A column is filled to the bottom before the next begins: row 3 of column 2 is name 2 * 22 +
    // 3 = 47.
    for (int col = 0; col < 8; ++col)
        for (int row = 0; row < 22; ++row)
            EXPECT_EQ(cell(row, col), NameNumber(col * 22 + row)) << row << "," << col;
    EXPECT_FALSE(window->lblMessage->isVisible());
    EXPECT_EQ(veldtest::ClippedTexts(window), QStringList{});

    window->cmdMore->click(); // the source now answers its low end: the first names
    for (int col = 0; col < 8; ++col)
        for (int row = 0; row < 22; ++row)
            EXPECT_EQ(cell(row, col), NameNumber(0)) << row << "," << col;
}

TEST_F(Names, AClickCopiesThatNameAndTheMessageGoesWhenTheTimerFires) {
    veld::ScopedRandom random(std::make_unique<veld::SeededRandom>(11));
    window = frmNames::DisplayMe();
    // A known text beforehand, so that the name found there later must come from the click.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    const QString name = cell(5, 3);
    ASSERT_FALSE(name.isEmpty());

    window->dgNames_Click(5, 3);
    EXPECT_EQ(QApplication::clipboard()->text(), name);
    EXPECT_EQ(window->lblMessage->text(), name + QStringLiteral(" Copied to the clipboard."));
    EXPECT_TRUE(window->lblMessage->isVisible());
    EXPECT_EQ(veldtest::ClippedTexts(window), QStringList{});
    EXPECT_TRUE(window->tmrMsg->isActive());
    EXPECT_EQ(window->tmrMsg->interval(), 10000);

    QSignalSpy fired(window->tmrMsg, &QTimer::timeout);
    // The real interval is checked first, above; start() then begins the count anew with 10 ms,
    // and the 5000 below is just the longest wait.
    window->tmrMsg->setInterval(10); // the ten seconds, shortened
    window->tmrMsg->start();
    ASSERT_TRUE(fired.wait(5000));
    EXPECT_FALSE(window->lblMessage->isVisible());
    EXPECT_FALSE(window->tmrMsg->isActive()) << "it does not fire again";
}

TEST_F(Names, DoneUnloadsTheWindowAndTheMenuOpensOnlyOne) {
    window = frmNames::DisplayMe();
    EXPECT_EQ(frmNames::DisplayMe(), window.data());
    window->cmdDone->click();
    // Passes whether Done deleted the window or merely hid it.
    EXPECT_FALSE(window && window->isVisible());
}

} // namespace
