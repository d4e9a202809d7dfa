// A weapon's dice, die sides, attacks and plus typed on the sheet stay within
// what every peer accepts: a value beyond them is said at once and the field
// keeps its stored value, so that no record goes out that the others refuse
// (and no later record of the character goes missing with it).
#include "sheetfixture.h"

#include "platform/basic.h"

#include <QApplication>
#include <QTabWidget>
#include <QTest>

namespace {

class WeaponBounds : public SheetTest {
protected:
    void SetUp() override {
        SheetTest::SetUp();
        sheet->show();
        sheet->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
    }
    // Into the field by focus, over its text by keys, out of it by Tab.
    void TypeAndTab(QLineEdit* box, const QString& text) {
        for (int i = 0; i < sheet->SSTab1->count(); ++i)
            if (sheet->SSTab1->widget(i)->isAncestorOf(box))
                sheet->SSTab1->setCurrentIndex(i);
        box->setFocus(Qt::MouseFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), box);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
};

TEST_F(WeaponBounds, ValuesBeyondWhatPeersAcceptAreSaidAndNotKept) {
    const struct {
        int box;
        const char* typed;
        bool kept;
    } cases[] = {
        {29, "101", false}, {29, "-3", false},   {29, "1e3", false},        {29, "2.5", false},
        {29, "3", true},    {30, "0", false},    {30, "-6", false},         {30, "101", false},
        {30, "100", true},  {31, "-101", false}, {31, "101", false},        {31, "-100", true},
        {35, "101", false}, {35, "-1", false},   {35, "2147483648", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.box) + " " + c.typed);
        QLineEdit* box = sheet->txtStats[static_cast<size_t>(c.box)];
        const QString tag = box->property("Tag").toString();
        const QString before = vb::CStr(character->Item(tag, kNothing));
        Sent();
        const size_t askedBefore = dialogs->asked().size();
        TypeAndTab(box, QString::fromLatin1(c.typed));
        const QString now = vb::CStr(character->Item(tag, kNothing));
        if (c.kept) {
            EXPECT_EQ(now, QString::fromLatin1(c.typed));
            EXPECT_EQ(Sent().size(), 1);
            EXPECT_EQ(dialogs->asked().size(), askedBefore);
            continue;
        }
        EXPECT_EQ(now, before);
        EXPECT_EQ(box->text(), before) << "the field shows the stored value again";
        EXPECT_EQ(vb::CStr(Stored()->Item(tag, kNothing)), before);
        EXPECT_TRUE(Sent().isEmpty()) << "nothing goes out that peers refuse";
        ASSERT_EQ(dialogs->asked().size(), askedBefore + 1) << "the player is told at once";
        EXPECT_EQ(dialogs->asked().back().title, QStringLiteral("Value Not Saved"));
    }
}

} // namespace
