/*
 * Shows the saved addresses, adds and deletes them, and copies a chosen one into the connect
 * dialog. Each row carries its complete list line as hidden data, and deleting and choosing work
 * from that line rather than from the visible columns. Changes go to the file first and to the
 * list only when the file was written, so the two stay in step.
 */
#include "network/ui/frmaddressbook.h"

#include "network/addressbook.h"
#include "network/ui/frmtcpip.h"
#include "platform/colors.h"
#include "platform/dialogs.h"
#include "platform/trap.h"
#include "platform/widgets/dialogwindow.h"
#include "platform/windowregistry.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ab = veld::addressbook;

frmAddressBook::frmAddressBook(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmAddressBook"));
    setWindowTitle(QStringLiteral("Address Book"));
    resize(veld::TwipsToPixels(5580), veld::TwipsToPixels(4815));

    auto* frame1 = new QGroupBox(QStringLiteral("Existing"), this);
    // The entries in real columns; each row keeps its fixed-width list line, from which
    // choosing and deleting take the fields back, as the file's rewrite does.
    lstName = new QTreeWidget(frame1);
    lstName->setObjectName(QStringLiteral("lstName"));
    lstName->setHeaderLabels(
        {QStringLiteral("Address Name"), QStringLiteral("Host"), QStringLiteral("IP Address")});
    lstName->setRootIsDecorated(false);
    // Spares the tree from measuring every row, which is right only while all rows have the same
    // height.
    lstName->setUniformRowHeights(true);
    lstName->setAllColumnsShowFocus(true);
    lstName->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    lstName->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    lstName->header()->setStretchLastSection(true);
    auto* existing = new QVBoxLayout(frame1);
    existing->addWidget(lstName);

    auto* frame2 = new QGroupBox(QStringLiteral("Add New"), this);
    txtAddName = new QLineEdit(frame2);
    chkHost = new QCheckBox(QStringLiteral("Host"), frame2);
    cmdAddNew = new QPushButton(QStringLiteral("&Add"), frame2);
    auto* grid = new QGridLayout(frame2);
    grid->addWidget(new QLabel(QStringLiteral("Address owner or Name"), frame2), 0, 0);
    grid->addWidget(txtAddName, 0, 1);
    auto* ip = new QHBoxLayout;
    // Four fields of at most three characters, with a dot after each of the first three.
    for (int i = 0; i < 4; ++i) {
        txtIP[i] = new QLineEdit(frame2);
        txtIP[i]->setMaxLength(3);
        ip->addWidget(txtIP[i]);
        if (i < 3)
            ip->addWidget(new QLabel(QStringLiteral("."), frame2));
    }
    grid->addWidget(new QLabel(QStringLiteral("IP Address"), frame2), 1, 0);
    grid->addLayout(ip, 1, 1);
    grid->addWidget(chkHost, 2, 0);
    grid->addWidget(cmdAddNew, 2, 1);

    cmdDelete = new QPushButton(QStringLiteral("&Delete"), this);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdOk = new QPushButton(QStringLiteral("&Ok"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdDelete);
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdOk);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame1, 1);
    layout->addWidget(frame2);
    layout->addLayout(buttons);

    connect(cmdAddNew, &QPushButton::clicked, this, &frmAddressBook::cmdAddNew_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmAddressBook::cmdDelete_Click);
    connect(cmdOk, &QPushButton::clicked, this, &frmAddressBook::cmdOk_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmAddressBook::cmdCancel_Click);
    // The signal's item and column are not taken over; the slot reads the current item itself,
    // which lets the Ok button share it.
    connect(lstName, &QTreeWidget::itemDoubleClicked, this, &frmAddressBook::lstName_DblClick);

    veld::MakeDialog(this, nullptr, cmdCancel);
    veld::WindowRegistry::Instance().Add(this);
    // Comes last because it fills lstName, which must exist by then.
    Form_Load();
}

void frmAddressBook::Form_Load() {
    veld::Trap(QStringLiteral("frmAddressBook.Form_Load"), [&] {
        for (const QString& line : ab::ReadListLines())
            AddListLine(line);
    });
}

