/*
 * Runs scripts through one TeskInterpreter and shows answers, steps and errors. The Run button
 * evaluates the script whole and then step by step within one click, while each query button
 * starts an instance that Timer1 moves forward until none is running. During evaluation the
 * interpreter asks for data and functions by signals, which the slots at the end answer from the
 * sample answers. Finished and failed instances return through UncheckQuery, which releases their
 * button.
 */
#include "runbench/ui/frmmain.h"

#include "platform/widgets/titlebar.h"
#include "runbench/answertext.h"
#include "runbench/sampleanswers.h"
#include "runbench/samplescript.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {

// Sizes are designed in twips, 15 to a pixel; a design size is a minimum, never less than
// what the control's text needs at the current font.
template <typename W> W* AtLeast(W* widget, int widthTwips, int heightTwips) {
    // Takes the larger of hint and design size in each direction. The hint is read now, so texts
    // and child controls must be in place before the call.
    widget->setMinimumSize(
        widget->minimumSizeHint().expandedTo({widthTwips / 15, heightTwips / 15}));
    return widget;
}

} // namespace

frmMain::frmMain(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("TeskInterpreter Test"));

    // The designed arrangement as layouts: the script box, the buttons and the query frame
    // side by side on top, then the answers, the one-line form and the errors. Extra room
    // goes to the script box and the step list.
    Text1 = AtLeast(new QPlainTextEdit(this), 7335, 1845);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setPlainText(runbench::kSampleScript);
    Text1->setLineWrapMode(QPlainTextEdit::NoWrap);

    cmdRun = AtLeast(new QPushButton(QStringLiteral("Run"), this), 615, 765);
    // On a plain QWidget this does not make Enter press the button, as it would in a QDialog;
    // keyPressEvent does that.
    cmdRun->setDefault(true);
    cmdAllTest = AtLeast(new QPushButton(QStringLiteral("Regrs. Test"), this), 615, 495);
    cmdFormat = AtLeast(new QPushButton(QStringLiteral("Format"), this), 615, 495);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdRun);
    buttons->addWidget(cmdAllTest);
    buttons->addWidget(cmdFormat);
    buttons->addStretch();

    Frame1 = new QGroupBox(QStringLiteral("Time Queries"), this);
    auto* queries = new QVBoxLayout(Frame1);
    queries->setSpacing(2);
    for (int i = 0; i < 5; ++i) {
        chkQuery[i] =
            AtLeast(new QPushButton(QStringLiteral("Query %1").arg(i + 1), Frame1), 1095, 255);
        chkQuery[i]->setCheckable(true);
        queries->addWidget(chkQuery[i]);
        // Bound to toggled, not clicked, so unchecking a button from UncheckQuery runs
        // chkQuery_Click as well.
        connect(chkQuery[i], &QPushButton::toggled, this, [this, i] { chkQuery_Click(i); });
    }
    // Sized only now, when the frame's layout holds the five buttons and its hint counts them.
    AtLeast(Frame1, 1335, 1575);
    Label3 = new QLabel(QStringLiteral("CurrentChar.Name"), this);
    txtSpellTarget = AtLeast(new QLineEdit(runbench::kSampleCharacterName, this), 1335, 285);
    auto* side = new QVBoxLayout;
    side->addWidget(Frame1);
    side->addWidget(Label3);
    side->addWidget(txtSpellTarget);
    side->addStretch();

    auto* top = new QHBoxLayout;
    top->addWidget(Text1, 1);
    top->addLayout(buttons);
    top->addLayout(side);

    Frame3 = new QGroupBox(QStringLiteral("Straight Run Answer:"), this);
    Label1 = AtLeast(new QLabel(Frame3), 9255, 255);
    // An answer can run over several lines: the label wraps and the frame grows to show it.
    // A long one is cut there; the answer box below holds it whole.
    Label1->setWordWrap(true);
    // Keeps markup in an answer visible as typed instead of being rendered.
    Label1->setTextFormat(Qt::PlainText);
    Label1->setTextInteractionFlags(Qt::TextSelectableByMouse);
    txtAnswer = new QPlainTextEdit(Frame3);
    txtAnswer->setObjectName(QStringLiteral("txtAnswer"));
    txtAnswer->setReadOnly(true);
    // Three text lines plus the frame on both sides and a little margin.
    txtAnswer->setFixedHeight(txtAnswer->fontMetrics().lineSpacing() * 3 +
                              2 * txtAnswer->frameWidth() + 8);
    auto* answer = new QVBoxLayout(Frame3);
    answer->addWidget(Label1);
    answer->addWidget(txtAnswer);

    Frame2 = new QGroupBox(QStringLiteral("Step By Step Answer"), this);
    List1 = AtLeast(new QListWidget(Frame2), 9255, 2595);
    // Lets the list measure one item and use that size for the rest, which keeps it quick.
    List1->setUniformItemSizes(true);
    (new QVBoxLayout(Frame2))->addWidget(List1);
    // A chosen step is shown whole in the answer box.
    connect(List1, &QListWidget::currentRowChanged, this, [this](int row) {
        // The row is -1 when no item is current, for instance after the list is cleared.
        if (row >= 0 && row < m_steps.size())
            ShowWhole(m_steps[row]);
    });

    Label2 = new QLabel(QStringLiteral("Formated Result:"), this);
    Text2 = AtLeast(new QLineEdit(this), 8175, 285);
    auto* format = new QHBoxLayout;
    format->addWidget(Label2);
    format->addWidget(Text2, 1);

    lstErrors = AtLeast(new QListWidget(this), 9015, 840);
    QPalette menuColour = lstErrors->palette();
    menuColour.setColor(QPalette::Base, palette().color(QPalette::Window));
    lstErrors->setPalette(menuColour);
    cmdClear = AtLeast(new QPushButton(QStringLiteral("Clear"), this), 495, 840);
    auto* errors = new QHBoxLayout;
    errors->addWidget(lstErrors, 1);
    errors->addWidget(cmdClear);

    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(8, 8, 8, 8);
    form->addLayout(top, 1);
    form->addWidget(Frame3);
    form->addWidget(Frame2, 3);
    form->addLayout(format);
    form->addLayout(errors);

    Timer1 = new QTimer(this);
    Timer1->setInterval(100);

    connect(cmdRun, &QPushButton::clicked, this, &frmMain::cmdRun_Click);
    connect(cmdAllTest, &QPushButton::clicked, this, &frmMain::cmdAllTest_Click);
    connect(cmdFormat, &QPushButton::clicked, this, &frmMain::cmdFormat_Click);
    connect(cmdClear, &QPushButton::clicked, this, &frmMain::cmdClear_Click);
    connect(Timer1, &QTimer::timeout, this, &frmMain::Timer1_Timer);

    // The box is modal: exec() returns only when it is closed, though Timer1 goes on firing
    // meanwhile.
    ShowMessage = [this](const QString& text) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Runbench"), text, QMessageBox::Ok,
                        this);
        veld::WidenBoxForTitle(box);
        box.exec();
    };

    // The designed client area, or more where the texts need it.
    resize(QSize(9690 / 15, 7185 / 15).expandedTo(minimumSizeHint()));
    // Done after the resize, since centring uses the final size; without a screen the position is
    // left alone.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    Form_Load();
}

