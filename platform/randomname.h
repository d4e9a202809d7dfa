#pragma once
// A random person's name for new characters, minions and the name generator,
// drawn from the program's random source (so tests can fix it) out of our own
// lists of given names and family names.

#include <QString>
#include <QStringList>

namespace TeskUtility {

// A given name, followed by a blank and a family name when bFullName is set.
QString RandomName(bool bFullName);

const QStringList& GivenNames();
const QStringList& FamilyNames();

} // namespace TeskUtility
