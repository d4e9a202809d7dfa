/*
 * Shows a conversation log, the version notes or a picture in one window whose progress label,
 * text box and picture share a single grid cell. Each loader shows the window first, fills its
 * control and only then reveals it, so the progress label stays in view while a long log is read.
 * Loading a log lets window events run, so the user can close the window halfway. Closing deletes
 * the window, and the registry lets a later request find the one still open.
 */
#include "mainwindow/ui/frmviewer.h"

#include "core/dialogutils.h"
#include "core/globals.h"
#include "mainwindow/legacylog.h"
#include "mainwindow/ui/singlewindow.h"
#include "platform/colors.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/textfile.h"
#include "platform/trap.h"
#include "platform/widgets/dialogwindow.h"
#include "platform/widgets/teskrichtextbox.h"
#include "platform/windowregistry.h"

#include <QCoreApplication>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kName = QStringLiteral("frmViewer");

QString Trace(const char* procedure) {
    return kName + u'.' + QLatin1StringView(procedure);
}

// The callers throw this from inside their Trap bodies. The error source is built from the same
// name that Trap gets, for example Veldmoran.frmViewer.LoadInLogFile.
[[noreturn]] void FileError(const QString& path, const char* procedure) {
    throw veld::VeldError(53, QStringLiteral("File not found: ") + path,
                          QStringLiteral("Veldmoran.") + Trace(procedure));
}

} // namespace

frmViewer::frmViewer(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(kName);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Log Viewer"));
    buildControls();
    // A twip is 1/1440 inch, so 9000 twips make a width of 6.25 inches.
    resize(veld::TwipsToPixels(9000), veld::TwipsToPixels(6600));
    // Instance finds the open viewer through this entry, by the object name set above.
    veld::WindowRegistry::Instance().Add(this);
}

frmViewer::~frmViewer() = default;

frmViewer* frmViewer::Instance() {
    // The cast gives null both when nothing is registered and when the window found is of another
    // type; either way a new viewer is made.
    if (auto* open = qobject_cast<frmViewer*>(veld::WindowRegistry::Instance().Find(kName)))
        return open;
    return new frmViewer; // owned by Qt: deleted when it closes
}

