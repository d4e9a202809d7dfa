#pragma once
// The DM control window: combat rounds and the minions' turn, broadcasts,
// acknowledgement requests with their tally, and a read-only view of any
// character's statistics. It keeps no combat state: each button sends its
// message, and every copy (this one through its local echo) applies it.

#include "core/windowinterfaces.h"

#include <QComboBox>
#include <QWidget>

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TeskComboBox;
class TeskListControl;

// The reply box: locked, its text the tally, its list refilled with the
// players still to answer each time it drops down.
class ReplyBox : public QComboBox {
    Q_OBJECT
public:
    explicit ReplyBox(QWidget* parent = nullptr);
    void SetTally(const QString& text);
    QString Tally() const;
    void showPopup() override;

signals:
    void DropDown();
};

class frmDMControl : public QWidget,
                     public veld::DMControlActions,
                     public veld::CharacterListWindow {
    Q_OBJECT
public:
    explicit frmDMControl(QWidget* parent = nullptr);
    ~frmDMControl() override;

    QTabWidget* SSTab1 = nullptr;
    QPushButton* cmdOK = nullptr;
    // Tab "Combat".
    QPushButton* cmdBeginCombat = nullptr;
    QPushButton* cmdEndRound = nullptr;
    QPushButton* cmdMonstGo = nullptr;
    QPushButton* cmdEndRoundThenMonstGo = nullptr;
    // Tab "Player Stats".
    TeskListControl* lstCharacterList = nullptr;
    QGroupBox* fraStats = nullptr;
    // Tab "Broadcasting".
    QPlainTextEdit* txtMessage = nullptr;
    QPushButton* cmdFMBroadcast = nullptr;
    QComboBox* cboMessage = nullptr;
    QComboBox* cboRnd = nullptr;
    QPushButton* cmdRndAcknoladge = nullptr;
    ReplyBox* cboReplys = nullptr;

    // veld::DMControlActions
    void UpdateCombatTracking() override;
    void AckReplyReceived(std::int16_t nWho) override;
    // Offers "Monsters Go" at once, and "End Round Then Monsters Go" in combat.
    void BattleMapOpened() override;
    // veld::CharacterListWindow
    veld::KeyedList& lstCharacters() override;

    // Shows the selected entry again; nothing when none is selected.
    void RefreshPlayerStats();

    void cmdBeginCombat_Click();
    void cmdEndRound_Click();
    void cmdEndRoundThenMonstGo_Click();
    void cmdMonstGo_Click();
    void cmdFMBroadcast_Click();
    void cmdRndAcknoladge_Click();
    void cboReplys_DropDown();
    void lstCharacters_Click();

private:
    QWidget* buildCombatTab();
    QWidget* buildStatsTab();
    QWidget* buildBroadcastTab();
    void Form_Load();
};
