/*
 * Builds a dice window and feeds its two ways of rolling, the one-click buttons and the form, into
 * one path. Both handlers turn their input into count, sides, minimum, bonus and the drop flag and
 * hand them to roll, which draws the dice, puts the lines on top of the list and adds the sum to
 * the total box. The running total has no field of its own: the text of that box is the state. The
 * click handlers run inside a trap named after the procedure.
 */
#include "mainwindow/ui/frmdicecalculator.h"

#include "core/dice.h"
#include "mainwindow/commondice.h"
#include "mainwindow/ui/singlewindow.h"
#include "platform/basic.h"
#include "platform/trap.h"
#include "platform/typednumber.h"
#include "platform/widgets/dialogwindow.h"
#include "platform/windowregistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>

namespace {

// Serves as the object name, as the name DisplayMe passes to ShowSingleWindow and as the prefix of
// the trap names, so these stay in step.
const QString kName = QStringLiteral("frmDiceCalculator");

// Joins window and procedure with a dot, as in frmDiceCalculator.cmdClear_Click.
QString Trace(const char* procedure) {
    return kName + u'.' + QLatin1StringView(procedure);
}

// The position here is the button's index, while the text is what cmdCommonDice_Click passes to
// CommonDice. Changing a caption therefore changes the request, not just the label.
const std::array<const char*, 10> kCommonCaptions = {"1D4",  "1D6",   "1D8", "1D10",  "1D12",
                                                     "1D20", "1D100", "2D6", "1D8+1", "Stat"};
// The buttons' indexes from top to bottom.
constexpr std::array<int, 10> kCommonOrder = {0, 1, 7, 2, 8, 3, 4, 5, 6, 9};

QComboBox* EditableCombo(const char* name, const QStringList& entries, const QString& text,
                         QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1StringView(name));
    box->setEditable(true);
    // The user may type a number outside the entries; this policy keeps such a text from being
    // added to the list.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(entries);
    // The box is editable, so this sets the edit text directly and the start text need not be one
    // of the entries.
    box->setCurrentText(text);
    return box;
}

// The most dice one roll of the calculator draws.
constexpr int kMostDice = 10'000'000;

QString TooManyDiceLine(int count) {
    // The first number is the refused count, the second the limit, so the line stays right when
    // kMostDice changes.
    return QStringLiteral("%1 dice are too many: the calculator rolls at most %2 at once")
        .arg(count)
        .arg(kMostDice);
}

QStringList Numbers(std::initializer_list<int> values) {
    QStringList out;
    for (int v : values)
        out << QString::number(v);
    return out;
}

} // namespace

frmDiceCalculator::frmDiceCalculator(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(kName);
    // Closing deletes the window, so a pointer obtained from DisplayMe must not be kept past that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Veldmoran Calculator"));
    buildControls();
    // Registered last, when the name is set and the control pointers are filled in.
    veld::WindowRegistry::Instance().Add(this);
}

frmDiceCalculator::~frmDiceCalculator() = default;

frmDiceCalculator* frmDiceCalculator::DisplayMe() {
    return veld::ShowSingleWindow<frmDiceCalculator>(kName);
}

