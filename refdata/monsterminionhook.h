#pragma once
// How the reference browser turns a row of the monster table into a minion:
// the dungeon master's tools make the minion (its statistics from the monster
// table, its registration, the question for damage that is not in dice form).
// They install the maker here; until they do, the browser says it cannot.

#include <QString>
#include <functional>

namespace veld {

// sMonster: the monster's name in the monster table; sName: the minion's name
// ("" for the monster's own); the flag is passed through to the maker.
using MonsterMinionMaker =
    std::function<void(const QString& sMonster, const QString& sName, bool bFlag)>;

MonsterMinionMaker& MonsterMinionHook();

} // namespace veld
