/*
 * Sends a file to chosen players and shows how the transfer is going. The user checks recipients
 * and picks a file; cmdStart_Click then creates the transfer in the network control and adds a
 * waiting row for each recipient, which PlayerResponded later marks. Tag ties the window to its
 * transfer: it holds the transfer's id after the start, and ForTransfer finds the window by it
 * when an event comes in. UpdateDisplay refreshes the progress tab from the transfer's own
 * figures.
 */
#include "network/ui/frmfiletransfer.h"

#include "core/dialogutils.h"
#include "core/hiddenwindows.h"
#include "core/pickers.h"
#include "network/msghandling.h"
#include "network/tesknetwork.h"
#include "platform/colors.h"
#include "platform/dialogs.h"
#include "platform/logs.h"
#include "platform/teskutility.h"
#include "platform/trap.h"
#include "platform/widgets/tesklistcontrol.h"
#include "platform/windowregistry.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// These are tab indexes, so they must follow the order of the addTab calls in the constructor.
enum Tab { kSendTab = 0, kReceiveTab = 1, kProgressTab = 2 };

// Rows are stored and looked up under this key: player 4 has "#4". cmdStart_Click builds it from
// the list's item key and PlayerResponded from the number, so the item key must be the plain
// decimal number for the two to meet.
QString RowKey(const QString& number) {
    return u'#' + number;
}

} // namespace

frmFileTransfer_3_11_0::frmFileTransfer_3_11_0(QWidget* parent) : QWidget(parent) {
    setObjectName(veld::kFrmFileTransfer);
    setWindowTitle(QStringLiteral("File Transfer"));
    // The customize hint keeps window managers from adding minimise and maximise boxes.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // close() also deletes the window, so it has to be created with new, and nobody may use it
    // after closing.
    setAttribute(Qt::WA_DeleteOnClose);

    SSTab1 = new QTabWidget(this);

    auto* send = new QWidget(SSTab1);
    auto* who = new QGroupBox(QStringLiteral("Check Who To Send To"), send);
    lstWhoToSendTo_ = new TeskListControl(who);
    lstWhoToSendTo_->SetStyle(1);
    (new QVBoxLayout(who))->addWidget(lstWhoToSendTo_);
    auto* file = new QGroupBox(QStringLiteral("Select File To Transfer"), send);
    txtFromFile = new QLineEdit(file);
    cmdSearchFor = new QPushButton(QStringLiteral("..."), file);
    auto* fileRow = new QHBoxLayout(file);
    fileRow->addWidget(txtFromFile, 1);
    fileRow->addWidget(cmdSearchFor);
    cmdStart = new QPushButton(QStringLiteral("Start Transfer"), send);
    // Stays off until lstWhoToSendTo_ItemCheck finds at least one player checked.
    cmdStart->setEnabled(false);
    auto* right = new QVBoxLayout;
    right->addWidget(file);
    right->addStretch(1);
    right->addWidget(cmdStart, 0, Qt::AlignRight);
    auto* sendLayout = new QHBoxLayout(send);
    sendLayout->addWidget(who, 1);
    sendLayout->addLayout(right, 2);
    SSTab1->addTab(send, QStringLiteral("Send"));

    auto* receive = new QWidget(SSTab1);
    // The tab titled "Receive" lists the recipients of an outgoing file, each with their answer.
    lvwSendStatus = new QTreeWidget(receive);
    lvwSendStatus->setHeaderLabels({QStringLiteral("Player Name"), QStringLiteral("Status")});
    lvwSendStatus->setRootIsDecorated(false);
    lvwSendStatus->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    (new QVBoxLayout(receive))->addWidget(lvwSendStatus);
    SSTab1->addTab(receive, QStringLiteral("Receive"));

    auto* progress = new QWidget(SSTab1);
    auto* status = new QGroupBox(QStringLiteral("File Transfer Status"), progress);
    lblFileName = new QLabel(QStringLiteral("Transfering File X To Y"), status);
    ProgressBar1 = new QProgressBar(status);
    // Whole percents; UpdateDisplay clamps its value to this same range.
    ProgressBar1->setRange(0, 100);
    lblTimeLeft = new QLabel(QStringLiteral("X Mins of Transfer : Y Estimated Remaining"), status);
    lblSizeTransfered = new QLabel(QStringLiteral("X of Y bytes Transfered"), status);
    auto* statusLayout = new QVBoxLayout(status);
    for (QWidget* w :
         std::initializer_list<QWidget*>{lblFileName, ProgressBar1, lblTimeLeft, lblSizeTransfered})
        statusLayout->addWidget(w);
    (new QVBoxLayout(progress))->addWidget(status);
    SSTab1->addTab(progress, QStringLiteral("Progress"));

    cmdCancelTransfer = new QPushButton(QStringLiteral("Cancel Transfer"), this);
    cmdHide = new QPushButton(QStringLiteral("Hide Me"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdCancelTransfer);
    buttons->addWidget(cmdHide);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SSTab1, 1);
    layout->addLayout(buttons);
    // The designed size is a minimum: where fonts or style need more room, the size hint wins, so
    // 495 designed against a hint of 520 gives 520. It must come after the layouts are filled,
    // because the hint is computed from them.
    setFixedSize(std::max(veld::TwipsToPixels(7425), sizeHint().width()),
                 std::max(veld::TwipsToPixels(3390), sizeHint().height()));

    connect(lstWhoToSendTo_, &TeskListControl::ItemCheck, this,
            [this] { lstWhoToSendTo_ItemCheck(); });
    connect(cmdSearchFor, &QPushButton::clicked, this, &frmFileTransfer_3_11_0::cmdSearchFor_Click);
    connect(cmdStart, &QPushButton::clicked, this, &frmFileTransfer_3_11_0::cmdStart_Click);
    connect(cmdCancelTransfer, &QPushButton::clicked, this,
            &frmFileTransfer_3_11_0::cmdCancelTransfer_Click);
    connect(cmdHide, &QPushButton::clicked, this, &frmFileTransfer_3_11_0::cmdHide_Click);

    // Form_Load
    veld::Trap(QStringLiteral("frmFileTransfer_3_11_0.Form_Load"), [&] {
        GlobalFunctions::LoadWithAllPlayers(*lstWhoToSendTo_);
        // A fresh id until a transfer exists, so ForTransfer can't take a window that hasn't
        // started for one that has.
        Tag = TeskUtility::NewGUID(QStringLiteral("frmFileTransfer"));
        SSTab1->setCurrentIndex(kSendTab);
    });
    veld::WindowRegistry::Instance().Add(this);
}

