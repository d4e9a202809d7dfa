#pragma once
// The host's view of the file transfers between two clients. It relays a file
// frame only within a transfer that its sender offered to that target and the
// target accepted, and of the file's bytes only as much as the transfer's
// window allows (the sender waits for acknowledgements beyond it). Whatever it
// refuses is dropped on arrival, so a sender's flood costs the sender's own
// connection and never fills the target's.

#include "network/netframe.h"

#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <tuple>

namespace veld::net {

class FileRelayGate {
public:
    // Why this frame (stamped with its sender's number) may not be relayed to
    // its target, or nothing when it may; an accepted frame moves the
    // transfer's state on.
    std::optional<QString> Refusal(const Frame& frame);
    // A player left: every transfer he sends or receives is forgotten.
    void PlayerGone(std::int32_t number);
    void Reset() { m_transfers.clear(); }
    // Transfers known (tests).
    int Count() const { return static_cast<int>(m_transfers.size()); }

private:
    struct Transfer {
        bool accepted = false;
        bool doneSent = false;
        qint64 relayed = 0; // file bytes relayed so far
        qint64 acked = 0;   // file bytes the target acknowledged
    };
    // Sender, target, transfer id.
    using Key = std::tuple<std::int32_t, std::int32_t, QString>;

    std::optional<QString> offer(const Key& key);
    std::optional<QString> chunk(Transfer& t, const Frame& frame);

    std::map<Key, Transfer> m_transfers;
};

} // namespace veld::net
