#pragma once
// An in-memory keyed list or combo for tests of code that fills windows' lists:
// it keeps its entries and selection and writes every change, prefixed with its
// name, to a log shared by the fakes of a test (so tests can check the order in
// which windows were reached).

#include "platform/keyedlistcontrol.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <vector>

namespace veldtest {

class FakeKeyedList : public veld::KeyedComboList {
public:
    struct Entry {
        QString text;
        QString key;
    };

    FakeKeyedList(QString name, QStringList* log) : m_name(std::move(name)), m_log(log) {}

    void AddItemWithKey(const QString& text, const QString& key) override {
        entries.push_back({text, key});
        note(QStringLiteral("add ") + key);
    }
    bool RemoveItemByKeyIfFound(const QString& key) override {
        const auto it = find(key);
        if (it == entries.end())
            return false;
        const int index = static_cast<int>(it - entries.begin());
        entries.erase(it);
        if (selected == index)
            selected = -1;
        else if (selected > index)
            --selected;
        note(QStringLiteral("remove ") + key);
        return true;
    }
    void Clear() override {
        entries.clear();
        selected = -1;
        note(QStringLiteral("clear"));
    }
    QString GetCurrentSelectedItemsKey() const override {
        return selected >= 0 ? entries[static_cast<size_t>(selected)].key : QString();
    }
    void SelItemByKey(const QString& key) override {
        const auto it = find(key);
        if (it != entries.end())
            selected = static_cast<int>(it - entries.begin());
        note(QStringLiteral("select ") + key);
    }
    int ListCount() const override { return static_cast<int>(entries.size()); }
    void SetListIndex(int index) override {
        selected = index;
        note(QStringLiteral("index %1").arg(index));
    }
    void SetTextByKey(const QString& key, const QString& text) override {
        const auto it = find(key);
        if (it != entries.end())
            it->text = text;
        note(QStringLiteral("text ") + key);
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
    int selected = -1;

private:
    std::vector<Entry>::iterator find(const QString& key) {
        return std::find_if(entries.begin(), entries.end(),
                            [&](const Entry& e) { return e.key == key; });
    }
    std::vector<Entry>::const_iterator find(const QString& key) const {
        return const_cast<FakeKeyedList*>(this)->find(key);
    }
    void note(const QString& what) {
        if (m_log)
            m_log->append(m_name + u' ' + what);
    }

    QString m_name;
    QStringList* m_log;
};

} // namespace veldtest
