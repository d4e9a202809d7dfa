#pragma once
// The names players join a session with. Every copy lists each player by his
// name, so the host lets a name in only when it can be told apart and shown on
// one line: not empty; without control characters, line breaks, or invisible
// and formatting characters (Unicode's format category: zero-width spaces and
// joiners, soft hyphens, byte order marks, the bidirectional overrides that
// turn a list line around); not starting with a combining mark, which would
// sit on the list's number; and not the name of a player already in the
// session, letter case, surrounding blanks, accents and look-alike letters aside (two
// names are alike when Unicode's confusable skeletons, as ICU's spoof checker
// makes them, are equal). The joiner's copy is told why it was refused.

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
// The number of the player already there under that name or one alike
// (letter case, surrounding blanks and look-alike letters aside); nothing when
// none is.
std::optional<std::int32_t> HolderOfName(const QString& name, const NetPlayerList& players);
// What the joiner's copy shows when the host refused its name (any number).
QString NameRefusalText(std::int32_t refusal, const QString& name);

} // namespace veld::net
