/*
 * Keeps each pair at one position in two parallel lists, which Add and Remove change together.
 * Look-ups scan from the front. Keys are unique whatever their letter case, while items may
 * repeat.
 */
#include "platform/teskkeyedlist.h"
#include "platform/errors.h"

qsizetype TeskKeyedList::indexOfKey(const QString& key) const {
    // Letter case is compared character by character, so equal keys have
    // equal lengths: the length rules most keys out at once.
    for (qsizetype i = 0; i < m_keys.size(); ++i)
        if (m_keys[i].size() == key.size() && m_keys[i].compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TeskKeyedList::Add(const QString& item, const QString& key) {
    // Checked before either list grows, so a refused Add changes nothing.
    if (indexOfKey(key) >= 0)
        veld::RaiseError(QStringLiteral("Key <%1> is already in the list").arg(key),
                         QStringLiteral("TeskKeyedList.Add"));
    m_items << item;
    m_keys << key;
}

bool TeskKeyedList::HasKey(const QString& key) const {
    return indexOfKey(key) >= 0;
}

QString TeskKeyedList::Item(const QString& key) const {
    const qsizetype i = indexOfKey(key);
    if (i < 0)
        veld::RaiseError(QStringLiteral("Key <%1> is not in the list").arg(key),
                         QStringLiteral("TeskKeyedList.Item"));
    return m_items[i];
}

QString TeskKeyedList::KeyOf(const QString& item) const {
    // With the same item under several keys the earliest wins: after adding "x" with key "a" and
    // then with "b", KeyOf("x") gives "a".
    const qsizetype i = m_items.indexOf(item);
    if (i < 0)
        veld::RaiseError(QStringLiteral("Item <%1> is not in the list").arg(item),
                         QStringLiteral("TeskKeyedList.KeyOf"));
    return m_keys[i];
}

void TeskKeyedList::Remove(const QString& key) {
    const qsizetype i = indexOfKey(key);
    if (i < 0)
        veld::RaiseError(QStringLiteral("Key <%1> is not in the list").arg(key),
                         QStringLiteral("TeskKeyedList.Remove"));
    // Both removals use the same position; later pairs move down one and stay matched.
    m_items.removeAt(i);
    m_keys.removeAt(i);
}
