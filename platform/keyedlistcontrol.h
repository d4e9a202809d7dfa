#pragma once
// What code asks of the keyed list and combo controls: entries of display text
// and key, in order, found by key, with one current entry. The widget controls
// (TeskListControl, TeskComboBox) implement these, so models fill and change a
// window's lists without seeing a widget.
//
// Keys are GUIDs, numbers and names, compared as whole texts, letter case
// included. Indexes count from 0; an index outside the list reads as nothing
// ("" or False) and writing through it changes nothing.

#include <QString>

namespace veld {

// A list of keyed entries with a current entry (TeskListControl, TeskComboBox).
// Making an entry current raises the control's Click, from code as from the
// user, also when that entry was current already.
class KeyedList {
public:
    virtual ~KeyedList() = default;

    // Appends an entry (a sorted list puts it in the order of the texts).
    virtual void AddItemWithKey(const QString& text, const QString& key) = 0;
    // Appends an entry with the empty key.
    virtual void AddItem(const QString& text) { AddItemWithKey(text, QString()); }
    // Removes the entry with that key; nothing when there is none. True when an
    // entry was removed. Removing the current entry leaves none current.
    virtual bool RemoveItemByKeyIfFound(const QString& key) {
        const int index = IndexOfKey(key);
        if (index >= 0)
            RemoveItem(index);
        return index >= 0;
    }
    virtual void RemoveItem(int index) = 0;
    virtual void Clear() = 0;

    virtual int ListCount() const = 0;
    // -1 when no entry has that key; the first entry with the key otherwise.
    virtual int IndexOfKey(const QString& key) const = 0;
    bool ContainsKey(const QString& key) const { return IndexOfKey(key) >= 0; }
    bool IsInListBoxKey(const QString& key) const { return ContainsKey(key); }
    virtual QString ItemKey(int index) const = 0;
    // The text of entry index; setting it keeps the entry's place and key.
    virtual QString List(int index) const = 0;
    virtual void SetList(int index, const QString& text) = 0;

    // The current entry's index, -1 when none.
    virtual int ListIndex() const = 0;
    // Makes that entry current; -1 or an index outside the list leaves none.
    virtual void SetListIndex(int index) = 0;
    // "" when no entry is current.
    virtual QString GetCurrentSelectedItemsKey() const { return ItemKey(ListIndex()); }
    // Makes the entry with that key current; a key no entry has changes nothing
    // and raises nothing.
    virtual void SelItemByKey(const QString& key) {
        if (const int index = IndexOfKey(key); index >= 0)
            SetListIndex(index);
    }
};

// A keyed combo (TeskComboBox).
class KeyedComboList : public KeyedList {
public:
    // Changes that entry's text, keeping its place and key.
    virtual void SetTextByKey(const QString& key, const QString& text) {
        SetList(IndexOfKey(key), text);
    }
};

// A keyed list whose entries carry a mark (TeskListControl): the check mark in
// check-box style, otherwise the highlight of the entry. A changed check mark
// raises ItemCheck, from code as from the user.
class KeyedCheckList : public KeyedList {
public:
    virtual bool Selected(int index) const = 0;
    virtual void SetSelected(int index, bool on) = 0;
    // The mark of the entry with that key; False (and nothing set) when none has it.
    virtual bool SelectedByKey(const QString& key) const { return Selected(IndexOfKey(key)); }
    virtual void SetSelectedByKey(const QString& key, bool on) { SetSelected(IndexOfKey(key), on); }
    // The number of marked entries.
    virtual int SelCount() const = 0;
    // The key of the current entry.
    QString SelectedKey() const { return GetCurrentSelectedItemsKey(); }
};

} // namespace veld
