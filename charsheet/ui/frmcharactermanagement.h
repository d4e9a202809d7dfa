#pragma once
// "Load Or Unload Characters": every character stored in the local player's
// database as a check list. A checked entry is one the player holds in the
// game; Done loads the newly checked ones (announcing each to every copy) and
// unloads the unchecked ones by message; the Delete key deletes the current
// entry's character after a confirmation.

#include <QWidget>
#include <cstdint>
#include <memory>

class QLabel;
class QPushButton;
class TeskListControl;
class clsCharacter;
class clsPlayer;

class frmCharacterManagement : public QWidget {
    Q_OBJECT

public:
    explicit frmCharacterManagement(QWidget* parent = nullptr);
    ~frmCharacterManagement() override;

    // Lists the stored characters for the player and shows the window.
    void DisplayMe(const std::shared_ptr<clsPlayer>& oPlayer);

    void cmdDone_Click();
    void lstCharacters_KeyDown(int keyCode, int shift);

    TeskListControl* lstCharacters = nullptr;
    QPushButton* cmdDone = nullptr;
    QLabel* lblNoCharacters = nullptr;
    QPushButton* cmdAddCharacter = nullptr;

signals:
    // The player has no stored character and asked to create one.
    void AddCharacterRequested();

private:
    // The held character of that id, or one loaded from the database for its
    // name and GUID only.
    std::shared_ptr<clsCharacter> CharacterOfEntry(std::int32_t id) const;
    void ShowEmptyState();

    std::shared_ptr<clsPlayer> m_oPlayer;
};

namespace veld {
inline const QString kFrmCharacterManagement = QStringLiteral("frmCharacterManagement");
// The open management window, or a new one (it deletes itself when closed).
frmCharacterManagement* CharacterManagementWindow();
} // namespace veld
