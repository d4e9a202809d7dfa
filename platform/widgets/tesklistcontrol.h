#pragma once
// TeskListControl: a list of keyed entries on QListWidget, plain or with a
// check box per entry (Style 1), optionally kept in the order of its texts and
// optionally highlighting several entries at a time.
//
// Click is raised when the current entry changes, by the user or from code
// (SetListIndex, SelItemByKey), also when code or a click makes the current
// entry current again; in a list that highlights several entries, when the
// highlighting changes. ItemCheck(index) is raised after a check mark changed,
// by a click, by the keyboard or from code; a click on a check box makes that
// entry current first. Adding, removing and clearing raise nothing.

#include "platform/keyedlistcontrol.h"

#include <QListWidget>

class TeskListControl : public QListWidget, public veld::KeyedCheckList {
    Q_OBJECT
public:
    explicit TeskListControl(QWidget* parent = nullptr);

    void AddItemWithKey(const QString& text, const QString& key) override;
    void RemoveItem(int index) override;
    void Clear() override;

    int ListCount() const override;
    int IndexOfKey(const QString& key) const override;
    QString ItemKey(int index) const override;
    QString List(int index) const override;
    void SetList(int index, const QString& text) override;

    int ListIndex() const override;
    void SetListIndex(int index) override;

    // Style 1: the check mark; otherwise whether the entry is highlighted.
    bool Selected(int index) const override;
    void SetSelected(int index, bool on) override;
    int SelCount() const override;

    // 0 plain, 1 a check box per entry. Marks are kept while the boxes are hidden.
    int Style() const { return m_style; }
    void SetStyle(int style);
    // New entries go in the order of the texts (letter case ignored), after equal ones.
    bool Sorted() const { return m_sorted; }
    void SetSorted(bool on) { m_sorted = on; }
    // 0 one entry, 1 several by clicking, 2 several with Shift and Ctrl.
    int MultiSelect() const { return m_multiSelect; }
    void SetMultiSelect(int mode);

signals:
    void Click();
    void DblClick();
    void ItemCheck(int index);
    void KeyDown(int keyCode, int shift);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void onItemChanged(QListWidgetItem* item);
    void showCheckBox(QListWidgetItem& item) const;
    int insertRow(const QString& text) const;
    bool checkStyle() const { return m_style == 1; }
    bool validIndex(int index) const { return index >= 0 && index < count(); }

    int m_style = 0;
    bool m_sorted = false;
    int m_multiSelect = 0;
    bool m_quiet = false;      // changes made here raise their own events, or none
    int m_currentAtPress = -1; // for a click on the entry that was current already
    bool m_markingFromCode = false;
};
