#include "network/ui/frmaddressbook.h"

#include "network/addressbook.h"
#include "network/ui/frmtcpip.h"
#include "platform/colors.h"
#include "platform/dialogs.h"
#include "platform/trap.h"
#include "platform/windowregistry.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ab = veld::addressbook;

frmAddressBook::frmAddressBook(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmAddressBook"));
    setWindowTitle(QStringLiteral("Address Book"));
    resize(veld::TwipsToPixels(5580), veld::TwipsToPixels(4815));

    auto* frame1 = new QGroupBox(QStringLiteral("Existing"), this);
    lstName = new QListWidget(frame1);
    QFont fixed(QStringLiteral("Courier"));
    fixed.setPointSizeF(9.75);
    fixed.setStyleHint(QFont::TypeWriter);
    lstName->setFont(fixed);
    auto* existing = new QVBoxLayout(frame1);
    auto* heads = new QHBoxLayout;
    for (const char* head : {"Address Name", "Host", "IP Address"})
        heads->addWidget(new QLabel(QString::fromLatin1(head), frame1));
    existing->addLayout(heads);
    existing->addWidget(lstName);

    auto* frame2 = new QGroupBox(QStringLiteral("Add New"), this);
    txtAddName = new QLineEdit(frame2);
    chkHost = new QCheckBox(QStringLiteral("Host"), frame2);
    cmdAddNew = new QPushButton(QStringLiteral("&Add"), frame2);
    auto* grid = new QGridLayout(frame2);
    grid->addWidget(new QLabel(QStringLiteral("Address owner or Name"), frame2), 0, 0);
    grid->addWidget(txtAddName, 0, 1);
    auto* ip = new QHBoxLayout;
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
    connect(lstName, &QListWidget::itemDoubleClicked, this, &frmAddressBook::lstName_DblClick);

    veld::WindowRegistry::Instance().Add(this);
    Form_Load();
}

void frmAddressBook::Form_Load() {
    veld::Trap(QStringLiteral("frmAddressBook.Form_Load"),
               [&] { lstName->addItems(ab::ReadListLines()); });
}

void frmAddressBook::cmdAddNew_Click() {
    veld::Trap(QStringLiteral("frmAddressBook.cmdAddNew_Click"), [&] {
        QStringList parts;
        for (const QLineEdit* part : txtIP)
            parts << part->text();
        const ab::Entry entry = ab::NewEntry(txtAddName->text(), parts, chkHost->isChecked());
        if (!ab::Append(entry))
            veld::RaiseError(QStringLiteral("Unable to write ") + ab::kFileName,
                             QStringLiteral("Veldmoran.frmAddressBook.cmdAddNew_Click"));
        lstName->addItem(ab::AssembleString(entry.name, entry.address, entry.hostFlag));
    });
}

void frmAddressBook::cmdDelete_Click() {
    veld::Trap(QStringLiteral("frmAddressBook.cmdDelete_Click"), [&] {
        const int selected = lstName->currentRow();
        if (selected < 0 || !lstName->currentItem()->isSelected() || ab::ExistingFile().isEmpty())
            return;
        delete lstName->takeItem(selected);
        QStringList lines;
        for (int i = 0; i < lstName->count(); ++i)
            lines << lstName->item(i)->text();
        if (!ab::Rewrite(lines))
            veld::RaiseError(QStringLiteral("Unable to write ") + ab::kFileName,
                             QStringLiteral("Veldmoran.frmAddressBook.cmdDelete_Click"));
    });
}

void frmAddressBook::lstName_DblClick() {
    veld::Trap(QStringLiteral("frmAddressBook.lstName_DblClick"), [&] {
        const QListWidgetItem* chosen = lstName->currentItem();
        if (!chosen || !chosen->isSelected()) {
            veld::Dialogs().MsgBox(QStringLiteral("You must select an address first."),
                                   veld::vbInformation + veld::vbOKOnly,
                                   QStringLiteral("Selection Error"));
            return;
        }
        const ab::Entry entry = ab::FromListLine(chosen->text());
        if (auto* dialog = qobject_cast<frmTCPIP_3_23_0*>(
                veld::WindowRegistry::Instance().Find(QStringLiteral("frmTCPIP_3_23_0")))) {
            dialog->txtAddressName->setText(entry.name);
            dialog->txtHost->setText(entry.address);
            dialog->HostClient[0]->setChecked(entry.hostFlag == QStringLiteral("Y"));
            dialog->HostClient[1]->setChecked(entry.hostFlag == QStringLiteral("N"));
        }
        close();
    });
}

void frmAddressBook::cmdOk_Click() {
    lstName_DblClick();
}

void frmAddressBook::cmdCancel_Click() {
    close();
}
