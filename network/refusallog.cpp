/*
 * Counts refusals per peer and kind and thins what reaches the error log: the first is written
 * with its text, later ones only as a total at 100, 1000, 10000 and so on. ForgetPeer writes an
 * outstanding total before dropping a peer's counts.
 */
#include "network/refusallog.h"

#include "platform/logs.h"

#include <QHash>
#include <QPair>

namespace veld::net {
namespace {

struct Count {
    QString where;
    qint64 count = 0;
};

// Per peer and kind of refusal, how often it happened.
QHash<QPair<std::int32_t, QString>, Count>& Counts() {
    static QHash<QPair<std::int32_t, QString>, Count> counts;
    return counts;
}

// 1000 divides down to 1 and passes; 1500 stops at 15 and fails.
bool PowerOfTenFrom100(qint64 n) {
    if (n < 100)
        return false;
    while (n % 10 == 0)
        n /= 10;
    return n == 1;
}

QString Who(std::int32_t peer) {
    return peer ? QStringLiteral("player %1").arg(peer) : QStringLiteral("new connections");
}

void WriteCount(std::int32_t peer, const QString& kind, const Count& c) {
    GlobalFunctions::WriteErrorOut(
        c.where +
        QStringLiteral(".Refused %1 times from %2: %3").arg(c.count).arg(Who(peer), kind));
}

} // namespace

void LogRefusal(std::int32_t peer, const QString& kind, const QString& where, const QString& text) {
    Count& c = Counts()[{peer, kind}];
    c.where = where;
    ++c.count;
    if (c.count == 1)
        GlobalFunctions::WriteErrorOut(where + u'.' + text);
    else if (PowerOfTenFrom100(c.count))
        WriteCount(peer, kind, c);
}

void ForgetPeer(std::int32_t peer) {
    auto& counts = Counts();
    for (auto it = counts.begin(); it != counts.end();) {
        if (it.key().first != peer) {
            ++it;
            continue;
        }
        // A count of 1 was logged in full and 100 as a total already; 37 still needs its total
        // written.
        if (it->count > 1 && !PowerOfTenFrom100(it->count))
            WriteCount(peer, it.key().second, *it);
        it = counts.erase(it);
    }
}

// Unlike ForgetPeer, drops the counts without writing totals.
void ForgetAllPeers() {
    Counts().clear();
}

} // namespace veld::net
