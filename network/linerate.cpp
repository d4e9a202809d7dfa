/*
 * Keeps a token bucket per player and message kind. Take refills the bucket for the time passed
 * since atMs, then either charges one message, and for lines the characters too, or refuses and
 * charges nothing. KindOf picks the kind from the message code and AllowedFor the matching limits,
 * so changed limits apply from the next Take.
 */
#include "network/linerate.h"

#include "network/messagecodes.h"

#include <algorithm>

namespace veld::net {

LineRate& LineRate::Instance() {
    static LineRate rate;
    return rate;
}

LineRate::Kind LineRate::KindOf(const NetMessage& message) {
    const QString& code = message.Code();
    if (code == codes::kSendChatMsg || code == codes::kSendMsg)
        return Kind::Line;
    if (code == codes::kUpdateBMDraw || code == codes::kDelBMDraw)
        return Kind::Drawing;
    return Kind::Other;
}

LineRate::Allowed LineRate::AllowedFor(Kind kind) const {
    switch (kind) {
    case Kind::Line:
        return {m_limits.burstLines, m_limits.linesPerSecond};
    case Kind::Drawing:
        return {m_limits.burstDrawings, m_limits.drawingsPerSecond};
    case Kind::Other:
        break;
    }
    return {m_limits.burstMessages, m_limits.messagesPerSecond};
}

LineRate::Verdict LineRate::Take(std::int32_t player, Kind kind, qsizetype chars, qint64 nowMs) {
    const bool line = kind == Kind::Line;
    const auto [burst, perSecond] = AllowedFor(kind);
    QHash<std::int32_t, Allowance>& players = m_players[static_cast<int>(kind)];
    auto it = players.find(player);
    if (it == players.end())
        it = players.insert(player, {burst, m_limits.burstChars, nowMs, -1});
    Allowance& a = *it;
    const double seconds = std::max<qint64>(0, nowMs - a.atMs) / 1000.0;
    // With the default line limits, an empty allowance holds 25 lines after 2.5 s and is full at
    // 100 after 10 s.
    a.count = std::min(burst, a.count + seconds * perSecond);
    a.chars = std::min(m_limits.burstChars, a.chars + seconds * m_limits.charsPerSecond);
    // A time older than atMs neither refills nor moves atMs back, so no span is credited twice.
    a.atMs = std::max(a.atMs, nowMs);
    // Capped, since a line longer than burstChars could otherwise never pass.
    const double need = line ? std::min(static_cast<double>(chars), m_limits.burstChars) : 0;
    if (a.count >= 1 && a.chars >= need) {
        a.count -= 1;
        a.chars -= need;
        a.toldAtMs = -1; // the next refusal is told again
        return Verdict::Pass;
    }
    if (a.toldAtMs >= 0 && nowMs - a.toldAtMs < m_limits.noticeEveryMs)
        return Verdict::Refuse;
    a.toldAtMs = nowMs;
    return Verdict::RefuseAndTell;
}

} // namespace veld::net
