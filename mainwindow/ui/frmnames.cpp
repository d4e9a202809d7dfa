/*
 * Fills a table with random names and copies the text of a clicked cell to the clipboard. The
 * constructor builds the controls, registers the window and then fills the table; the More button
 * fills it again with new names. A click on a cell also shows a message label and starts a timer,
 * whose timeout hides the label. Done closes the window, which deletes it.
 */
#include "mainwindow/ui/frmnames.h"

#include "mainwindow/ui/singlewindow.h"
#include "platform/randomname.h"
#include "platform/trap.h"
#include "platform/widgets/dialogwindow.h"
#include "platform/widgets/wholeentries.h"
#include "platform/windowregistry.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kName = QStringLiteral("frmNames");

QString Trace(const char* procedure) {
    return kName + u'.' + QLatin1StringView(procedure);
}

} // namespace

frmNames::frmNames(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(kName);
    // Closing frees the window, so a pointer returned by DisplayMe must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Auto-Generated Names"));
    // The controls come first: FillGrid writes into the table made here.
    buildControls();
    veld::WindowRegistry::Instance().Add(this);
    veld::Trap(Trace("Form_Load"), [&] { FillGrid(); });
}

frmNames::~frmNames() = default;

frmNames* frmNames::DisplayMe() {
    return veld::ShowSingleWindow<frmNames>(kName);
}

void frmNames::buildControls() {
    auto* layout = new QVBoxLayout(this);
    dgNames = new QTableWidget(kRows, kCols, this);
    dgNames->setObjectName(QStringLiteral("dgNames"));
    dgNames->setFont(QFont(QStringLiteral("MS Sans Serif")));
    dgNames->horizontalHeader()->hide();
    dgNames->verticalHeader()->hide();
    veld::KeepRowsOneLine(dgNames);
    dgNames->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgNames->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(dgNames, 1);

    lblMessage = new QLabel(QStringLiteral("Nothing"), this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->hide();
    auto* row = new QHBoxLayout;
    row->addWidget(lblMessage, 1);
    cmdMore = new QPushButton(QStringLiteral("&More"), this);
    cmdMore->setObjectName(QStringLiteral("cmdMore"));
    cmdDone = new QPushButton(QStringLiteral("&Done"), this);
    cmdDone->setObjectName(QStringLiteral("cmdDone"));
    row->addWidget(cmdMore);
    row->addWidget(cmdDone);
    layout->addLayout(row);
    veld::MakeDialog(this, cmdDone, nullptr);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, true); // a sizable tool window

    tmrMsg = new QTimer(this);
    tmrMsg->setObjectName(QStringLiteral("tmrMsg"));
    tmrMsg->setInterval(kMessageMs);

    connect(cmdMore, &QPushButton::clicked, this, &frmNames::cmdMore_Click);
    connect(cmdDone, &QPushButton::clicked, this, &frmNames::cmdDone_Click);
    connect(dgNames, &QTableWidget::cellClicked, this, &frmNames::dgNames_Click);
    connect(tmrMsg, &QTimer::timeout, this, &frmNames::tmrMsg_Timer);
}

void frmNames::FillGrid() {
    // setItem takes ownership of the new item and deletes the one it replaces, so repeated refills
    // do not pile up items.
    for (int col = 0; col < kCols; ++col)
        for (int row = 0; row < kRows; ++row)
            dgNames->setItem(row, col, new QTableWidgetItem(TeskUtility::RandomName(true)));
    // The columns are fitted to the new names before they are measured below. With a frame 1 pixel
    // wide and eight columns of 90 pixels, the width comes to 2 + 720 = 722.
    dgNames->resizeColumnsToContents();
    // Every name shows whole: the window is as wide as the page needs.
    int width = 2 * dgNames->frameWidth();
    for (int col = 0; col < kCols; ++col)
        width += dgNames->columnWidth(col);
    int height = 2 * dgNames->frameWidth();
    for (int row = 0; row < kRows; ++row)
        height += dgNames->rowHeight(row);
    dgNames->setMinimumSize(width, height);
}

void frmNames::cmdMore_Click() {
    veld::Trap(Trace("cmdMore_Click"), [&] { FillGrid(); });
}

void frmNames::cmdDone_Click() {
    veld::Trap(Trace("cmdDone_Click"), [&] { close(); });
}

void frmNames::dgNames_Click(int row, int col) {
    veld::Trap(Trace("dgNames_Click"), [&] {
        const QTableWidgetItem* cell = dgNames->item(row, col);
        // A cell without an item is read as empty text.
        const QString text = cell ? cell->text() : QString();
        QClipboard* clipboard = QApplication::clipboard();
        clipboard->clear();
        clipboard->setText(text);
        lblMessage->setText(text + QStringLiteral(" Copied to the clipboard."));
        lblMessage->show();
        // Starting a running timer restarts its interval: a second click after 6 seconds keeps the
        // label up until 16 seconds after the first.
        tmrMsg->start();
    });
}

void frmNames::tmrMsg_Timer() {
    veld::Trap(Trace("tmrMsg_Timer"), [&] {
        // The timer repeats by default, so it is stopped until the next click starts it.
        tmrMsg->stop();
        lblMessage->hide();
    });
}
