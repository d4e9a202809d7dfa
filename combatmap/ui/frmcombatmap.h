#pragma once
// The window of one shared combat map, found on every copy by the map's GUID.
// It owns the map model, draws it through a CMCanvas, applies the maps and
// tokens that the dispatcher hands it, offers the DM's map commands (change
// background, load and save map files), the view's zoom and overview, Hide Me
// and the fog of war editor's button. The map box is worked with the mouse
// (dragging tokens, zooming, aiming attacks and loots, the token menu) and the
// items tree places characters, monsters and objects. Closed by a user who is
// not the DM it only hides; it closes for good through ShutDown.

#include "chat/combattracking.h"
#include "combatmap/clscm_map.h"
#include "combatmap/cmcanvas.h"
#include "combatmap/cmview.h"
#include "core/reloadedcharacters.h"
#include "core/windowinterfaces.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QMouseEvent;
class QPushButton;
class QTimer;
class QTreeWidget;
class QVBoxLayout;
class TeskListControl;
class QTreeWidgetItem;
class clsCharacter;

namespace veld::cm {
class CMMapBox;
class CMOverviewBox;
} // namespace veld::cm

class frmCombatMap : public QWidget,
                     public veld::CombatMapWindow,
                     public veld::CombatMapMessages,
                     public veld::ShutDownWindow,
                     public veld::CombatWindow,
                     public veld::HoldsOwnCharacters,
                     public veld::CombatMapTokens,
                     public veld::JoinsRunningCombat {
public:
    explicit frmCombatMap(QWidget* parent = nullptr);
    ~frmCombatMap() override;

    // CombatMapWindow / CombatMapMessages
    QString GUID() const override { return m_sGUID; }
    void SetGUID(const QString& sVal) override { m_sGUID = sVal; }
    QString SerializeCombatMap() override;
    void DeserializeNewCombatMap(const QString& sSerializedMap) override;
    void DeserializeNewCombatMapItem(const QString& sGUID,
                                     const QString& sSerializedMapItem) override;
    void RemoveCombatMapItem(const QString& sGUID) override;
    void ReDrawAllOfMap() override;
    void UpdateDMStatus() override;
    void ShutDown() override;

    // CombatWindow: the round, the initiative list and the DM's buttons
    // (cmcombattracking.cpp).
    void BeginCombat(int nInitValMonstersRolled) override;
    void NextRound() override;
    void EndCombat() override;
    void CharInit(const QString& sCharGUID, int nInit) override;
    void SelectInit(const QString& sCharGUID, bool bValue) override;
    void cmdCombat_Click();
    void cmdNextRound_Click();
    const veld::combat::InitiativeList& Initiatives() const { return m_init->Model(); }

    // The menu commands and buttons.
    void mnuEdit_ChangeBackground_Click();
    void mnuFile_SaveMap_Click();
    void mnuFile_LoadMap_Click();
    void cmdZoomOut_Click();
    void cmdFogOfWar_Click();
    void cmdHideMe_Click();
    void picGlobalMap_MouseDown(Qt::MouseButtons button, double x, double y);
    void picGlobalMap_MouseMove(Qt::MouseButtons button, double x, double y);
    void tmrRemoveWarning_Timer();
    // The zoom drag's rectangle (view points from the anchor to the mouse),
    // applied as the mouse-up of a zoom drag applies it.
    void ZoomToRectangle(int x1, int y1, int x2, int y2);

    // The map box's mouse: on down and up the button pressed or released, on
    // move the buttons held; view pixels.
    void picMap_MouseDown(Qt::MouseButton button, double x, double y);
    void picMap_MouseMove(Qt::MouseButtons buttons, double x, double y);
    void picMap_MouseUp(Qt::MouseButton button, double x, double y);

    // The token menu's commands (the right-clicked token is the selected one).
    void mnuMapCharStatus_NormalStatus_Click();
    void mnuMapCharStatus_CombatStatus_Click(std::int16_t index);
    void mnuMapCharStatus_StateStatus_Click(std::int16_t index);
    void mnuMapChar_Attack_Click();
    void mnuMapChar_Loot_Click();
    void mnuMapChar_CanBeLooted_Click();
    void mnuMapChar_RemovedWhenLooted_Click();
    void mnuMapChar_Cancel_Click();
    void UncheckAllStates();
    // Rolls every attack of the round, weapon 1 then 2, one message each, and
    // marks the attacker in the initiative list.
    void CharAttacksChar(const QString& sAttackerGUID, const QString& sTargetGUID);

    // The items tree: rebuilt from the characters, the shown minions and CMItems.ini.
    void RefreshPlayerTreeView();
    // After a reconnection the tree's character nodes stand for the reloaded characters.
    void TakeReloadedCharacters(const veld::ReloadedCharacters& reloaded) override;
    void ShowTokenDead(const QString& sTokenGUID) override;
    // A window opened while combat runs, or open when this copy learns of a
    // combat under way, follows the current round.
    void JoinRunningCombat() override;
    void treItems_Expand(QTreeWidgetItem* node);
    void treItems_MouseDown(Qt::MouseButton button, const QPoint& point);
    void CarryTreeDragOverMap(const QMouseEvent& event);
    void mnuTreItems_AddChar_Click();
    void mnuTreItems_AddMultiple_Click();
    void mnuTreItems_RemoveChar_Click();
    void mnuTreItems_AddAllChars_Click();
    void mnuTreItems_RemoveAll_Click();
    // The tree node of that key (characters and minions: their GUID), or none.
    QTreeWidgetItem* TreeNode(const QString& key) const;
    static QString NodeKey(const QTreeWidgetItem* node);
    // The picture an object made from an entry or table row gets.
    static QString NodePicture(const QTreeWidgetItem* node);

    const std::shared_ptr<clsCM_Map>& m_oMap() const { return m_map; }
    veld::cm::CMView& View() { return m_view; }
    veld::cm::CMCanvas& Canvas() { return m_canvas; }
    bool ShuttingDown() const { return m_bShuttingDown; }

    // Controls, named as the window's design names them.
    QMenuBar* menuBar = nullptr;
    QAction* mnuFile_LoadMap = nullptr;
    QAction* mnuFile_SaveMap = nullptr;
    QMenu* mnuEdit = nullptr;
    QAction* mnuEdit_ChangeBackground = nullptr;
    QTreeWidget* treItems = nullptr;
    veld::cm::CMMapBox* picMap = nullptr;
    std::array<QLabel*, 3> lblLoadMessage{};
    veld::cm::CMOverviewBox* picGlobalMap = nullptr;
    QGroupBox* framCombat = nullptr;
    TeskListControl* lstInit = nullptr;
    QLabel* lblCurRound = nullptr;
    QPushButton* cmdNextRound = nullptr;
    QPushButton* cmdZoomOut = nullptr;
    QPushButton* cmdCombat = nullptr;
    QCheckBox* chkShowDesc = nullptr;
    QCheckBox* chkKeepAspectRatio = nullptr;
    QPushButton* cmdFogOfWar = nullptr;
    QPushButton* cmdHideMe = nullptr;
    QTimer* tmrRemoveWarning = nullptr;

    QMenu* mnuMapCharMenu = nullptr;
    QMenu* mnuMapChar_Status = nullptr;
    QAction* mnuMapCharStatus_NormalStatus = nullptr;
    std::array<QAction*, 5> mnuMapCharStatus_CombatStatus{};
    std::array<QAction*, 5> mnuMapCharStatus_StateStatus{};
    QAction* mnuMapChar_Attack = nullptr;
    QAction* mnuMapChar_Loot = nullptr;
    QAction* mnuMapChar_Line2 = nullptr;
    QAction* mnuMapChar_CanBeLooted = nullptr;
    QAction* mnuMapChar_RemovedWhenLooted = nullptr;
    QAction* mnuMapChar_Cancel = nullptr;

    QMenu* mnuTreItemsMenu = nullptr;
    QAction* mnuTreItems_AddChar = nullptr;
    QAction* mnuTreItems_AddMultiple = nullptr;
    QAction* mnuTreItems_RemoveChar = nullptr;
    QAction* mnuTreItems_AddAllChars = nullptr;
    QAction* mnuTreItems_RemoveAll = nullptr;

    int m_nMouseState = 0;
    QString m_sSelectedGUID;                    // the token or character the mouse state works on
    QTreeWidgetItem* m_oSelectedNode = nullptr; // the tree node of state 5
    int MouseDownX() const { return m_nMouseDownX; }
    int MouseDownY() const { return m_nMouseDownY; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void Form_QueryUnload(bool& cancel);
    void Form_Unload();
    void LoadOptions();
    void SaveOptions();
    void chkShowDesc_Click();
    void ShowDrawing();
    // Hands the window's map to the open fog of war editor.
    void HandMapToFogEditor();
    void BuildControls();
    void BuildCombatFrame(QVBoxLayout* right);
    void lstInit_ItemCheck(int index);
    void BuildTokenMenu();
    void BuildTreeMenu();
    // A token's rectangle in view pixels (its two corners converted).
    QRect TokenViewRect(const clsCM_Item& token);
    QPoint ToWorld(int x, int y);
    void HideMouseShapes();
    // Where the dragged token's top-left corner lies for the mouse at (x, y).
    QPoint DraggedTopLeft(const clsCM_Item& token, int x, int y);
    void ShowTokenMenu(const clsCM_Item& token, const QPoint& at);
    void SetTokenStatus(const std::function<void(clsCM_Item&)>& set, QAction* entry);
    void SwitchLootFlag(bool clsCharacter::*flag);
    void LootTransfer(clsCharacter& looter, clsCharacter& looted);
    void MarkAttackerInInitiative(const QString& sGUID);
    void SendToken(const clsCM_Item& token);
    // Tree nodes; a key already in the tree is refused and reported.
    QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, const QString& key, const QString& text,
                             int picture, const QString& objectPicture = {});
    void AddCharacterNode(QTreeWidgetItem* parent, const clsCharacter& character);
    void ReadItemsFile();
    clsCM_Item* AddNewCharOrObject(bool bNoSend);
    clsCM_Item* AddNewObject(const QString& sMinionName);
    void HandTokenToDrag(clsCM_Item& token);

    std::shared_ptr<clsCM_Map> m_map;
    QString m_sGUID;
    veld::cm::CMView m_view;
    veld::cm::CMCanvas m_canvas;
    int m_nMouseDownX = 0;
    int m_nMouseDownY = 0;
    bool m_bIgnoreEvents = false;
    bool m_bShuttingDown = false;
    bool m_bClosing = false;
    std::unique_ptr<veld::combat::InitiativeTracker> m_init;
    QHash<QString, QTreeWidgetItem*> m_treeNodes;
};

namespace veld {
// Lets the dispatcher make combat map windows (frmCombatMap).
void InstallCombatMapHooks();
} // namespace veld
