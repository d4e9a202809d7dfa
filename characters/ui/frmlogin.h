#pragma once
// The first window of the program: the player picks his name (or types a new
// one) and his password; Ok opens his database for the run, Create New makes a
// new player from the template. Start-up waits until the window is gone and
// then reads m_bLogedIn.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmLogin : public QDialog {
    Q_OBJECT
public:
    explicit frmLogin(QWidget* parent = nullptr);

    // Sets m_bLogedIn to False and shows the window without waiting.
    void DisplayMe();

    bool m_bLogedIn = false;

    QLabel* Picture1 = nullptr;
    QLabel* lblVersion = nullptr;
    QComboBox* cboUserName = nullptr;
    QLineEdit* txtPassword = nullptr;
    QCheckBox* chkChangePassword = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCreateNew = nullptr;
    QPushButton* cmdCancel = nullptr;

    // Escape (and the cancel button) end the window without a login.
    void reject() override;

signals:
    // The window is closing; loggedIn is m_bLogedIn at that moment.
    void Closing(bool loggedIn);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void cmdOK_Click();
    void cmdCreateNew_Click();
    void cmdCancel_Click();
    void Follow(int step);
};

// Puts frmLogin behind start-up's login hooks (show, result, close).
void InstallLoginHooks();
