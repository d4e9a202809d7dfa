#pragma once
// The list of character classes; the program keeps one, g_oClasses, filled by
// Init from table Classes.

#include "platform/database.h"
#include "platform/keyedcollection.h"
#include "refdata/clsclass.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class clsClasses {
public:
    // Appends a class keyed with its id (the class editor's new classes).
    void AddClass(std::shared_ptr<clsClass> oClass);
    // Drops the class with that id (the class editor's deleted classes).
    void RemoveClass(std::int32_t nClassID);
    // Fills a list control: clear (unless the control keeps its entries), then
    // one entry per class with its name and its id as key text.
    struct ListTarget {
        std::function<void()> clear; // empty for a control that keeps its entries
        std::function<void(const QString& text, const QString& key)> addItemWithKey;
    };
    void PopulateWithList(const ListTarget& target) const;
    // Replaces the list with every row of Classes.
    void Init(const veld::ConnectionPtr& dbVLD);
    // The class with that id added last, or none.
    std::shared_ptr<clsClass> GetClassByID(std::int32_t nClassID) const;

    int Count() const { return static_cast<int>(m_entries.size()); }
    const std::shared_ptr<clsClass>& At(int index) const { return m_entries.at(index - 1).second; }

private:
    // In order of adding; Init's entries carry no key, AddClass's their id text.
    std::vector<std::pair<QString, std::shared_ptr<clsClass>>> m_entries;
};

extern clsClasses g_oClasses;
