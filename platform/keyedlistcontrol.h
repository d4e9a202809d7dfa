#pragma once
// What code outside a window asks of its keyed list and combo controls: entries
// of display text and key, found by key. The widget controls (TeskListControl,
// TeskComboBox) implement these, so models fill and change a window's lists
// without seeing a widget.

#include <QString>

namespace veld {

// A list of keyed entries (TeskListControl, TeskComboBox).
class KeyedList {
public:
    virtual ~KeyedList() = default;
    virtual void AddItemWithKey(const QString& text, const QString& key) = 0;
    // Removes the entry with that key; nothing when there is none. True when an
    // entry was removed.
    virtual bool RemoveItemByKeyIfFound(const QString& key) = 0;
    virtual void Clear() = 0;
};

// A keyed list with one selected entry (TeskComboBox).
class KeyedComboList : public KeyedList {
public:
    // "" when nothing is selected.
    virtual QString GetCurrentSelectedItemsKey() const = 0;
    virtual void SelItemByKey(const QString& key) = 0;
    virtual int ListCount() const = 0;
    virtual void SetListIndex(int index) = 0;
    // Changes that entry's text, keeping its place and key.
    virtual void SetTextByKey(const QString& key, const QString& text) = 0;
};

} // namespace veld
