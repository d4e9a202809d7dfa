#include "network/linerate.h"

#include "network/messagecodes.h"

#include <algorithm>

namespace veld::net {

LineRate& LineRate::Instance() {
    static LineRate rate;
    return rate;
}

bool LineRate::Counts(const NetMessage& message) {
    return message.Code() == codes::kSendChatMsg || message.Code() == codes::kSendMsg;
}

LineRate::Verdict LineRate::Take(std::int32_t player, qsizetype chars, qint64 nowMs) {
    auto it = m_players.find(player);
    if (it == m_players.end())
        it = m_players.insert(player, {m_limits.burstLines, m_limits.burstChars, nowMs, -1});
    Allowance& a = *it;
    const double seconds = std::max<qint64>(0, nowMs - a.atMs) / 1000.0;
    a.lines = std::min(m_limits.burstLines, a.lines + seconds * m_limits.linesPerSecond);
    a.chars = std::min(m_limits.burstChars, a.chars + seconds * m_limits.charsPerSecond);
    a.atMs = std::max(a.atMs, nowMs);
    const double need = std::min(static_cast<double>(chars), m_limits.burstChars);
    if (a.lines >= 1 && a.chars >= need) {
        a.lines -= 1;
        a.chars -= need;
        return Verdict::Pass;
    }
    if (a.toldAtMs >= 0 && nowMs - a.toldAtMs < m_limits.noticeEveryMs)
        return Verdict::Refuse;
    a.toldAtMs = nowMs;
    return Verdict::RefuseAndTell;
}

} // namespace veld::net
