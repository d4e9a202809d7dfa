/*
 * Maps each UserKey to its stored name and default text, and passes reads and saves to TeskUtility
 * under one application name. Values travel as text, so callers convert flags and numbers
 * themselves.
 */
#include "core/usersettings.h"
#include "platform/teskutility.h"

namespace veld {
namespace {

const QString kApplication = QStringLiteral("Veldmoran");

QString defaultFor(UserKey key) {
    switch (key) {
    case UserKey::DebugOn:
    case UserKey::LastHostStatus:
        return QStringLiteral("False");
    case UserKey::LastDMStatus:
        return QStringLiteral("1");
    case UserKey::LoginName:
        // A single space, not an empty text: isEmpty() is false for a login name never stored, so
        // a caller has to trim before testing.
        return QStringLiteral(" ");
    case UserKey::LastIPUsed:
    case UserKey::SuppressFontColor:
        break;
    }
    return {};
}

} // namespace

// These texts address the stored values; changing one loses sight of what users have already saved
// under it.
QString UserKeyName(UserKey key) {
    switch (key) {
    case UserKey::DebugOn:
        return QStringLiteral("DebugOn");
    case UserKey::LastIPUsed:
        return QStringLiteral("LastIPUsed");
    case UserKey::LastHostStatus:
        return QStringLiteral("LastHostStatus");
    case UserKey::LastDMStatus:
        return QStringLiteral("LastDMStatus");
    case UserKey::LoginName:
        return QStringLiteral("LoginName");
    case UserKey::SuppressFontColor:
        return QStringLiteral("SuppressFontColor");
    }
    return {};
}

QString ReadUserSetting(UserKey key) {
    return ReadUserSetting(key, defaultFor(key));
}

// The caller's default replaces the key's own from defaultFor.
QString ReadUserSetting(UserKey key, const QString& defaultText) {
    return TeskUtility::GetUserSetting(kApplication, UserKeyName(key), defaultText);
}

void SaveUserSetting(UserKey key, const QString& value) {
    TeskUtility::SaveUserSetting(kApplication, UserKeyName(key), value);
}

} // namespace veld
