#pragma once
// Basic's keyed Collection: items in insertion order, found by a key compared
// without regard to letter case. Adding a key twice raises an error (457), as
// the registries rely on.

#include "platform/errors.h"

#include <QHash>
#include <QString>
#include <utility>
#include <vector>

namespace veld {

// A key in the form keys are compared in: case-folded. Keys are mostly plain
// ASCII (file and node names), where folding is lower-casing A-Z, done here at
// once instead of looking up every character.
inline QString FoldCase(const QString& key) {
    QString folded = key;
    char16_t* c = nullptr;
    for (qsizetype i = 0; i < key.size(); ++i) {
        const char16_t ch = key[i].unicode();
        if (ch >= 0x80)
            return key.toCaseFolded();
        if (ch >= u'A' && ch <= u'Z') {
            if (!c)
                c = reinterpret_cast<char16_t*>(folded.data()); // the copy, detached once
            c[i] = static_cast<char16_t>(ch + (u'a' - u'A'));
        }
    }
    return folded;
}

template <typename T> class KeyedCollection {
public:
    void Add(T item, const QString& key) {
        const QString k = FoldCase(key);
        // One look-up: the slot of a new key is made, that of a known one found.
        const qsizetype before = m_index.size();
        size_t& slot = m_index[k];
        if (m_index.size() == before)
            throw VeldError(
                457, QStringLiteral(
                         "This key is already associated with an element of this collection"));
        try {
            m_items.emplace_back(key, std::move(item));
        } catch (...) {
            m_index.remove(k);
            throw;
        }
        slot = m_items.size() - 1;
    }
    bool Exists(const QString& key) const { return m_index.contains(FoldCase(key)); }
    // The item with that key; raises "Invalid procedure call" (5) when absent.
    T& Item(const QString& key) {
        const auto it = m_index.constFind(FoldCase(key));
        if (it == m_index.constEnd())
            throw VeldError(kErrInvalidCall, QStringLiteral("Invalid procedure call or argument"));
        return m_items[*it].second;
    }
    const T& Item(const QString& key) const {
        return const_cast<KeyedCollection*>(this)->Item(key);
    }
    T* Find(const QString& key) {
        const auto it = m_index.constFind(FoldCase(key));
        return it == m_index.constEnd() ? nullptr : &m_items[*it].second;
    }
    // 1-based, as Basic counts.
    T& At(int index) { return m_items.at(static_cast<size_t>(index - 1)).second; }
    const QString& KeyAt(int index) const {
        return m_items.at(static_cast<size_t>(index - 1)).first;
    }
    bool Remove(const QString& key) {
        const auto it = m_index.constFind(FoldCase(key));
        if (it == m_index.constEnd())
            return false;
        m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(*it));
        reindex();
        return true;
    }
    void Clear() {
        m_items.clear();
        m_index.clear();
    }
    int Count() const { return static_cast<int>(m_items.size()); }
    // Room for that many items without growing.
    void Reserve(int count) {
        m_items.reserve(static_cast<size_t>(count));
        m_index.reserve(count);
    }

    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    void reindex() {
        m_index.clear();
        for (size_t i = 0; i < m_items.size(); ++i)
            m_index.insert(FoldCase(m_items[i].first), i);
    }
    std::vector<std::pair<QString, T>> m_items;
    QHash<QString, size_t> m_index;
};

} // namespace veld
