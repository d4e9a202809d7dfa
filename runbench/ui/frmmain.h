#pragma once
// Runbench's one window: runs a script whole or step by step, makes its one-line
// form, runs the interpreter's regression test and up to five timed queries, and
// answers the interpreter's requests with fixed samples.

#include "platform/interpreter/teskinterpreter.h"

#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTimer;

class frmMain : public QWidget {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // The script box's text, its line breaks as CR LF.
    QString ScriptText() const;
    // The instance id a query box holds.
    const QString& QueryTag(int index) const { return m_queryTags.at(index); }

    // Shows a message with an OK button (tests replace it).
    std::function<void(const QString&)> ShowMessage;

    QPlainTextEdit* Text1;
    QPushButton* cmdRun;
    QPushButton* cmdAllTest;
    QPushButton* cmdFormat;
    QGroupBox* Frame1;
    std::array<QPushButton*, 5> chkQuery;
    QLabel* Label3;
    QLineEdit* txtSpellTarget;
    QGroupBox* Frame3;
    QLabel* Label1;
    // The whole of the answer shown, or of the chosen step.
    QPlainTextEdit* txtAnswer;
    QGroupBox* Frame2;
    QListWidget* List1;
    QLabel* Label2;
    QLineEdit* Text2;
    QListWidget* lstErrors;
    QPushButton* cmdClear;
    QTimer* Timer1;
    TeskInterpreter* oInt;

public slots:
    void cmdRun_Click();
    void cmdFormat_Click();
    void cmdAllTest_Click();
    void cmdClear_Click();
    void chkQuery_Click(int index);
    void Timer1_Timer();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Form_Load();
    void oInt_InstanceError(const QString& sInstanceGUID, const QString& sExpr, int nErrorNumber,
                            const QString& sError);
    void oInt_InstanceFinished(const QString& sInstanceGUID, const QString& sResult);
    void oInt_RequestingData(const QString& sExpr, QString& sValue, const QString& sInstanceGUID);
    void oInt_RequestingFunction(const QString& sFunctionName, const QStringList& vaParamaters,
                                 int nNumberOfParamaters, QString& sValue,
                                 const QString& sInstanceGUID);
    int UncheckQuery(const QString& id);
    void AddError(const QString& description);
    // The answer's line in the label (cut when long), the answer whole in the answer box.
    void ShowAnswer(const QString& line, const QString& answer);
    void ShowWhole(const QString& text);
    void AddStep(int step, const QString& text);
    void ClearSteps();

    std::array<QString, 5> m_queryTags;
    QStringList m_steps; // every step's whole text, as List1 lists them
};
