#pragma once
// The shared battle map: a background picture, a token for every character and
// minion, the players' drawings, a mini-map, zoom and scrolling, the scale and
// setup files. Every change other copies must see is sent as a message and
// applied on receipt, here as everywhere; the window's public members are what
// the message handlers call.

#include "battlemap/bmrender.h"
#include "battlemap/bmrules.h"
#include "battlemap/bmview.h"
#include "battlemap/clsbmshape.h"
#include "battlemap/keyedelements.h"
#include "core/windowinterfaces.h"

#include <QElapsedTimer>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMouseEvent;
class QPushButton;
class QScrollBar;
class QSlider;
class QTimer;
class PaintedPanel;

class frmBattleMap : public QWidget,
                     public veld::BattleMapWindow,
                     public veld::BattleMapMessages,
                     public veld::ShutDownWindow {
    Q_OBJECT

public:
    explicit frmBattleMap(QWidget* parent = nullptr);
    ~frmBattleMap() override;

    // A token: in the "Players" frame (frame twips) or on the map (view twips).
    struct Token {
        bool onMap = false;
        QRectF rect;
        QString label;
        bool enabled = false;
        QImage picture;
        int z = 0;                       // later placements lie above earlier ones
        veld::bm::TwipSpan waitingLabel; // in the frame: the stretch its label keeps within
    };

    QString m_sLastMapLoaded;
    veld::bm::KeyedElements<Token> m_oTokens;
    clsBMShapes m_oBMShapes;
    clsBMShapes::Shape m_oSelectedShape;
    std::shared_ptr<clsCharacter> m_oMenuCharacter;

    // ---- called from outside -------------------------------------------------
    void LoadNewBackground(const QString& strFile) override;
    void ShutDown() override;
    void UpdateLargeMapDisplay() override;
    void UpdateGlobalMap();
    void MoveBMPeice(const QString& sGUID, double nXPos, double nYPos, int nDirection,
                     const QString& sCondition, const QString& sState, bool bRedrawWorld) override;
    void KillCharacter(const QString& sGUID) override;
    void KillMinion(const QString& sGUID) { KillCharacter(sGUID); }
    void ArrangeUnUsedTokens() override;
    void ArrangeUsedTokens();
    void MoveBMDraw(const QString& sGUID, double nWX1, double nWY1, double nWX2, double nWY2,
                    std::int32_t nBorderColor, std::int32_t nFillColor, std::int32_t nWidth,
                    std::int32_t nType) override;
    void DelBMDraw(const QString& sGUID, std::int32_t nType, bool bRedrawScreen) override;
    clsBMShapes::Shape GetShapeAtClick(double nScreenX, double nScreenY) const;
    void Blinky();
    void UnBlinky();

    // veld::BattleMapMessages
    QString sMapName() const override { return m_sMapName; }
    std::int32_t m_nPixelsEqualingAFoot() const override { return m_nScale; }
    void SetPixelsEqualingAFoot(std::int32_t pixels) override { m_nScale = pixels; }
    bool TokenLabelOnMap(const QString& sGUID) override;
    void SetTokenLabel(const QString& sGUID, const QString& caption) override;
    void SetScaleControlsVisible(bool visible) override;
    QStringList TokensInUse() const override;
    bool MayHoldDrawing(const QString& sGUID) const override {
        return m_oBMShapes.HoldsOrHasRoomFor(sGUID);
    }

    // ---- the window's own events (public so tests drive them as a user would) ----
    void cmdHide_Click();
    void cmdHideMe_Click();
    void mnuBackgrounds_Click();
    void mnuLoadBackgrounds_Click();
    void txtFeetForOneInch_Change();
    void chkHideCharInfo_Click();
    // Pointer events on the view, in view twips.
    void picMap_MouseDown(Qt::MouseButton button, double x, double y);
    void picMap_MouseMove(Qt::MouseButtons buttons, double x, double y);
    void picMap_MouseUp(double x, double y);
    void picMap_KeyDown(int keyCode);
    // A token dropped: on the view (view twips) or in the "Players" frame (frame twips).
    void picMap_DragDrop(const QString& sGUID, double x, double y, double grabX, double grabY);
    void framSitting_DragDrop(const QString& sGUID, double x, double y);
    // A press on a token with a button other than the left one opens its menu.
    void picToken_MouseDown(int index, Qt::MouseButton button);
    void mnuFace_Click(int index);
    void mnuCondition_Click(const QString& condition);
    // A press on the mini-map picture, in its own twips.
    void imgGlobalMap_MouseDown(double x, double y);
    void tmrSelectedItem_Timer();
    void tmrTaskBar_Timer();
    void cmdDelete_Click();
    void cmdClearWhiteBoard_Click();
    void cboWidth_Change();
    void cmdPickPrimaryColor_Click();
    void cmdPickSecondaryColor_Click();
    void mnuFile_Save_Click();
    void mnuFile_Load_Click();

    // ---- state tests and the other windows read ----------------------------------
    veld::bm::ViewState View() const;
    // The view and the mini-map as shown, a repaint that waits done first.
    const QImage& ViewImage();
    const QImage& MiniMapImage();
    QSize MiniMapSize() const;
    bool ShowsSelectionBlue() const { return m_bBlinkBlue; }
    int CurrentTool() const;
    void SetTool(int type);
    void SetZoom(int slider);
    void SetScroll(int hValue, int vValue);
    std::int32_t SwatchFill() const { return m_nSwatchFill; }
    std::int32_t SwatchBorder() const { return m_nSwatchBorder; }
    QString DistanceLabel() const;
    bool DistanceLabelVisible() const;
    QString ErrorLabel() const;
    bool MapShown() const;
    QMenu* TokenMenu() const { return mnuPopup; }
    QLineEdit* ScaleBox() const { return txtFeetForOneInch; }
    QComboBox* WidthBox() const { return cboWidth; }
    QPushButton* DeleteButton() const { return cmdDelete; }
    QPushButton* HideButton() const { return cmdHide; }
    QCheckBox* HideCharInfoBox() const { return chkHideCharInfo; }
    QAction* LoadBackgroundItem() const { return mnuLoadBackgrounds; }
    QTimer* TaskBarTimer() const { return tmrTaskBar; }
    PaintedPanel* MapView() const { return picMap; }
    PaintedPanel* WaitingArea() const { return framSittingView; }
    QRectF TokenRect(const QString& sGUID) const;
    // The label of a token waiting in the "Players" frame as the frame paints it
    // (in twips); an empty box for a token that is not waiting there.
    veld::bm::TokenLabelBox WaitingLabel(const QString& sGUID) const;
    // The whole label of the waiting token whose square or label lies at that
    // point of the frame (in twips), shown as a tip since the frame may cut it
    // short; "" elsewhere.
    QString WaitingTip(QPointF twips) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildWindow();
    void Form_Load();
    bool IsDMCopy() const;
    QImage Picture(const QString& folder, const QString& name, bool fallback);
    void renderView();
    void renderTokenPicture(Token& token, const clsCharacter& c);
    veld::bm::PaintedToken waitingToken(int index) const;
    QFont waitingFont() const;
    void sendToken(const clsCharacter& c, double x, double y, const QString& state,
                   const QString& condition, int direction);
    // The token under a point of the view or the frame (topmost), or -1.
    int tokenAt(bool onMap, QPointF twips) const;
    // The character of a dropped token; an error when unknown, nothing when the
    // local player may not move it.
    std::shared_ptr<clsCharacter> droppedCharacter(const QString& sGUID) const;
    void tokenPressed(bool onMap, QMouseEvent* event);
    void tokenReleased(QMouseEvent* event);
    void setMapTabCaptions(const QString& caption);
    void setSwatch(std::int32_t fill, std::int32_t border);

    QString m_sMapName;
    std::int32_t m_nScale = 218;
    QImage m_picSource;    // the background; empty when none is loaded
    double m_worldW = 435; // the picture holder keeps its design size until a picture loads
    double m_worldH = 420;
    bool m_bShuttingDown = false;
    bool m_bInQueryUnload = false;
    bool m_bIgnoreScroll = false;
    bool m_bInRedraw = false;
    bool m_bInLayout = false;
    bool m_bBlinkBlue = false;
    int m_nBlinkPhase = 0;
    int m_nNextZ = 0;
    int m_nPanelShrink = 0; // what the window narrowed by when the panel folded away
    std::int32_t m_nSwatchFill = 0x404000;
    std::int32_t m_nSwatchBorder = static_cast<std::int32_t>(0x80000008u);
    QImage m_viewImage;
    QImage m_miniImage;
    QHash<QString, QImage> m_pictures;
    // A token drag under way: its key and where inside the token it was grabbed.
    QString m_dragKey;
    QPointF m_grab;

    QGroupBox* framSitting = nullptr;
    PaintedPanel* framSittingView = nullptr;
    PaintedPanel* picMap = nullptr;
    QScrollBar* HScroll = nullptr;
    QScrollBar* VScroll = nullptr;
    QLabel* lblError = nullptr;
    QLabel* lblDistanceLabel = nullptr;
    QGroupBox* framGlobalMap = nullptr;
    PaintedPanel* imgGlobalMap = nullptr;
    QWidget* rightPanel = nullptr;
    QLabel* lblCharSize = nullptr;
    QLineEdit* txtFeetForOneInch = nullptr;
    QComboBox* cboDrawType = nullptr;
    QComboBox* cboWidth = nullptr;
    PaintedPanel* shpColorChoice = nullptr;
    QPushButton* cmdDelete = nullptr;
    QCheckBox* chkHideCharInfo = nullptr;
    QPushButton* cmdHideMe = nullptr;
    QPushButton* cmdHide = nullptr;
    QSlider* sldZoom = nullptr;
    QMenu* mnuBackgrounds = nullptr;
    QAction* mnuLoadBackgrounds = nullptr;
    QMenu* mnuPopup = nullptr;
    QList<QAction*> mnuFace;
    QHash<QString, QAction*> mnuConditions;
    QTimer* tmrSelectedItem = nullptr;
    QTimer* tmrTaskBar = nullptr;

private:
    // Drawings and tokens changed by messages are shown by one repaint of the
    // view and the mini-map, at most one a frame however many arrive: a flood
    // of them costs a frame's repaint, not one per message.
    void scheduleRepaint();
    void repaintNow();
    // Tells the user that the map holds as many drawings as it can.
    void tellMapFull();
    QTimer* m_repaintTimer = nullptr;
    QElapsedTimer m_lastRepaint;
};
