#pragma once
// frmEditEmotes ("Emote Editing"): edits Emotes.ini. Each opening reads the file
// into the window's slots; edits live there until Save writes the file anew
// and reloads the emote table everywhere on this copy.

#include "emotes_macros/emotefile.h"

#include <QWidget>
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class TeskListControl;

class frmEditEmotes : public QWidget {
    Q_OBJECT

public:
    explicit frmEditEmotes(QWidget* parent = nullptr);
    ~frmEditEmotes() override;

    TeskListControl* lstEmotes = nullptr;
    QLabel* Label4 = nullptr; // "Loading...."
    QLineEdit* txtComment = nullptr;
    QLineEdit* txtSearch = nullptr;
    QLineEdit* txtReplace = nullptr;
    QPushButton* cmdOpen = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdCancel = nullptr;

    void cmdAdd_Click();
    void cmdDelete_Click();
    void cmdOpen_Click();
    void cmdSave_Click();
    void cmdCancel_Click();

    // The slots in use (tests read what an edit stored).
    int EntryCount() const { return m_nEntryCount; }
    const veld::emotes::EmoteEntry& Entry(int slot) const { return m_aEntries.at(slot); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void Form_Load();
    void lstEmotes_Click();
    void SaveNewEmote();

    std::array<veld::emotes::EmoteEntry, veld::emotes::kEmoteSlots> m_aEntries;
    int m_nEntryCount = 0;
    bool m_bLoading = false;
    // Records of the file beyond the slots: not shown, written back unchanged.
    std::vector<veld::emotes::EmoteEntry> m_overflow;
};

namespace veld {
// The main window's "Manage Emotes...": the one editor, opened or brought forward.
frmEditEmotes* OpenEmoteEditor();
} // namespace veld
