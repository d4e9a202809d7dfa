#pragma once
// A player's proof that a copy asking for his name is his own. The host gives
// each player a random token with his number; his copy keeps it (in memory,
// for this run of the program) and shows it again in the hello of a later
// join to the same host under the same name. Only that copy may then take the
// name from a link that still seems to stand; anyone else waits until that
// link is really dead. A token is a secret: it is never logged or shown.

#include <QString>

namespace veld::net {

// A new token: 128 random bits from the system's source, as hex digits.
QString NewRejoinToken();
// Do the two tokens match? An empty token matches nothing. The comparison
// takes as long whatever the texts hold.
bool SameRejoinToken(const QString& given, const QString& kept);

// The copy's side: the token a host gave the player of that name, kept for
// the next join to that host (host and port as the copy connects to them).
void KeepRejoinToken(const QString& host, quint16 port, const QString& name, const QString& token);
// The token kept for that host and name; empty when there is none.
QString RejoinTokenFor(const QString& host, quint16 port, const QString& name);

} // namespace veld::net
