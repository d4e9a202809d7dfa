#pragma once
// A list of (item, key) text pairs; keys compare without regard to letter case.

#include <QString>
#include <QStringList>

class TeskKeyedList {
public:
    // Raises an error when the key is already present.
    void Add(const QString& item, const QString& key);
    // The item stored with that key; raises an error when absent.
    QString Item(const QString& key) const;
    // The key stored with that item (exact text); raises an error when absent.
    QString KeyOf(const QString& item) const;
    bool HasKey(const QString& key) const;
    // The item is stored (exact text).
    bool Contains(const QString& item) const { return m_items.contains(item); }
    // Removes the pair of that key; raises an error when absent.
    void Remove(const QString& key);
    int Count() const { return static_cast<int>(m_items.size()); }
    const QStringList& Items() const { return m_items; }
    const QStringList& Keys() const { return m_keys; }

private:
    qsizetype indexOfKey(const QString& key) const;
    QStringList m_items;
    QStringList m_keys;
};
