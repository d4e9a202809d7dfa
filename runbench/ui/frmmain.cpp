#include "runbench/ui/frmmain.h"

#include "runbench/sampleanswers.h"
#include "runbench/samplescript.h"
#include "runbench/ui/formresize.h"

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

// Places are designed in twips, 15 to a pixel.
QRect Twips(int left, int top, int width, int height) {
    return {left / 15, top / 15, width / 15, height / 15};
}

template <typename W> W* Place(W* widget, QRect r) {
    widget->setGeometry(r);
    return widget;
}

} // namespace

frmMain::frmMain(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("TeskInterpreter Test"));
    resize(9690 / 15, 7185 / 15);

    Text1 = Place(new QPlainTextEdit(this), Twips(120, 120, 7335, 1845));
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setPlainText(runbench::kSampleScript);
    Text1->setLineWrapMode(QPlainTextEdit::NoWrap);

    cmdRun = Place(new QPushButton(QStringLiteral("Run"), this), Twips(7560, 120, 615, 765));
    cmdRun->setDefault(true);
    cmdAllTest =
        Place(new QPushButton(QStringLiteral("Regrs. Test"), this), Twips(7560, 960, 615, 495));
    cmdFormat = Place(new QPushButton(QStringLiteral("Format"), this), Twips(7560, 1440, 615, 495));

    Frame1 = Place(new QGroupBox(QStringLiteral("Time Queries"), this), Twips(8280, 0, 1335, 1575));
    for (int i = 0; i < 5; ++i) {
        chkQuery[i] = Place(new QPushButton(QStringLiteral("Query %1").arg(i + 1), Frame1),
                            Twips(120, 240 + 240 * i, 1095, 255));
        chkQuery[i]->setCheckable(true);
        connect(chkQuery[i], &QPushButton::toggled, this, [this, i] { chkQuery_Click(i); });
    }

    Label3 =
        Place(new QLabel(QStringLiteral("CurrentChar.Name"), this), Twips(8280, 1605, 1305, 195));
    Label3->adjustSize();
    txtSpellTarget =
        Place(new QLineEdit(runbench::kSampleCharacterName, this), Twips(8280, 1800, 1335, 285));

    Frame3 = Place(new QGroupBox(QStringLiteral("Straight Run Answer:"), this),
                   Twips(120, 2040, 9495, 615));
    Label1 = Place(new QLabel(Frame3), Twips(120, 240, 9255, 255));

    Frame2 = Place(new QGroupBox(QStringLiteral("Step By Step Answer"), this),
                   Twips(120, 2760, 9495, 3015));
    List1 = Place(new QListWidget(Frame2), Twips(120, 240, 9255, 2595));

    Label2 =
        Place(new QLabel(QStringLiteral("Formated Result:"), this), Twips(120, 5880, 1200, 195));
    Label2->adjustSize();
    Text2 = Place(new QLineEdit(this), Twips(1440, 5880, 8175, 285));

    lstErrors = Place(new QListWidget(this), Twips(120, 6240, 9015, 840));
    QPalette menuColour = lstErrors->palette();
    menuColour.setColor(QPalette::Base, palette().color(QPalette::Window));
    lstErrors->setPalette(menuColour);
    cmdClear = Place(new QPushButton(QStringLiteral("Clear"), this), Twips(9120, 6240, 495, 840));

    Timer1 = new QTimer(this);
    Timer1->setInterval(100);

    connect(cmdRun, &QPushButton::clicked, this, &frmMain::cmdRun_Click);
    connect(cmdAllTest, &QPushButton::clicked, this, &frmMain::cmdAllTest_Click);
    connect(cmdFormat, &QPushButton::clicked, this, &frmMain::cmdFormat_Click);
    connect(cmdClear, &QPushButton::clicked, this, &frmMain::cmdClear_Click);
    connect(Timer1, &QTimer::timeout, this, &frmMain::Timer1_Timer);

    ShowMessage = [this](const QString& text) {
        QMessageBox::information(this, QStringLiteral("Runbench"), text);
    };

    new runbench::FormResize(this);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    Form_Load();
}

frmMain::~frmMain() = default;

void frmMain::Form_Load() {
    oInt = new TeskInterpreter(this);
    connect(oInt, &TeskInterpreter::InstanceError, this, &frmMain::oInt_InstanceError);
    connect(oInt, &TeskInterpreter::InstanceFinished, this, &frmMain::oInt_InstanceFinished);
    connect(oInt, &TeskInterpreter::RequestingData, this, &frmMain::oInt_RequestingData);
    connect(oInt, &TeskInterpreter::RequestingFunction, this, &frmMain::oInt_RequestingFunction);
}

QString frmMain::ScriptText() const {
    return Text1->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
}

void frmMain::keyPressEvent(QKeyEvent* event) {
    // The default button: Enter runs, except in the script box, which takes line breaks.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && cmdRun->isEnabled()) {
        cmdRun->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void frmMain::AddError(const QString& description) {
    lstErrors->insertItem(0, description);
}

void frmMain::cmdRun_Click() {
    cmdRun->setEnabled(false);
    try {
        const QString script = runbench::FromScriptLineForm(ScriptText());
        bool done = false;
        QString result;
        oInt->Evaluate(script, -1, done, result);
        Label1->setText(QStringLiteral("Ans: ") + result);

        List1->clear();
        oInt->Evaluate(script, 0, done, result);
        List1->addItem(QStringLiteral("0: ") + result);

        QString current = ScriptText();
        for (int step = 1; step <= 51; ++step) {
            oInt->Evaluate(current, 1, done, result);
            current = result;
            List1->addItem(QStringLiteral("%1: ").arg(step) + result);
            if (done)
                break;
        }
    } catch (const TeskScriptError& e) {
        AddError(e.Description());
    }
    cmdRun->setEnabled(true);
}

void frmMain::cmdFormat_Click() {
    Text2->setText(runbench::ToScriptLineForm(ScriptText()));
}

void frmMain::cmdAllTest_Click() {
    cmdAllTest->setEnabled(false);
    QString message;
    if (oInt->SelfTest(message))
        ShowMessage(message);
    else if (isVisible())
        ShowMessage(QStringLiteral("All Succeeded"));
    cmdAllTest->setEnabled(true);
}

void frmMain::cmdClear_Click() {
    lstErrors->clear();
}

void frmMain::chkQuery_Click(int index) {
    Timer1->setInterval(100);
    Timer1->start();
    if (chkQuery[index]->isChecked()) {
        m_queryTags[index] = oInt->StartInstance(ScriptText());
        Text1->clear();
    } else {
        oInt->EndInstance(m_queryTags[index]);
    }
}

void frmMain::Timer1_Timer() {
    try {
        if (oInt->RunningCount() == 0)
            Timer1->stop();
        oInt->Run(1);
        if (oInt->RunningCount() == 0)
            Timer1->stop();
    } catch (const TeskScriptError& e) {
        AddError(e.Description());
        UncheckQuery(e.Source());
    }
}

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
    Label1->setText(QStringLiteral("Query %1 result = \"").arg(n + 1) + sResult + u'"');
    List1->clear();
}

void frmMain::oInt_RequestingData(const QString& sExpr, QString& sValue, const QString&) {
    sValue = runbench::AnswerData(sExpr, sValue, txtSpellTarget->text());
}

void frmMain::oInt_RequestingFunction(const QString& sFunctionName, const QStringList& vaParamaters,
                                      int, QString& sValue, const QString&) {
    sValue = runbench::AnswerFunction(sFunctionName, vaParamaters, sValue);
}
