/*
 * One template keeps the entries in a vector together with the index of the current one, over
 * whichever control interface it is given; two small classes add what only a combo list or a check
 * list has. Row numbers are checked before an entry is touched, so a bad one gives an empty answer
 * or changes no entry. Tests may also read or set the public fields directly, which writes nothing
 * to the log.
 */
#pragma once
// In-memory keyed lists and combos for tests of code that fills windows' lists:
// they keep their entries, marks and current entry and write every change,
// prefixed with their name, to a log shared by the fakes of a test (so tests
// can check the order in which windows were reached).

#include "platform/keyedlistcontrol.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <vector>

namespace veldtest {

// The members every keyed control has, over the interface Base.
template <typename Base> class FakeKeyed : public Base {
public:
    // The mark is separate from the current entry: several entries can be marked while one at most
    // is current.
    struct Entry {
        QString text;
        QString key;
        bool marked = false;
    };

    // The log is not owned and must outlive the fake; with a null log nothing is written.
    FakeKeyed(QString name, QStringList* log) : m_name(std::move(name)), m_log(log) {}

    // A key already present is not refused; lookups by key then find the first entry that has it.
    // Adding leaves the current entry as it was.
    void AddItemWithKey(const QString& text, const QString& key) override {
        entries.push_back({text, key});
        note(QStringLiteral("add ") + key);
    }
    // An unknown key leaves no line in the log, so a "remove" line means that an entry really
    // went.
    bool RemoveItemByKeyIfFound(const QString& key) override {
        const int index = IndexOfKey(key);
        if (index < 0)
            return false;
        erase(index);
        note(QStringLiteral("remove ") + key);
        return true;
    }
    void RemoveItem(int index) override {
        if (!valid(index))
            return;
        erase(index);
        note(QStringLiteral("remove #%1").arg(index));
    }
    void Clear() override {
        entries.clear();
        selected = -1;
        note(QStringLiteral("clear"));
    }
    int ListCount() const override { return static_cast<int>(entries.size()); }
    int IndexOfKey(const QString& key) const override {
        const auto it = std::find_if(entries.begin(), entries.end(),
                                     [&](const Entry& e) { return e.key == key; });
        return it == entries.end() ? -1 : static_cast<int>(it - entries.begin());
    }
    QString ItemKey(int index) const override { return valid(index) ? at(index).key : QString(); }
    QString List(int index) const override { return valid(index) ? at(index).text : QString(); }
    // Logged even when the row does not exist, unlike RemoveItem.
    void SetList(int index, const QString& text) override {
        if (valid(index))
            at(index).text = text;
        note(QStringLiteral("text #%1").arg(index));
    }
    int ListIndex() const override { return selected; }
    // The log gets the index asked for, not the one kept: 7 on a list of three rows leaves no
    // current entry and logs "index 7".
    void SetListIndex(int index) override {
        selected = valid(index) ? index : -1;
        note(QStringLiteral("index %1").arg(index));
    }
    // An unknown key keeps the current entry, but the call is still logged.
    void SelItemByKey(const QString& key) override {
        const int index = IndexOfKey(key);
        if (index >= 0)
            selected = index;
        note(QStringLiteral("select ") + key);
    }

    QStringList Keys() const {
        QStringList out;
        for (const Entry& e : entries)
            out << e.key;
        return out;
    }
    QStringList Texts() const {
        QStringList out;
        for (const Entry& e : entries)
            out << e.text;
        return out;
    }

    std::vector<Entry> entries;
    // -1 means that no entry is current.
    int selected = -1;

protected:
    bool valid(int index) const { return index >= 0 && index < ListCount(); }
    Entry& at(int index) { return entries[static_cast<size_t>(index)]; }
    const Entry& at(int index) const { return entries[static_cast<size_t>(index)]; }
    // A fake named "chat" that adds key K1 writes "chat add K1".
    void note(const QString& what) {
        if (m_log)
            m_log->append(m_name + u' ' + what);
    }

private:
    // Keeps the current index on the same entry: with 3 current, erasing row 1 makes it 2, erasing
    // row 3 makes it -1, and erasing row 5 leaves it. The index must be valid, which the callers
    // make sure of.
    void erase(int index) {
        entries.erase(entries.begin() + index);
        if (selected == index)
            selected = -1;
        else if (selected > index)
            --selected;
    }

    QString m_name;
    QStringList* m_log;
};

class FakeKeyedList : public FakeKeyed<veld::KeyedComboList> {
public:
    using FakeKeyed::FakeKeyed;
    // The log line names the key here, where SetList writes the row number.
    void SetTextByKey(const QString& key, const QString& text) override {
        const int index = IndexOfKey(key);
        if (index >= 0)
            at(index).text = text;
        note(QStringLiteral("text ") + key);
    }
};

class FakeKeyedCheckList : public FakeKeyed<veld::KeyedCheckList> {
public:
    using FakeKeyed::FakeKeyed;
    bool Selected(int index) const override { return valid(index) && at(index).marked; }
    // Marking does not move the current entry. The state is logged as a number: marking row 2
    // writes "mark #2 1", unmarking it "mark #2 0".
    void SetSelected(int index, bool on) override {
        if (valid(index))
            at(index).marked = on;
        note(QStringLiteral("mark #%1 %2").arg(index).arg(on));
    }
    int SelCount() const override {
        return static_cast<int>(
            std::count_if(entries.begin(), entries.end(), [](const Entry& e) { return e.marked; }));
    }
};

} // namespace veldtest
