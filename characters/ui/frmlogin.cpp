/*
 * Builds the login window and carries its outcome back to start-up. The constructor creates the
 * widgets, then Form_Load offers the names of the player files found in g_sPlayersPath. Ok and
 * Create New hand the name, password and check mark to the login functions, and Follow acts on the
 * step they return. The window deletes itself on closing, so closeEvent first sends m_bLogedIn out
 * through Closing, and InstallLoginHooks keeps that answer for start-up. The flag must therefore
 * be set before close() is called.
 */
#include "characters/ui/frmlogin.h"

#include "characters/playerlogin.h"
#include "characters/ui/loginbanner.h"
#include "core/globals.h"
#include "core/startuphooks.h"
#include "core/version.h"
#include "platform/basic.h"
#include "platform/copyslot.h"
#include "platform/teskutility.h"
#include "platform/widgets/dialogwindow.h"
#include "platform/windowregistry.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// 4140 by 3810 twips at 15 twips per pixel.
constexpr int kWidth = 276;
constexpr int kHeight = 254;
constexpr int kBannerHeight = 96;

} // namespace

frmLogin::frmLogin(QWidget* parent)
    : QDialog(parent, veld::kDialogFlags | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Veldmoran - Player Login"));
    // Closing also deletes the window, so code outside must hold it by a QPointer, as
    // InstallLoginHooks does, and not by a plain pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);

    Picture1 = new LoginBanner(this);
    Picture1->setMinimumHeight(kBannerHeight);
    lblVersion = new QLabel(Picture1);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    lblVersion->setAttribute(Qt::WA_TranslucentBackground);
    lblVersion->setStyleSheet(QStringLiteral("color: rgb(255, 128, 0); background: transparent;"));
    auto* versionPlace = new QVBoxLayout(Picture1);
    versionPlace->setContentsMargins(0, 0, 0, 2);
    // The stretch takes up the spare height and pushes the version text to the bottom of the
    // banner.
    versionPlace->addStretch();
    versionPlace->addWidget(lblVersion);
    layout->addWidget(Picture1);

    auto* fields = new QGridLayout;
    fields->setContentsMargins(8, 4, 8, 0);
    auto* nameLabel = new QLabel(QStringLiteral("&Player  Name:"), this);
    nameLabel->setObjectName(QStringLiteral("lblLabels_0"));
    cboUserName = new QComboBox(this);
    cboUserName->setObjectName(QStringLiteral("cboUserName"));
    cboUserName->setEditable(true);
    // A typed name need not belong to a player file, so pressing Enter must not add it to the
    // list.
    cboUserName->setInsertPolicy(QComboBox::NoInsert);
    nameLabel->setBuddy(cboUserName);
    auto* passwordLabel = new QLabel(QStringLiteral("Pass&word:"), this);
    passwordLabel->setObjectName(QStringLiteral("lblLabels_1"));
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    // 42 is the character code of the asterisk, which is shown for each typed character.
    txtPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    passwordLabel->setBuddy(txtPassword);
    fields->addWidget(nameLabel, 0, 0);
    fields->addWidget(cboUserName, 0, 1);
    fields->addWidget(passwordLabel, 1, 0);
    fields->addWidget(txtPassword, 1, 1);
    chkChangePassword = new QCheckBox(QStringLiteral("Change Password"), this);
    chkChangePassword->setObjectName(QStringLiteral("chkChangePassword"));
    fields->addWidget(chkChangePassword, 2, 1);
    layout->addLayout(fields);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 0, 8, 0);
    cmdOK = new QPushButton(QStringLiteral("Ok"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCreateNew = new QPushButton(QStringLiteral("Create New"), this);
    cmdCreateNew->setObjectName(QStringLiteral("cmdCreateNew"));
    // In a dialog an auto-default button takes over the Enter key when it has the focus; with this
    // off here and on Cancel, Ok remains the default.
    cmdCreateNew->setAutoDefault(false);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCreateNew);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);

    connect(cmdOK, &QPushButton::clicked, this, &frmLogin::cmdOK_Click);
    connect(cmdCreateNew, &QPushButton::clicked, this, &frmLogin::cmdCreateNew_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmLogin::cmdCancel_Click);

    veld::WindowRegistry::Instance().Add(this);
    // Has to run after the widgets exist, since it fills lblVersion and cboUserName, and before
    // the size is fixed, so that minimumSizeHint counts the loaded texts.
    Form_Load();
    // The designed size, or more where the texts need it; the size stays fixed.
    setFixedSize(QSize(kWidth, kHeight).expandedTo(minimumSizeHint()));
}

