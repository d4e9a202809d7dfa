// The connection status window's part in file transfers: it answers offers and
// passes the network control's transfer events to the transfer's window.
#include "core/boxesinturn.h"
#include "core/dialogutils.h"
#include "core/settings.h"
#include "network/tesknetwork.h"
#include "network/ui/frmconnectstatus.h"
#include "network/ui/frmfiletransfer.h"
#include "platform/dialogs.h"
#include "platform/shortname.h"
#include "platform/trap.h"

#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QTabWidget>

namespace {

// Tab indexes count from 0, so this is the third tab.
constexpr int kProgressTab = 2;

// Offers above the settings' limit are refused before the user is asked.
bool WithinLimit(const NetFileTransfer& t) {
    // Widened to 64 bits before multiplying, because 2048 MB is 2147483648 bytes, one more than a
    // 32-bit int holds. A negative setting counts as 0, which lets only empty files through.
    const qint64 limit = qint64(std::max(g_nMaxTransferMB, 0)) * 1024 * 1024;
    // A file of exactly the limit passes: with 10 MB, 10485760 bytes are accepted and 10485761 are
    // refused.
    if (t.TotalBytes() <= limit)
        return true;
    const QLocale locale = QLocale::system();
    // The three texts are filled in by one arg call, so a file name that itself contains %2 or %3
    // is left as it is.
    veld::Dialogs().MsgBox(
        QStringLiteral("The file %1 (%2 bytes) is larger than the largest file you accept "
                       "(%3 MB, the setting MaxTransferMB).  It was refused.")
            .arg(veld::ShortenedInTheMiddle(t.FileName()), locale.toString(t.TotalBytes()),
                 QString::number(g_nMaxTransferMB)),
        veld::vbExclamation, QStringLiteral("Download Request"));
    return false;
}

// The transfer's window closes and the end is told; a transfer without a
// window ends quietly.
void CloseWithBox(const NetFileTransfer& t, const QString& text) {
    frmFileTransfer_3_11_0* window = frmFileTransfer_3_11_0::ForTransfer(t.TransferID());
    if (!window)
        return;
    window->close();
    const QString title = QStringLiteral("Download Complete");
    // The callers' texts end in a carriage return, which puts the file name on a line of its own.
    const QString shown = text + veld::ShortenedInTheMiddle(t.FileName());
    // The box gets its own copies of title and text, so it does not depend on t still existing
    // when its turn comes.
    veld::AskInTurn(title, t.TransferID() + shown,
                    [title, shown] { veld::Dialogs().MsgBox(shown, veld::vbInformation, title); });
}

} // namespace

// The offer is asked in turn with other offers, outside the reading of the
// connection; one the sender cancelled meanwhile is not asked any more.
void frmConnectStatus::fNet_FileTransferRequest(const NetFileTransfer& oFileT,
                                                const QString& sFileName) {
    // The question may come up after this window is gone; the QPointer is then null and the offer
    // is dropped without touching the window.
    const QPointer<frmConnectStatus> self(this);
    veld::AskInTurn(QStringLiteral("Download Request"), oFileT.TransferID(),
                    [self, oFileT, sFileName] {
                        // The pointer is tested first, because fNet is reached through it.
                        if (self && self->fNet->HasFileTransfer(oFileT.TransferID()))
                            self->AnswerFileOffer(oFileT, sFileName);
                    });
}

// Asks up to two things, whether to accept and where to save, and sends the answer afterwards.
// Each way of declining (over the limit, No, no path) leaves accepted false and still reaches
// RespondToFileTransfer, so the sender is not left waiting for this player.
void frmConnectStatus::AnswerFileOffer(const NetFileTransfer& oFileT, const QString& sFileName) {
    veld::Trap(QStringLiteral("frmConnectStatus.fNet_FileTransferRequest"), [&] {
        NetFileTransfer transfer = oFileT;
        bool accepted = false;
        // The limit is tested first, so an offer that is too large shows only the refusal and
        // never the question.
        if (WithinLimit(transfer) &&
            veld::Dialogs().MsgBox(QStringLiteral("A download is being sent to you.  Do you "
                                                  "wish\r\nto accept the file ") +
                                       veld::ShortenedInTheMiddle(sFileName) + u'?',
                                   veld::vbYesNo | veld::vbInformation,
                                   QStringLiteral("Download Request")) == veld::vbYes) {
            const QString path =
                GlobalFunctions::GetFile(transfer.FileName(), true,
                                         QStringLiteral("All Files (*.*)|*.*"), false)
                    .trimmed();
            // A path that is empty after trimming turns the earlier Yes into a No.
            if (!path.isEmpty()) {
                transfer.SetSavePath(path);
                accepted = !transfer.FileName().isEmpty();
            }
        }
        // A file that cannot be made is said by the network control, naming
        // the file and the reason, and answered No.
        if (!fNet->RespondToFileTransfer(accepted, transfer.TransferID(), transfer.FileName()))
            return;
        // Reached only when a Yes was sent. The window is filled before it is shown, so it does
        // not first appear without the transfer's details.
        auto* window = new frmFileTransfer_3_11_0;
        window->Tag = transfer.TransferID();
        window->SSTab1->setCurrentIndex(kProgressTab);
        window->UpdateDisplay(transfer);
        window->show();
    });
}

void frmConnectStatus::fNet_FileTransferResponse(const NetFileTransfer& oFileT,
                                                 const NetPlayer& oPlayer, bool bAccepted) {
    veld::Trap(QStringLiteral("frmConnectStatus.fNet_FileTransferResponse"), [&] {
        frmFileTransfer_3_11_0* window = frmFileTransfer_3_11_0::ForTransfer(oFileT.TransferID());
        // Without its window the answer is ignored, and the transfer is not started from here.
        if (!window)
            return;
        window->PlayerResponded(oPlayer.Number, bAccepted);
        // Sending waits for the last answer and needs at least one Yes. While one of three
        // recipients is still pending nothing starts; once none is pending, a single acceptance is
        // enough. If all refuse, nothing is started here.
        if (oFileT.PendingAnswers() <= 0 && oFileT.AnyAccepted() != 0) {
            window->lblFileName->setText(QStringLiteral("Transfering File ") +
                                         veld::ShortenedInTheMiddle(oFileT.FileName()));
            window->SSTab1->setCurrentIndex(kProgressTab);
            fNet->StartFileTransfer();
        }
    });
}

void frmConnectStatus::fNet_FileTransferProgress(const NetFileTransfer& oFileT, int) {
    veld::Trap(QStringLiteral("frmConnectStatus.fNet_FileTransferProgress"), [&] {
        // A missing window only means that nothing is displayed; the transfer itself is not
        // touched.
        if (frmFileTransfer_3_11_0* window =
                frmFileTransfer_3_11_0::ForTransfer(oFileT.TransferID()))
            window->UpdateDisplay(oFileT);
    });
}

void frmConnectStatus::fNet_FileTransferDone(const NetFileTransfer& oFileT) {
    veld::Trap(QStringLiteral("frmConnectStatus.fNet_FileTransferDone"),
               [&] { CloseWithBox(oFileT, QStringLiteral("File has finished downloading.\r")); });
}

// On a recipient's copy, an offer canceled before it was accepted has no window yet, so
// CloseWithBox shows nothing.
void frmConnectStatus::fNet_FileTransferCanceled(const NetFileTransfer& oFileT, int) {
    veld::Trap(QStringLiteral("frmConnectStatus.fNet_FileTransferCanceled"), [&] {
        CloseWithBox(oFileT, QStringLiteral("File transfer has been canceled by .\r"));
    });
}
