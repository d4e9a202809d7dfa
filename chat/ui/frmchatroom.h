#pragma once
// frmChatRoom_3_0_0: the window of one chat room. Any number may be open, each
// with its own name, conversation, talking character and replay ring. Nothing
// holds a room: the message handlers find rooms by their window name in the
// window registry and call them through the interfaces below.
//
// The conversation (rtbChat) shows every line through AddRTFMessage, in the
// speaker prefix's name font and the line's own rich text; the room remembers
// its last lines in a ring and writes them to Replay.DAT. The user speaks as the
// character chosen in cboCharacters; a name typed there that is none of his
// becomes a new minion when the line is sent.

#include "chat/replayring.h"
#include "core/windowinterfaces.h"

#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimer;
class TeskComboBox;
class TeskListControl;
class TeskRichTextBox;
class clsCharacter;
namespace veld {
class WindowBlink;
}

class frmChatRoom_3_0_0 : public QWidget,
                          public veld::ChatRoomWindow,
                          public veld::ChatRoomConversation {
    Q_OBJECT

public:
    // Creates and loads the room (Form_Load); the creator shows it and names it.
    explicit frmChatRoom_3_0_0(QWidget* parent = nullptr);
    ~frmChatRoom_3_0_0() override;

    // ---- controls -------------------------------------------------------------
    QGroupBox* framFrame1 = nullptr; // "Incoming"
    TeskRichTextBox* rtbChat = nullptr;
    QGroupBox* framParticipants = nullptr;
    TeskRichTextBox* rtbPlayers = nullptr;
    QFrame* framMessage = nullptr;
    TeskComboBox* cboCharacterList = nullptr; // cboCharacters
    QLabel* Label2 = nullptr;
    TeskRichTextBox* rtbSendString = nullptr;
    QPushButton* cmdSend = nullptr;
    QPushButton* cmdFontColor = nullptr;
    // The style check boxes, drawn as buttons that stay down while ticked.
    QPushButton* chkItalic = nullptr;
    QPushButton* chkBold = nullptr;
    QPushButton* chkUnderline = nullptr;
    QPushButton* chkStrike = nullptr;
    QComboBox* cboFontSize = nullptr;
    QTabWidget* sstDisplay = nullptr;
    QLineEdit* txtHP = nullptr;
    QLineEdit* txtSP = nullptr;
    QLabel* lblMaxHP = nullptr;
    QLabel* lblMaxSP = nullptr;
    TeskListControl* lstInviteList = nullptr; // lstInvites
    QCheckBox* chkAutoInviteIn = nullptr;
    QPushButton* cmdInvite = nullptr;
    TeskRichTextBox* rtbEmotes = nullptr;
    QLabel* lblEmotesLoading = nullptr; // Label4 "Loading...."
    QTimer* tmrEmoteLoad = nullptr;
    QPushButton* cmdViewChar = nullptr; // "Char"

    QPushButton* cmdStartCombat = nullptr;
    QPushButton* cmdNextRound = nullptr;
    QTimer* tmrEnterHitFix = nullptr;
    QTimer* tmrTaskBar = nullptr;

    // ---- public members -------------------------------------------------------
    QString ChatRoomName() const override { return m_sChatRoomName; }
    // Names the room once, right after it is shown; with the Save option on, its
    // conversation goes to the day's log.
    void SetChatRoomName(const QString& sNewName);

    // Shows a line: the prefix (when not blank) in the name font, then the rich
    // text, both with their emote codes converted; remembered for the replay
    // unless bAddToReplay is clear.
    void AddRTFMessage(const QString& sName, const QString& sMsg) override {
        AddRTFMessage(sName, sMsg, true);
    }
    void AddRTFMessage(const QString& sName, const QString& sMsg, bool bAddToReplay);

    // Sends the input box as oCharFrom. The reference is followed: a change of
    // speaker made while sending (a new name typed into the list) applies.
    void Send(std::shared_ptr<clsCharacter>& oCharFrom);
    void cmdSend_Click();
    // Invites every picked player of the invitation list into this room.
    void cmdInvite_Click();
    // The emote panel: one line per picture emote of the emote table.
    void LoadEmotes() override;
    // The talking character's sheet (a minion's: the minions window).
    void cmdViewChar_Click();

    // The talking character's hit and spell points into their boxes.
    void RefreshStats() override;
    void CheckIfWeHaveThisFont(const QString& sMsg);

    // The icon blink while the window is not in front.
    void Blinky();
    void UnBlinky();
    // The window is the one in front. Tests may replace it.
    std::function<bool()> IsInFront;
    // The icon file shown last by the blink ("" before the first blink).
    QString BlinkIconName() const;

    // veld::ChatRoomWindow
    veld::KeyedComboList& cboCharacters() override;
    // veld::ChatRoomConversation
    clsCharacter* m_oCharTalking() const override { return m_oCharTalkingPtr.get(); }
    void UpdateItemMacros() override {}
    void FireAnEvent(const QString&, clsCharacter*) override {}
    veld::KeyedList& lstInvites() override;
    void AddChatLine(const QString& text, long color, const QFont& font) override;
    void RemoveParticipant(const QString& playerLine) override;
    void AddParticipant(const QString& playerLine) override;
    void MarkParticipant(const QString& playerLine, long color, bool bold) override;
    bool AutoInviteNewPlayers() const override;

    // The talking character as a shared object.
    const std::shared_ptr<clsCharacter>& TalkingCharacter() const { return m_oCharTalkingPtr; }
    const veld::chat::ReplayRing& Replay() const { return m_replay; }

signals:
    // The blink set the window icon to that file of the Graphics folder.
    void BlinkIconChanged(const QString& fileName);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void Form_Load();
    void Form_Unload();
    void loadReplay();
    void SaveReplay();
    void AddNewDMName();

    void cboCharacters_Click();
    void txtPoints_Change(QLineEdit* box, std::int32_t clsCharacter::*points, const char* name);
    void rtbSendString_Change();
    void rtbSendString_KeyUp(int keyCode, int shift);
    void tmrEnterHitFix_Timer();
    void rtbSendString_SelChange();
    void chkStyle_Click(QPushButton* box);
    void cboFontSize_Change();
    void cmdFontColor_Click();
    void tmrEmoteLoad_Timer();
    void rtbEmotes_Click();
    void rtbPlayers_MouseUp(int button);
    void lstInvites_DblClick();

    std::shared_ptr<clsCharacter> m_oCharTalkingPtr;
    QString m_sChatRoomName;
    bool m_bLoading = false;
    bool m_bSyncingFormat = false;
    veld::WindowBlink* m_blink = nullptr;
    int m_nEmoteLoads = 0; // a newer fill of the emote panel ends an older one
    QString m_sFontCheck;  // the last line handed to CheckIfWeHaveThisFont
    veld::chat::ReplayRing m_replay;
};

namespace veld {
// Opens a new chat room modeless and names it (the two creators of rooms do
// this: the main window's command and an accepted invitation).
frmChatRoom_3_0_0* OpenChatRoom(const QString& sName);
} // namespace veld
