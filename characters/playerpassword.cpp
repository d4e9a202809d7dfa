/*
 * Builds the stored text of a password and checks typed passwords against it. HashPassword joins
 * scheme, rounds, fresh salt and derived key with "$"; VerifyHash splits that text and derives
 * again with the rounds and salt found in it.
 */
#include "characters/playerpassword.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace veld {
namespace {

const QString kScheme = QStringLiteral("PBKDF2-SHA256");
// Used for new hashes only, so a change here leaves stored ones verifiable.
constexpr int kRounds = 60000;
constexpr int kSaltBytes = 16;
// Changing this makes stored hashes fail, because SameBytes refuses unequal lengths.
constexpr int kKeyBytes = 32;

QByteArray Derive(const QString& password, const QByteArray& salt, int rounds) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                              rounds, kKeyBytes);
}

// Compares without stopping at the first difference.
bool SameBytes(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

bool VerifyHash(const QString& stored, const QString& typed) {
    const QStringList parts = stored.split(u'$');
    bool ok = false;
    // value(1) yields an empty text when the part is missing, so the conversion fails instead of
    // reading out of range.
    const int rounds = parts.value(1).toInt(&ok);
    if (parts.size() != 4 || !ok || rounds < 1)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray hash = QByteArray::fromBase64(parts[3].toLatin1());
    return SameBytes(Derive(typed, salt, rounds), hash);
}

} // namespace

QString HashPassword(const QString& password) {
    // The salt starts uninitialized and is filled in 32-bit words, 16 / 4 = 4 of them; its size
    // must stay a multiple of 4.
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()),
                                          kSaltBytes / sizeof(quint32));
    return QStringList{kScheme, QString::number(kRounds), QString::fromLatin1(salt.toBase64()),
                       QString::fromLatin1(Derive(password, salt, kRounds).toBase64())}
        .join(u'$');
}

bool IsPasswordHash(const QString& stored) {
    // Base64 has no "$", so the separators are the only ones.
    return stored.startsWith(kScheme + u'$') && stored.count(u'$') == 3;
}

PasswordCheck CheckPassword(const QVariant& stored, const QString& typed) {
    if (stored.isNull() || !stored.isValid())
        return {typed.isEmpty(), false};
    const QString text = stored.toString();
    if (IsPasswordHash(text))
        return {VerifyHash(text, typed), false};
    // Only a matching clear text asks for a rehash; a wrong entry leaves the stored value alone.
    const bool right = text == typed;
    return {right, right};
}

QVariant StoredPassword(const QString& password) {
    return password.isEmpty() ? QVariant() : QVariant(HashPassword(password));
}

} // namespace veld
