// The dice calculator offscreen with fixed rolls: the lines of the Specific
// form and of the common buttons, newest on top, and the running total.
#include "core/dice.h"
#include "mainwindow/ui/frmdicecalculator.h"
#include "platform/random.h"
#include "tests/core/programfolder.h"
#include "tests/support/clippedtext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

// Rolls dice through the window's own controls and reads back the result list and the total. The
// Common values index cmdCommonDice, so their order must match the buttons. A test usually queues
// faces with rolls, fills in the form with specific or picks a common button, clicks, and compares
// lines and total. Each roll puts its block above the older ones: a header first, then the dice
// from last to first.
enum Common { k1D4, k1D6, k1D8, k1D10, k1D12, k1D20, k1D100, k2D6, k1D8Plus1, kStat };

class DiceCalculator : public ProgramFolder {
protected:
    void SetUp() override {
        ProgramFolder::SetUp();
        window = frmDiceCalculator::DisplayMe();
    }
    // The window may already have deleted itself, in which case the QPointer is null.
    void TearDown() override {
        if (window)
            delete window.data();
        ProgramFolder::TearDown();
    }
    // Assigning the new source directly would build it before the old one ended, and the old one's
    // end would then put a seeded source in its place.
    void rolls(std::initializer_list<int> values) {
        m_random.reset(); // the old source goes first: its end restores a seeded one
        m_random = std::make_unique<veld::ScopedRandom>(std::make_unique<veld::FixedRolls>(values));
    }
    // In an editable combo box setCurrentText accepts text that is not in the list, which is how
    // the bad numbers further down get in.
    void specific(const char* number, const char* dice, const char* min, const char* plus,
                  bool drop) {
        window->cboNumber->setCurrentText(QLatin1StringView(number));
        window->cboDice->setCurrentText(QLatin1StringView(dice));
        window->cboMin->setCurrentText(QLatin1StringView(min));
        window->cboPlus->setCurrentText(QLatin1StringView(plus));
        window->chkDropLowest->setChecked(drop);
    }
    QStringList lines() const {
        QStringList out;
        for (int i = 0; i < window->lstResults->count(); ++i)
            out << window->lstResults->item(i)->text();
        return out;
    }
    QString total() const { return window->txtTotal->text(); }

    QPointer<frmDiceCalculator> window;
    std::unique_ptr<veld::ScopedRandom> m_random;
};

TEST_F(DiceCalculator, OpensWithItsDesignedSettingsAndWholeTexts) {
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Veldmoran Calculator"));
    EXPECT_EQ(window->cboNumber->currentText(), QStringLiteral("1"));
    EXPECT_EQ(window->cboDice->currentText(), QStringLiteral("6"));
    EXPECT_EQ(window->cboMin->currentText(), QStringLiteral("1"));
    EXPECT_EQ(window->cboPlus->currentText(), QStringLiteral("1"));
    EXPECT_FALSE(window->chkDropLowest->isChecked());
    EXPECT_TRUE(total().isEmpty());
    QStringList captions;
    for (QPushButton* b : window->cmdCommonDice)
        captions << b->text();
    EXPECT_EQ(captions, (QStringList{"1D4", "1D6", "1D8", "1D10", "1D12", "1D20", "1D100", "2D6",
                                     "1D8+1", "Stat"}));
    EXPECT_EQ(veldtest::ClippedTexts(window), QStringList{});
}

TEST_F(DiceCalculator, BaseOneDSixPlusOneListsTheFaceThePlusAndTheValue) {
    rolls({3});
    specific("1", "6", "1", "1", false);
    window->cmdRollIt->click();
    EXPECT_EQ(lines(), (QStringList{"1D6", "     Roll 1: 3 on a D6 + 1 = 4"}));
    EXPECT_EQ(total(), QStringLiteral("4"));
}

