#pragma once
// A keyed manager of the elements of a button control array: the first key
// asked for gets element 0, each further new key the next element, loaded when
// the array has none left. A new manager hands the array's elements out again
// from element 0, so a rebuild reuses the buttons of the one before.

#include <QHash>
#include <QPushButton>
#include <functional>
#include <vector>

class TeskControlArray {
public:
    using Loader = std::function<QPushButton*(int index)>;
    TeskControlArray(std::vector<QPushButton*>& elements, Loader load)
        : m_elements(elements), m_load(std::move(load)) {}

    // The element of that key, handing out (or loading) the next one the first
    // time the key is asked for.
    QPushButton* Item(const QString& key) {
        if (const auto found = m_keys.constFind(key); found != m_keys.constEnd())
            return m_elements[static_cast<size_t>(*found)];
        const int index = static_cast<int>(m_keys.size());
        if (index >= static_cast<int>(m_elements.size()))
            m_elements.push_back(m_load(index));
        m_keys.insert(key, index);
        return m_elements[static_cast<size_t>(index)];
    }
    // The element of a key handed out, or nullptr.
    QPushButton* Find(const QString& key) const {
        const auto found = m_keys.constFind(key);
        return found == m_keys.constEnd() ? nullptr : m_elements[static_cast<size_t>(*found)];
    }
    int Index(const QString& key) const { return m_keys.value(key, -1); }
    int Count() const { return static_cast<int>(m_keys.size()); }

private:
    std::vector<QPushButton*>& m_elements;
    Loader m_load;
    QHash<QString, int> m_keys;
};
