/*
 * Runs the add, edit, save, cancel and delete cycle of an editor window. Init finds the controls
 * and connects them; each click then asks m_state whether the step is allowed, and the signals
 * leave the work on the data to the window. Saving and cancelling both end in EndEditing.
 * m_shownRow remembers the row last shown, so that one selection does not raise UpdateItem twice.
 */
#include "platform/widgets/teskformmanager.h"

#include <QAbstractButton>
#include <QListWidget>
#include <QSignalBlocker>

TeskFormManager::TeskFormManager(QObject* parent) : QObject(parent) {}

void TeskFormManager::Init(QWidget* window, int /*style*/, bool /*byName*/) {
    const auto button = [&](const char* name) {
        return window->findChild<QAbstractButton*>(QString::fromLatin1(name));
    };
    m_add = button("cmdAddNew");
    m_edit = button("cmdEdit");
    m_save = button("cmdSave");
    m_cancel = button("cmdCancel");
    m_delete = button("cmdDelete");
    m_list = window->findChild<QListWidget*>(QStringLiteral("lstItems"));
    const auto hook = [&](QAbstractButton* b, void (TeskFormManager::*slot)()) {
        if (b)
            connect(b, &QAbstractButton::clicked, this, slot);
    };
    hook(m_add, &TeskFormManager::AddNewClicked);
    hook(m_edit, &TeskFormManager::EditClicked);
    hook(m_save, &TeskFormManager::SaveClicked);
    hook(m_cancel, &TeskFormManager::CancelClicked);
    hook(m_delete, &TeskFormManager::DeleteClicked);
    if (m_list) {
        // The current row and the selection change apart (a list taking the
        // focus makes its first row current without selecting it): both count.
        connect(m_list, &QListWidget::currentRowChanged, this, &TeskFormManager::SelectionChanged);
        connect(m_list, &QListWidget::itemSelectionChanged, this,
                &TeskFormManager::SelectionChanged);
    }
    RefreshButtons();
    // The window must have connected to SetState before calling Init to receive this first state.
    emit SetState(false);
}

bool TeskFormManager::HasSelection() const {
    return m_list && m_list->currentRow() >= 0 && m_list->currentItem() &&
           m_list->currentItem()->isSelected();
}

void TeskFormManager::RefreshButtons() {
    const auto e = m_state.ButtonsFor(HasSelection());
    const auto set = [](QWidget* w, bool on) {
        if (w)
            w->setEnabled(on);
    };
    set(m_add, e.addNew);
    set(m_edit, e.edit);
    set(m_save, e.save);
    set(m_cancel, e.cancel);
    set(m_delete, e.del);
    set(m_list, e.list);
}

void TeskFormManager::AddNewClicked() {
    if (!m_state.BeginAdd())
        return;
    RefreshButtons();
    emit SetState(true);
}

void TeskFormManager::EditClicked() {
    if (!m_state.BeginEdit(HasSelection()))
        return;
    RefreshButtons();
    emit SetState(true);
}

void TeskFormManager::SaveClicked() {
    if (!m_state.IsEditing())
        return;
    // Starts true, so a window that handles just the plain signals counts as having saved. A slot
    // of an Ex signal refuses by setting it to false, and must be directly connected, as the value
    // is read as soon as emit returns.
    bool ok = true;
    const bool adding = m_state.mode() == veld::FormEditState::Mode::Adding;
    // Counted before the signals: going from 4 rows to 5 selects row 4, while a save that appends
    // nothing leaves the selection alone.
    const int rowsBefore = m_list ? m_list->count() : 0;
    if (adding) {
        emit SaveNewItem();
        emit SaveNewItemEx(ok);
    } else {
        emit SaveExistingItem();
        emit SaveExistingItemEx(ok);
    }
    if (!ok)
        return; // the editor stays open with what the user typed
    if (adding && m_list && m_list->count() > rowsBefore) {
        // The entry the window appended becomes the selected one.
        const QSignalBlocker quiet(m_list);
        m_list->setCurrentRow(m_list->count() - 1);
    }
    EndEditing();
}

void TeskFormManager::CancelClicked() {
    EndEditing();
}

void TeskFormManager::EndEditing() {
    if (!m_state.Finish())
        return;
    RefreshButtons();
    emit SetState(false);
    // Not compared with m_shownRow: after a cancel the row may be the same, but the window's
    // fields can still hold the discarded typing.
    if (HasSelection()) {
        m_shownRow = m_list->currentRow();
        emit UpdateItem();
    }
}

void TeskFormManager::DeleteClicked() {
    if (!m_state.CanDelete(HasSelection()))
        return;
    emit DeleteItem();
    RefreshButtons();
}

void TeskFormManager::SelectionChanged() {
    RefreshButtons();
    // A selection made while editing must not overwrite what is being typed; EndEditing shows the
    // selected entry afterwards.
    if (m_state.IsEditing())
        return;
    if (!HasSelection()) {
        // Forgetting the row lets entry 2 be shown again when it is deselected and then selected
        // once more.
        m_shownRow = -1;
        return;
    }
    // One choice can arrive through both list signals; the second finds its row already shown.
    if (m_list->currentRow() == m_shownRow)
        return;
    m_shownRow = m_list->currentRow();
    emit UpdateItem();
}
