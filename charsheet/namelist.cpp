#include "charsheet/namelist.h"

namespace charsheet {

QStringList NameListEntries(const QString& list) {
    QStringList entries = list.split(kNameListMarker);
    entries.removeLast(); // the text after the last marker is no entry
    return entries;
}

bool HasEntry(const QString& list, const QString& name) {
    return NameListEntries(list).contains(name);
}

QString AddEntry(const QString& list, const QString& name) {
    return list + name + kNameListMarker;
}

QString RemoveEntry(const QString& list, const QString& name) {
    QString out;
    for (const QString& entry : NameListEntries(list))
        if (entry != name)
            out += entry + kNameListMarker;
    // Text after the last marker (not a whole entry) is kept as it was.
    return out + list.mid(list.lastIndexOf(kNameListMarker) < 0
                              ? 0
                              : list.lastIndexOf(kNameListMarker) + kNameListMarker.size());
}

bool HasGroup(const QString& groups, const QString& group) {
    QString text = groups;
    text.replace(kNameListMarker, QStringLiteral(","));
    for (const QString& part : text.split(u','))
        if (part.trimmed() == group)
            return true;
    return false;
}

} // namespace charsheet