// Lays out a grid of two columns: the common buttons on the left beside the form and the result
// list, with the total and Done across the bottom. The control pointers are null until this has
// run, so the constructor calls it before anything can roll.
void frmDiceCalculator::buildControls() {
    auto* layout = new QGridLayout(this);

    auto* common = new QGroupBox(QStringLiteral("Common"), this);
    auto* commonLayout = new QVBoxLayout(common);
    for (int index = 0; index < static_cast<int>(kCommonCaptions.size()); ++index) {
        auto* button = new QPushButton(QLatin1StringView(kCommonCaptions[index]), common);
        button->setObjectName(QStringLiteral("cmdCommonDice"));
        button->setAutoDefault(false);
        // The index is captured by value, as the loop variable is gone by the time a click
        // arrives.
        connect(button, &QPushButton::clicked, this, [this, index] { cmdCommonDice_Click(index); });
        cmdCommonDice << button;
    }
    // Needs the complete button list, since the display order jumps ahead: index 7 comes third.
    // From top to bottom this gives 1D4, 1D6, 2D6, 1D8, 1D8+1, 1D10, 1D12, 1D20, 1D100, Stat.
    for (int index : kCommonOrder)
        commonLayout->addWidget(cmdCommonDice[index]);
    commonLayout->addStretch();
    layout->addWidget(common, 0, 0, 2, 1);

    auto* specific = new QGroupBox(QStringLiteral("Specific"), this);
    auto* specificLayout = new QGridLayout(specific);
    cboNumber =
        EditableCombo("cboNumber", Numbers({1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 14, 18, 20, 50, 100}),
                      QStringLiteral("1"), specific);
    cboDice = EditableCombo("cboDice", Numbers({4, 6, 8, 10, 12, 20, 100}), QStringLiteral("6"),
                            specific);
    cboMin = EditableCombo("cboMin", Numbers({1, 2, 3, 4}), QStringLiteral("1"), specific);
    cboPlus = EditableCombo("cboPlus", Numbers({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}),
                            QStringLiteral("1"), specific);
    // The position in this array is the grid column, so each label lands directly above its box.
    const std::array<std::pair<const char*, QComboBox*>, 4> fields = {
        {{"Base", cboNumber}, {"D", cboDice}, {"Min", cboMin}, {"Plus", cboPlus}}};
    for (int i = 0; i < static_cast<int>(fields.size()); ++i) {
        specificLayout->addWidget(new QLabel(QLatin1StringView(fields[i].first), specific), 0, i);
        specificLayout->addWidget(fields[i].second, 1, i);
    }
    chkDropLowest = new QCheckBox(QStringLiteral("Drop Lowest Of Dice Rolled"), specific);
    chkDropLowest->setObjectName(QStringLiteral("chkDropLowest"));
    specificLayout->addWidget(chkDropLowest, 2, 0, 1, 4);
    cmdRollIt = new QPushButton(QStringLiteral("Roll"), specific);
    cmdRollIt->setObjectName(QStringLiteral("cmdRollIt"));
    cmdClear = new QPushButton(QStringLiteral("Clear"), specific);
    cmdClear->setObjectName(QStringLiteral("cmdClear"));
    cmdClear->setAutoDefault(false);
    specificLayout->addWidget(cmdRollIt, 3, 0, 1, 2);
    specificLayout->addWidget(cmdClear, 3, 2, 1, 2);
    layout->addWidget(specific, 0, 1);

    lstResults = new QListWidget(this);
    lstResults->setObjectName(QStringLiteral("lstResults"));
    // The width is measured from a long sample line in the list's own font, plus 32 pixels to
    // spare, so it follows the font instead of being a fixed number.
    lstResults->setMinimumWidth(lstResults->fontMetrics().horizontalAdvance(
                                    QStringLiteral("     Roll 10: 100 on a D100 + 10 = 110  "
                                                   "(Dropped)")) +
                                32);
    layout->addWidget(lstResults, 1, 1);

    auto* foot = new QHBoxLayout;
    foot->addWidget(new QLabel(QStringLiteral("Total:"), this));
    txtTotal = new QLineEdit(this);
    txtTotal->setObjectName(QStringLiteral("txtTotal"));
    foot->addWidget(txtTotal, 1);
    cmdDone = new QPushButton(QStringLiteral("Done"), this);
    cmdDone->setObjectName(QStringLiteral("cmdDone"));
    cmdDone->setAutoDefault(false);
    foot->addWidget(cmdDone);
    layout->addLayout(foot, 2, 0, 1, 2);
    // Spare height goes to the row of the result list; the form above and the total below keep
    // theirs.
    layout->setRowStretch(1, 1);

    veld::MakeDialog(this, cmdRollIt, cmdDone);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, true); // a sizable tool window
    connect(cmdRollIt, &QPushButton::clicked, this, &frmDiceCalculator::cmdRollIt_Click);
    connect(cmdClear, &QPushButton::clicked, this, &frmDiceCalculator::cmdClear_Click);
    connect(cmdDone, &QPushButton::clicked, this, &frmDiceCalculator::cmdDone_Click);
}

