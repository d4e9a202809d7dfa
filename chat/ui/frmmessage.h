#pragma once
// frmMessage_3_2_0: a private conversation between one of this copy's
// characters (From) and a character of another copy (To). Nothing records the
// pair but the two lists' selections: routing finds the window by them.

#include "core/reloadedcharacters.h"
#include "core/returningcharacters.h"
#include "core/windowinterfaces.h"

#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class TeskComboBox;
class TeskRichTextBox;
class clsCharacter;
namespace veld {
class WindowBlink;
}

class frmMessage_3_2_0 : public QWidget,
                         public veld::MessageWindow,
                         public veld::HoldsOwnCharacters,
                         public veld::HoldsOthersCharacters {
    Q_OBJECT

public:
    explicit frmMessage_3_2_0(QWidget* parent = nullptr);
    ~frmMessage_3_2_0() override;

    QGroupBox* Frame1 = nullptr; // "From"
    QLabel* imgFrom = nullptr;
    TeskComboBox* cboMyCharList = nullptr; // cboMyChars
    QGroupBox* Frame2 = nullptr;           // "To"
    QLabel* imgTo = nullptr;
    TeskComboBox* cboTheirCharList = nullptr; // cboTheirCharacters
    TeskRichTextBox* rtbMsg = nullptr;
    QPlainTextEdit* txtSendString = nullptr;
    QPushButton* cmdSend = nullptr;
    QPushButton* cmdViewChar = nullptr;
    QTimer* tmrTaskBar = nullptr;
    // The roll buttons: the talking character only, nothing sent to the others.
    QGroupBox* framStats = nullptr;
    std::array<QPushButton*, 13> cmdRollStat{};
    QPushButton* cmdRollAttack = nullptr; // "Atck"
    QPushButton* cmdRollInit = nullptr;   // "Init"

    QString IMName() const { return m_sIMName; }
    void SetIMName(const QString& sNewName);
    clsCharacter* m_oCharTalking() const { return m_oCharTalkingPtr.get(); }

    // The speaker's name in the name font, then the rich text; then the blink.
    void AddMessage(const QString& sWhoFrom, const QString& sMsg);
    void Blinky();
    void UnBlinky();
    // The window is the one in front. Tests may replace it.
    std::function<bool()> IsInFront;
    bool Blinking() const;

    void cmdSend_Click();
    // Rolls for the talking character; Shift sends the line at once.
    void cmdRollStat_Click(int index, Qt::KeyboardModifiers keys);
    void cmdRollAttack_Click(Qt::KeyboardModifiers keys);
    void cmdRollInit_Click(Qt::KeyboardModifiers keys);
    // The From character's sheet (a minion's: the minions window).
    void cmdViewChar_Click();

    // veld::HoldsOwnCharacters: after a reconnection the window speaks as the
    // reloaded character.
    void TakeReloadedCharacters(const veld::ReloadedCharacters& reloaded) override;
    // veld::HoldsOthersCharacters: the partner who left and came back (under a
    // new GUID) is chosen again, so the conversation goes on in this window.
    void TakeReturningCharacters(const veld::ReloadedCharacters& returning) override;

    // veld::MessageWindow
    veld::KeyedComboList& cboMyChars() override;
    veld::KeyedComboList& cboTheirCharacters() override;
    void SetImgTo(const QImage& picture) override;
    void SetImgFrom(const QImage& picture) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void Form_Load();
    void Send(const std::shared_ptr<clsCharacter>& oChar);
    void cboMyChars_Click();
    void cboTheirCharacters_Click();
    void txtSendString_Change();
    void txtSendString_KeyUp(int keyCode);
    // Rolls (messagerolls.cpp).
    QGroupBox* buildRollButtons();
    void RollStat(const QString& sStat, const QString& sStatName);
    void RollAttack();
    void RollInit();
    void InsertRoll(const QString& text);

    std::shared_ptr<clsCharacter> m_oCharTalkingPtr;
    QString m_sIMName;
    QString m_sToName; // the receiver chosen last, also after he left the list
    QString m_sToKey;  // and his key: he is chosen again when he comes back
    veld::WindowBlink* m_blink = nullptr;
};

namespace veld {
// A new message window, shown modeless (the main window's command and routing).
frmMessage_3_2_0* OpenMessageWindow();
} // namespace veld

namespace GlobalFunctions {
// Shows a private message (or only finds or opens the window, for "") in the
// window of the pair: this copy's character sToGUID and the sender sFromGUID.
void ReceivedIM(const QString& sToGUID, const QString& sFromGUID, const QString& sMsg);
// The same between this copy's and that player's last speaking characters.
void ReceivedMessageForPlayer(std::int32_t nPlayerNumber, const QString& sMsg);
} // namespace GlobalFunctions
