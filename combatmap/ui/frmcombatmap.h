#pragma once
// The window of one shared combat map, found on every copy by the map's GUID.
// It owns the map model, draws it through a CMCanvas, applies the maps and
// tokens that the dispatcher hands it, offers the DM's map commands (change
// background, load and save map files), the view's zoom and overview, Hide Me
// and the fog of war editor's button. Closed by a user who is not the DM it
// only hides; it closes for good through ShutDown.

#include "chat/combattracking.h"
#include "combatmap/clscm_map.h"
#include "combatmap/cmcanvas.h"
#include "combatmap/cmview.h"
#include "core/windowinterfaces.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QTimer;
class QTreeWidget;
class QVBoxLayout;
class TeskListControl;

namespace veld::cm {
class CMMapBox;
class CMOverviewBox;
} // namespace veld::cm

class frmCombatMap : public QWidget,
                     public veld::CombatMapWindow,
                     public veld::CombatMapMessages,
                     public veld::ShutDownWindow,
                     public veld::CombatWindow {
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

    int m_nMouseState = 0;
    QString m_sSelectedGUID; // the token or character the mouse state works on

protected:
    void closeEvent(QCloseEvent* event) override;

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
    // A window opened while combat runs follows the current round.
    void JoinRunningCombat();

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
};

namespace veld {
// Lets the dispatcher make combat map windows (frmCombatMap).
void InstallCombatMapHooks();
} // namespace veld
