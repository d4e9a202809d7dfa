#pragma once
// The keyed manager of a window's repeated elements (tokens, labels, dots): an
// element is bound to a key, freed elements are reused for new keys, and the
// index of an element stays as long as it is bound.

#include <QString>
#include <vector>

namespace veld::bm {

template <typename Element> class KeyedElements {
public:
    // The element's index for the key; a new key takes the first free element
    // or a new one.
    int Item(const QString& key) {
        if (const int found = IndexOf(key); found >= 0)
            return found;
        for (int i = 0; i < Count(); ++i)
            if (m_slots[static_cast<size_t>(i)].key.isEmpty()) {
                m_slots[static_cast<size_t>(i)] = Slot{key, Element{}};
                return i;
            }
        m_slots.push_back(Slot{key, Element{}});
        return Count() - 1;
    }
    int IndexOf(const QString& key) const {
        if (key.isEmpty())
            return -1;
        for (int i = 0; i < Count(); ++i)
            if (m_slots[static_cast<size_t>(i)].key == key)
                return i;
        return -1;
    }
    QString KeyOf(int index) const {
        return index >= 0 && index < Count() ? m_slots[static_cast<size_t>(index)].key : QString();
    }
    bool InUse(int index) const { return !KeyOf(index).isEmpty(); }
    void Release(int index) {
        if (index >= 0 && index < Count())
            m_slots[static_cast<size_t>(index)] = Slot{};
    }
    int Count() const { return static_cast<int>(m_slots.size()); }
    Element& operator[](int index) { return m_slots[static_cast<size_t>(index)].element; }
    const Element& operator[](int index) const {
        return m_slots[static_cast<size_t>(index)].element;
    }
    void Clear() { m_slots.clear(); }

private:
    struct Slot {
        QString key;
        Element element;
    };
    std::vector<Slot> m_slots;
};

} // namespace veld::bm
