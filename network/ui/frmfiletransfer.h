#pragma once
// A file transfer window: the sender chooses recipients and a file and follows
// their answers and the progress; a receiver follows the progress. One window
// per transfer, found by its Tag (the transfer id once there is one).

#include "core/windowinterfaces.h"
#include "network/filetransfers.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class TeskListControl;

class frmFileTransfer_3_11_0 : public QWidget, public veld::FileTransferWindow {
    Q_OBJECT

public:
    explicit frmFileTransfer_3_11_0(QWidget* parent = nullptr);

    // Its own GUID text until a transfer id replaces it.
    QString Tag;

    QTabWidget* SSTab1 = nullptr;
    TeskListControl* lstWhoToSendTo_ = nullptr;
    QLineEdit* txtFromFile = nullptr;
    QPushButton* cmdSearchFor = nullptr;
    QPushButton* cmdStart = nullptr;
    QTreeWidget* lvwSendStatus = nullptr;
    QLabel* lblFileName = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* lblTimeLeft = nullptr;
    QLabel* lblSizeTransfered = nullptr;
    QPushButton* cmdCancelTransfer = nullptr;
    QPushButton* cmdHide = nullptr;

    veld::KeyedList& lstWhoToSendTo() override;

    void UpdateDisplay(const NetFileTransfer& oFileT);
    void PlayerResponded(std::int32_t nPlayerNumber, bool bAccepted);
    // The Status text of a recipient's row ("" when there is none).
    QString RecipientStatus(std::int32_t nPlayerNumber) const;

    void cmdSearchFor_Click();
    void cmdStart_Click();
    void cmdCancelTransfer_Click();
    void cmdHide_Click();

    // The open transfer window whose Tag is the transfer's id, if any.
    static frmFileTransfer_3_11_0* ForTransfer(const QString& transferId);

private:
    void lstWhoToSendTo_ItemCheck();
};
