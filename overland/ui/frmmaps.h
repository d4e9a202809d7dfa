#pragma once
// "Maps": the player's overland maps, listed on the left, the current one shown
// on the canvas with its name, picture and description under it, edited
// through the add/edit controller, and sent whole to the other players.

#include "core/dialogutils.h"
#include "overland/clsmap.h"
#include "overland/overlandview.h"
#include "overland/picturefiles.h"

#include <QImage>
#include <QWidget>
#include <map>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTextEdit;
class TeskFormManager;

namespace overland {
class MapCanvas;
}

class frmMaps : public QWidget {
    Q_OBJECT
public:
    explicit frmMaps(QWidget* parent = nullptr);
    ~frmMaps() override;

    std::unique_ptr<clsMap> m_oCurMap;
    // The place labels, one per place, by LabelKey.
    std::map<QString, QLabel*> m_oLabels;
    static QString LabelKey(const clsMapItem& item);
    QLabel* Label(const clsMapItem& item);

    void ReloadList();
    void ReloadGUI();
    double GetDaysAtCurrentZoom();
    QPoint MapPtToWorldPt(QPoint s);
    QPoint WorldPtToMapPt(QPoint w);
    clsMapItem* GetMapItemAt(QPoint s);
    void UpdateAllLabels(double x, double y);
    void EraseAllLabels();
    bool IsEditing() const;
    // The party message's handling on this copy: applied when the window shows
    // the stored map of that GUID.
    void PartyMoved(const QString& sGUID, std::int32_t nX, std::int32_t nY);
    // After a map of that GUID was stored from a peer: the list, and the shown
    // map when it is that one and not being edited, are read again.
    void ReceivedMap(const QString& sGUID);

    overland::View view;

    QListWidget* lstItems;
    overland::MapCanvas* picMap;
    QLineEdit* txtMapName;
    QLineEdit* txtMapPic;
    QPushButton* cmdFindMap;
    QTextEdit* rtbDescription;
    QGroupBox* framControls;
    QPushButton *cmdAddNew, *cmdEdit, *cmdSave, *cmdCancel, *cmdDelete;
    QPushButton *cmdDone, *cmdUpdate, *cmdZoomOut;
    QPushButton *chkAddMapItem, *chkDeleteItem;
    QCheckBox* chkShowDetail;
    QLabel* lblInstructions;

protected:
    void closeEvent(QCloseEvent* event) override;
    void mouseMoveEvent(QMouseEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetCurMap(std::unique_ptr<clsMap> map);
    void cmdAddNew_Click();
    void cmdUpdate_Click();
    void cmdFindMap_Click();
    void cmdZoomOut_Click();
    void chkShowDetail_Click();
    void lblScale_DblClick();
    void m_oFormManager_SetState(bool bNewStateOfItem);
    void m_oFormManager_UpdateItem();
    void m_oFormManager_SaveNewItemEx(bool& bSaveWasSuccessfull);
    void m_oFormManager_SaveExistingItemEx(bool& bSaveWasSuccessfull);
    void m_oFormManager_DeleteItem();
    void ScreenToObject(clsMap& map);
    bool StoreMap(clsMap& map);
    void picMap_MouseDown(Qt::MouseButton button, double x, double y);
    void picMap_MouseMove(double x, double y);
    void picMap_MouseUp(Qt::MouseButton button, double x, double y);
    void picMap_DblClick();
    void ShowPlace(clsMapItem& item);
    void EndGesture();
    void Measure(double x, double y);
    void UpdateScaleBar();
    QImage PicturePlace(const QString& name);
    void SyncView();

    TeskFormManager* m_oFormManager;
    QString sLoadedPicture;
    QImage m_picture;
    // The party marker and the places' pictures, read again only when their file changed.
    overland::PictureFiles m_pictureFiles{[](const QString& folder, const QString& name) {
        return GlobalFunctions::LoadAPicture(folder, name, true);
    }};
    std::int32_t nMouseX = 0, nMouseY = 0, nStartX = 0, nStartY = 0;
    bool bDraggingParty = false, bAddingItem = false, bZooming = false, bMeasuring = false;
    // Places taken off the map while editing: their rows go when the map is saved.
    std::vector<std::unique_ptr<clsMapItem>> m_oRemovedPlaces;
};
