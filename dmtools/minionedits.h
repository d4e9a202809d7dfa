#pragma once
// What the minions window does to minions, without its widgets: a new minion,
// a copy with the next free number, a kill, and a field edit. Creating,
// copying and killing are only messages; every copy, this one included,
// registers or removes on receipt. An edit is written here first, then sent.

#include <QString>
#include <memory>

class clsCharacter;

namespace veld::dm {

// The copy's name: the source's name without its trailing digits, followed by
// the first number no other minion (any owner) has with that base.
QString CopyName(const QString& sourceName, const QString& copyGUID);

// A new minion of this player with a random name, sent (not registered here).
void AddNewMinion();
// A copy of the minion (record fields only, no items or notes) under a new
// GUID and the next free name, sent; the owner stays the source's.
void CopyMinion(const clsCharacter& source);
void KillMinion(const QString& guid);
// Writes the value into the named field and sends the minion's record
// without items; a new name or picture is then shown in this copy's lists.
void StatsChanged(clsCharacter& minion, const QString& tag, const QString& value);
// Sends the minion's record without items (after a font or colour choice).
void SendMinion(const clsCharacter& minion);

} // namespace veld::dm
