#pragma once
// The main window: a strip of title and menu bar from which every tool window
// opens. The network state and the DM box enable its items, it lists the
// windows that hid themselves, and closing it runs the program's stop sequence.

#include "core/hiddenwindows.h"
#include "mainwindow/menustates.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <functional>

class QAction;
class QMenu;

class frmMain : public QMainWindow, public veld::HiddenWindowsMenu, public veld::MainMenuStates {
    Q_OBJECT

public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // A menu item by its name (a submenu by its menu action); nullptr when
    // there is no such item. The hidden-windows items are mnuHiddenWindow(i).
    QAction* Menu(const QString& name) const;
    // Every named item in menu order.
    QStringList MenuNames() const;
    QAction* mnuHiddenWindow(int index) const;
    QAction* mnuWindows() const;

    // Ends the program after the stop sequence: atOnce when a window cancelled
    // its unload and no further event may run. Tests replace it.
    std::function<void(bool atOnce)> EndProgram;

    // The chat-room counter: 0 at load, raised by each Create Chat Room.
    int m_nChatRoomCount = 0;

    void mnuHiddenWindow_Click(qint16 index);
    void mnuExit_Click();
    void mnuConnect_Click();
    void mnuADND_OverlandMaps_Click();
    void mnuADND_EditClasses_Click();
    void mnuLoadBM_Click();
    // Opens a new chat room named after the player and the count.
    void mnuCreateChat_Click();
    void mnuAddCharacter_Click();
    void mnuManageChars_Click();
    void mnuADND_PlayerToCharMap_Click();
    void mnuLoadLog_Click();
    void mnuVerChanges_Click();
    void mnuAbout_Click();
    void mnuDisconnect_Click();
    void mnuNameFont_Click();
    void mnuSelectSuppressFont_Click();
    void mnuNameColor_Click();
    void mnuSelectSuppressColor_Click();
    // The check mark has been inverted by the click: the setting follows it.
    void mnuSupressFonts_Click();
    void mnuSupressColor_Click();
    void mnuAdvancedOptions_Click();
    void mnuAutoGenNames_Click();
    void mnuADND_DiceCalculator_Click();

    // veld::HiddenWindowsMenu
    int EntryCount() const override;
    Entry GetEntry(int index) const override;
    void SetEntry(int index, const Entry& entry) override;
    void AddEntry() override;
    void SetMenuVisible(bool visible) override;

    // veld::MainMenuStates
    void NetworkStateChanged(int networkState, bool dmBoxChecked) override;
    void DMBoxChanged(bool dmBoxChecked) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    // Connects the commands that act by themselves or open this subsystem's windows.
    void connectCommands();
    void Form_Load();
    // Runs the stop sequence; cancel is set when the user answers No.
    void Form_QueryUnload(bool& cancel);
    void unloadOtherWindows();
    void applyEnabling(const veld::MenuEnabling& enabling);

    QHash<QString, QAction*> m_items;
    QStringList m_order;
    QMenu* m_windowsMenu = nullptr;
    QList<QAction*> m_hiddenWindow;
};
