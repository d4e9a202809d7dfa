/*
 * Builds the connect dialog and takes it from the saved choices to a started connection. The
 * constructor lays out and wires the controls and ends in Form_Load, which replaces the player
 * list with a freshly loaded local player and fills the character list from him. Connect_Click
 * works on that same player: it drops the unchecked characters, sets up the network control of the
 * status window and starts listening or connecting. Closing, after a connect or a cancel, runs
 * closeEvent, which stores the address, the role and the DM wish for the next Form_Load.
 * ShowConnectDialog is the way in and reuses a dialog that is still open.
 */
#include "network/ui/frmtcpip.h"

#include "characters/clsplayer.h"
#include "characters/playerlogin.h"
#include "core/hiddenwindows.h"
#include "core/openwindows.h"
#include "core/registry.h"
#include "core/reloadedcharacters.h"
#include "core/sessionglobals.h"
#include "core/settings.h"
#include "core/version.h"
#include "core/windowinterfaces.h"
#include "network/hostprobe.h"
#include "network/ui/frmaddressbook.h"
#include "network/ui/frmconnectstatus.h"
#include "platform/basic.h"
#include "platform/colors.h"
#include "platform/database.h"
#include "platform/dialogs.h"
#include "platform/teskutility.h"
#include "platform/trap.h"
#include "platform/widgets/dialogwindow.h"
#include "platform/windowregistry.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QString kApp = QStringLiteral("Veldmoran");
// The constructor sets this as the object name and ShowConnectDialog looks the open dialog up by
// it, so both have to use the same text.
const QString kDialogName = QStringLiteral("frmTCPIP_3_23_0");

// Decides which characters start out checked: one with a real name that was also brought last
// time. A character "Mira" whose bLoadedLastTime is false starts unchecked, and so does a "NoName"
// that was brought.
bool WorthBringing(const clsCharacter& c) {
    return c.sName != QStringLiteral("[No Name]") && c.sName != QStringLiteral("NoName") &&
           !c.sName.isEmpty() && c.bLoadedLastTime;
}

} // namespace

frmTCPIP_3_23_0::frmTCPIP_3_23_0(QWidget* parent) : QWidget(parent) {
    setObjectName(kDialogName);
    setWindowTitle(QStringLiteral("TCPIP Conection"));
    // A twip is 1/1440 inch, so at 96 dots per inch 4950 by 5640 twips come to 330 by 376 pixels.
    resize(veld::TwipsToPixels(4950), veld::TwipsToPixels(5640));

    auto* frame1 = new QGroupBox(QStringLiteral("Connection"), this);
    txtHost = new QLineEdit(frame1);
    cmdMyIP = new QPushButton(QStringLiteral("My IP"), frame1);
    cmdPing = new QPushButton(QStringLiteral("Ping"), frame1);
    txtAddressName = new QLineEdit(frame1);
    HostClient[0] = new QRadioButton(QStringLiteral("Host"), frame1);
    HostClient[1] = new QRadioButton(QStringLiteral("Client"), frame1);
    HostClient[0]->setChecked(true);
    cmdAddressBook = new QPushButton(QStringLiteral("&Address Book"), frame1);
    auto* grid = new QGridLayout(frame1);
    grid->addWidget(new QLabel(QStringLiteral("FTP or IP Address :"), frame1), 0, 0);
    grid->addWidget(txtHost, 0, 1);
    grid->addWidget(cmdMyIP, 0, 2);
    grid->addWidget(cmdPing, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Address Name :"), frame1), 1, 0);
    grid->addWidget(txtAddressName, 1, 1, 1, 3);
    // Room for a whole dotted address and a name of some length.
    txtHost->setMinimumWidth(
        txtHost->fontMetrics().horizontalAdvance(QStringLiteral("255.255.255.255")) + 24);
    txtAddressName->setMinimumWidth(
        txtAddressName->fontMetrics().horizontalAdvance(QStringLiteral("The local test table")) +
        12);
    grid->addWidget(HostClient[0], 2, 0);
    grid->addWidget(HostClient[1], 2, 1);
    grid->addWidget(cmdAddressBook, 2, 2, 1, 2);

    auto* frame3 = new QGroupBox(QStringLiteral("Game"), this);
    chkDM =
        new QCheckBox(QStringLiteral("Dungeon Master Control  (Their can be only one)"), frame3);
    (new QVBoxLayout(frame3))->addWidget(chkDM);

    framCharacters = new QGroupBox(QStringLiteral("Characters Being Loaded"), this);
    lstCharacters = new QListWidget(framCharacters);
    (new QVBoxLayout(framCharacters))->addWidget(lstCharacters);

    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    Connect = new QPushButton(QStringLiteral("Co&nnect"), this);
    Connect->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    buttons->addWidget(Connect);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame1);
    layout->addWidget(frame3);
    layout->addWidget(framCharacters, 1);
    layout->addLayout(buttons);

    connect(cmdMyIP, &QPushButton::clicked, this, &frmTCPIP_3_23_0::cmdMyIP_Click);
    connect(cmdPing, &QPushButton::clicked, this, &frmTCPIP_3_23_0::cmdPing_Click);
    connect(cmdAddressBook, &QPushButton::clicked, this, &frmTCPIP_3_23_0::cmdAddressBook_Click);
    connect(Connect, &QPushButton::clicked, this, &frmTCPIP_3_23_0::Connect_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmTCPIP_3_23_0::cmdCancel_Click);
    // itemChanged fires for a change to an item's tool tip, data or flags as well as its check
    // mark, and so also while Form_Load fills the list; m_bLoading keeps the handler quiet until
    // then.
    connect(lstCharacters, &QListWidget::itemChanged, this,
            &frmTCPIP_3_23_0::lstCharacters_ItemCheck);

    veld::MakeDialog(this, Connect, cmdCancel);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);

    // Comes before Form_Load, so the dialog is already registered while its data loads.
    veld::WindowRegistry::Instance().Add(this);
    Form_Load();
}

