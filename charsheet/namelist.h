#pragma once
// The NameList text format of a character's non-weapon proficiencies and
// languages and of a class's proficiency groups: each entry followed by "<S>".
// Entries are compared whole, so a name never counts as present because it is
// part of a longer entry.

#include <QString>
#include <QStringList>

namespace charsheet {

inline const QString kNameListMarker = QStringLiteral("<S>");

// The entries of a NameList in order (the empty text is the empty list).
QStringList NameListEntries(const QString& list);
// True when one entry of the list equals the name.
bool HasEntry(const QString& list, const QString& name);
// The list with the name appended as one more entry.
QString AddEntry(const QString& list, const QString& name);
// The list without any entry equal to the name; other entries stay whole.
QString RemoveEntry(const QString& list, const QString& name);
// A class's group list, as a NameList or as the comma list the schema's own
// classes hold: true when one of its groups is the named one.
bool HasGroup(const QString& groups, const QString& group);

} // namespace charsheet
