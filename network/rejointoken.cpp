/*
 * Makes, compares and remembers rejoin tokens, the remembered ones in one process-wide table
 * without a lock, where a later token for the same key replaces the earlier.
 */
#include "network/rejointoken.h"

#include <QHash>
#include <QRandomGenerator>

namespace veld::net {
namespace {

QHash<QString, QString>& Kept() {
    static QHash<QString, QString> kept;
    return kept;
}

// Case and the name's outer spaces do not count: " Bob" and "bob" share a key.
QString KeyOf(const QString& host, quint16 port, const QString& name) {
    return host.toCaseFolded() + u' ' + QString::number(port) + u' ' +
           name.trimmed().toCaseFolded();
}

} // namespace

QString NewRejoinToken() {
    quint32 bits[4];
    QRandomGenerator::system()->fillRange(bits);
    QString token;
    // Padding each word to 8 digits keeps the token at 32 characters; unpadded, 0x1f would add
    // only two.
    for (const quint32 word : bits)
        token += QStringLiteral("%1").arg(word, 8, 16, QLatin1Char('0'));
    return token;
}

bool SameRejoinToken(const QString& given, const QString& kept) {
    if (kept.isEmpty() || given.size() != kept.size())
        return false;
    char16_t differ = 0;
    for (qsizetype i = 0; i < kept.size(); ++i)
        differ |= given[i].unicode() ^ kept[i].unicode();
    return differ == 0;
}

void KeepRejoinToken(const QString& host, quint16 port, const QString& name, const QString& token) {
    Kept().insert(KeyOf(host, port, name), token);
}

QString RejoinTokenFor(const QString& host, quint16 port, const QString& name) {
    return Kept().value(KeyOf(host, port, name));
}

} // namespace veld::net