frmTCPIP_3_23_0::~frmTCPIP_3_23_0() = default;

void frmTCPIP_3_23_0::Form_Load() {
    // Set and cleared outside the trapped block, so that a failed load does not leave the check
    // mark handler switched off.
    m_bLoading = true;
    veld::Trap(QStringLiteral("frmTCPIP_3_23_0.Form_Load"), [&] {
        veld::ConnectStatusWindow(); // loaded, hidden, for its network control
        txtHost->setText(TeskUtility::GetUserSetting(kApp, QStringLiteral("LastIPUsed"),
                                                     TeskNetwork::LocalIP()));
        // With nothing stored yet the default "1" ticks the DM wish.
        chkDM->setChecked(
            vb::CInt(TeskUtility::GetUserSetting(kApp, QStringLiteral("LastDMStatus"), "1")) != 0);
        // Radio buttons with one parent exclude each other, and Qt ignores unchecking the one that
        // is checked. Client is therefore checked first: a stored "False" then leaves Client on,
        // while "True" checks Host, which switches Client off. Calling setChecked(false) on Host
        // alone would leave Host chosen.
        HostClient[1]->setChecked(true);
        HostClient[0]->setChecked(vb::CBool(
            TeskUtility::GetUserSetting(kApp, QStringLiteral("LastHostStatus"), "False")));

        // Windows kept open from an earlier connection take the reloaded
        // characters once the new connection has the player's number.
        veld::RememberOwnCharacters();
        // The player list is replaced as soon as the dialog opens, before any connection is made,
        // and Cancel does not bring the former list back.
        g_colPlayers.Clear();
        m_oPlayer = std::make_shared<clsPlayer>();
        m_oPlayer->sName = g_sPlayerName;
        // Joins the program's version and the database's version number with a dot: a running
        // version of "1.2" and a database version of 7 give "1.2.7". Connect_Click hands this text
        // to the network control.
        m_oPlayer->sVersion = veld::RunningVersionText() + u'.' +
                              QString::number(vb::CLng(TeskUtility::GetTableValue(
                                  g_oDB, QStringLiteral("Version"), QStringLiteral("DBInfo"))));
        // Number 0 and its text "#0" stand until a connection supplies the player's real number.
        m_oPlayer->nNumber = 0;
        m_oPlayer->sUnique = QStringLiteral("#0");
        m_oPlayer->LoadCharacters(g_oDB);
        GlobalFunctions::AddPlayerToCollection(m_oPlayer);

        const int count = m_oPlayer->m_colCharacters.Count();
        // The list stays empty here. Connect_Click depends on that: its check for a chosen
        // character applies only to a filled list, and its loop then has nothing to remove or
        // save.
        if (count == 1) {
            // The one character is always brought.
            framCharacters->hide();
            resize(width(), veld::TwipsToPixels(3615));
        } else if (count > 1) {
            for (const auto& entry : m_oPlayer->m_colCharacters) {
                auto* item = new QListWidgetItem(entry.second->sName, lstCharacters);
                item->setToolTip(entry.second->sName); // a long name shows shortened
                // Connect_Click finds the character again by this GUID, so two characters of the
                // same name stay distinct.
                item->setData(Qt::UserRole, entry.second->sGUID);
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(WorthBringing(*entry.second) ? Qt::Checked : Qt::Unchecked);
            }
            // At least one stays checked: with none worth bringing (a new
            // "NoName" beside one never brought) the first is.
            if (CheckedCount() == 0)
                lstCharacters->item(0)->setCheckState(Qt::Checked);
        } else {
            veld::Dialogs().MsgBox(QStringLiteral("Error:  Their are no players in taget DB."),
                                   veld::vbCritical + veld::vbOKOnly,
                                   QStringLiteral("Error Loading"));
            // An empty list passes the check in Connect_Click, so the disabled button is what
            // stops a connection without a character.
            Connect->setEnabled(false);
        }
    });
    m_bLoading = false;
}

