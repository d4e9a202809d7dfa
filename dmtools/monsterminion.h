#pragma once
// A minion made from one row of the "Monster Manual" reference table: the
// common back end of the reference browser's "add as minion", the CREATEMINION
// macro function and the monsters a combat map places. Widget-free; the only
// question it may ask (unreadable damage dice) goes through the dialog service.

#include "characters/clscharacter.h"

#include <QString>
#include <memory>

namespace GlobalFunctions {

// Makes the monster named sMonsterName (exactly as in the table's "Creature"
// column, case included) a minion of the local player, registers it on this
// copy only (it sends nothing: the caller sends the record with the state it
// chooses), and returns it; nothing when the monster is not found or an error
// occurred (the trap logs and reports it). A blank sNewName
// takes the table's name. bUseDefaultDamage: an unreadable damage cell becomes
// 1D6+1 without asking; otherwise the user is asked for dice text.
std::shared_ptr<clsCharacter> CreateMonsterousMinion(const QString& sMonsterName,
                                                     const QString& sNewName,
                                                     bool bUseDefaultDamage);

// The same, shown to the players and sent to every other copy at once: the
// reference browser's and the CREATEMINION function's monsters.
std::shared_ptr<clsCharacter> CreateSharedMonster(const QString& sMonsterName,
                                                  const QString& sNewName, bool bUseDefaultDamage);

} // namespace GlobalFunctions
