/*
 * Moves between viewing and one open add or edit, refusing a step that does not fit the current
 * mode.
 */
#include "platform/formeditstate.h"

namespace veld {

bool FormEditState::BeginAdd() {
    if (IsEditing())
        return false;
    m_mode = Mode::Adding;
    return true;
}

bool FormEditState::BeginEdit(bool hasSelection) {
    if (IsEditing() || !hasSelection)
        return false;
    m_mode = Mode::Editing;
    return true;
}

bool FormEditState::Finish() {
    if (!IsEditing())
        return false;
    m_mode = Mode::Viewing;
    return true;
}

FormEditState::Enables FormEditState::ButtonsFor(bool hasSelection) const {
    // Values follow the order of Enables: while editing, just save and cancel are on.
    if (IsEditing())
        return {false, false, true, true, false, false};
    return {true, hasSelection, false, false, hasSelection, true};
}

} // namespace veld
