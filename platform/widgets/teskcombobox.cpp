/*
 * Puts a keyed-list interface on QComboBox, with the combo's own model as the store, so no second
 * list has to be kept in step. Click comes from the user's picks and from SetListIndex, while
 * Change follows currentTextChanged. Where QComboBox would choose an entry by itself, its signals
 * are blocked and the choice is undone.
 */
#include "platform/widgets/teskcombobox.h"

#include "platform/widgets/keyedentries.h"

#include <QSignalBlocker>

TeskComboBox::TeskComboBox(QWidget* parent) : QComboBox(parent) {
    setInsertPolicy(QComboBox::NoInsert);
    // QComboBox emits activated for the user's picks but not for setCurrentIndex, so the Click
    // that SetListIndex raises is not doubled.
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            emit Click();
    });
    connect(this, &QComboBox::currentTextChanged, this, &TeskComboBox::Change);
}

void TeskComboBox::AddItemWithKey(const QString& text, const QString& key) {
    if (count() > 0) {
        addItem(text, key);
        return;
    }
    // QComboBox makes the first entry of an empty combo current; ours keeps none.
    const QSignalBlocker quiet(this);
    addItem(text, key);
    setCurrentIndex(-1);
}

void TeskComboBox::RemoveItem(int index) {
    if (!validIndex(index))
        return;
    // The current entry survives: removing entry 1 while 3 is current leaves the same entry
    // current, now at index 2.
    if (index != currentIndex()) {
        removeItem(index);
        return;
    }
    // QComboBox would make a neighbour current; ours keeps none.
    const QString shown = currentText();
    {
        const QSignalBlocker quiet(this);
        removeItem(index);
        setCurrentIndex(-1);
    }
    // The block above swallowed the text change, so Change is raised here, if there was a text to
    // lose.
    if (!shown.isEmpty())
        emit Change();
}

void TeskComboBox::Clear() {
    clear();
}

int TeskComboBox::ListCount() const {
    return count();
}

int TeskComboBox::IndexOfKey(const QString& key) const {
    return veld::RowOfKey(*model(), key);
}

QString TeskComboBox::ItemKey(int index) const {
    return veld::KeyOfRow(*model(), index);
}

QString TeskComboBox::List(int index) const {
    return validIndex(index) ? itemText(index) : QString();
}

void TeskComboBox::SetList(int index, const QString& text) {
    if (validIndex(index))
        setItemText(index, text);
}

int TeskComboBox::ListIndex() const {
    const int index = currentIndex();
    // With "Red" current at 2 and "Redd" typed over it, currentIndex() is still 2 but the answer
    // is -1.
    if (index >= 0 && isEditable() && currentText() != itemText(index))
        return -1; // text typed over the entry
    return index;
}

void TeskComboBox::SetListIndex(int index) {
    if (!validIndex(index)) {
        setCurrentIndex(-1);
        return;
    }
    setCurrentIndex(index);
    if (isEditable())
        setEditText(itemText(index)); // also over text typed on the same entry
    emit Click();
}

QString TeskComboBox::Text() const {
    return currentText();
}

void TeskComboBox::SetText(const QString& text) {
    if (isEditable())
        setEditText(text);
    else
        SetListIndex(findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void TeskComboBox::SetPreventTyping(bool on) {
    setEditable(!on);
    // Has to come after setEditable(true), which creates the line edit together with a completer.
    if (!on)
        setCompleter(nullptr); // no completion the user did not type
}
