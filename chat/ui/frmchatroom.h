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

#include "chat/combattracking.h"
#include "chat/replayring.h"
#include "chat/scriptroom.h"
#include "core/receivedstats.h"
#include "core/reloadedcharacters.h"
#include "core/windowinterfaces.h"
#include "platform/teskkeyedlist.h"

#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimer;
class TeskComboBox;
class TeskControlArray;
class TeskInterpreter;
class QScrollArea;
class QGridLayout;
class QHBoxLayout;
class TeskListControl;
class TeskRichTextBox;
class clsCharacter;
namespace veld {
class EndFollower;
class WindowBlink;
} // namespace veld

class frmChatRoom_3_0_0 : public QWidget,
                          public veld::ChatRoomWindow,
                          public veld::ChatRoomConversation,
                          public veld::CombatWindow,
                          public veld::MacroButtonsWindow,
                          public veld::chat::ScriptRoom,
                          public veld::ReceivedStatsDisplay,
                          public veld::HoldsOwnCharacters {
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
    TeskListControl* lstInit = nullptr;
    // The roll buttons: saves and ability checks on tab "Stats"; attack and
    // initiative on tab "Stats" (0) and tab "Init" (1).
    std::array<QPushButton*, 13> cmdRollStat{};
    std::array<QPushButton*, 2> cmdRollAttack{};
    std::array<QPushButton*, 2> cmdRollInit{};
    TeskRichTextBox* rtbInterpreter = nullptr; // hidden: a roll's rich text as plain text
    QTimer* tmrEnterHitFix = nullptr;
    QTimer* tmrTaskBar = nullptr;
    // Runs from the first line the replay file lacks; the file is rewritten
    // when it ends.
    QTimer* tmrSaveReplay = nullptr;

    // ---- scripts (frmchatroom_scripthost.cpp, frmchatroom_macrobuttons.cpp) -----
    // The room's interpreter; nullptr when creating it failed (the room then
    // works without scripts).
    TeskInterpreter* m_oInter = nullptr;
    // Gives the interpreter its slice of 10 steps every 50 ms once loaded.
    QTimer* tmrInterpeter = nullptr;
    // Macro buttons (key: macro GUID, item: instance id) and event or query
    // instances (key: instance id, item: the expression started).
    TeskKeyedList m_oMacroInstances;
    // Item-macro buttons: key = the button's tag (item GUID + "0" or "2"), item =
    // the instance id.
    TeskKeyedList m_oItemMacroInstances;
    bool m_bReleasingButton = false;
    bool m_bBuildingMacros = false;
    // The macro buttons and the item-macro buttons; element 0 of each is the
    // design element, hidden until a rebuild hands it out.
    std::vector<QPushButton*> chkQuery;
    std::vector<QPushButton*> chkQueryItem;
    QPushButton* cmdOpenDice = nullptr;
    QPushButton* cmdCast = nullptr;
    QPushButton* cmdRest = nullptr;
    // Creates each room's interpreter; tests replace it (nullptr: none).
    static std::function<TeskInterpreter*(QObject* parent)>& InterpreterFactory();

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
    void ShowReceivedStats() override;
    void CheckIfWeHaveThisFont(const QString& sMsg);

    // The icon blink while the window is not in front.
    void Blinky();
    void UnBlinky();
    // The window is the one in front. Tests may replace it.
    std::function<bool()> IsInFront;
    // The icon file shown last by the blink ("" before the first blink).
    QString BlinkIconName() const;

    // veld::HoldsOwnCharacters: after a reconnection the room speaks as the
    // reloaded characters and joins its conversation again.
    void TakeReloadedCharacters(const veld::ReloadedCharacters& reloaded) override;

    // veld::ChatRoomWindow
    veld::KeyedComboList& cboCharacters() override;
    // veld::ChatRoomConversation
    clsCharacter* m_oCharTalking() const override { return m_oCharTalkingPtr.get(); }
    // Starts one instance per character (oAsWho, else every character of the
    // local player) for an event call such as "Event_CombatBegins()".
    void FireAnEvent(const QString& sExpression, clsCharacter* oAsWho) override;
    // Starts one instance for the script text.
    void RunQuery(const QString& sExpression) override;
    // Rebuilds the macro buttons and event modules of the talking character.
    void UpdateMacros() override;
    // Rebuilds the item-macro buttons of the talking character.
    void UpdateItemMacros() override;
    void m_oInter_InstanceError(const QString& sInstanceGUID, const QString& sExpr,
                                int nErrorNumber, const QString& sError);
    void m_oInter_InstanceFinished(const QString& sInstanceGUID, const QString& sResult);
    void m_oInter_RequestingFunction(const QString& sFunctionName, const QStringList& vaParamaters,
                                     int nNumberOfParamaters, QString& sValue,
                                     const QString& sInstanceGUID);
    void m_oInter_RequestingData(const QString& sExpr, QString& sValue,
                                 const QString& sInstanceGUID);
    void tmrInterpeter_Timer();
    void chkQuery_Click(int Index);
    void chkQueryItem_Click(int Index);
    void cmdOpenDice_Click();
    void cmdCast_Click();
    void cmdRest_Click();
    // The macro button of a macro GUID, the item-macro button of a tag; nullptr
    // when the last rebuild made none.
    QPushButton* MacroButton(const QString& sGUID) const;
    QPushButton* ItemMacroButton(const QString& sTag) const;

    // veld::chat::ScriptRoom
    std::shared_ptr<clsCharacter> TalkingChar() const override { return m_oCharTalkingPtr; }
    QString RoomName() const override { return ChatRoomName(); }
    QString ItemMacroTagOf(const QString& sInstanceGUID) const override;
    void ReportScriptError(const QString& sInstanceGUID, const QString& sExpr,
                           const QString& sError) override;
    void PrepareToSend(const QString& sText) override;
    void PauseScripts(bool bPause) override;
    veld::KeyedList& lstInvites() override;
    void AddChatLine(const QString& text, long color, const QFont& font) override;
    void RemoveParticipant(const QString& playerLine) override;
    void AddParticipant(const QString& playerLine) override;
    void MarkParticipant(const QString& playerLine, long color, bool bold) override;
    bool AutoInviteNewPlayers() const override;

    // veld::CombatWindow: the room follows the combat rounds.
    void BeginCombat(int nInitValMonstersRolled) override;
    void NextRound() override;
    void EndCombat() override;
    void CharInit(const QString& sCharGUID, int nInit) override;
    void SelectInit(const QString& sCharGUID, bool bValue) override;
    void cmdStartCombat_Click();
    void cmdNextRound_Click();
    const veld::combat::InitiativeList& Initiatives() const { return m_init->Model(); }

    // Rolls. Ctrl: all my characters, Alt: all my minions, each sent at once;
    // neither: the talking character, sent when Shift is down.
    void cmdRollAttack_Click(Qt::KeyboardModifiers keys);
    void cmdRollInit_Click(Qt::KeyboardModifiers keys);
    void cmdRollStat_Click(int index, Qt::KeyboardModifiers keys);
    // The attack roll of one character (marks its initiative entry).
    void CharacterAttack(std::shared_ptr<clsCharacter>& oChar);

    // The talking character as a shared object.
    const std::shared_ptr<clsCharacter>& TalkingCharacter() const { return m_oCharTalkingPtr; }
    // The lines the conversation keeps in view: past kShownLines + kDroppedLines
    // the oldest kDroppedLines go at once (one edit, not one per line shown),
    // so that an evening's talk does not fill the memory (the daily log and the
    // log viewer keep them all).
    static constexpr int kShownLines = 2000;
    static constexpr int kDroppedLines = 500;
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
    // Has the replay file rewritten; waits for the write when bWait is set.
    void SaveReplay(bool bWait = false);
    void AddNewDMName();
    // Drops the oldest lines of the conversation past its bound.
    void keepShownLinesBounded();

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
    void buildScriptControls();
    void createInterpreter();
    void releaseButton(QPushButton* button);
    void layOutItemMacroButtons();

    std::unique_ptr<TeskControlArray> m_oMacroButtons;
    std::unique_ptr<TeskControlArray> m_oItemMacroButtons;
    QScrollArea* m_macroPanel = nullptr;
    QGridLayout* m_macroGrid = nullptr;
    QWidget* m_itemMacroRow = nullptr;
    QHBoxLayout* m_itemMacroLayout = nullptr;
    int m_nScriptPauses = 0;    // PauseScripts(true) calls not yet undone
    bool m_bTimerWasOn = false; // the interpreter's timer ran when the pause began
    // Starts the interpreter's timer, or, while paused, lets the pause's end start it.
    void startInterpreterTimer();

    // Combat and rolls (chatroomcombat.cpp, chatroomrolls.cpp).
    void buildInitTab(QWidget* tab);
    void buildRollButtons(QWidget* tab, QGridLayout* layout, int& row);
    void lstInit_ItemCheck(int index);
    void RollInit(std::shared_ptr<clsCharacter>& oChar);
    void RollStat(std::shared_ptr<clsCharacter>& oChar, const QString& sStat,
                  const QString& sStatName);
    // Who rolls: the Ctrl and Alt loops or the talking character, then Send.
    void RollFor(Qt::KeyboardModifiers keys, bool skipTheFallen,
                 const std::function<void(std::shared_ptr<clsCharacter>&)>& roll);
    void InsertRoll(const QString& rtf, const QStringList& marked);
    // The room's macro that takes this roll instead of the input box, when the
    // talking character has one (Event_RollAttack<id> and so on).
    bool RollGoesToMacro(const QString& eventName) const;
    QString PlainText(const QString& rtf);

    std::unique_ptr<veld::combat::InitiativeTracker> m_init;

    std::shared_ptr<clsCharacter> m_oCharTalkingPtr;
    QString m_sChatRoomName;
    bool m_bLoading = false;
    bool m_bShowingReceived = false; // RefreshStats shows a received record
    bool m_bSyncingFormat = false;
    veld::WindowBlink* m_blink = nullptr;
    veld::EndFollower* m_followEnd = nullptr; // rtbChat's
    int m_nEmoteLoads = 0;                    // a newer fill of the emote panel ends an older one
    QString m_sFontCheck;                     // the last line handed to CheckIfWeHaveThisFont
    veld::chat::ReplayRing m_replay;
    // The replay file's records as the writer's thread last wrote them.
    std::shared_ptr<veld::chat::ReplayRecords> m_replayRecords =
        std::make_shared<veld::chat::ReplayRecords>();
};

namespace veld {
// Opens a new chat room modeless and names it (the two creators of rooms do
// this: the main window's command and an accepted invitation). A player is in
// at most as many rooms as every peer lets him be: past that, nothing opens,
// the player is told, and the answer is none.
frmChatRoom_3_0_0* OpenChatRoom(const QString& sName);
} // namespace veld
