#pragma once
// The add/edit controller of an editor window: it finds the window's buttons
// cmdAddNew, cmdEdit, cmdSave, cmdCancel, cmdDelete and its list lstItems by
// name, keeps their enabled states, and raises events for the window to do
// the work:
//   SetState(true) when adding or editing begins, SetState(false) when it ends;
//   UpdateItem when the selected entry is to be shown (after a selection, a
//   save or a cancel; only while an entry is selected);
//   SaveNewItem / SaveNewItemEx(ok) on Save while adding, SaveExistingItem /
//   SaveExistingItemEx(ok) while editing: the Ex forms let the window refuse,
//   which keeps the editor open;
//   DeleteItem on Delete with an entry selected; the window removes the entry.
// The window's own click code (Add New's) runs before the controller's when it
// is connected before Init.

#include "platform/formeditstate.h"

#include <QObject>
#include <QPointer>

class QAbstractButton;
class QListWidget;
class QWidget;

class TeskFormManager : public QObject {
    Q_OBJECT
public:
    explicit TeskFormManager(QObject* parent = nullptr);

    // Binds to the window's controls; the two further arguments of the original
    // (a style and "find by name") are kept for its callers.
    void Init(QWidget* window, int style = 0, bool byName = true);

    bool IsEditing() const { return m_state.IsEditing(); }
    veld::FormEditState::Mode Mode() const { return m_state.mode(); }
    // Re-reads the selection into the buttons (after the window changed the list).
    void RefreshButtons();

signals:
    void SetState(bool bNewStateOfItem);
    void UpdateItem();
    void SaveNewItem();
    void SaveNewItemEx(bool& bSaveWasSuccessfull);
    void SaveExistingItem();
    void SaveExistingItemEx(bool& bSaveWasSuccessfull);
    void DeleteItem();

private:
    void AddNewClicked();
    void EditClicked();
    void SaveClicked();
    void CancelClicked();
    void DeleteClicked();
    void SelectionChanged();
    void EndEditing();
    bool HasSelection() const;

    veld::FormEditState m_state;
    QPointer<QAbstractButton> m_add, m_edit, m_save, m_cancel, m_delete;
    QPointer<QListWidget> m_list;
    int m_shownRow = -1; // the entry UpdateItem last showed
};
