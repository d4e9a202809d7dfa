#pragma once
// frmSpellCasting "Spell Casting": casts spells as the talking character of one
// chat room. The window is bound to the room, not to a character: whoever
// talks in the room when a button is pressed is the caster. A room opens at
// most one (OpenSpellCasting); closing the room closes it.

#include "core/windowinterfaces.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <cstdint>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TeskComboBox;
class TeskListControl;

namespace veld::chat {
class ScriptRoom;
}

class frmSpellCasting : public QWidget,
                        public veld::SpellCastingWindow,
                        public veld::SpellPointsDisplay {
    Q_OBJECT
public:
    explicit frmSpellCasting(QWidget* parent = nullptr);
    ~frmSpellCasting() override;

    // The list's columns: Lvl, Typ, #, Name, Macro.
    enum Column { kLevel, kType, kMemorised, kName, kMacro };

    QGroupBox* Frame1;
    TeskComboBox* cboFilters;
    TeskComboBox* cboSpellLevel;
    QCheckBox* chkMage;
    QCheckBox* chkPriest;
    QPushButton* cmdSearch;
    QTreeWidget* lvwSpells;
    QGroupBox* Frame2;
    TeskListControl* lstTargetList; // lstTarget
    QLineEdit* txtTarget;
    QGroupBox* Frame3;
    QCheckBox* chkRemoveFromMemory;
    QCheckBox* chkAutoSend;
    QPushButton* cmdCast;
    QLabel* lblCurrentSpellPoints;
    QLabel* lblAfterCastingSpellPoints;
    QPushButton* cmdDone;

    // Binds the window to the room and fills it for the room's talking character.
    void DisplayMe(veld::chat::ScriptRoom& oChatRoom);
    // The room the window casts in; nullptr once the room is gone.
    veld::chat::ScriptRoom* m_oChatRoom() const;

    void cmdSearch_Click();
    void lvwSpells_Click();
    void lvwSpells_ColumnClick(int column);
    void cmdCast_Click();
    // The list's sort column (0 "Lvl" … 4 "Macro"), always ascending.
    int SortKey() const { return m_nSortKey; }
    // The keys of the selected entries, in list order.
    QStringList SelectedKeys() const;
    int SpellSelCount() const;
    // The entry with that key, or nullptr.
    QTreeWidgetItem* EntryByKey(const QString& key) const;

    // veld::SpellPointsDisplay
    void UpdateSpellPoints() override;
    // veld::SpellCastingWindow
    veld::KeyedList& lstTarget() override;
    std::optional<QString> ChatRoomNameBound() const override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Unload();
    void SetSortKey(int column);
    void AddEntry(const QStringList& columns, const QString& key);
    QString TargetTextNow() const;

    veld::chat::ScriptRoom* m_room = nullptr;
    QPointer<QObject> m_roomAlive; // the room's window, to know when it is gone
    int m_nSortKey = 3;
};

namespace veld {
// The room's Cast button: brings the room's spell casting window forward, or
// opens a new one for the room.
void OpenSpellCasting(chat::ScriptRoom& room);
} // namespace veld
