#pragma once
// The test peer's item commands of "dmt ..." (see dmpeer.h): the DM's item
// pool window and the character sheet's "Give Item Away", driven as their
// user would, and the items the copy has stored. Empty when the verb is none
// of them.

#include <QList>
#include <QStringList>

namespace veldtest {
QList<QStringList> ItemCommand(const QStringList& args);
} // namespace veldtest
