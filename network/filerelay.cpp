/*
 * Judges each file frame passing between two players: Refusal returns the reason to stop it, or
 * nothing to let it through. It keeps one entry per transfer, made by an offer, opened by an
 * answer of "1", moved on by chunks and acknowledgements, and removed by a refusal, a cancel, the
 * finish or a player's leaving. A refused frame leaves the entries unchanged.
 */
#include "network/filerelay.h"

#include "network/fileops.h"
#include "network/filetransfers.h"

#include <algorithm>

namespace veld::net {
namespace {

// A sender keeps at most a window of unacknowledged bytes per recipient and
// stops only once it is full, so one chunk may pass it.
constexpr qint64 kMaxInFlight = FileTransfers::kWindowBytes + FileTransfers::kChunkBytes;

} // namespace

std::optional<QString> FileRelayGate::Refusal(const Frame& frame) {
    const QString& op = frame.code;
    // A frame without values yields an empty id here and is refused below.
    const QString& id = frame.values.value(0);
    if (id.isEmpty() || id.size() > fileop::kMaxIdLength)
        return QStringLiteral("no transfer id");
    if (op != fileop::kChunk && !frame.data.isEmpty())
        return QStringLiteral("file bytes outside a chunk");
    // Frames from the sending side name the transfer as (sender, target);
    // the receiving side's answers as (target, sender).
    const Key forward{frame.number, frame.target, id};
    // If player 2 offers to player 5, a chunk from 2 is found under forward (2, 5, id), and the
    // acknowledgement from 5 under backward, again (2, 5, id).
    const Key backward{frame.target, frame.number, id};
    if (op == fileop::kOffer)
        return offer(forward);
    const bool fromSender = op == fileop::kChunk || op == fileop::kDone;
    const bool eitherSide = op == fileop::kCancel;
    if (!fromSender && !eitherSide && op != fileop::kAnswer && op != fileop::kAck &&
        op != fileop::kFinished)
        return QStringLiteral("an unknown operation");
    // Either side may cancel, so a cancel is looked up as the recipient's first and then as the
    // sender's.
    auto it = m_transfers.find(fromSender ? forward : backward);
    if (eitherSide && it == m_transfers.end())
        it = m_transfers.find(forward);
    if (it == m_transfers.end())
        return QStringLiteral("no transfer was offered between these players");
    Transfer& t = it->second;
    if (op == fileop::kCancel || op == fileop::kFinished) {
        m_transfers.erase(it);
        return std::nullopt;
    }
    if (op == fileop::kAnswer) {
        if (t.accepted)
            return QStringLiteral("the transfer was answered already");
        // Any answer but "1" declines and drops the entry, so the same id may be offered again.
        if (frame.values.value(1) == QStringLiteral("1"))
            t.accepted = true;
        else
            m_transfers.erase(it);
        return std::nullopt;
    }
    if (!t.accepted)
        return QStringLiteral("the transfer was not accepted");
    if (op == fileop::kChunk)
        return chunk(t, frame);
    if (op == fileop::kAck) {
        bool ok = false;
        const qint64 written = frame.values.value(1).toLongLong(&ok);
        // Acknowledgements are running totals: with 2000 acknowledged and 5000 relayed, 2000 to
        // 5000 pass.
        if (!ok || written < t.acked || written > t.relayed)
            return QStringLiteral("an acknowledgement of bytes never relayed");
        t.acked = written;
        return std::nullopt;
    }
    // done
    if (t.doneSent)
        return QStringLiteral("the transfer was closed already");
    // Stops further chunks, but the entry stays so that the last acknowledgements still pass.
    t.doneSent = true;
    return std::nullopt;
}

std::optional<QString> FileRelayGate::offer(const Key& key) {
    const auto& [sender, target, id] = key;
    if (sender == target || m_transfers.count(key))
        return QStringLiteral("the transfer was offered already");
    // Accepted transfers do not count, nor do offers to other players.
    const auto waiting = std::count_if(m_transfers.begin(), m_transfers.end(), [&](const auto& e) {
        return std::get<0>(e.first) == sender && std::get<1>(e.first) == target &&
               !e.second.accepted;
    });
    if (waiting >= FileTransfers::kMaxPendingOffers)
        return QStringLiteral("too many offers wait for an answer");
    m_transfers.emplace(key, Transfer{});
    return std::nullopt;
}

std::optional<QString> FileRelayGate::chunk(Transfer& t, const Frame& frame) {
    bool ok = false;
    const qint64 offset = frame.values.value(1).toLongLong(&ok);
    const qint64 size = frame.data.size();
    // Each chunk must start where the last one ended, so gaps and repeats are refused.
    if (t.doneSent || !ok || offset != t.relayed || size == 0 || size > FileTransfers::kChunkBytes)
        return QStringLiteral("a chunk out of order");
    if (t.relayed + size - t.acked > kMaxInFlight)
        return QStringLiteral("a chunk beyond the transfer's window");
    t.relayed += size;
    return std::nullopt;
}

void FileRelayGate::PlayerGone(std::int32_t number) {
    for (auto it = m_transfers.begin(); it != m_transfers.end();) {
        const auto& [sender, target, id] = it->first;
        // erase returns the next entry, so the loop stays valid while removing.
        it = sender == number || target == number ? m_transfers.erase(it) : std::next(it);
    }
}

} // namespace veld::net
