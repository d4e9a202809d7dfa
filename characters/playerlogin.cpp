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
#include <QFileInfo>
#include <QLockFile>
#include <algorithm>
#include <memory>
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
    // A damaged file is found before anything is written to it: a page that
    // no table of the login reads would otherwise show only at a later save.
    const auto verdict = db->Select(QStringLiteral("PRAGMA quick_check(1)"));
    if (verdict.empty() || verdict.front().value(0).toString() != QStringLiteral("ok"))
        RaiseError(QStringLiteral("the database is damaged (") +
                       (verdict.empty() ? QString() : verdict.front().value(0).toString()) + u')',
                   QStringLiteral("Veldmoran.frmLogin.CheckOnFile"));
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

// The lock on the player file this run logged in to: a second copy of the
// program cannot log in to the same file and overwrite its saves. A copy that
// died leaves a lock that the next login finds stale and takes over.
std::unique_ptr<QLockFile>& HeldLock() {
    static std::unique_ptr<QLockFile> lock;
    return lock;
}

QString LockPath(const QString& playerFile) {
    return playerFile + QStringLiteral(".lock");
}

// The lock on that player file, taken now; nothing when it cannot be, and
// then `why` tells whether another copy holds it or the lock file cannot be
// made (a folder that cannot be written).
std::unique_ptr<QLockFile> TakeLock(const QString& playerFile, QLockFile::LockError& why) {
    auto lock = std::make_unique<QLockFile>(LockPath(playerFile));
    lock->setStaleLockTime(0); // only a dead holder's lock is stale
    if (lock->tryLock(0)) {
        why = QLockFile::NoError;
        return lock;
    }
    why = lock->error();
    return nullptr;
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

QString PlayerNameLengthProblem(const QString& name) {
    if (name.size() <= kMaxPlayerNameLength)
        return {};
    return QStringLiteral("A player name may be at most %1 characters long; this one has %2.  "
                          "Please choose a shorter name.")
        .arg(kMaxPlayerNameLength)
        .arg(name.size());
}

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

void ReleasePlayerLock() {
    HeldLock().reset();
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
        // A file that cannot be read as a player database is answered with a
        // box naming it and the problem (the trap logs it as well); the file is
        // left as it is.
        const auto unusable = [&](const VeldError& error) {
            Dialogs().MsgBox(QStringLiteral("The player file ") + path +
                                 QStringLiteral(" cannot be used: ") + error.description(),
                             vbCritical | vbOKOnly, kLoginError);
            step = LoginStep::FocusName;
        };
        std::optional<PasswordCheck> check;
        try {
            check = CheckOnFile(path, request.password);
        } catch (const VeldError& error) {
            unusable(error);
            throw;
        }
        if (check && !check->right) {
            Dialogs().MsgBox(QStringLiteral("Invalid Password, Please Try Again"),
                             vbInformation | vbOKOnly, kLoginError);
            step = LoginStep::FocusPassword;
            return;
        }
        const bool alreadyHeld = HeldLock() && HeldLock()->fileName() == LockPath(path);
        QLockFile::LockError why = QLockFile::NoError;
        std::unique_ptr<QLockFile> lock = alreadyHeld ? nullptr : TakeLock(path, why);
        if (!alreadyHeld && !lock) {
            if (why == QLockFile::LockFailedError)
                Dialogs().MsgBox(QStringLiteral("Player ") + name +
                                     QStringLiteral(" is already logged in by another copy of "
                                                    "Veldmoran.  Please close that copy first."),
                                 vbExclamation | vbOKOnly, kLoginError);
            else
                Dialogs().MsgBox(QStringLiteral("Player ") + name +
                                     QStringLiteral(" cannot log in: the folder ") +
                                     QFileInfo(path).absolutePath() +
                                     QStringLiteral(" cannot be written (the lock file ") +
                                     QFileInfo(LockPath(path)).fileName() +
                                     QStringLiteral(" cannot be made there).  Please make the "
                                                    "folder writable and try again."),
                                 vbCritical | vbOKOnly, kLoginError);
            step = LoginStep::FocusName;
            return;
        }
        ConnectionPtr db;
        try {
            db = DBUpgrade::OpenCheckAndUpdateDB(path);
        } catch (const VeldError& error) {
            unusable(error);
            throw;
        }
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
        if (lock)
            HeldLock() = std::move(lock); // the earlier login's file is free again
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
        if (const QString tooLong = PlayerNameLengthProblem(name); !tooLong.isEmpty()) {
            Dialogs().MsgBox(tooLong, vbInformation | vbOKOnly, kCreationError);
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
        // Each step is checked; a failed one removes the half-made file, so the
        // name stays free and no account exists without its password.
        const auto fail = [&](const QString& why) {
            QFile::remove(path);
            Dialogs().MsgBox(QStringLiteral("The player ") + name +
                                 QStringLiteral(" could not be created: ") + why,
                             vbCritical | vbOKOnly, kCreationError);
        };
        if (!QFile::copy(PlayerDatabase::EnsureTemplate(), path)) { // never overwrites
            fail(QStringLiteral("the file ") + path + QStringLiteral(" could not be written."));
            return;
        }
        try {
            ConnectionPtr db = DBUpgrade::OpenCheckAndUpdateDB(path);
            if (!db) {
                QFile::remove(path); // the opening said why
                return;
            }
            if (!request.password.isEmpty())
                WritePassword(db, HashPassword(request.password));
            AddDefaultCharacter(db);
            db->Close();
        } catch (const VeldError& error) {
            fail(error.description());
            return;
        }
        created = true;
    });
    return created ? LogIn(request) : step;
}

} // namespace veld
