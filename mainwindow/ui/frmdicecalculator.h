#pragma once
// The dice calculator: one-click common dice and a statistic, and a form for
// any dice with a minimum face, a bonus per die and the lowest die dropped.
// Each roll lists its dice, newest on top, and adds to a running total. It
// sends and stores nothing.

#include <QList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

class frmDiceCalculator : public QWidget {
    Q_OBJECT

public:
    explicit frmDiceCalculator(QWidget* parent = nullptr);
    ~frmDiceCalculator() override;

    // Shows the one calculator, made when none is open.
    static frmDiceCalculator* DisplayMe();

    void cmdRollIt_Click();
    void cmdCommonDice_Click(int index);
    void cmdClear_Click();
    void cmdDone_Click();

    // By index: 1D4, 1D6, 1D8, 1D10, 1D12, 1D20, 1D100, 2D6, 1D8+1, Stat.
    QList<QPushButton*> cmdCommonDice;
    QComboBox* cboNumber = nullptr;
    QComboBox* cboDice = nullptr;
    QComboBox* cboMin = nullptr;
    QComboBox* cboPlus = nullptr;
    QCheckBox* chkDropLowest = nullptr;
    QPushButton* cmdRollIt = nullptr;
    QPushButton* cmdClear = nullptr;
    QListWidget* lstResults = nullptr;
    QLineEdit* txtTotal = nullptr;
    QPushButton* cmdDone = nullptr;

private:
    void buildControls();
    // Rolls, lists the dice at the top and adds the sum to the total.
    void roll(int count, int sides, int minimum, int plus, bool dropLowest);
};
