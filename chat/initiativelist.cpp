/*
 * Holds the entries in one sorted vector with at most one entry per key. Both rules rest on Set,
 * which removes the key's earlier entry and then inserts at the sorted place; HandOver is put
 * together from Remove, Set and SetChecked. An index from IndexOfKey or Set holds only until the
 * entries next change.
 */
#include "chat/initiativelist.h"

#include <algorithm>

namespace veld::combat {

QString InitiativeText(int initiative) {
    // The list shows two characters for the usual d10 results; a larger value
    // keeps every digit, so that 105 never reads as 5.
    if (initiative >= 0 && initiative < 10)
        return u'0' + QString::number(initiative);
    return QString::number(initiative);
}

QString EntryText(int initiative, const QString& name) {
    return InitiativeText(initiative) + QStringLiteral(" - ") + name;
}

QString InitiativeEntry::Text() const {
    return EntryText(initiative, name);
}

namespace {

bool Before(const InitiativeEntry& a, const InitiativeEntry& b) {
    if (a.initiative != b.initiative)
        return a.initiative < b.initiative;
    // Names that differ only in letter case count as equal here, so arrival decides their order.
    return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
}

} // namespace

int InitiativeList::IndexOfKey(const QString& key) const {
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].key == key)
            return static_cast<int>(i);
    return -1;
}

int InitiativeList::Set(const QString& key, int initiative, const QString& name) {
    // Removing first keeps the key unique and lets a new roll move the entry; the old mark goes
    // with it.
    Remove(key);
    InitiativeEntry entry{key, initiative, name, false};
    // upper_bound finds the place after all equal entries: with 03, 07 and 12 in the list, another
    // 07 of the same name goes to index 2.
    const auto at = std::upper_bound(m_entries.begin(), m_entries.end(), entry, Before);
    return static_cast<int>(m_entries.insert(at, std::move(entry)) - m_entries.begin());
}

bool InitiativeList::Remove(const QString& key) {
    const int index = IndexOfKey(key);
    if (index < 0)
        return false;
    m_entries.erase(m_entries.begin() + index);
    return true;
}

bool InitiativeList::HandOver(const QString& from, const QString& to, const QString& name) {
    const int index = IndexOfKey(from);
    if (index < 0)
        return false;
    // A copy, not a reference, because Remove erases the element before its values are used.
    const InitiativeEntry was = m_entries[static_cast<size_t>(index)];
    Remove(from);
    // An entry that `to` already had is replaced here as well.
    Set(to, was.initiative, name);
    SetChecked(to, was.checked);
    return true;
}

bool InitiativeList::SetChecked(const QString& key, bool checked) {
    const int index = IndexOfKey(key);
    if (index < 0)
        return false;
    m_entries[static_cast<size_t>(index)].checked = checked;
    return true;
}

bool InitiativeList::Checked(const QString& key) const {
    const int index = IndexOfKey(key);
    // A key without an entry counts as unmarked.
    return index >= 0 && m_entries[static_cast<size_t>(index)].checked;
}

} // namespace veld::combat
