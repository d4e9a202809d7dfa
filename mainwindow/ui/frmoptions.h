#pragma once
// The options window: every control writes its settings global the moment it
// changes; closing it, however it is closed, writes the settings file and, when
// the macro-button size option changed, has every open chat room rebuild its
// macro buttons. There is no Cancel.

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

class frmOptions : public QWidget {
    Q_OBJECT

public:
    explicit frmOptions(QWidget* parent = nullptr);
    ~frmOptions() override;

    // Shows the one options window, made and filled when none is open; an open
    // one is brought forward without being filled again.
    static frmOptions* DisplayMe();

    QTabWidget* SSTab1 = nullptr;
    QPushButton* cmdOK = nullptr;
    // "Network"
    QCheckBox* chkIAmTyping = nullptr;
    QLineEdit* txtYouTypeDelay = nullptr;
    QLineEdit* txtTheyListenDelay = nullptr;
    // "Sound"
    QCheckBox* chkSound = nullptr;
    QListWidget* lstSoundEvents = nullptr;
    QLineEdit* txtSoundName = nullptr;
    QPushButton* cmdSoundSearch = nullptr;
    // "Saving"
    QCheckBox* chkSave = nullptr;
    QLineEdit* txtSaving_ReplayLines = nullptr;
    QCheckBox* chkSaving_BackupDB = nullptr;
    // "Chat Room"
    QLineEdit* txtchatLines = nullptr;
    QCheckBox* chkForceScroll = nullptr;
    QCheckBox* chkChatRoom_FontCheck = nullptr;
    QCheckBox* chkChatRoom_UseMinimumMacroSize = nullptr;
    // "ADND"
    QCheckBox* chkIMOnAutoAttack = nullptr;
    QCheckBox* chkAutoMarkOff = nullptr;

    // The handlers that are not plain signal connections.
    void txtSaving_ReplayLines_LostFocus();
    void cmdSoundSearch_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    QWidget* networkTab();
    QWidget* soundTab();
    QWidget* savingTab();
    QWidget* chatRoomTab();
    QWidget* adndTab();
    void connectHandlers();
    void Form_Load();
    void Form_QueryUnload();
    void lstSoundEvents_Click();
    void txtSoundName_Change();
    void chkSound_Click();
    void txtchatLines_Change();
    void enableSoundControls();

    bool m_bLoading = false;
    bool m_bOldMinimumMacroButtonSize = false;
};