// The list belongs to the window, so the reference is good only as long as the window is.
veld::KeyedList& frmFileTransfer_3_11_0::lstWhoToSendTo() {
    return *lstWhoToSendTo_;
}

// Several transfer windows can be open at once and share one registry name; only Tag tells them
// apart. The result is null when no open window belongs to the transfer, and the caller has to
// allow for that.
frmFileTransfer_3_11_0* frmFileTransfer_3_11_0::ForTransfer(const QString& transferId) {
    for (auto* w :
         veld::WindowRegistry::Instance().AllNamed<frmFileTransfer_3_11_0>(veld::kFrmFileTransfer))
        if (w->Tag == transferId)
            return w;
    return nullptr;
}

void frmFileTransfer_3_11_0::lstWhoToSendTo_ItemCheck() {
    // Only the recipients decide this; whether the file is usable is checked when the button is
    // pressed.
    cmdStart->setEnabled(lstWhoToSendTo_->SelCount() > 0);
}

void frmFileTransfer_3_11_0::cmdSearchFor_Click() {
    veld::Trap(QStringLiteral("frmFileTransfer_3_11_0.cmdSearchFor_Click"), [&] {
        const QString path = GlobalFunctions::GetFile(g_sAppPath + QStringLiteral("*.*"), false,
                                                      QStringLiteral("All Files (*.*)|*.*"), false);
        // An empty path means that no file was chosen, and the one already entered is kept.
        if (!path.isEmpty())
            txtFromFile->setText(path);
    });
}

