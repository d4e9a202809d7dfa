#pragma once
// TeskComboBox: a combo of keyed entries on QComboBox. Click is raised whenever
// an entry is made current, by the user's pick or from code (SetListIndex,
// SelItemByKey, SetText), also when it was current already; Change whenever the
// shown text changes, typed or set. Adding entries makes none current, and a
// combo that takes typing shows ListIndex -1 while its text is not the current
// entry's.

#include "platform/keyedlistcontrol.h"

#include <QComboBox>

class TeskComboBox : public QComboBox, public veld::KeyedComboList {
    Q_OBJECT
public:
    // Typing is prevented until SetPreventTyping(false).
    explicit TeskComboBox(QWidget* parent = nullptr);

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

    // The shown text. Setting it types it into a combo that takes typing;
    // otherwise it makes the first entry with exactly that text current (none
    // when no entry has it).
    QString Text() const;
    void SetText(const QString& text);

    // Prevented: only listed entries can be chosen. Allowed: text may be typed,
    // and Enter never adds it as an entry.
    void SetPreventTyping(bool on);

signals:
    void Click();
    void Change();

private:
    bool validIndex(int index) const { return index >= 0 && index < count(); }
};
