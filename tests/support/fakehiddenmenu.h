#pragma once
// The main window's "Show Windows" menu as a plain list, for tests of windows
// that hide themselves and are shown again from it.

#include "core/hiddenwindows.h"

#include <vector>

class FakeHiddenWindowsMenu : public veld::HiddenWindowsMenu {
public:
    FakeHiddenWindowsMenu() {
        entries = {{veld::kShowAllCaption, {}, true}, {QStringLiteral("-"), {}, true}};
    }
    int EntryCount() const override { return static_cast<int>(entries.size()); }
    Entry GetEntry(int index) const override { return entries.at(index); }
    void SetEntry(int index, const Entry& entry) override { entries.at(index) = entry; }
    void AddEntry() override { entries.push_back({}); }
    void SetMenuVisible(bool visible) override { menuVisible = visible; }

    std::vector<Entry> entries;
    bool menuVisible = false;
};