void frmFileTransfer_3_11_0::cmdStart_Click() {
    veld::Trap(QStringLiteral("frmFileTransfer_3_11_0.cmdStart_Click"), [&] {
        TeskNetwork* net = MsgHandling::Network();
        const QString path = txtFromFile->text();
        // The path may have been typed by hand, so it is checked here: it must name an existing
        // file, not a folder. Nothing has been changed yet, so the user can correct it and press
        // the button again.
        if (path.isEmpty() || !QFileInfo(path).isFile() || !net) {
            veld::Dialogs().MsgBox(
                QStringLiteral(
                    "The file selected is not valid or could not be found.  Please try again."),
                veld::vbCritical, QStringLiteral("File Not Found Error"));
            return;
        }
        // The id replaces the one from Form_Load and must be stored before events of the transfer
        // come in, since ForTransfer compares against it.
        Tag = net->CreateFileTransfer(path, false, false);
        // Button and list are both locked, because a change of the checks would switch the button
        // on again, and the rows below have to keep matching the recipients.
        cmdStart->setEnabled(false);
        lstWhoToSendTo_->setEnabled(false);
        SSTab1->setCurrentIndex(kReceiveTab);
        GlobalFunctions::WriteDebugLine(2, QStringLiteral("Send Off To Every One."));
        for (int i = 0; i < lstWhoToSendTo_->ListCount(); ++i) {
            if (!lstWhoToSendTo_->Selected(i))
                continue;
            const QString key = lstWhoToSendTo_->ItemKey(i);
            // The call takes no transfer id, so the recipients are added straight after
            // CreateFileTransfer, with no other transfer created in between.
            net->AddFileRecipient(key);
            auto* row = new QTreeWidgetItem(lvwSendStatus,
                                            {lstWhoToSendTo_->List(i), QStringLiteral("Waiting")});
            // The key sits in the row's hidden data because answers arrive by number, and the
            // visible name need not be unique. The tree owns the row from its construction.
            row->setData(0, Qt::UserRole, RowKey(key));
        }
    });
}

// Answers can come in any order, and a later one for the same player overwrites the earlier. A
// number without a row changes nothing.
void frmFileTransfer_3_11_0::PlayerResponded(std::int32_t nPlayerNumber, bool bAccepted) {
    veld::Trap(QStringLiteral("frmFileTransfer_3_11_0.PlayerResponded"), [&] {
        const QString key = RowKey(QString::number(nPlayerNumber));
        for (int i = 0; i < lvwSendStatus->topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = lvwSendStatus->topLevelItem(i);
            if (row->data(0, Qt::UserRole).toString() == key)
                row->setText(1,
                             bAccepted ? QStringLiteral("Accepted") : QStringLiteral("Rejected"));
        }
    });
}

// An empty text means the player isn't a recipient, which differs from "Waiting", a recipient who
// hasn't answered.
QString frmFileTransfer_3_11_0::RecipientStatus(std::int32_t nPlayerNumber) const {
    const QString key = RowKey(QString::number(nPlayerNumber));
    for (int i = 0; i < lvwSendStatus->topLevelItemCount(); ++i)
        if (lvwSendStatus->topLevelItem(i)->data(0, Qt::UserRole).toString() == key)
            return lvwSendStatus->topLevelItem(i)->text(1);
    return {};
}

void frmFileTransfer_3_11_0::UpdateDisplay(const NetFileTransfer& oFileT) {
    veld::Trap(QStringLiteral("frmFileTransfer_3_11_0.UpdateDisplay"), [&] {
        const double percent = oFileT.PercentDone();
        // The percent sign leads: 42.5 percent of map.bmp gives "%42.50 map.bmp".
        setWindowTitle(u'%' + QString::number(percent, 'f', 2) + u' ' + oFileT.FileName());
        // The bar drops the fraction, so 42.9 shows as 42, and the clamp keeps a value such as
        // 100.4 at 100; setValue ignores numbers outside the bar's range.
        ProgressBar1->setValue(static_cast<int>(std::clamp(percent, 0.0, 100.0)));
        // Byte counts are written in the user's own format, so 1048576 may appear as 1,048,576.
        const QLocale locale = QLocale::system();
        lblSizeTransfered->setText(locale.toString(oFileT.BytesDone()) + QStringLiteral(" of ") +
                                   locale.toString(oFileT.TotalBytes()) +
                                   QStringLiteral(" bytes Transfered"));
        lblTimeLeft->setText(oFileT.TimeElapsed() + QStringLiteral(" of Transfer : ") +
                             oFileT.TimeRemaining() + QStringLiteral(" Estimated Remaining"));
    });
}

void frmFileTransfer_3_11_0::cmdCancelTransfer_Click() {
    veld::Trap(QStringLiteral("frmFileTransfer_3_11_0.cmdCancelTransfer_Click"), [&] {
        // Before the start Tag is still the id from Form_Load, which names no transfer. Without a
        // network control there is nothing to cancel, and the window just closes after the box.
        if (TeskNetwork* net = MsgHandling::Network())
            net->CancelFileTransfer(Tag);
        veld::Dialogs().MsgBox(QStringLiteral("File Transfer Canceled"), veld::vbCritical,
                               QStringLiteral("Canceled"));
        // Kept as the last step, since closing also marks the window for deletion.
        close();
    });
}

void frmFileTransfer_3_11_0::cmdHide_Click() {
    GlobalFunctions::HideMe(this, QStringLiteral("File Transfer"));
}