// Keeps at least one character checked by undoing the click that cleared the last mark.
void frmTCPIP_3_23_0::lstCharacters_ItemCheck(QListWidgetItem* item) {
    if (m_bLoading)
        return;
    veld::Trap(QStringLiteral("frmTCPIP_3_23_0.lstCharacters_ItemCheck"), [&] {
        if (CheckedCount() > 0)
            return;
        SayOneMustBeLoaded();
        // Setting the mark fires itemChanged again; that nested call counts one checked entry and
        // returns, so there is no second message and no endless loop.
        item->setCheckState(Qt::Checked);
    });
}

// Gives 0 for an empty list as well as for one with no marks, which is why Connect_Click tests the
// list's length separately.
int frmTCPIP_3_23_0::CheckedCount() const {
    int checked = 0;
    for (int i = 0; i < lstCharacters->count(); ++i)
        if (lstCharacters->item(i)->checkState() == Qt::Checked)
            ++checked;
    return checked;
}

void frmTCPIP_3_23_0::SayOneMustBeLoaded() {
    veld::Dialogs().MsgBox(
        QStringLiteral("At least one character must be loaded before you can connect."),
        veld::vbInformation + veld::vbOKOnly, QStringLiteral("Character Error"));
}

void frmTCPIP_3_23_0::cmdMyIP_Click() {
    veld::Trap(QStringLiteral("frmTCPIP_3_23_0.cmdMyIP_Click"),
               [&] { txtHost->setText(TeskNetwork::LocalIP()); });
}

void frmTCPIP_3_23_0::cmdPing_Click() {
    // Disabled for the length of the probe so that a second one cannot be started by clicking; it
    // is enabled again outside the trapped block, so an error in the probe does not leave it grey.
    cmdPing->setEnabled(false);
    veld::Trap(QStringLiteral("frmTCPIP_3_23_0.cmdPing_Click"), [&] {
        // Probes the port that Connect_Click will use. When the probe returns false, no message is
        // shown from here.
        if (veld::ProbeHost(txtHost->text(), veld::g_nSessionPort))
            veld::Dialogs().MsgBox(QStringLiteral("IP Address Successfully Pinged"),
                                   veld::vbInformation + veld::vbOKOnly,
                                   QStringLiteral("Ping Successful"));
    });
    cmdPing->setEnabled(true);
}

void frmTCPIP_3_23_0::cmdAddressBook_Click() {
    veld::Trap(QStringLiteral("frmTCPIP_3_23_0.cmdAddressBook_Click"), [&] {
        // There is one address book: an open one comes to the front.
        auto* book = qobject_cast<frmAddressBook*>(
            veld::WindowRegistry::Instance().Find(QStringLiteral("frmAddressBook")));
        if (!book) {
            book = new frmAddressBook; // owns itself: deleted when closed
            book->setAttribute(Qt::WA_DeleteOnClose);
        }
        book->show();
        book->raise();
        book->activateWindow();
    });
}

