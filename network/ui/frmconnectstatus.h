#pragma once
// The connection status window: it owns the session's network control fNet,
// shows the state and the other players, holds the "I am the DM" box, and
// turns the control's events into the program's: the main window's commands,
// the player's own number, players joining and leaving, messages.

#include "network/connectionwindow.h"
#include "network/tesknetwork.h"
#include "network/typingtimers.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSoundEffect;
class QStatusBar;
class TeskRichTextBox;

class frmConnectStatus : public QWidget,
                         public veld::ConnectionStatus,
                         public veld::TypingIndicators {
    Q_OBJECT

public:
    explicit frmConnectStatus(QWidget* parent = nullptr);
    ~frmConnectStatus() override;

    TeskNetwork* fNet = nullptr;
    QLineEdit* txtPlayerName = nullptr;
    QCheckBox* chkIAmTheDM = nullptr;
    TeskRichTextBox* rtbPlayers = nullptr;
    QPushButton* cmdHide = nullptr;
    QStatusBar* StatusBar = nullptr;
    // Above the state: the reason the network control gave for its last error
    // ("Connection refused"), whole, until the next connection starts.
    QLabel* lblNetworkError = nullptr;
    // The status bar's panels, 1 to 4 (index 0 unused).
    QString PanelText(int panel) const;
    // Panels 3 and 4 show an icon; this names it ("Host", "Client",
    // "Connected", "NotConnected").
    QString PanelIcon(int panel) const;

    // veld::ConnectionStatus
    void AddPlayerLine(const QString& text) override;
    void RemovePlayerLine(const QString& text) override;
    void PlayWavFile(const QString& sSound) override;
    bool DMBoxChecked() const override;
    void SetDMBoxChecked(bool checked) override;
    void EnableDMBox(bool enabled) override;
    void MarkPlayerLine(const QString& text, long color, bool bold) override;

    // veld::TypingIndicators: the typing timers live as long as the window.
    void CheckAndCreateTimer(std::int32_t nID) override { m_typing.CheckAndCreateTimer(nID); }
    void StopTypeTimer(std::int32_t nID) override;
    void ReceivedIncomingTypeing(std::int16_t nID, const QString& sWhereFrom) override {
        m_typing.ReceivedIncomingTypeing(nID, sWhereFrom);
    }
    void PlayerStoppedTyping(std::int16_t nID) override { m_typing.PlayerStoppedTyping(nID); }
    void HasJustTyped(const QString& sPlace) override { m_typing.HasJustTyped(sPlace); }
    void HasJustStoppedTyping() override { m_typing.HasJustStoppedTyping(); }
    veld::TypingTimers& Typing() { return m_typing; }

    // A click in the player list at that point, with that button (1 left, 2 right).
    void rtbPlayers_MouseUp(int button, int x, int y);
    void cmdHide_Click();

    // The network control's events.
    void fNet_NetworkStateChange(int oldState, int newState);
    void fNet_MessageReceived(const NetMessage& message, int unused);
    void fNet_PlayerAdded(const NetPlayer& player, bool bIsMe);
    void fNet_PlayerRemoved(const NetPlayer& player);
    void fNet_Error(int number, const QString& description, const QString& source);
    void fNet_JoinRefused(const QString& text);
    void fNet_OtherVersion(const QString& text);
    void fNet_FileTransferRequest(const NetFileTransfer& oFileT, const QString& sFileName);
    // The download box of an offer and the answer to it.
    void AnswerFileOffer(const NetFileTransfer& oFileT, const QString& sFileName);
    void fNet_FileTransferResponse(const NetFileTransfer& oFileT, const NetPlayer& oPlayer,
                                   bool bAccepted);
    void fNet_FileTransferProgress(const NetFileTransfer& oFileT, int unused);
    void fNet_FileTransferDone(const NetFileTransfer& oFileT);
    void fNet_FileTransferCanceled(const NetFileTransfer& oFileT, int unused);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void chkIAmTheDM_Click();
    void setPanel(int panel, const QString& text);
    // The last error's reason, shown whole; none hides it.
    void showReason(const QString& text);
    void showPlayerCount();
    void setIcon(int panel, const QString& icon);

    QLabel* m_panels[5] = {};
    QString m_icons[5];
    std::unique_ptr<QSoundEffect> m_sound;
    QString m_sLastSound;
    bool m_bDMBoxInCode = false;
    veld::TypingTimers m_typing;
};

namespace veld {
// The loaded connection status window; loads it hidden when it is not loaded.
frmConnectStatus& ConnectStatusWindow();
} // namespace veld