void frmViewer::buildControls() {
    auto* layout = new QVBoxLayout(this);
    // The progress label lies in the corner that the document covers once shown.
    auto* stack = new QGridLayout;
    lblComplete = new QLabel(QStringLiteral("Loading..."), this);
    lblComplete->setObjectName(QStringLiteral("lblComplete"));
    QFont large(QStringLiteral("MS Sans Serif"));
    large.setPointSizeF(13.5);
    lblComplete->setFont(large);
    stack->addWidget(lblComplete, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    rtbLog = new TeskRichTextBox(this);
    rtbLog->setObjectName(QStringLiteral("rtbLog"));
    rtbLog->SetAutoVerbMenu(false);
    rtbLog->hide();
    stack->addWidget(rtbLog, 0, 0);
    picToShow = new QLabel(this);
    picToShow->setObjectName(QStringLiteral("picToShow"));
    picToShow->hide();
    stack->addWidget(picToShow, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    stack->setRowStretch(0, 1);
    layout->addLayout(stack, 1);

    auto* buttons = new QHBoxLayout;
    cmdSaveAsRTF = new QPushButton(QStringLiteral("Save As RTF"), this);
    cmdSaveAsRTF->setObjectName(QStringLiteral("cmdSaveAsRTF"));
    // Stays hidden until a log has loaded, because the notes and pictures have nothing to save.
    cmdSaveAsRTF->hide();
    cmdDone = new QPushButton(QStringLiteral("Done"), this);
    cmdDone->setObjectName(QStringLiteral("cmdDone"));
    buttons->addWidget(cmdSaveAsRTF);
    buttons->addWidget(cmdDone, 1);
    layout->addLayout(buttons);

    veld::MakeDialog(this, nullptr, cmdDone);
    // Changing a window flag hides a widget that is already visible, so this belongs in
    // construction, before the first show.
    setWindowFlag(Qt::WindowMinMaxButtonsHint, true); // a sizable viewer
    connect(cmdSaveAsRTF, &QPushButton::clicked, this, &frmViewer::cmdSaveAsRTF_Click);
    connect(cmdDone, &QPushButton::clicked, this, &frmViewer::cmdDone_Click);
    connect(rtbLog, &TeskRichTextBox::LogFileLoadPercent, this,
            &frmViewer::rtbLog_LogFileLoadPercent);
}

void frmViewer::showWindow() {
    veld::BringToFront(this);
}

void frmViewer::setProgress(int nPercent) {
    // Only %1 is a placeholder; the percent sign after it stays as text, so 40 gives "Loading...
    // (40%)".
    lblComplete->setText(QStringLiteral("Loading... (%1%)").arg(nPercent));
}

void frmViewer::LoadInLogFile(const QString& sFileName) {
    veld::Trap(Trace("LoadInLogFile"), [&] {
        showWindow();
        // Kept for the save button, which proposes its file name from this one.
        m_sFileName = sFileName;
        if (rtbLog->IsLogFile(sFileName)) {
            if (!rtbLog->LoadLogFile(sFileName))
                FileError(sFileName, "LoadInLogFile");
        } else {
            // Only the opening uses the resolved path; an error names the file as the caller gave
            // it.
            QFile file(veld::ResolvePath(sFileName));
            if (!file.open(QIODevice::ReadOnly))
                FileError(sFileName, "LoadInLogFile");
            // The file is read whole and closed before the conversion starts, so no handle stays
            // open while window events run.
            const QByteArray bytes = file.readAll();
            file.close();
            // Window events run after each line: the window may be closed
            // meanwhile, and the reading then stops.
            const QPointer<frmViewer> self(this);
            // Starting at 0 leaves the plain "Loading..." text until 1 percent. Reports of 0, 1,
            // 1, 2 set the label twice, not four times.
            int shown = 0;
            const QString body = veld::LegacyLog::Body(bytes, [&](int percent) {
                if (percent != shown) {
                    shown = percent;
                    setProgress(percent);
                }
                QCoreApplication::processEvents();
                return !self.isNull() && isVisible();
            });
            // A stopped reading also returns here, with a body that may be cut short, so it must
            // not be shown. The pointer is tested first because isVisible must not be called on a
            // deleted window.
            if (self.isNull() || !isVisible())
                return;
            rtbLog->SetTextRTF(veld::LegacyLog::Document(body));
        }
        cmdSaveAsRTF->show();
        rtbLog->show();
    });
}

void frmViewer::LoadInVersionChangesFile() {
    veld::Trap(Trace("LoadInVersionChangesFile"), [&] {
        showWindow();
        // The name is joined without a separator, so g_sAppPath has to end with one.
        const QString path = g_sAppPath + QStringLiteral("VerChg.txt");
        if (!rtbLog->LoadFile(path))
            FileError(path, "LoadInVersionChangesFile");
        rtbLog->show();
    });
}

void frmViewer::LoadInPictureFile(const QString& sFileName) {
    veld::Trap(Trace("LoadInPictureFile"), [&] {
        showWindow();
        // The slash stays with the folder: "maps/cave.bmp" splits into "maps/" and "cave.bmp".
        // Without a slash the index is -1, which gives an empty folder and the whole text as the
        // name.
        const qsizetype slash = sFileName.lastIndexOf(u'/');
        const QImage picture = GlobalFunctions::LoadAPicture(sFileName.left(slash + 1),
                                                             sFileName.mid(slash + 1), true);
        picToShow->setPixmap(QPixmap::fromImage(picture));
        picToShow->setFixedSize(picture.size());
        // The window fits the picture, with the Done button along its foot.
        resize(picture.width() + veld::TwipsToPixels(330),
               picture.height() + veld::TwipsToPixels(1110));
        picToShow->show();
    });
}

void frmViewer::rtbLog_LogFileLoadPercent(int nPercent) {
    veld::Trap(Trace("rtbLog_LogFileLoadPercent"), [&] {
        setProgress(nPercent);
        // The load holds up the event loop, so the new percentage is painted only if events are
        // run here.
        QCoreApplication::processEvents();
    });
}

void frmViewer::cmdSaveAsRTF_Click() {
    veld::Trap(Trace("cmdSaveAsRTF_Click"), [&] {
        const QString answer = GlobalFunctions::GetFile(
            veld::LegacyLog::ProposedRtfName(m_sFileName), true,
            QStringLiteral("Rich Text File (*.RTF)|*.RTF|All Files (*.*)|*.*"), false);
        // An empty or blank answer means no file was chosen, and nothing is written.
        if (answer.trimmed().isEmpty())
            return;
        if (!rtbLog->SaveFile(answer))
            return; // the box said which file and why
        veld::Dialogs().MsgBox(QStringLiteral("Log File Saved As '") + answer + u'\'',
                               veld::vbInformation, QStringLiteral("File Saved"));
    });
}

void frmViewer::cmdDone_Click() {
    // Qt defers the deletion that follows a close, so the button's handler can still return
    // normally.
    veld::Trap(Trace("cmdDone_Click"), [&] { close(); });
}