// The order matters: the character choice is settled and saved first, then the network control is
// filled in, then the connection starts, and the dialog closes last. An error on the way skips the
// remaining steps, close() included, so the dialog stays open.
void frmTCPIP_3_23_0::Connect_Click() {
    veld::Trap(QStringLiteral("frmTCPIP_3_23_0.Connect_Click"), [&] {
        // No session without a speaker: the list holds characters to choose
        // from and none of them is checked.
        if (lstCharacters->count() > 0 && CheckedCount() == 0) {
            SayOneMustBeLoaded();
            return;
        }
        frmConnectStatus& status = veld::ConnectStatusWindow();
        status.show();
        g_bIsHost = HostClient[0]->isChecked();
        status.txtPlayerName->setText(g_sPlayerName);
        for (int i = 0; i < lstCharacters->count(); ++i) {
            const QListWidgetItem* entry = lstCharacters->item(i);
            // The list holds only GUIDs, so each entry is looked up in the player; an entry he no
            // longer has is skipped.
            const auto character = m_oPlayer->GetCharacter(entry->data(Qt::UserRole).toString());
            if (!character)
                continue;
            if (entry->checkState() == Qt::Checked) {
                character->bLoadedLastTime = true;
            } else {
                character->bLoadedLastTime = false;
                m_oPlayer->RemoveCharacter(*character);
            }
            // Saved for both outcomes and after the removal, so the cleared mark of a character
            // left behind also reaches the database. WorthBringing reads it the next time the
            // dialog loads.
            character->Save(g_oDB);
        }
        g_bWantDM = chkDM->isChecked();

        TeskNetwork* net = status.fNet;
        // These settings have to be in place before Listen or Connect is called below.
        net->Debug = g_bDebugOn;
        net->DebugFile = g_sAppPath + QStringLiteral("TeskNetwork_Debug.out");
        net->PlayerName = m_oPlayer->sName;
        net->Version = m_oPlayer->sVersion;
        net->Port = veld::g_nSessionPort;
        net->RemoteHost = txtHost->text();
        if (g_bIsHost)
            net->Listen();
        else
            net->Connect();

        // The sheet comes back as its display interface, and may be null. HideMe takes a QObject,
        // hence the dynamic_cast across to the widget's other base.
        if (auto* sheet =
                veld::LoadedOrCreatedWindow<veld::CharacterSheetDisplay>(veld::kFrmCharacter)) {
            sheet->DisplayMe(m_oPlayer);
            if (g_bStartWithHiddenCharSheet)
                GlobalFunctions::HideMe(dynamic_cast<QObject*>(sheet),
                                        QStringLiteral("Char Sheet"));
        }
        // With WA_DeleteOnClose set, Qt defers the deletion to the event loop, so this handler can
        // still finish on a live object.
        close();
    });
}

// Closing runs closeEvent, so the address, role and DM wish are stored even when the user cancels.
void frmTCPIP_3_23_0::cmdCancel_Click() {
    close();
}

void frmTCPIP_3_23_0::closeEvent(QCloseEvent* event) {
    veld::Trap(QStringLiteral("frmTCPIP_3_23_0.Form_Unload"), [&] {
        TeskUtility::SaveUserSetting(kApp, QStringLiteral("LastIPUsed"), txtHost->text());
        // The texts match how Form_Load reads them back: "True" or "False" through CBool here, "1"
        // or "0" through CInt for the DM wish.
        TeskUtility::SaveUserSetting(kApp, QStringLiteral("LastHostStatus"),
                                     HostClient[0]->isChecked() ? QStringLiteral("True")
                                                                : QStringLiteral("False"));
        TeskUtility::SaveUserSetting(kApp, QStringLiteral("LastDMStatus"),
                                     chkDM->isChecked() ? QStringLiteral("1")
                                                        : QStringLiteral("0"));
    });
    // Outside the trapped block, so a failure to store the settings does not keep the window open.
    event->accept();
}

namespace veld {

// Form_Load runs in the constructor only, so bringing an open dialog forward keeps what the user
// has entered and does not reload the characters.
void ShowConnectDialog() {
    auto* dialog = qobject_cast<QWidget*>(WindowRegistry::Instance().Find(kDialogName));
    if (!dialog) {
        dialog = new frmTCPIP_3_23_0; // owns itself: deleted when closed
        dialog->setAttribute(Qt::WA_DeleteOnClose);
    }
    dialog->show();
    dialog->raise();
}

} // namespace veld
