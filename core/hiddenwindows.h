#pragma once
// The "Show Windows" menu of the main window: shared windows that must stay
// loaded hide themselves instead of closing and are listed there, to be brought
// back one by one or all at once. The menu's entries are reached through
// HiddenWindowsMenu, which the main window provides; a window is known by its
// name alone, so every loaded window of that name counts as the listed one.

#include <QObject>
#include <QString>

namespace veld {

// Entry 0 is "Show All", entry 1 the separator; entries from 2 on list hidden
// windows and are cleared and reused, never removed.
class HiddenWindowsMenu {
public:
    struct Entry {
        QString caption; // "" marks a free entry
        QString tag;     // the hidden window's name; "" on a free entry
        bool visible = false;
    };

    virtual ~HiddenWindowsMenu() = default;
    virtual int EntryCount() const = 0;
    virtual Entry GetEntry(int index) const = 0;
    virtual void SetEntry(int index, const Entry& entry) = 0;
    // Appends a free entry at index EntryCount().
    virtual void AddEntry() = 0;
    // The top-level menu "Show Windows" itself.
    virtual void SetMenuVisible(bool visible) = 0;
};

inline constexpr int kFirstHiddenWindowEntry = 2;
inline const QString kShowAllCaption = QStringLiteral("Show All");

// The main window registers its menu while it exists (nullptr clears it).
void SetHiddenWindowsMenu(HiddenWindowsMenu* menu);
HiddenWindowsMenu* CurrentHiddenWindowsMenu();

} // namespace veld

namespace GlobalFunctions {

// Hides the window (it stays loaded) and lists it under the caption.
void HideMe(QObject* window, const QString& caption);
// Carries out the entry: shows the windows it names ("Show All": every loaded
// window) and frees it ("Show All": frees every entry).
void UnHideMe(qint16 index);
// True when an entry listed a loaded window of that name; those entries are
// carried out.
bool UnHideForm(const QString& name);
// Carries out every entry naming a loaded window of that name, then shows every
// loaded window of that name, listed or not.
void UnHideByName(const QString& name);
// Shows the window; once no loaded window of its name stays hidden, the
// entries listing that name are freed, so no entry outlives what it hid.
void ShowAgain(QObject* window);

} // namespace GlobalFunctions
