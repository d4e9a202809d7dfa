#pragma once
// The login's work, apart from its window: find or create the player's database
// file Players/<name>.PL2, check the password, open the file for the run
// (g_oDB), and remember the name. Messages go through the dialog service.
//
// Safety: the login name must be a bare file name inside Players/; the password
// is checked on the file as it is, before the schema upgrade touches it, and a
// wrong one leaves no connection open; passwords are stored as salted hashes.

#include <QString>

// The login name of this run, set by a successful login.
extern QString g_sPlayerName;

namespace veld {

struct LoginRequest {
    QString name;
    QString password;
    bool changePassword = false;
};

// What the window does next.
enum class LoginStep {
    LoggedIn,      // close the window: g_oDB, g_sPlayerDBPath, g_sPlayerName are set
    FocusName,     // the name was refused: select the name field
    FocusPassword, // the password was wrong: select the password field
    Stay,          // nothing to select (the opening refused the file, an error)
};

// Ok: opens an existing player's file and checks the password.
LoginStep LogIn(const LoginRequest& request);
// Create New: copies the template to a new player's file, stores the password,
// gives the account its default character "NoName" and then logs in as Ok does.
LoginStep CreateNewPlayer(const LoginRequest& request);

// Frees the player file this run logged in to, so that no ".lock" is left
// beside it once the stop sequence has closed and backed it up (whatever later
// becomes of the process). Nothing when no login holds it.
void ReleasePlayerLock();

// The message for a name that cannot be a player's file name, "" for a good one.
QString PlayerNameProblem(const QString& name);
// A new player's name is at most this long (it is also the longest name the
// session shows, and its files' names stay far below the file system's limit).
inline constexpr qsizetype kMaxPlayerNameLength = 64;
// The message for a new player's name that is too long, "" for a good one.
QString PlayerNameLengthProblem(const QString& name);
// g_sPlayersPath + name + ".PL2".
QString PlayerFilePath(const QString& name);

// The per-user settings key of the last login name.
inline const QString kLoginNameKey = QStringLiteral("LoginName");

} // namespace veld
