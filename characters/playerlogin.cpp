#include "characters/playerlogin.h"

#include "characters/clscharacter.h"
#include "characters/playerpassword.h"
#include "core/dbupgrade.h"
#include "core/globals.h"
#include "core/playerdbschema.h"
#include "platform/dialogs.h"
#include "platform/teskrecord.h"
#include "platform/teskutility.h"
#include "platform/textfile.h"
#include "platform/trap.h"

#include <QFile>
#include <algorithm>
#include <optional>

QString g_sPlayerName;

namespace veld {
namespace {

const QString kApplication = QStringLiteral("Veldmoran");
const QString kPlayerInfo = QStringLiteral("PlayerInfo");
const QString kPassword = QStringLiteral("Password");
const QString kLoginError = QStringLiteral("Login Error");
const QString kCreationError = QStringLiteral("Creation Error");

// The first PlayerInfo row of a connection, held for reading and writing.
TeskRecord PlayerInfoRow(const ConnectionPtr& db) {
    TeskRecord row;
    row.Bind(db, kPlayerInfo, TeskRecord::kFirstColumnFound);
    row.LoadWhere(QStringLiteral("WHERE 1 = 1"));
    return row;
}

QVariant StoredPasswordOf(const TeskRecord& row) {
    return row.IsFieldNull(kPassword) ? QVariant() : row.FieldValue(kPassword);
}

void WritePassword(const ConnectionPtr& db, const QVariant& value) {
    TeskRecord row = PlayerInfoRow(db);
    row.SetField(kPassword, value);
    row.Save();
}

// Checks the typed password on the file as it stands, before any upgrade.
// Answers nothing for a file without a PlayerInfo table (too old to read here:
// the opening that follows refuses it with its own message).
std::optional<PasswordCheck> CheckOnFile(const QString& path, const QString& typed) {
    const ConnectionPtr db = TeskUtility::OpenDatabase(path);
    std::optional<PasswordCheck> check;
    if (db->TableExists(kPlayerInfo))
        check = CheckPassword(StoredPasswordOf(PlayerInfoRow(db)), typed);
    db->Close();
    return check;
}

// Asks twice for the new password, both entries masked; stores its hash (or
// none for an empty one) when both entries agree.
void ChangePassword(const ConnectionPtr& db) {
    auto& dialogs = Dialogs();
    const QString title = QStringLiteral("New Password");
    const QString first =
        dialogs.PasswordBox(QStringLiteral("Please Enter Your New Password:"), title)
            .value_or(QString());
    const QString second =
        dialogs.PasswordBox(QStringLiteral("Please Verify Your New Password:"), title)
            .value_or(QString());
    if (first != second) {
        dialogs.MsgBox(QStringLiteral("Passwords Do Not Match!  Reverting To Old Password."),
                       vbCritical | vbOKOnly, QStringLiteral("Password Change Failure"));
        return;
    }
    WritePassword(db, StoredPassword(first));
}

bool NameRefused(const QString& name, const QString& title) {
    const QString problem = PlayerNameProblem(name);
    if (problem.isEmpty())
        return false;
    Dialogs().MsgBox(problem, vbInformation | vbOKOnly, title);
    return true;
}

// A new account gets the default character that Add Character makes for a
// player without characters: without one the connect dialog has nothing to
// bring and refuses to connect, and Add Character is offered only once
// connected. The player renames it on the sheet.
void AddDefaultCharacter(const ConnectionPtr& db) {
    clsCharacter character;
    character.sName = QStringLiteral("NoName");
    character.sNotes = QStringLiteral(" ");
    character.Save(db);
}

void CloseAndForget(ConnectionPtr& db) {
    if (db)
        db->Close();
    db.reset();
}

} // namespace

QString PlayerNameProblem(const QString& name) {
    static const QString kForbidden = QStringLiteral("*?\"<>|");
    const bool bad =
        name != BareFileName(name) || name.startsWith(u' ') || name.endsWith(u' ') ||
        name.endsWith(u'.') ||
        std::any_of(name.begin(), name.end(), [](QChar c) { return kForbidden.contains(c); });
    if (!bad)
        return {};
    return QStringLiteral("The name \"") + name +
           QStringLiteral("\" can not be used as a player name.  A player name may not hold "
                          "/ \\ : * ? \" < > | or \"..\", nor begin or end with a blank or end "
                          "with a full stop.  Please choose another name.");
}

QString PlayerFilePath(const QString& name) {
    return g_sPlayersPath + name + QStringLiteral(".PL2");
}

LoginStep LogIn(const LoginRequest& request) {
    LoginStep step = LoginStep::Stay;
    Trap(QStringLiteral("frmLogin.cmdOK_Click"), [&] {
        const QString& name = request.name;
        if (NameRefused(name, kLoginError)) {
            step = LoginStep::FocusName;
            return;
        }
        const QString path = ResolvePath(PlayerFilePath(name));
        if (!QFile::exists(path)) {
            Dialogs().MsgBox(QStringLiteral("Player ") + name + QStringLiteral(" does not exist."),
                             vbInformation | vbOKOnly, kLoginError);
            step = LoginStep::FocusName;
            return;
        }
        // A failed try leaves no connection open, also not one of an earlier try.
        CloseAndForget(g_oDB);
        std::optional<PasswordCheck> check = CheckOnFile(path, request.password);
        if (check && !check->right) {
            Dialogs().MsgBox(QStringLiteral("Invalid Password, Please Try Again"),
                             vbInformation | vbOKOnly, kLoginError);
            step = LoginStep::FocusPassword;
            return;
        }
        ConnectionPtr db = DBUpgrade::OpenCheckAndUpdateDB(path);
        if (!db)
            return; // refused; the opening said why
        if (!check) {
            // Read only now that the file could be opened and brought up to date.
            check = CheckPassword(StoredPasswordOf(PlayerInfoRow(db)), request.password);
            if (!check->right) {
                CloseAndForget(db);
                Dialogs().MsgBox(QStringLiteral("Invalid Password, Please Try Again"),
                                 vbInformation | vbOKOnly, kLoginError);
                step = LoginStep::FocusPassword;
                return;
            }
        }
        g_oDB = db;
        g_sPlayerDBPath = path;
        if (check->rehash)
            WritePassword(g_oDB, HashPassword(request.password));
        TeskUtility::SaveUserSetting(kApplication, kLoginNameKey, name);
        if (request.changePassword)
            ChangePassword(g_oDB);
        g_sPlayerName = name;
        step = LoginStep::LoggedIn;
    });
    return step;
}

LoginStep CreateNewPlayer(const LoginRequest& request) {
    LoginStep step = LoginStep::Stay;
    bool created = false;
    Trap(QStringLiteral("frmLogin.cmdCreateNew_Click"), [&] {
        const QString& name = request.name;
        if (name.isEmpty()) {
            Dialogs().MsgBox(QStringLiteral("Please Specify A UserName And Try Again."),
                             vbInformation | vbOKOnly, kCreationError);
            return;
        }
        if (NameRefused(name, kCreationError)) {
            step = LoginStep::FocusName;
            return;
        }
        if (PathExists(PlayerFilePath(name))) {
            Dialogs().MsgBox(QStringLiteral("A Player With This Name Already Exists.  Please "
                                            "Specify A New UserName And Try Again."),
                             vbInformation | vbOKOnly, kCreationError);
            return;
        }
        const QString path = PlayerFilePath(name);
        QFile::copy(PlayerDatabase::EnsureTemplate(), path); // never overwrites
        ConnectionPtr db = DBUpgrade::OpenCheckAndUpdateDB(path);
        if (!db)
            return;
        if (!request.password.isEmpty())
            WritePassword(db, HashPassword(request.password));
        AddDefaultCharacter(db);
        db->Close();
        created = true;
    });
    return created ? LogIn(request) : step;
}

} // namespace veld
