/*
 * Edits the fog grid of a combat map on a private copy, so nothing painted here reaches the shared
 * map until Apply. SetCombatMap must supply the window and map first: the window gives the
 * background and picture size, the map gives the working copy. Mouse strokes and Fill or Clear
 * change the copy; ReDrawMap then rebuilds the view from terrain and fog blocks. In the grid true
 * means revealed and false means fogged. Apply writes the copy's fog into the shared map, sends
 * that map out and has the map window redraw, while Roll-Back takes a new copy.
 */
#include "combatmap/ui/frmcombatmap_fogofwar.h"

#include "combatmap/cmfogbrush.h"
#include "combatmap/ui/cmboxes.h"
#include "combatmap/ui/cmwindowhelpers.h"
#include "combatmap/ui/frmcombatmap.h"
#include "core/dialogutils.h"
#include "core/globals.h"
#include "core/messagesender.h"
#include "core/settings.h"
#include "network/messagecodes.h"
#include "platform/basic.h"
#include "platform/colors.h"
#include "platform/errors.h"
#include "platform/teskutility.h"
#include "platform/trap.h"
#include "platform/widgets/teskcombobox.h"
#include "platform/windowregistry.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace veld::cm;

namespace {

QString Trace(const char* procedure) {
    return veld::cm::TraceName("frmCombatMap_FogOfWar", procedure);
}

// White where the picture is white, black elsewhere.
QImage MaskOf(const QImage& picture) {
    // The test drops the alpha byte, so 0x00FFFFFF still counts as white, while a near white such
    // as 0xFFFEFFFF turns black.
    QImage mask(picture.size(), QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            mask.setPixel(x, y,
                          (picture.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF ? 0xFFFFFFFF : 0xFF000000);
    return mask;
}

} // namespace

frmCombatMap_FogOfWar::frmCombatMap_FogOfWar(QWidget* parent) : QWidget(parent) {
    setObjectName(veld::kFrmCombatMapFogOfWar);
    // Closing destroys the window and its working copy with it, so no pointer to the editor may be
    // used after close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Combat Map - Fog Of War"));
    using veld::TwipsToPixels;
    resize(TwipsToPixels(10560), TwipsToPixels(7335));
    setMinimumSize(TwipsToPixels(10560), TwipsToPixels(6075));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    picMap = new CMMapBox(this);
    picMap->setObjectName(QStringLiteral("picMap"));
    picMap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    outer->addWidget(picMap, 1);

    auto* bottom = new QHBoxLayout;
    framControls = new QWidget(this);
    framControls->setObjectName(QStringLiteral("framControls"));
    auto* controls = new QHBoxLayout(framControls);
    controls->setContentsMargins(0, 0, 0, 0);
    cmdRollBack = new QPushButton(QStringLiteral("Roll-Back"), framControls);
    cmdRollBack->setObjectName(QStringLiteral("cmdRollBack"));
    cmdApplyChanges = new QPushButton(QStringLiteral("Apply"), framControls);
    cmdApplyChanges->setObjectName(QStringLiteral("cmdApplyChanges"));
    auto* fillClear = new QVBoxLayout;
    cmdFill = new QPushButton(QStringLiteral("Fill"), framControls);
    cmdFill->setObjectName(QStringLiteral("cmdFill"));
    cmdClear = new QPushButton(QStringLiteral("Clear"), framControls);
    cmdClear->setObjectName(QStringLiteral("cmdClear"));
    fillClear->addWidget(cmdFill);
    fillClear->addWidget(cmdClear);
    auto* checks = new QVBoxLayout;
    chkDisplayTerrain = new QCheckBox(QStringLiteral("Display Terrain"), framControls);
    chkDisplayTerrain->setObjectName(QStringLiteral("chkDisplayTerrain"));
    chkTransparentFOW = new QCheckBox(QStringLiteral("Transparent Fog Of War"), framControls);
    chkTransparentFOW->setObjectName(QStringLiteral("chkTransparentFOW"));
    checks->addWidget(chkDisplayTerrain);
    checks->addWidget(chkTransparentFOW);
    Label1 = new QLabel(QStringLiteral("Brush Size:"), framControls);
    Label1->setObjectName(QStringLiteral("Label1"));
    cboBrushSize = new TeskComboBox(framControls);
    cboBrushSize->setObjectName(QStringLiteral("cboBrushSize"));
    controls->addWidget(cmdRollBack);
    controls->addWidget(cmdApplyChanges);
    controls->addLayout(fillClear);
    controls->addLayout(checks);
    controls->addWidget(Label1);
    controls->addWidget(cboBrushSize);
    bottom->addWidget(framControls);
    bottom->addStretch(1);
    cmdDone = new QPushButton(QStringLiteral("Done"), this);
    cmdDone->setObjectName(QStringLiteral("cmdDone"));
    bottom->addWidget(cmdDone);
    outer->addLayout(bottom);

    connect(cmdRollBack, &QPushButton::clicked, this, [this] { cmdRollBack_Click(); });
    connect(cmdApplyChanges, &QPushButton::clicked, this, [this] { cmdApplyChanges_Click(); });
    connect(cmdFill, &QPushButton::clicked, this, [this] { cmdFill_Click(); });
    connect(cmdClear, &QPushButton::clicked, this, [this] { cmdClear_Click(); });
    connect(cmdDone, &QPushButton::clicked, this, [this] { cmdDone_Click(); });
    // These handlers are connected before Form_Load sets the boxes, so m_bLoading has to keep
    // stored options from triggering redraws while they load.
    connect(chkDisplayTerrain, &QCheckBox::toggled, this, [this] {
        if (!m_bLoading)
            ReDrawMap();
    });
    connect(chkTransparentFOW, &QCheckBox::toggled, this, [this] {
        if (!m_bLoading)
            ReDrawMap();
    });
    picMap->SetMouseHandlers(
        [this](Qt::MouseButton b, double x, double y) { picMap_MouseDown(b, x, y); },
        [this](Qt::MouseButtons b, double x, double y) { picMap_MouseMove(b, x, y); },
        [this](Qt::MouseButton, double, double) { picMap_MouseUp(); });
    // Block sizes and the view image depend on the box's size, so a resize needs a full redraw.
    // Layout can resize the box before SetCombatMap has run, hence the test for a working map.
    picMap->onResize = [this] {
        if (m_oWorkingMap)
            ReDrawMap();
    };
    // Paired with the Remove in closeEvent; the registry must not keep a window that is about to
    // delete itself.
    veld::WindowRegistry::Instance().Add(this);
    // Runs last because it fills and sets controls that must already exist.
    Form_Load();
}

frmCombatMap_FogOfWar::~frmCombatMap_FogOfWar() = default;

void frmCombatMap_FogOfWar::Form_Load() {
    veld::Trap(Trace("Form_Load"), [&] {
        // The entries must be in place before LoadOptions, which selects one by its key: size 3
        // has the text "3" and the key "Key:3".
        for (int i = 1; i <= 10; ++i)
            cboBrushSize->AddItemWithKey(QString::number(i),
                                         QStringLiteral("Key:") + QString::number(i));
        LoadOptions();
    });
}

void frmCombatMap_FogOfWar::LoadOptions() {
    m_bLoading = true;
    cboBrushSize->SelItemByKey(QStringLiteral("Key:") + QString::number(g_nCM_FOWBrushSize));
    if (cboBrushSize->ListIndex() < 0)
        cboBrushSize->SetListIndex(0); // a stored size without an entry paints with 1
    chkTransparentFOW->setChecked(g_bCM_FOWTransparent);
    chkDisplayTerrain->setChecked(g_bCM_FOWShowTerrain);
    m_bLoading = false;
}

void frmCombatMap_FogOfWar::SaveOptions() {
    // BrushSize reads the combo box, so this has to run while the controls still exist; closeEvent
    // sees to that.
    g_nCM_FOWBrushSize = BrushSize();
    g_bCM_FOWTransparent = chkTransparentFOW->isChecked();
    g_bCM_FOWShowTerrain = chkDisplayTerrain->isChecked();
}

std::int32_t frmCombatMap_FogOfWar::BrushSize() const {
    // Converts the entry's text, not its key, and so relies on the bare numbers that Form_Load
    // adds and on LoadOptions leaving an entry selected.
    return vb::CLng(cboBrushSize->Text());
}

void frmCombatMap_FogOfWar::SetCombatMap(QObject* window, std::shared_ptr<clsCM_Map> map) {
    veld::Trap(Trace("CombatMap"), [&] {
        // frmCombatMap declares no Q_OBJECT, so qobject_cast cannot be used here. A null window or
        // one of another type gives null, which the drawing code tolerates and Apply refuses.
        m_window = dynamic_cast<frmCombatMap*>(window);
        m_oCombatMap = std::move(map);
        // The window is set before this point because the redraw below takes the terrain and block
        // sizes from it. A null map leaves no working copy, and painting then does nothing.
        m_oWorkingMap = m_oCombatMap ? m_oCombatMap->Copy() : nullptr;
        ReDrawMap();
    });
}

// Without a window the result is an invalid QSize, whose width and height are both -1, not 0.
QSize frmCombatMap_FogOfWar::SourceSize() const {
    if (!m_window)
        return {};
    return m_window->Canvas().PictureSize();
}

// Width and height of a block are worked out separately because the terrain is stretched to the
// box without keeping its proportions.
std::int32_t frmCombatMap_FogOfWar::MapFOWWidth() const {
    return FogBlockSize(SourceSize().width(), picMap->width());
}

std::int32_t frmCombatMap_FogOfWar::MapFOWHeight() const {
    return FogBlockSize(SourceSize().height(), picMap->height());
}

void frmCombatMap_FogOfWar::ReDrawMap() {
    veld::Trap(Trace("ReDrawMap"), [&] {
        if (picMap->width() <= 0 || picMap->height() <= 0)
            return;
        // A new QImage holds undefined pixels, so it is filled first; the window colour stays
        // visible wherever neither terrain nor fog is drawn.
        m_view = QImage(picMap->size(), QImage::Format_RGB32);
        m_view.fill(palette().color(QPalette::Window));
        if (chkDisplayTerrain->isChecked() && m_window &&
            !m_window->Canvas().Background().isNull()) {
            // This painter must be gone before MaskPaint opens its own, as an image can have one
            // active painter at a time; the block's scope ends it.
            QPainter painter(&m_view);
            painter.drawImage(m_view.rect(), m_window->Canvas().Background());
        }
        if (m_oWorkingMap) {
            const std::int32_t bw = MapFOWWidth();
            const std::int32_t bh = MapFOWHeight();
            // The loops run up to and including Width() and Height(), so the grid test must come
            // before FOW(x, y) to keep the lookup inside the stored cells.
            for (std::int32_t x = 0; x <= m_oWorkingMap->Width(); ++x)
                for (std::int32_t y = 0; y <= m_oWorkingMap->Height(); ++y)
                    if (x < m_oWorkingMap->GridColumns() && y < m_oWorkingMap->GridRows() &&
                        !m_oWorkingMap->FOW(x, y))
                        MaskPaint(bw * x, bh * y, bw + 1, bh + 1);
        }
        picMap->SetImage(m_view);
    });
}

// The last two arguments are a width and a height, not a second corner. ReDrawMap passes one pixel
// more than the block so neighbours overlap without seams: with 8 pixel blocks, column 2 covers
// pixels 16 to 24.
void frmCombatMap_FogOfWar::MaskPaint(std::int32_t nTargetX1, std::int32_t nTargetY1,
                                      std::int32_t nTargetX2, std::int32_t nTargetY2) {
    veld::Trap(Trace("MaskPaint"), veld::kNoTrace, [&] {
        const QString name =
            chkTransparentFOW->isChecked() ? kFogTransparentPicture : kFogSolidPicture;
        // The picture and its mask are made only when the choice changes.
        if (name != m_sFOWPicture) {
            // The name is stored before loading, so a picture that fails to load is not tried
            // again until the check box changes the name.
            m_sFOWPicture = name;
            m_fogPicture = GlobalFunctions::LoadAPicture(g_sGraphicsPath, name, true);
            m_fogMask = m_fogPicture.isNull() ? QImage() : MaskOf(m_fogPicture);
        }
        if (m_view.isNull())
            return;
        const QRect target(nTargetX1, nTargetY1, nTargetX2, nTargetY2);
        QPainter painter(&m_view);
        if (chkTransparentFOW->isChecked()) {
            if (m_fogMask.isNull())
                return;
            // Multiplying by white leaves the terrain as it is and multiplying by black gives
            // black, so terrain shows through the white parts of the fog picture.
            painter.setCompositionMode(QPainter::CompositionMode_Multiply);
            painter.drawImage(target, m_fogMask);
        } else if (!m_fogPicture.isNull()) {
            painter.drawImage(target, m_fogPicture);
        }
    });
}

void frmCombatMap_FogOfWar::PaintSquare(std::int32_t x, std::int32_t y, bool bValue) {
    veld::Trap(Trace("PaintSquare"), [&] {
        if (!m_oWorkingMap)
            return;
        const std::int32_t bw = MapFOWWidth();
        const std::int32_t bh = MapFOWHeight();
        const std::int32_t brush = BrushSize();
        // The circle is centred on the mouse with integer halves: brush 3 with 5 pixel blocks is
        // 15 wide and starts 7 pixels left of x.
        picMap->SetCursorCircle(
            QRect(x - brush * bw / 2, y - brush * bh / 2, brush * bw, brush * bh));
        const std::vector<QPoint> changed =
            PaintFogBrush(*m_oWorkingMap, x, y, brush, bw, bh, bValue);
        if (m_view.isNull())
            return;
        QPainter painter(&m_view);
        // Flat colours give quick feedback for the changed blocks during a stroke, white for
        // revealed and black for fogged. Terrain and fog picture return with the redraw on
        // mouse-up.
        const QColor color = bValue ? Qt::white : Qt::black;
        for (const QPoint& block : changed)
            painter.fillRect(QRect(QPoint(block.x() * bw, block.y() * bh),
                                   QPoint(bw * (block.x() + 1), bh * (block.y() + 1))),
                             color);
        // Ended explicitly so that the image is no longer being painted on when it is handed to
        // the box.
        painter.end();
        picMap->SetImage(m_view);
    });
}

void frmCombatMap_FogOfWar::picMap_MouseDown(Qt::MouseButton button, double x, double y) {
    // The right button reveals; any other button passed in lays fog.
    PaintSquare(ToPixel(x), ToPixel(y), button == Qt::RightButton);
}

void frmCombatMap_FogOfWar::picMap_MouseMove(Qt::MouseButtons buttons, double x, double y) {
    // Compares the whole set of held buttons, so moving with none or with both held paints
    // nothing.
    if (buttons == Qt::LeftButton || buttons == Qt::RightButton)
        PaintSquare(ToPixel(x), ToPixel(y), buttons == Qt::RightButton);
}

void frmCombatMap_FogOfWar::picMap_MouseUp() {
    picMap->SetCursorCircle(std::nullopt);
    ReDrawMap();
}

void frmCombatMap_FogOfWar::cmdClear_Click() {
    veld::Trap(Trace("cmdClear_Click"), [&] {
        if (m_oWorkingMap)
            SetAllFog(*m_oWorkingMap, true);
        ReDrawMap();
    });
}

void frmCombatMap_FogOfWar::cmdFill_Click() {
    veld::Trap(Trace("cmdFill_Click"), [&] {
        if (m_oWorkingMap)
            SetAllFog(*m_oWorkingMap, false);
        ReDrawMap();
    });
}

void frmCombatMap_FogOfWar::cmdRollBack_Click() {
    veld::Trap(Trace("cmdRollBack_Click"), [&] {
        // Apply writes into m_oCombatMap, so this goes back to the last applied fog, not to the
        // state when the editor opened.
        if (m_oCombatMap)
            m_oWorkingMap = m_oCombatMap->Copy();
        ReDrawMap();
    });
}

void frmCombatMap_FogOfWar::cmdApplyChanges_Click() {
    veld::Trap(Trace("cmdApplyChanges_Click"), [&] {
        if (!m_oCombatMap || !m_oWorkingMap || !m_window)
            veld::RaiseError(QStringLiteral("The combat map of this editor is no longer open."),
                             Trace("cmdApplyChanges_Click"));
        // Writes into the existing map object instead of replacing it, so other holders of the
        // shared pointer see the new fog. It must precede Serialize, or the message would carry
        // the old grid.
        CopyFogGrid(*m_oWorkingMap, *m_oCombatMap);
        veld::SendGameMessage(veld::codes::kCMUpdate,
                              {m_window->GUID(), m_oCombatMap->Serialize()});
        m_window->ReDrawAllOfMap();
    });
}

void frmCombatMap_FogOfWar::cmdDone_Click() {
    // Apply has to come first because closing discards the working copy; closing by the window
    // frame saves the options but not unapplied fog.
    cmdApplyChanges_Click();
    close();
}

void frmCombatMap_FogOfWar::closeEvent(QCloseEvent* event) {
    Form_Unload();
    veld::WindowRegistry::Instance().Remove(this);
    event->accept();
}

void frmCombatMap_FogOfWar::Form_Unload() {
    veld::Trap(Trace("Form_Unload"), [&] { SaveOptions(); });
}
