#pragma once
// The dungeon master's fog of war editor, one for the whole program. It paints
// a working copy of one combat map's fog grid over that map's background with
// a round brush (left button fogs, right button clears); Apply writes only the
// fog grid back into the map, sends the whole map to the other copies and
// redraws the map's window.

#include "combatmap/clscm_map.h"
#include "combatmap/combatmapwindows.h"

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QWidget;
class TeskComboBox;
class frmCombatMap;

namespace veld::cm {
class CMMapBox;
}

class frmCombatMap_FogOfWar : public QWidget, public veld::CombatMapFogEditor {
public:
    explicit frmCombatMap_FogOfWar(QWidget* parent = nullptr);
    ~frmCombatMap_FogOfWar() override;

    // CombatMap (set): the window's own map, worked on through a fresh copy.
    void SetCombatMap(QObject* window, std::shared_ptr<clsCM_Map> map) override;
    const std::shared_ptr<clsCM_Map>& CombatMap() const { return m_oCombatMap; }
    const clsCM_Map* WorkingMap() const { return m_oWorkingMap.get(); }
    frmCombatMap* EditorWindow() const { return m_window; }
    // Draws one fog block into the view (left, top, width, height).
    void MaskPaint(std::int32_t nTargetX1, std::int32_t nTargetY1, std::int32_t nTargetX2,
                   std::int32_t nTargetY2);

    void cmdApplyChanges_Click();
    void cmdDone_Click();
    void cmdClear_Click();
    void cmdFill_Click();
    void cmdRollBack_Click();
    void picMap_MouseDown(Qt::MouseButton button, double x, double y);
    void picMap_MouseMove(Qt::MouseButtons buttons, double x, double y);
    void picMap_MouseUp();
    // One block's width and height in view pixels.
    std::int32_t MapFOWWidth() const;
    std::int32_t MapFOWHeight() const;
    const QImage& ViewImage() const { return m_view; }

    veld::cm::CMMapBox* picMap = nullptr;
    QWidget* framControls = nullptr;
    QPushButton* cmdRollBack = nullptr;
    QPushButton* cmdApplyChanges = nullptr;
    QPushButton* cmdFill = nullptr;
    QPushButton* cmdClear = nullptr;
    QCheckBox* chkDisplayTerrain = nullptr;
    QCheckBox* chkTransparentFOW = nullptr;
    QLabel* Label1 = nullptr;
    TeskComboBox* cboBrushSize = nullptr;
    QPushButton* cmdDone = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void Form_Unload();
    void LoadOptions();
    void SaveOptions();
    void ReDrawMap();
    void PaintSquare(std::int32_t x, std::int32_t y, bool bValue);
    std::int32_t BrushSize() const;
    QSize SourceSize() const;

    std::shared_ptr<clsCM_Map> m_oCombatMap;
    std::unique_ptr<clsCM_Map> m_oWorkingMap;
    QPointer<frmCombatMap> m_window;
    QString m_sFOWPicture;
    QImage m_fogPicture; // the fog picture as loaded
    QImage m_fogMask;    // black where the picture is not white, white elsewhere
    QImage m_view;       // what picMap shows
    bool m_bLoading = false;
};
