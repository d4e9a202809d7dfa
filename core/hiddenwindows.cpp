/*
 * Hides windows that stay loaded, lists them in a menu and brings them back. The registered menu
 * pointer is the only state kept here; the entries themselves live in the menu and refer to
 * windows by object name, which is looked up in the window registry. UnHideMe carries out one
 * entry, and UnHideForm and UnHideByName call it for the entries that match a name. ShowAgain goes
 * the other way: it starts from a window and frees the entries that no longer stand for a hidden
 * one.
 */
#include "core/hiddenwindows.h"

#include "platform/errors.h"
#include "platform/teskutility.h"
#include "platform/trap.h"
#include "platform/windowregistry.h"

namespace veld {
namespace {
// The pointer is not owned, so the main window has to clear it before its menu is destroyed.
HiddenWindowsMenu*& menuSlot() {
    static HiddenWindowsMenu* menu = nullptr;
    return menu;
}

// For callers that cannot work without a menu; the dereference relies on RaiseError not returning.
// ShowAgain accepts a missing menu and reads the pointer itself.
HiddenWindowsMenu& requireMenu(const QString& source) {
    HiddenWindowsMenu* menu = menuSlot();
    if (!menu)
        RaiseError(QStringLiteral("The main window is not loaded"), source);
    return *menu;
}

bool anyEntryListed(const HiddenWindowsMenu& menu) {
    for (int i = kFirstHiddenWindowEntry; i < menu.EntryCount(); ++i)
        if (!menu.GetEntry(i).tag.isEmpty())
            return true;
    return false;
}
} // namespace

void SetHiddenWindowsMenu(HiddenWindowsMenu* menu) {
    menuSlot() = menu;
}

HiddenWindowsMenu* CurrentHiddenWindowsMenu() {
    return menuSlot();
}

} // namespace veld

namespace GlobalFunctions {

void HideMe(QObject* window, const QString& caption) {
    veld::Trap(QStringLiteral("GlobalFunctions.HideMe"), [&] {
        auto& menu = veld::requireMenu(QStringLiteral("Veldmoran.GlobalFunctions.HideMe"));
        if (!window)
            veld::RaiseError(QStringLiteral("No window to hide"),
                             QStringLiteral("Veldmoran.GlobalFunctions.HideMe"));
        // The last free entry is reused; the walk does not stop at the first.
        int slot = -1;
        // With entries 2 and 4 free out of five, entry 4 is taken. The walk starts at 0, so the
        // two fixed entries need a caption to be passed over.
        for (int i = 0; i < menu.EntryCount(); ++i)
            if (menu.GetEntry(i).caption.isEmpty())
                slot = i;
        if (slot < 0) {
            // AddEntry appends at the old count, so the index is taken before the call.
            slot = menu.EntryCount();
            menu.AddEntry();
        }
        // The caption must not be empty, or the entry would count as free and be overwritten by
        // the next window hidden.
        menu.SetEntry(slot, {caption, window->objectName(), true});
        veld::SetFormVisible(window, false);
        menu.SetMenuVisible(true);
    });
}

void UnHideMe(qint16 index) {
    veld::Trap(QStringLiteral("GlobalFunctions.UnHideMe"), [&] {
        auto& menu = veld::requireMenu(QStringLiteral("Veldmoran.GlobalFunctions.UnHideMe"));
        if (index < 0 || index >= menu.EntryCount())
            veld::RaiseError(QStringLiteral("No hidden-windows entry <%1>").arg(index),
                             QStringLiteral("Veldmoran.GlobalFunctions.UnHideMe"));
        // This is a copy, so the name stays usable after the entry has been cleared.
        const auto entry = menu.GetEntry(index);
        // "Show All" is recognised by its caption and not by its index, so a window listed under
        // that same caption would bring back everything.
        const bool showAll = entry.caption == veld::kShowAllCaption;
        for (QObject* window : veld::WindowRegistry::Instance().Forms())
            if (showAll || window->objectName() == entry.tag)
                veld::SetFormVisible(window, true);
        if (showAll) {
            menu.SetMenuVisible(false);
            // Clearing keeps the entry count, and the fixed entries below this index stay as they
            // are.
            for (int i = veld::kFirstHiddenWindowEntry; i < menu.EntryCount(); ++i)
                menu.SetEntry(i, {});
        } else {
            menu.SetEntry(index, {});
            if (!veld::anyEntryListed(menu))
                menu.SetMenuVisible(false);
        }
    });
}

bool UnHideForm(const QString& name) {
    bool listed = false;
    veld::Trap(QStringLiteral("GlobalFunctions.UnHideForm"), [&] {
        if (!TeskUtility::IsFormLoaded(name))
            return;
        auto& menu = veld::requireMenu(QStringLiteral("Veldmoran.GlobalFunctions.UnHideForm"));
        // Several entries may list the same name, so the loop goes on after a match. UnHideMe
        // clears entries without removing them, which keeps the indexes valid.
        for (int i = veld::kFirstHiddenWindowEntry; i < menu.EntryCount(); ++i)
            if (menu.GetEntry(i).tag == name) {
                UnHideMe(static_cast<qint16>(i));
                listed = true;
            }
    });
    return listed;
}

void UnHideByName(const QString& name) {
    veld::Trap(QStringLiteral("GlobalFunctions.UnHideByName"), [&] {
        if (!TeskUtility::IsFormLoaded(name))
            return;
        auto& menu = veld::requireMenu(QStringLiteral("Veldmoran.GlobalFunctions.UnHideByName"));
        for (int i = veld::kFirstHiddenWindowEntry; i < menu.EntryCount(); ++i)
            if (menu.GetEntry(i).tag == name)
                UnHideMe(static_cast<qint16>(i));
        // This also reaches windows that were hidden without being listed.
        for (QObject* window : veld::WindowRegistry::Instance().FindAll(name))
            veld::SetFormVisible(window, true);
    });
}

void ShowAgain(QObject* window) {
    veld::Trap(QStringLiteral("GlobalFunctions.ShowAgain"), [&] {
        if (!window)
            return;
        veld::SetFormVisible(window, true);
        const QString name = window->objectName();
        // One window of the name that is still hidden keeps the entries. Objects without a
        // "visible" property do not count as hidden.
        for (QObject* other : veld::WindowRegistry::Instance().FindAll(name))
            if (other->property("visible").isValid() && !other->property("visible").toBool())
                return;
        veld::HiddenWindowsMenu* menu = veld::CurrentHiddenWindowsMenu();
        if (!menu)
            return;
        for (int i = veld::kFirstHiddenWindowEntry; i < menu->EntryCount(); ++i)
            if (menu->GetEntry(i).tag == name)
                menu->SetEntry(i, {});
        if (!veld::anyEntryListed(*menu))
            menu->SetMenuVisible(false);
    });
}

} // namespace GlobalFunctions