namespace {
// A typed number as the user writes it; a text that holds none raises as the
// plain conversion does.
double TypedOrRaw(const QString& text) {
    const std::optional<double> typed = veld::ReadTypedNumber(text);
    // The fallback is reached only when no number was read. Min and Plus therefore raise into the
    // handler's trap on a bad text, whereas the number and dice boxes just take the focus.
    return typed ? *typed : vb::CDbl(text);
}
} // namespace

void frmDiceCalculator::roll(int count, int sides, int minimum, int plus, bool dropLowest) {
    QStringList lines;
    const int sum = GlobalFunctions::RollIt(count, sides, minimum, plus, dropLowest, &lines);
    // Inserting the whole list at row 0 puts this roll above earlier ones while its own dice keep
    // their order.
    lstResults->insertItems(0, lines);
    const QString total = txtTotal->text();
    // The box can be edited, so its text is tested before it is added to. With 12 in it a roll of
    // 7 shows 19; a text that is not numeric is replaced by 7.
    txtTotal->setText(vb::IsNumeric(total) ? vb::CStr(vb::CDbl(total) + sum)
                                           : QString::number(sum));
}

void frmDiceCalculator::cmdRollIt_Click() {
    veld::Trap(Trace("cmdRollIt_Click"), [&] {
        // Number and dice are both read before anything is converted or drawn, so a refused text
        // leaves the list and the total as they were.
        const auto typedCount = veld::ReadTypedNumber(cboNumber->currentText());
        if (!typedCount) {
            cboNumber->setFocus();
            return;
        }
        const auto typedSides = veld::ReadTypedNumber(cboDice->currentText());
        if (!typedSides) {
            cboDice->setFocus();
            return;
        }
        // The conversion rounds half to even, so 2.5 dice become 2 and 3.5 become 4. It also
        // raises on a number beyond 32 bits, which ends the click before the limit below is
        // tested.
        const int count = vb::CLng(*typedCount);
        const int sides = vb::CLng(*typedSides);
        const int minimum = vb::CLng(TypedOrRaw(cboMin->currentText()));
        const int plus = vb::CLng(TypedOrRaw(cboPlus->currentText()));
        // Every die is drawn one by one; beyond this many the window would
        // stop answering for a second or more, so such a roll is refused.
        if (count > kMostDice) {
            // The refusal is listed like a result, but the total stays unchanged. Exactly
            // 10,000,000 dice still pass.
            lstResults->insertItem(0, TooManyDiceLine(count));
            cboNumber->setFocus();
            return;
        }
        roll(count, sides, minimum, plus, chkDropLowest->isChecked());
    });
}

void frmDiceCalculator::cmdCommonDice_Click(int index) {
    veld::Trap(Trace("cmdCommonDice_Click"), [&] {
        // The index must be one of the ten button positions, because the button found is
        // dereferenced at once.
        const auto request = veld::CommonDice(cmdCommonDice.value(index)->text());
        if (!request)
            return;
        // Clearing also sets the total to 0, so the sum of such a roll stands alone instead of
        // joining earlier ones.
        if (request->clearFirst)
            cmdClear_Click();
        roll(request->count, request->sides, request->minimum, request->plus, request->dropLowest);
    });
}

void frmDiceCalculator::cmdClear_Click() {
    veld::Trap(Trace("cmdClear_Click"), [&] {
        lstResults->clear();
        // Zero rather than an empty text keeps the box numeric, so the next roll is added to it.
        txtTotal->setText(QStringLiteral("0"));
    });
}

void frmDiceCalculator::cmdDone_Click() {
    // Closing deletes the window through WA_DeleteOnClose, but Qt defers the deletion to the event
    // loop, so this handler can still return normally.
    veld::Trap(Trace("cmdDone_Click"), [&] { close(); });
}