frmMain::~frmMain() = default;

void frmMain::Form_Load() {
    // Owned by the window and deleted with it.
    oInt = new TeskInterpreter(this);
    connect(oInt, &TeskInterpreter::InstanceError, this, &frmMain::oInt_InstanceError);
    connect(oInt, &TeskInterpreter::InstanceFinished, this, &frmMain::oInt_InstanceFinished);
    // This slot and the next write their answer through a QString reference, so they must run as
    // direct calls in the interpreter's thread, not queued.
    connect(oInt, &TeskInterpreter::RequestingData, this, &frmMain::oInt_RequestingData);
    connect(oInt, &TeskInterpreter::RequestingFunction, this, &frmMain::oInt_RequestingFunction);
}

QString frmMain::ScriptText() const {
    // The text box gives bare line feeds, while scripts such as the sample end their lines in CR
    // LF.
    return Text1->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
}

// Enter arrives here only if the focused control left it unhandled. While cmdRun is disabled it
// goes to the base class, so it cannot start a second run inside the first.
void frmMain::keyPressEvent(QKeyEvent* event) {
    // The default button: Enter runs, except in the script box, which takes line breaks.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && cmdRun->isEnabled()) {
        cmdRun->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void frmMain::AddError(const QString& description) {
    // The newest error goes on top.
    lstErrors->insertItem(0, runbench::Shortened(description));
}

void frmMain::ShowAnswer(const QString& line, const QString& answer) {
    // The label gets the line with its prefix, cut short; the box gets the bare answer in full.
    Label1->setText(runbench::LabelText(line));
    ShowWhole(answer);
}

void frmMain::ShowWhole(const QString& text) {
    // The box can contain line breaks that the text itself does not have.
    txtAnswer->setPlainText(runbench::BoxLines(text));
}

void frmMain::AddStep(int step, const QString& text) {
    // m_steps and List1 share their row numbers, so they must grow and be cleared together.
    // m_steps keeps the full text because the list entry may be cut.
    m_steps << text;
    List1->addItem(runbench::Shortened(QStringLiteral("%1: ").arg(step) + text));
}

void frmMain::ClearSteps() {
    m_steps.clear();
    List1->clear();
}

// Evaluates with -1 for the answer, then with 0 for step 0, then repeatedly with 1, feeding each
// result back in as the next script. If the first evaluation throws, the previous answer and steps
// stay on show.
void frmMain::cmdRun_Click() {
    cmdRun->setEnabled(false);
    try {
        const QString script = runbench::FromScriptLineForm(ScriptText());
        bool done = false;
        QString result;
        oInt->Evaluate(script, -1, done, result);
        ShowAnswer(QStringLiteral("Ans: ") + result, result);

        ClearSteps();
        oInt->Evaluate(script, 0, done, result);
        AddStep(0, result);

        QString current = ScriptText();
        // The limit ends a script that never reports done; the list then holds steps 0 to 51.
        for (int step = 1; step <= 51; ++step) {
            oInt->Evaluate(current, 1, done, result);
            current = result;
            AddStep(step, result);
            // Tested after AddStep, so the final step is listed too.
            if (done)
                break;
        }
    } catch (const TeskScriptError& e) {
        AddError(e.Description());
    }
    // Placed after the catch, so the button comes back after a script error as well.
    cmdRun->setEnabled(true);
}

void frmMain::cmdFormat_Click() {
    // Text2 holds a single line, so the script has to be put in its one-line form first.
    Text2->setText(runbench::ToScriptLineForm(ScriptText()));
}

void frmMain::cmdAllTest_Click() {
    cmdAllTest->setEnabled(false);
    QString message;
    // A true result means there is a message to show. Success is announced only in a visible
    // window, so a hidden one is not held up by a modal box.
    if (oInt->SelfTest(message))
        ShowMessage(message);
    else if (isVisible())
        ShowMessage(QStringLiteral("All Succeeded"));
    cmdAllTest->setEnabled(true);
}

void frmMain::cmdClear_Click() {
    lstErrors->clear();
}

// Runs when the user toggles a button and when UncheckQuery does. Either way the timer is started
// again.
void frmMain::chkQuery_Click(int index) {
    Timer1->setInterval(100);
    Timer1->start();
    if (chkQuery[index]->isChecked()) {
        // The returned id is what later ties a finished or failed instance to this button. The
        // script box is emptied, so another query needs its script entered anew.
        m_queryTags[index] = oInt->StartInstance(ScriptText());
        Text1->clear();
    } else {
        // Also reached for an instance that has just finished, because its button is unchecked
        // then.
        oInt->EndInstance(m_queryTags[index]);
    }
}

void frmMain::Timer1_Timer() {
    try {
        if (oInt->RunningCount() == 0)
            Timer1->stop();
        oInt->Run(1);
        // Must follow Run: an instance finishing there unchecks its button, and chkQuery_Click
        // then restarts the timer. This check stops it again once nothing is running.
        if (oInt->RunningCount() == 0)
            Timer1->stop();
    } catch (const TeskScriptError& e) {
        AddError(e.Description());
        // The error's source is compared with the stored ids, so the failing instance's button is
        // released.
        UncheckQuery(e.Source());
    }
}

// Returns the index of the button whose tag matches, the last one if several do, and 0 if none
// does. A button that is already unchecked emits no signal, so nothing runs twice for it.
int frmMain::UncheckQuery(const QString& id) {
    int found = 0;
    for (int i = 0; i < static_cast<int>(chkQuery.size()); ++i) {
        if (m_queryTags[i] == id) {
            chkQuery[i]->setChecked(false);
            found = i;
        }
    }
    return found;
}

void frmMain::oInt_InstanceError(const QString&, const QString&, int, const QString& sError) {
    AddError(sError);
}

void frmMain::oInt_InstanceFinished(const QString& sInstanceGUID, const QString& sResult) {
    const int n = UncheckQuery(sInstanceGUID);
    // Indexes count from 0 and captions from 1, so index 2 is reported as Query 3.
    ShowAnswer(QStringLiteral("Query %1 result = \"").arg(n + 1) + sResult + u'"', sResult);
    // Removes the steps of an earlier run, which do not belong to this answer. The row check in
    // List1's handler keeps the answer box as it is.
    ClearSteps();
}

void frmMain::oInt_RequestingData(const QString& sExpr, QString& sValue, const QString&) {
    // sValue goes in as the fallback and comes back unchanged for an unknown name. The spell
    // target is read at each request, so an edit counts from the next one.
    sValue = runbench::AnswerData(sExpr, sValue, txtSpellTarget->text());
}

void frmMain::oInt_RequestingFunction(const QString& sFunctionName, const QStringList& vaParamaters,
                                      int, QString& sValue, const QString&) {
    // Works like the data request: an unknown function leaves sValue as it came.
    sValue = runbench::AnswerFunction(sFunctionName, vaParamaters, sValue);
}