TEST_F(DiceCalculator, DropLowestMarksTheFirstLowestDieAndLeavesItOutOfTheTotal) {
    // Dice 2 and 4 tie at 2 and just the earlier one is dropped, so the total is 5 + 4 + 2 = 11.
    rolls({5, 2, 4, 2});
    specific("4", "6", "1", "0", true);
    window->cmdRollIt->click();
    EXPECT_EQ(lines(),
              (QStringList{"4D6", "     Roll 4: 2 on a D6", "     Roll 3: 4 on a D6",
                           "     Roll 2: 2 on a D6  (Dropped)", "     Roll 1: 5 on a D6"}));
    EXPECT_EQ(total(), QStringLiteral("11"));

    // A single die is its own lowest, so it is listed as dropped and adds nothing: the total stays
    // 11, and the list grows from 5 lines to 7.
    rolls({6});
    specific("1", "6", "1", "0", true);
    window->cmdRollIt->click();
    EXPECT_EQ(lines().mid(0, 2), (QStringList{"1D6", "     Roll 1: 6 on a D6  (Dropped)"}))
        << "newest on top";
    EXPECT_EQ(lines().size(), 7);
    EXPECT_EQ(total(), QStringLiteral("11"));
}

TEST_F(DiceCalculator, StatStartsAfreshWithFacesFromTwoDroppingTheLowest) {
    // This roll leaves a 4 behind, which Stat must clear. Its own dice count as 2, 6, 3 and 5;
    // without the 2 they make 14, not 18.
    rolls({4});
    window->cmdCommonDice[k1D6]->click();
    rolls({1, 6, 3, 5}); // a face below the minimum 2 is drawn as 2
    window->cmdCommonDice[kStat]->click();
    EXPECT_EQ(lines(),
              (QStringList{"4D6", "     Roll 4: 5 on a D6", "     Roll 3: 3 on a D6",
                           "     Roll 2: 6 on a D6", "     Roll 1: 2 on a D6  (Dropped)"}));
    EXPECT_EQ(total(), QStringLiteral("14"));
}

TEST_F(DiceCalculator, CommonDiceRollTheirWholeCountAndTheirSides) {
    struct Case {
        Common button;
        std::initializer_list<int> faces;
        QStringList lines;
    };
    const Case cases[] = {
        {k2D6, {2, 5}, {"2D6", "     Roll 2: 5 on a D6", "     Roll 1: 2 on a D6"}},
        {k1D100, {77}, {"1D100", "     Roll 1: 77 on a D100"}},
        {k1D8Plus1, {8}, {"1D8", "     Roll 1: 8 on a D8 + 1 = 9"}},
    };
    for (const Case& c : cases) {
        // Clearing first leaves one button's lines in the list. The form's Base still says 1, so
        // two dice for 2D6 show that a button brings its own count.
        window->cmdClear->click();
        rolls(c.faces);
        window->cmdCommonDice[c.button]->click();
        EXPECT_EQ(lines(), c.lines) << c.lines.first().toStdString();
    }
}

TEST_F(DiceCalculator, TheTotalAddsToATypedNumberAndReplacesAnythingElse) {
    rolls({3, 4});
    // A typed 2.5 is a number, so the rolled 3 is added to make 5.5. The word typed later is not,
    // so the 4 replaces it.
    window->txtTotal->setText(QStringLiteral("2.5"));
    window->cmdCommonDice[k1D4]->click();
    EXPECT_EQ(total(), QStringLiteral("5.5"));
    window->txtTotal->setText(QStringLiteral("many"));
    window->cmdCommonDice[k1D4]->click();
    EXPECT_EQ(total(), QStringLiteral("4"));
    window->cmdClear->click();
    EXPECT_TRUE(lines().isEmpty());
    // Clear writes a 0, unlike the empty total of a freshly opened window.
    EXPECT_EQ(total(), QStringLiteral("0"));
}

TEST_F(DiceCalculator, BadNumbersRollNothing) {
    struct Case {
        const char* number;
        const char* dice;
        const char* min;
        const char* plus;
    };
    // The first four rows each hold one field that cannot be read. The last two are readable but
    // ask for no dice, and they account for the 0 in the total.
    const Case cases[] = {{"x", "6", "1", "0"}, {"1", "", "1", "0"},  {"1", "6", "low", "0"},
                          {"1", "6", "1", "?"}, {"0", "6", "1", "0"}, {"-3", "6", "1", "0"}};
    for (const Case& c : cases) {
        specific(c.number, c.dice, c.min, c.plus, false);
        window->cmdRollIt->click();
        EXPECT_TRUE(lines().isEmpty())
            << c.number << " " << c.dice << " " << c.min << " " << c.plus;
    }
    EXPECT_EQ(total(), QStringLiteral("0")) << "a count of 0 or less adds 0";
}

