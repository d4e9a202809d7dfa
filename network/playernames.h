#pragma once
// The names players join a session with. Every copy lists each player by his
// name, so the host lets a name in only when it can be told apart and shown on
// one line: not empty, without control characters or line breaks, and not the
// name of a player already in the session, letter case and surrounding blanks
// aside. The joiner's copy is told why it was refused.

#include "network/netmessage.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace veld::net {

// Why a name is refused; the number travels in the host's refusal.
enum class NameRefusal : std::int32_t {
    None = 0,
    Taken = 1,
    Empty = 2,
    ControlCharacter = 3,
};

// Why the host refuses that name beside the players already there.
NameRefusal CheckJoiningName(const QString& name, const NetPlayerList& players);
// The number of the player already there under that name (letter case and
// surrounding blanks aside); nothing when none is.
std::optional<std::int32_t> HolderOfName(const QString& name, const NetPlayerList& players);
// What the joiner's copy shows when the host refused its name (any number).
QString NameRefusalText(std::int32_t refusal, const QString& name);

} // namespace veld::net
