#pragma once
// The protocol's catalog: for every code the names of its values in wire
// order, who may send it, whether the sender's own copy handles it, and its
// handler. The dispatcher is built from this list alone.

#include "network/messagevalues.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace veld::msg {

// Who may send a code; checked on messages from other copies.
enum class SenderRule {
    Anyone,
    NamedPlayer,     // the value "player" names the sender
    DM,              // only the current DM
    DMOrHost,        // the current DM, or the host re-sending the open maps (also to open
                     // them for a joining player)
    CharacterOwner,  // the value "owner" is the sender, who owns the character
    MinionOwner,     // the minion's owner, the DM, or anyone for a new minion
    CharacterKiller, // the character's owner (for a minion also the DM)
    MinionKiller,    // the minion's owner or the DM
    ItemGiver,       // the DM as "The DM", or a player giving as his own character
    DMClaim,         // the value "player" names the sender, and nobody else is DM
    DMRelease,       // the value "player" names the sender, who is the DM (or nobody is)
    Speaker,         // the sender's own character or minion (the DM: any minion); an
                     // empty speaker only from the DM or the host
    IMSender,        // the value "from" is the sender's own character or minion
    Attacker,        // the DM, or the attacker's owner; attacker and target exist
    TokenMover,      // a player who may handle the battle-map token: its owner or the DM
    InitiativeOwner, // the sender's own character or minion (the DM: any minion); the
                     // monsters' entry (empty GUID) only from the DM
};

enum class HandledOn { All, Others };

using Handler = void (*)(const MessageValues&);

struct CatalogEntry {
    QString code;
    QStringList values; // names, in wire order; their count is the value count
    SenderRule sender;
    HandledOn handledOn;
    Handler handler;
};

const std::vector<CatalogEntry>& Catalog();
// The entry whose code equals the text exactly, or nullptr.
const CatalogEntry* FindEntry(const QString& code);
// Why a message from another copy is refused, or nothing when it is accepted.
std::optional<QString> RefusalReason(const CatalogEntry& entry, const MessageValues& values);

} // namespace veld::msg