void frmLogin::DisplayMe() {
    m_bLogedIn = false;
    // Screen centre less the window's own centre gives the top left corner: 1920 by 1040 pixels
    // and a window of 276 by 254 give (959, 519) - (137, 126) = (822, 393), before the offset for
    // the copy slot. Without a screen the position is left to the platform.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(veld::OffsetForCopy(screen->availableGeometry().center() - rect().center(),
                                 veld::OwnCopySlot()));
    show();
    // The remembered name is a proposal: the first keys typed replace it, so
    // another player's name is never typed onto the end of it.
    cboUserName->setFocus();
    cboUserName->lineEdit()->selectAll();
}

void frmLogin::Form_Load() {
    lblVersion->setText(u'v' + veld::RunningVersionText());
    // The default of one space trims to nothing, so a first run without a stored name proposes no
    // particular player.
    const QString stored = TeskUtility::GetUserSetting(QStringLiteral("Veldmoran"),
                                                       veld::kLoginNameKey, QStringLiteral(" "));
    const QStringList files =
        QDir(g_sPlayersPath).entryList({QStringLiteral("*.PL2")}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        // Cuts the four characters of ".PL2": "Anna.PL2" is listed as "Anna".
        const QString entry = file.left(file.size() - 4);
        cboUserName->addItem(entry);
        if (entry == vb::Trim(stored)) {
            // The index is cleared before the text is set, because clearing it also empties the
            // edit field and would wipe out the name.
            cboUserName->setCurrentIndex(-1);
            cboUserName->setEditText(stored);
        }
    }
    // An editable combo box selects its first entry by itself; the stored name
    // decides instead, and the first entry is only the fallback.
    if (cboUserName->currentIndex() >= 0 && cboUserName->currentText() != vb::Trim(stored)) {
        cboUserName->setCurrentIndex(-1);
        cboUserName->setEditText(QString());
    }
    // A stored name that matched a file leaves index -1 but a filled text, so it is kept. Without
    // a match the text is empty by now and the first player is chosen; with no player files the
    // box stays empty.
    if (cboUserName->currentText().isEmpty() && cboUserName->count() > 0 &&
        cboUserName->currentIndex() < 0)
        cboUserName->setCurrentIndex(0);
}

// The step is a veld::LoginStep passed as an int, so the header needs no declaration of that type.
void frmLogin::Follow(int step) {
    switch (static_cast<veld::LoginStep>(step)) {
    case veld::LoginStep::LoggedIn:
        // Must come before close(), which runs closeEvent at once: the other way round, Closing
        // would report a failed login.
        m_bLogedIn = true;
        close();
        break;
    case veld::LoginStep::FocusName:
        cboUserName->setFocus();
        cboUserName->lineEdit()->selectAll();
        break;
    case veld::LoginStep::FocusPassword:
        txtPassword->setFocus();
        // The rejected or missing password is selected, so that typing replaces it.
        txtPassword->selectAll();
        break;
    case veld::LoginStep::Stay:
        break;
    }
}

void frmLogin::cmdOK_Click() {
    Follow(static_cast<int>(veld::LogIn(
        {cboUserName->currentText(), txtPassword->text(), chkChangePassword->isChecked()})));
}

void frmLogin::cmdCreateNew_Click() {
    Follow(static_cast<int>(veld::CreateNewPlayer(
        {cboUserName->currentText(), txtPassword->text(), chkChangePassword->isChecked()})));
}

void frmLogin::cmdCancel_Click() {
    m_bLogedIn = false;
    close();
}

// Escape reaches a dialog as reject; sending it through the cancel button's path makes sure that
// closeEvent runs and Closing is emitted.
void frmLogin::reject() {
    cmdCancel_Click();
}

// The title bar's close button arrives here as well, without passing through cmdCancel_Click; the
// flag is then still False from DisplayMe unless a login has succeeded.
void frmLogin::closeEvent(QCloseEvent* event) {
    // Not QDialog's own handling: that would answer the close as a Cancel.
    emit Closing(m_bLogedIn);
    event->accept();
}

// The hooks outlive this call, so the state they share is static. The QPointer turns null by
// itself when the window is deleted; until then the result is read from the window, afterwards
// from the copy that Closing left in loggedIn.
void InstallLoginHooks() {
    static QPointer<frmLogin> login;
    static bool loggedIn = false;
    veld::StartupHooks& hooks = veld::Hooks();
    hooks.showLogin = [] {
        // Cleared for each showing, so that the answer of an earlier window cannot count for this
        // one.
        loggedIn = false;
        login = new frmLogin; // deletes itself when closed
        QObject::connect(login, &frmLogin::Closing, [](bool result) { loggedIn = result; });
        login->DisplayMe();
    };
    // Read after the window is gone: the answer it gave when it closed.
    hooks.loginSucceeded = [] { return login ? login->m_bLogedIn : loggedIn; };
    // Closing from outside takes the usual path through closeEvent, so an answer is recorded here
    // too; once the window is gone this does nothing.
    hooks.closeLogin = [] {
        if (login)
            login->close();
    };
}
