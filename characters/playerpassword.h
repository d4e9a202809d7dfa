#pragma once
// The player's password as PlayerInfo.Password keeps it: a salted
// PBKDF2-HMAC-SHA256 hash in one text, "PBKDF2-SHA256$<rounds>$<salt>$<hash>"
// (salt and hash in base64), or Null for a player without a password. Files
// written before hold the password in clear; such a text is still accepted
// once, and the login then stores its hash in its place.

#include <QString>
#include <QVariant>

namespace veld {

QString HashPassword(const QString& password);
bool IsPasswordHash(const QString& stored);

struct PasswordCheck {
    bool right = false;
    // The stored text was a password in clear: store HashPassword in its place.
    bool rehash = false;
};
// stored is the column's value (null for none). Right when the box is empty and
// no password is stored, or when the typed text is the stored password (letter
// case counts).
PasswordCheck CheckPassword(const QVariant& stored, const QString& typed);

// The column value for a newly chosen password: null for an empty one.
QVariant StoredPassword(const QString& password);

} // namespace veld
