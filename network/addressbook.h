#pragma once
// The address book file Address.BOK in the program folder: one record a line,
// three quoted fields (name, IPv4 address, "Y" or "N" for a host). The list
// shows each entry as one fixed-width line, from which every operation takes
// the fields back.

#include <QString>
#include <QStringList>

namespace veld::addressbook {

inline const QString kFileName = QStringLiteral("Address.BOK");

struct Entry {
    QString name;
    QString address;
    QString hostFlag; // "Y" or "N"
};

// A new entry from what was typed: the four address parts joined by "." and
// trimmed, the name trimmed and cut to the 20 characters the list line holds;
// a double quote, which the file cannot hold, is dropped from both.
Entry NewEntry(const QString& name, const QStringList& addressParts, bool host);

// frmAddressBook.AssembleString: the trimmed name padded to 20, the host flag,
// three blanks, the trimmed address padded to 15.
QString AssembleString(const QString& name, const QString& address, const QString& hostFlag);
// The fields of a list line: name the first 20 characters, the flag the 21st,
// the address the last 15, each trimmed.
Entry FromListLine(const QString& line);

// The file in the program folder, found without regard to letter case; ""
// when there is none.
QString ExistingFile();
// The entries of the file as list lines, in file order (none without a file).
QStringList ReadListLines();
// Appends one record, creating the file when it is missing. The file is
// replaced whole; false when it could not be, the user told (a box).
bool Append(const Entry& entry);
// Rewrites the file with these list lines' entries, in order; as Append.
bool Rewrite(const QStringList& listLines);

} // namespace veld::addressbook