// A Base of 200,000 lists the first dice only, says so in the list and still
// adds every die to the total, without holding the window up.
TEST_F(DiceCalculator, ALargeBaseListsTheFirstDiceAndSaysSo) {
    specific("1", "6", "1", "1", false);
    QLineEdit* base = window->cboNumber->lineEdit();
    // Selecting the old text makes the typed digits replace the 1 instead of joining it.
    base->selectAll();
    QTest::keyClicks(base, QStringLiteral("200000"));
    ASSERT_EQ(window->cboNumber->currentText(), QStringLiteral("200000"));
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(window->cmdRollIt, Qt::LeftButton);
    EXPECT_LT(clock.elapsed(), 1000);

    const QStringList listed = lines();
    // The two extra lines are the header and the note, both above the listed dice.
    ASSERT_EQ(listed.size(), GlobalFunctions::kMostListedDice + 2);
    EXPECT_EQ(listed[0], QStringLiteral("200000D6"));
    EXPECT_EQ(listed[1],
              GlobalFunctions::UnlistedDiceNote(GlobalFunctions::kMostListedDice, 200000));
    EXPECT_TRUE(listed[1].contains(QStringLiteral("200000")));
    EXPECT_TRUE(listed[2].startsWith(QStringLiteral("     Roll 1000: ")));
    EXPECT_TRUE(listed.last().startsWith(QStringLiteral("     Roll 1: ")));
    const int sum = total().toInt();
    // No faces are queued, so the sum is checked by range: each die gives 1 to 6 plus 1, hence 2
    // to 7 per die.
    EXPECT_GE(sum, 2 * 200000) << "every die counts, listed or not";
    EXPECT_LE(sum, 7 * 200000);
}

TEST_F(DiceCalculator, ADroppedDieBeyondTheListedOnesIsListedToo) {
    std::vector<int> faces(GlobalFunctions::kMostListedDice + 5, 5);
    // Index 1002 is die 1003, which lies past the listed dice.
    faces[GlobalFunctions::kMostListedDice + 2] = 1; // die 1003 is the lowest
    auto fixed = std::make_unique<veld::FixedRolls>(std::initializer_list<int>{});
    // The faces are queued one by one because an initializer list cannot be built from a vector.
    // No earlier source exists in this test, so none has to be released first.
    for (int face : faces)
        fixed->Queue(face);
    m_random = std::make_unique<veld::ScopedRandom>(std::move(fixed));
    specific("1005", "6", "1", "0", true);
    window->cmdRollIt->click();
    const QStringList listed = lines();
    // Header, note and the dropped die come on top of the 1000 listed ones. The other 1004 dice
    // show 5 each, which makes 5020.
    ASSERT_EQ(listed.size(), GlobalFunctions::kMostListedDice + 3);
    EXPECT_EQ(listed[2], QStringLiteral("     Roll 1003: 1 on a D6  (Dropped)"));
    EXPECT_EQ(total(), QString::number(5 * 1004));
}

// A Base no roll needs is refused at once, with a line saying so, rather than
// drawing dice for seconds.
TEST_F(DiceCalculator, ABaseBeyondTenMillionDiceIsRefusedWithALine) {
    specific("1", "1", "1", "0", false);
    QLineEdit* base = window->cboNumber->lineEdit();
    base->selectAll();
    // Two thousand million still fits a 32-bit integer, so the count is refused for its size and
    // not as an unreadable number.
    QTest::keyClicks(base, QStringLiteral("2000000000"));
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(window->cmdRollIt, Qt::LeftButton);
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(lines(), QStringList{QStringLiteral(
                           "2000000000 dice are too many: the calculator rolls at most 10000000 "
                           "at once")});
    EXPECT_TRUE(total().isEmpty()) << "nothing is added";
}

} // namespace
