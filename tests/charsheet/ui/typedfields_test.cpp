// What a user types into the sheet, key by key into the focused widget, is
// kept on every way of leaving the field: Tab, Enter, a click elsewhere,
// hiding the sheet. Strength typed below 18 leaves no exceptional strength.
#include "sheetfixture.h"

#include "mainwindow/ui/frmmain.h"
#include "platform/basic.h"
#include "platform/widgets/teskcombobox.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

// HideMe presses the sheet's button, whereas HideWindow hides the widget directly, so no button
// handler runs that could save the field.
enum class Leave { Tab, Enter, ClickElsewhere, HideMe, HideWindow };

// These tests work through real focus and key events. TypeOver leaves the focus in the typed field
// and LeaveBy starts from whatever holds it, so the two are called as a pair, in that order.
class TypedSheet : public SheetTest {
protected:
    void SetUp() override {
        SheetTest::SetUp();
        main = std::make_unique<frmMain>(); // "Hide Me" lists the sheet in its menu
        sheet->show();
        sheet->activateWindow();
        // QApplication::focusWidget() stays null until a window of the program is active, and both
        // helpers depend on it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
    }
    void TearDown() override {
        main.reset();
        SheetTest::TearDown();
    }

    // Puts the focus into the field, selects its text and types over it
    // through whatever widget holds the focus, as the keyboard does.
    void TypeOver(QWidget* field, const QString& text) {
        // A widget on a hidden tab page can't take the focus, so its page is brought to the front
        // first.
        sheet->SSTab1->setCurrentWidget(TabOf(field));
        field->setFocus(Qt::MouseFocusReason);
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        // An editable combo box may hold the focus itself, through a child, or through a widget
        // that names it as focus proxy; all three count as being in the field.
        ASSERT_TRUE(focused == field || field->isAncestorOf(focused) ||
                    focused->focusProxy() == field);
        // Selecting everything first makes the keys replace the old text. Otherwise a "7" typed
        // over "12" could end up as "127".
        QTest::keyClick(focused, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), text);
    }

    void LeaveBy(Leave way) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        switch (way) {
        case Leave::Tab:
            QTest::keyClick(focused, Qt::Key_Tab);
            break;
        case Leave::Enter:
            QTest::keyClick(focused, Qt::Key_Return);
            break;
        case Leave::ClickElsewhere: {
            // The height box serves as the other place to click, so this way can't be used to
            // leave box 24 itself.
            QLineEdit* height = sheet->txtStats[24];
            QTest::mouseClick(height, Qt::LeftButton, {}, height->rect().center());
            EXPECT_EQ(QApplication::focusWidget(), height);
            break;
        }
        case Leave::HideMe:
            QTest::mouseClick(sheet->cmdHideMe, Qt::LeftButton);
            EXPECT_FALSE(sheet->isVisible());
            break;
        case Leave::HideWindow:
            sheet->hide();
            break;
        }
    }

    std::unique_ptr<frmMain> main;

    // A field that lies on no tab page gets the current page, which turns the page change in
    // TypeOver into a no-op.
    QWidget* TabOf(QWidget* field) const {
        for (int i = 0; i < sheet->SSTab1->count(); ++i)
            if (sheet->SSTab1->widget(i)->isAncestorOf(field))
                return sheet->SSTab1->widget(i);
        return sheet->SSTab1->currentWidget();
    }
};

// One typed value and its expected result. "typed" is what the combo shows before it is left and
// "kept" what the character holds afterwards; they differ for "20+", which is kept as 20.
struct TypedCase {
    int combo; // index into cboStats
    const char* typed;
    Leave way;
    const char* field;
    const char* kept;
};

TEST_F(TypedSheet, TypedLevelAlignmentAndSexAreKeptOnEveryWayOfLeaving) {
    // The cases share one character, so order matters: an unchanged value would send nothing and
    // break the "sent once" check. Each row therefore differs from the earlier rows for the same
    // field, as level goes 7, 12, 20.
    const TypedCase cases[] = {
        {2, "Chaotic Good", Leave::ClickElsewhere, "sAlignment", "Chaotic Good"},
        {2, "Lawful", Leave::Enter, "sAlignment", "Lawful"},
        {4, "Male", Leave::Tab, "sSex", "Male"},
        {4, "Female", Leave::Enter, "sSex", "Female"},
        {4, "Neuter", Leave::HideMe, "sSex", "Neuter"},
        {2, "True Neutral", Leave::HideWindow, "sAlignment", "True Neutral"},
        {1, "7", Leave::Tab, "nLevel1", "7"},
        {1, "12", Leave::ClickElsewhere, "nLevel1", "12"},
        {1, "20+", Leave::Enter, "nLevel1", "20"},
    };
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(c.typed);
        // Needed for the rows that follow HideMe and HideWindow, which leave the sheet hidden:
        // here "True Neutral" and level "7".
        if (!sheet->isVisible()) {
            // Shown again from the main window, as the user does.
            main->show();
            main->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
            sheet->show();
            sheet->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
        }
        // The result is dropped on purpose. This clears what was sent before, so that the count at
        // the end of the loop belongs to this case alone.
        Sent();
        QComboBox* combo = sheet->cboStats[static_cast<size_t>(c.combo)];
        TypeOver(combo, QString::fromUtf8(c.typed));
        EXPECT_EQ(combo->currentText(), QString::fromUtf8(c.typed)) << "the sheet shows it";
        LeaveBy(c.way);
        const QString field = QString::fromUtf8(c.field);
        EXPECT_EQ(vb::CStr(character->Item(field, kNothing)), QString::fromUtf8(c.kept));
        // Stored() is compared trimmed, so blanks around the stored text don't matter.
        EXPECT_EQ(vb::CStr(Stored()->Item(field, kNothing)).trimmed(), QString::fromUtf8(c.kept))
            << "the database keeps it for the next start";
        // Leaving can raise more than one event, for instance Enter and then a loss of focus, but
        // the edit may go out just once.
        EXPECT_EQ(Sent().size(), 1) << "sent once";
    }
}

