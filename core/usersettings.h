#pragma once
// The per-user settings store's keys (application "Veldmoran") with the text
// each answers when nothing is stored yet.

#include <QString>

namespace veld {

enum class UserKey {
    DebugOn,
    LastIPUsed,
    LastHostStatus,
    LastDMStatus,
    LoginName,
    SuppressFontColor
};

QString UserKeyName(UserKey key);
// The stored text, or the key's default ("False", "False", "1", " " and "" for
// the last IP, whose real default the connect dialog supplies).
QString ReadUserSetting(UserKey key);
QString ReadUserSetting(UserKey key, const QString& defaultText);
void SaveUserSetting(UserKey key, const QString& value);

} // namespace veld