void frmAddressBook::AddListLine(const QString& line) {
    const ab::Entry entry = ab::FromListLine(line);
    // Giving the tree as parent appends the row and makes the tree its owner. The columns run
    // name, host, address, while AssembleString takes the address before the host flag.
    auto* row = new QTreeWidgetItem(lstName, {entry.name, entry.hostFlag, entry.address});
    row->setData(0, Qt::UserRole, line);
}

QStringList frmAddressBook::ListLines() const {
    QStringList lines;
    // Collected from top to bottom, so position i in the result is row i; cmdDelete_Click relies
    // on this to remove the right line.
    for (int i = 0; i < lstName->topLevelItemCount(); ++i)
        lines << lstName->topLevelItem(i)->data(0, Qt::UserRole).toString();
    return lines;
}

void frmAddressBook::cmdAddNew_Click() {
    veld::Trap(QStringLiteral("frmAddressBook.cmdAddNew_Click"), [&] {
        QStringList parts;
        for (const QLineEdit* part : txtIP)
            parts << part->text();
        const ab::Entry entry = ab::NewEntry(txtAddName->text(), parts, chkHost->isChecked());
        if (!ab::Append(entry))
            return; // the user was told; the list keeps showing what the file holds
        // The line is assembled in the list format so that AddListLine can split it like one read
        // from the file.
        AddListLine(ab::AssembleString(entry.name, entry.address, entry.hostFlag));
    });
}

void frmAddressBook::cmdDelete_Click() {
    veld::Trap(QStringLiteral("frmAddressBook.cmdDelete_Click"), [&] {
        // Without a current item this gives -1, and the test below then returns before the item is
        // used. An item can also be current without being selected, and such a one is not deleted.
        const int selected = lstName->indexOfTopLevelItem(lstName->currentItem());
        if (selected < 0 || !lstName->currentItem()->isSelected() || ab::ExistingFile().isEmpty())
            return;
        // The line goes only once the file is written without it (the user
        // is told when it cannot be).
        QStringList remaining = ListLines();
        // Only the copied lines change here. With rows A, B and C and B selected, index 1 goes and
        // A and C are written.
        remaining.removeAt(selected);
        // takeTopLevelItem hands the row over to the caller, so it has to be deleted here.
        if (ab::Rewrite(remaining))
            delete lstName->takeTopLevelItem(selected);
    });
}

void frmAddressBook::lstName_DblClick() {
    veld::Trap(QStringLiteral("frmAddressBook.lstName_DblClick"), [&] {
        const QTreeWidgetItem* chosen = lstName->currentItem();
        // Returning before close keeps the window open, so the user can select a row and try
        // again.
        if (!chosen || !chosen->isSelected()) {
            veld::Dialogs().MsgBox(QStringLiteral("You must select an address first."),
                                   veld::vbInformation + veld::vbOKOnly,
                                   QStringLiteral("Selection Error"));
            return;
        }
        const ab::Entry entry = ab::FromListLine(chosen->data(0, Qt::UserRole).toString());
        // When the connect dialog is not open, nothing is filled in and this window still closes.
        if (auto* dialog = qobject_cast<frmTCPIP_3_23_0*>(
                veld::WindowRegistry::Instance().Find(QStringLiteral("frmTCPIP_3_23_0")))) {
            dialog->txtAddressName->setText(entry.name);
            dialog->txtHost->setText(entry.address);
            // "Y" checks the first button and "N" the second; with another flag both calls pass
            // false.
            dialog->HostClient[0]->setChecked(entry.hostFlag == QStringLiteral("Y"));
            dialog->HostClient[1]->setChecked(entry.hostFlag == QStringLiteral("N"));
        }
        close();
    });
}

void frmAddressBook::cmdOk_Click() {
    lstName_DblClick();
}

// Additions and deletions were written to the file when they were made, so this does not undo
// them; it only leaves the connect dialog as it was.
void frmAddressBook::cmdCancel_Click() {
    close();
}