TEST_F(TypedSheet, TypedStatBoxesAreKeptOnTabEnterAndHiding) {
    TypeOver(sheet->txtStats[24], QStringLiteral("72"));
    LeaveBy(Leave::Tab);
    EXPECT_EQ(Stored()->nHeight, 72);
    TypeOver(sheet->txtStats[27], QStringLiteral("Grey"));
    LeaveBy(Leave::Enter);
    EXPECT_EQ(Stored()->sEyeColor.trimmed(), QStringLiteral("Grey"));
    // Hiding comes last because a hidden sheet could not take the focus for another field.
    TypeOver(sheet->txtStats[28], QStringLiteral("Red"));
    LeaveBy(Leave::HideWindow);
    EXPECT_EQ(Stored()->sHairColor.trimmed(), QStringLiteral("Red"));
}

// A fighter 5 of strength 18/01-50 typed down to 17 has the plain 17's THAC0
// and damage and no table failure; the exceptional strength is gone (stored
// and sent so) and is chosen again at 18.
TEST_F(TypedSheet, StrengthTypedBelowEighteenClearsTheExceptionalStrength) {
    // Selects the character and reads the THAC0 and damage totals of the first weapon row as
    // shown, so results are compared as the user sees them.
    const auto derivedFor = [&](const std::shared_ptr<clsCharacter>& c) {
        sheet->SelectCharacter(c->sGUID);
        return QStringList{sheet->lblTHACO[0].total->text(), sheet->lblDamage[0].total->text()};
    };
    // A second fighter of level 5 with a plain 17 supplies the expected totals. They come from the
    // sheet itself, so the test doesn't repeat table values.
    auto plain = Fixture(QStringLiteral("Plain"));
    plain->nLevel1 = 5;
    plain->nStr = 17;
    sheet->DisplayMe(player);
    const QStringList expected = derivedFor(plain);

    character->nLevel1 = 5;
    character->nStr = 18;
    character->sExceptionalStr = QStringLiteral("01-50");
    // Saved so that the database really holds "01-50" before the edit; otherwise finding it empty
    // later would prove nothing.
    character->Save(g_oDB);
    sheet->DisplayMe(player);
    const QStringList strong = derivedFor(character);
    EXPECT_NE(strong, expected) << "18/01-50 hits and harms harder";
    EXPECT_TRUE(sheet->cboExceptStr->isEnabled());
    // Messages are cleared and errors counted after the setup, so the checks below see just what
    // the typed 17 causes.
    Sent();
    const int errorsBefore = static_cast<int>(errorLines().size());

    TypeOver(sheet->txtStats[0], QStringLiteral("17"));
    LeaveBy(Leave::Tab);

    EXPECT_EQ(character->nStr, 17);
    EXPECT_EQ(character->sExceptionalStr, QString());
    EXPECT_EQ(Stored()->sExceptionalStr.trimmed(), QString());
    const QList<NetMessage> sent = Sent();
    // Strength and the cleared exceptional strength are two changed fields, but they have to
    // travel in a single message.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(QStringList({sheet->lblTHACO[0].total->text(), sheet->lblDamage[0].total->text()}),
              expected);
    EXPECT_EQ(static_cast<int>(errorLines().size()), errorsBefore)
        << errorLines().join(u'\n').toStdString();
    EXPECT_FALSE(sheet->cboExceptStr->isEnabled());
    EXPECT_EQ(sheet->cboExceptStr->Text(), QString());

    // Back to 18: the chooser is free again, and 18/01-50 counts once chosen.
    TypeOver(sheet->txtStats[0], QStringLiteral("18"));
    LeaveBy(Leave::Tab);
    EXPECT_TRUE(sheet->cboExceptStr->isEnabled());
    // A disabled widget can't take the focus, so the chooser has to be enabled in the course of
    // leaving the strength box.
    EXPECT_EQ(QApplication::focusWidget(), sheet->cboExceptStr) << "Tab goes to the chooser";
    EXPECT_EQ(Stored()->nStr, 18);
    // Returning to 18 must not bring back the earlier "01-50"; it was cleared, not hidden.
    EXPECT_EQ(sheet->cboExceptStr->Text(), QString());
    // Entry 0 is the 01-50 range, so the totals have to match those read before strength was
    // lowered.
    sheet->cboExceptStr->SetListIndex(0);
    EXPECT_EQ(QStringList({sheet->lblTHACO[0].total->text(), sheet->lblDamage[0].total->text()}),
              strong);
}

} // namespace
