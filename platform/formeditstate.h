#pragma once
// The add/edit controller's states without a widget: viewing the selected
// entry, adding a new one, or editing the selected one; which of its five
// buttons and its list are usable in each.

namespace veld {

class FormEditState {
public:
    enum class Mode { Viewing, Adding, Editing };

    Mode mode() const { return m_mode; }
    bool IsEditing() const { return m_mode != Mode::Viewing; }

    // Each answers false (nothing changes) when the step does not apply now.
    bool BeginAdd();
    bool BeginEdit(bool hasSelection);
    bool Finish(); // a successful save or a cancel
    bool CanDelete(bool hasSelection) const { return !IsEditing() && hasSelection; }

    struct Enables {
        bool addNew, edit, save, cancel, del, list;
    };
    Enables ButtonsFor(bool hasSelection) const;

private:
    Mode m_mode = Mode::Viewing;
};

} // namespace veld
