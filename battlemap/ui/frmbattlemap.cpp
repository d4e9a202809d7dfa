/*
 * Runs the battle map window: it builds the controls, keeps the tokens and drawings, and paints
 * the map view and the mini-map into two images that the panels only copy to the screen. User
 * actions that concern the other copies go out through MakeProcessSendMsg, while methods such as
 * MoveBMPeice, MoveBMDraw and DelBMDraw apply a change to this copy. View() gathers the sizes,
 * slider and bars into one ViewState, which does the conversions between view and world. The flags
 * m_bInRedraw, m_bIgnoreScroll and m_bInLayout keep the redraws, bars and resizes from setting
 * each other off.
 */
#include "battlemap/ui/frmbattlemap.h"

#include "battlemap/bmrules.h"
#include "battlemap/bmsetupfile.h"
#include "battlemap/ui/paintedpanel.h"
#include "battlemap/ui/zoommarks.h"
#include "characters/clscharacter.h"
#include "characters/clsplayer.h"
#include "core/dialogutils.h"
#include "core/globals.h"
#include "core/hiddenwindows.h"
#include "core/openwindows.h"
#include "core/registry.h"
#include "core/sessionglobals.h"
#include "core/settings.h"
#include "core/tokenrights.h"
#include "network/messagecodes.h"
#include "network/msghandling.h"
#include "platform/basic.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/textfile.h"
#include "platform/trap.h"
#include "platform/typednumber.h"
#include "platform/widgets/unloadform.h"
#include "platform/windowregistry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using namespace veld::bm;
namespace codes = veld::codes;

namespace {

// Widgets and mouse events count in pixels, while token rectangles, the view and the world are in
// twips. Values are converted where they enter or leave a widget.
constexpr double kTw = veld::bm::kTwipsPerPixel;
const QString kLess = QStringLiteral("Less  <<<");
const QString kMore = QStringLiteral("More  >>>");
constexpr int kPanelTwips = 2601;
constexpr int kLabelHeightTwips = 195;
constexpr int kWaitingFrameTwips = 1380; // the "Players" frame's width

struct Tool {
    const char* caption;
    int type;
};
// "<None>" must stay first: Form_Load selects index 0, and SetTool falls back to it for a type
// that is not in the list.
constexpr Tool kTools[] = {{"<None>", kSelectTool},
                           {"Rectangle", kRectangle},
                           {"Square", kSquare},
                           {"Oval", kOval},
                           {"Circle", kCircle},
                           {"Round Rect.", kRoundRect},
                           {"Round Square", kRoundSquare},
                           {"Line", kLine}};

// The file member refers to one of the constants in bmrules.h, so the table holds no copy of the
// name.
struct Condition {
    const char* caption;
    const char* name;
    const QString& file;
};
const Condition kConditions[] = {
    {"Normal", "mnuNormal", kNormal}, {"Melee", "mnuFighting", kFight},
    {"Ranged", "mnuRanged", kRanged}, {"Casting", "mnuCasting", kCasting},
    {"Sleeping", "mnuSleep", kSleep}, {"Dead", "mnuDead", kDead}};
const char* const kFacings[] = {"Face Up", "Face Right", "Face Down", "Face Left"};

QPointF Twips(const QPointF& pixels) {
    return pixels * kTw;
}

// Halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
int RoundEven(double value) {
    return static_cast<int>(vb::BankersRound(value));
}

} // namespace

frmBattleMap::frmBattleMap(QWidget* parent) : QWidget(parent) {
    setObjectName(veld::kFrmBattleMap);
    setWindowTitle(QStringLiteral("Veldmoran Battle Map"));
    // The controls must exist before Form_Load, which fills the scale box, sets the check box and
    // places the tokens.
    buildWindow();
    resize(QSize(10200 / kTw, 5925 / kTw).expandedTo(minimumSizeHint()));
    veld::WindowRegistry::Instance().Add(this);
    Form_Load();
}

frmBattleMap::~frmBattleMap() = default;

// ---- building the window ----------------------------------------------------------

void frmBattleMap::buildWindow() {
    auto* menuBar = new QMenuBar(this);
    QMenu* file = menuBar->addMenu(QStringLiteral("File"));
    connect(file->addAction(QStringLiteral("Save...")), &QAction::triggered, this,
            &frmBattleMap::mnuFile_Save_Click);
    connect(file->addAction(QStringLiteral("Load...")), &QAction::triggered, this,
            &frmBattleMap::mnuFile_Load_Click);
    mnuBackgrounds = menuBar->addMenu(QStringLiteral("Backgrounds"));
    mnuLoadBackgrounds = mnuBackgrounds->addAction(QStringLiteral("Load Background..."));
    connect(mnuBackgrounds, &QMenu::aboutToShow, this, &frmBattleMap::mnuBackgrounds_Click);
    connect(mnuLoadBackgrounds, &QAction::triggered, this, &frmBattleMap::mnuLoadBackgrounds_Click);

    // Left: the tokens waiting to be placed.
    framSitting = new QGroupBox(QStringLiteral("Players"));
    framSitting->setFixedWidth(kWaitingFrameTwips / kTw);
    framSittingView = new PaintedPanel;
    auto* sittingLayout = new QVBoxLayout(framSitting);
    sittingLayout->setContentsMargins(0, 0, 0, 0);
    sittingLayout->addWidget(framSittingView);
    framSittingView->onPaint = [this](QPainter& p) {
        p.fillRect(framSittingView->rect(), palette().window());
        // Token rectangles and waitingFont are in twips, so the painter is scaled once here and
        // PaintToken needs no conversion.
        p.scale(1 / kTw, 1 / kTw);
        p.setFont(waitingFont());
        for (int i = 0; i < m_oTokens.Count(); ++i)
            if (m_oTokens.InUse(i) && !m_oTokens[i].onMap)
                PaintToken(p, waitingToken(i));
    };
    framSittingView->onPress = [this](QMouseEvent* e) { tokenPressed(false, e); };
    framSittingView->onRelease = [this](QMouseEvent* e) { tokenReleased(e); };
    framSittingView->onResize = [this] { ArrangeUnUsedTokens(); };
    framSittingView->onToolTip = [this](QPoint at) { return WaitingTip(Twips(at)); };
    cmdHideMe = new QPushButton(QStringLiteral("Hide Me"));
    connect(cmdHideMe, &QPushButton::clicked, this, &frmBattleMap::cmdHideMe_Click);
    auto* left = new QVBoxLayout;
    left->addWidget(framSitting, 1);
    left->addWidget(cmdHideMe);

    // Middle: the view with its scroll bars, the error label behind it, the zoom.
    auto* framMap = new QWidget;
    picMap = new PaintedPanel;
    picMap->setFocusPolicy(Qt::ClickFocus);
    // Without tracking, move events arrive only while a button is down, which is all that
    // stretching a drawing needs.
    picMap->setMouseTracking(false);
    picMap->onPaint = [this](QPainter& p) { p.drawImage(0, 0, m_viewImage); };
    picMap->onPress = [this](QMouseEvent* e) { tokenPressed(true, e); };
    // While a token is being dragged, the moves must not stretch a drawing as well.
    picMap->onMove = [this](QMouseEvent* e) {
        if (m_dragKey.isEmpty()) {
            const QPointF t = Twips(e->position());
            picMap_MouseMove(e->buttons(), t.x(), t.y());
        }
    };
    // A token drag is finished first and alone. Any other release may end the stretching of a
    // drawing.
    picMap->onRelease = [this](QMouseEvent* e) {
        if (!m_dragKey.isEmpty()) {
            tokenReleased(e);
            return;
        }
        const QPointF t = Twips(e->position());
        picMap_MouseUp(t.x(), t.y());
    };
    picMap->onKey = [this](QKeyEvent* e) {
        // picMap_KeyDown works with the key code 46 for Delete, so Qt's own key value is
        // translated here.
        if (e->key() == Qt::Key_Delete)
            picMap_KeyDown(46);
    };
    // During resizeEvent's own correction this redraw is skipped, since resizeEvent redraws once
    // when it is done.
    picMap->onResize = [this] {
        if (!m_bInLayout)
            UpdateLargeMapDisplay();
    };
    // As a child of picMap the label lies above the painted map and is moved in the panel's own
    // coordinates.
    lblDistanceLabel = new QLabel(picMap);
    lblDistanceLabel->setAutoFillBackground(true);
    lblDistanceLabel->setFrameShape(QFrame::Box);
    QPalette yellow = lblDistanceLabel->palette();
    yellow.setColor(QPalette::Window, PaintColor(0xC0FFFF));
    lblDistanceLabel->setPalette(yellow);
    lblDistanceLabel->hide();
    lblError = new QLabel(QStringLiteral("The Map Specified Was Not Found..."));
    QFont errorFont(QStringLiteral("MS Sans Serif"), 12, QFont::Bold);
    lblError->setFont(errorFont);
    lblError->setWordWrap(true);
    lblError->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    lblError->hide();
    VScroll = new QScrollBar(Qt::Vertical);
    HScroll = new QScrollBar(Qt::Horizontal);
    for (QScrollBar* bar : {HScroll, VScroll}) {
        bar->setRange(0, 1000);
        bar->setSingleStep(50);
        bar->setPageStep(250);
        // Code that sets the bars itself raises m_bIgnoreScroll first and redraws once afterwards;
        // otherwise each bar would start a redraw of its own with the other bar still at its old
        // value.
        connect(bar, &QScrollBar::valueChanged, this, [this] {
            if (!m_bIgnoreScroll)
                UpdateLargeMapDisplay();
        });
    }
    auto* mapGrid = new QGridLayout(framMap);
    mapGrid->setContentsMargins(0, 0, 0, 0);
    mapGrid->setSpacing(0);
    mapGrid->addWidget(picMap, 0, 0);
    // The label shares the view's grid cell. LoadNewBackground shows one of the two and hides the
    // other.
    mapGrid->addWidget(lblError, 0, 0);
    mapGrid->addWidget(VScroll, 0, 1);
    mapGrid->addWidget(HScroll, 1, 0);
    sldZoom = new QSlider(Qt::Horizontal);
    sldZoom->setRange(kSliderMin, kSliderMax);
    sldZoom->setValue(kSliderOneToOne);
    connect(sldZoom, &QSlider::valueChanged, this, [this] { UpdateLargeMapDisplay(); });
    // The marks stand under the handle positions that give their zoom.
    auto* lblScale = new ZoomMarks(sldZoom);
    cmdHide = new QPushButton(kLess);
    connect(cmdHide, &QPushButton::clicked, this, &frmBattleMap::cmdHide_Click);
    auto* zoomColumn = new QVBoxLayout;
    zoomColumn->addWidget(lblScale);
    zoomColumn->addWidget(sldZoom);
    auto* bottom = new QHBoxLayout;
    bottom->addLayout(zoomColumn, 1);
    bottom->addWidget(cmdHide, 0, Qt::AlignBottom);
    auto* middle = new QVBoxLayout;
    middle->addWidget(framMap, 1);
    middle->addLayout(bottom);

    // Right: the mini-map, the scale box and the drawing tools.
    rightPanel = new QWidget;
    rightPanel->setMinimumWidth(2325 / kTw + 8); // wider when its captions need it
    framGlobalMap = new QGroupBox;
    imgGlobalMap = new PaintedPanel;
    imgGlobalMap->setMinimumSize(2257 / kTw, 2010 / kTw);
    imgGlobalMap->onPaint = [this](QPainter& p) { p.drawImage(0, 0, m_miniImage); };
    imgGlobalMap->onPress = [this](QMouseEvent* e) {
        const QPointF t = Twips(e->position());
        imgGlobalMap_MouseDown(t.x(), t.y());
    };
    imgGlobalMap->onResize = [this] { UpdateGlobalMap(); };
    auto* legend = new QLabel(QStringLiteral("<span style='color:#0000ff'>\u25CF</span> Players"
                                             "&nbsp;&nbsp;<span style='color:#ff0000'>\u25CF</span>"
                                             " Minions"));
    auto* globalLayout = new QVBoxLayout(framGlobalMap);
    globalLayout->addWidget(imgGlobalMap, 1);
    globalLayout->addWidget(legend);
    lblCharSize = new QLabel(QStringLiteral("1 Foot ="));
    txtFeetForOneInch = new QLineEdit(QStringLiteral("1"));
    txtFeetForOneInch->setMaximumWidth(735 / kTw + 10);
    auto* pixels = new QLabel(QStringLiteral("Pixels"));
    connect(txtFeetForOneInch, &QLineEdit::textChanged, this,
            &frmBattleMap::txtFeetForOneInch_Change);
    auto* scaleRow = new QHBoxLayout;
    scaleRow->addWidget(lblCharSize);
    scaleRow->addWidget(txtFeetForOneInch);
    scaleRow->addWidget(pixels);
    scaleRow->addStretch();
    // This widget becomes the parent of the scale box and its two captions, and
    // SetScaleControlsVisible hides all three by way of that parent.
    auto* scaleBox = new QWidget;
    scaleBox->setLayout(scaleRow);
    scaleBox->setObjectName(QStringLiteral("scaleRow"));

    auto* framDraw = new QGroupBox(QStringLiteral("Drawing"));
    cboDrawType = new QComboBox;
    // Each entry carries its drawing type as item data. CurrentTool and SetTool go by that, so the
    // order after the first entry is free.
    for (const Tool& t : kTools)
        cboDrawType->addItem(QString::fromLatin1(t.caption), t.type);
    cboWidth = new QComboBox;
    cboWidth->setEditable(true);
    for (const char* w :
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "12", "15", "20", "25"})
        cboWidth->addItem(QString::fromLatin1(w));
    cboWidth->setCurrentText(QStringLiteral("1"));
    connect(cboWidth, &QComboBox::currentTextChanged, this, &frmBattleMap::cboWidth_Change);
    shpColorChoice = new PaintedPanel;
    shpColorChoice->setFixedSize(24, 24);
    shpColorChoice->onPaint = [this](QPainter& p) {
        p.fillRect(shpColorChoice->rect(), palette().window());
        p.setRenderHint(QPainter::Antialiasing);
        // The preview is limited to 8 pixels because the circle is inset by the border width on
        // each side: in the 24-pixel swatch a width of 8 still leaves 24 - 16 = 8 pixels, while 12
        // would leave none. The drawing itself takes the typed width.
        const int width = std::clamp(vb::CLng(vb::Val(cboWidth->currentText())), 1, 8);
        p.setPen(QPen(PaintColor(m_nSwatchBorder), width));
        p.setBrush(PaintColor(m_nSwatchFill));
        p.drawEllipse(QRectF(shpColorChoice->rect()).adjusted(width, width, -width, -width));
    };
    auto* cmdFill = new QPushButton(QStringLiteral("Fill"));
    auto* cmdBorder = new QPushButton(QStringLiteral("Border"));
    connect(cmdFill, &QPushButton::clicked, this, &frmBattleMap::cmdPickPrimaryColor_Click);
    connect(cmdBorder, &QPushButton::clicked, this, &frmBattleMap::cmdPickSecondaryColor_Click);
    cmdDelete = new QPushButton(QStringLiteral("Delete Sel."));
    auto* cmdClear = new QPushButton(QStringLiteral("Delete All"));
    connect(cmdDelete, &QPushButton::clicked, this, &frmBattleMap::cmdDelete_Click);
    connect(cmdClear, &QPushButton::clicked, this, &frmBattleMap::cmdClearWhiteBoard_Click);
    chkHideCharInfo = new QCheckBox(QStringLiteral("Hide Char Information"));
    connect(chkHideCharInfo, &QCheckBox::toggled, this, &frmBattleMap::chkHideCharInfo_Click);
    auto* drawGrid = new QGridLayout(framDraw);
    drawGrid->addWidget(new QLabel(QStringLiteral("Tool")), 0, 0);
    drawGrid->addWidget(cboDrawType, 0, 1, 1, 2);
    drawGrid->addWidget(new QLabel(QStringLiteral("Border Width")), 1, 0);
    drawGrid->addWidget(cboWidth, 1, 1, 1, 2);
    drawGrid->addWidget(shpColorChoice, 2, 0);
    drawGrid->addWidget(cmdFill, 2, 1);
    drawGrid->addWidget(cmdBorder, 2, 2);
    drawGrid->addWidget(cmdDelete, 3, 0, 1, 2);
    drawGrid->addWidget(cmdClear, 3, 2);
    drawGrid->addWidget(chkHideCharInfo, 4, 0, 1, 3);
    // Captions are never cut: each control is at least as wide as its text.
    for (QWidget* w : framDraw->findChildren<QWidget*>())
        if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLabel*>(w))
            w->setMinimumWidth(w->sizeHint().width());
    auto* right = new QVBoxLayout(rightPanel);
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(framGlobalMap, 1);
    right->addWidget(scaleBox);
    right->addWidget(framDraw);
    // The designed width, or more where the drawing tools need it.
    rightPanel->setMinimumWidth(std::max(rightPanel->minimumWidth(), right->minimumSize().width()));

    auto* row = new QHBoxLayout;
    row->addLayout(left);
    row->addLayout(middle, 1);
    row->addWidget(rightPanel);
    auto* whole = new QVBoxLayout(this);
    whole->setMenuBar(menuBar);
    whole->addLayout(row);

    // The token menu, shown only as a pop-up.
    mnuPopup = new QMenu(this);
    // The position in the menu is the direction itself: mnuFace_Click sends i, and
    // picToken_MouseDown ticks mnuFace[nDirection]. The order of kFacings therefore fixes the
    // meaning of 0 to 3.
    for (int i = 0; i < 4; ++i) {
        QAction* face = mnuPopup->addAction(QString::fromLatin1(kFacings[i]));
        face->setCheckable(true);
        connect(face, &QAction::triggered, this, [this, i] { mnuFace_Click(i); });
        mnuFace << face;
    }
    mnuPopup->addSeparator();
    for (const Condition& c : kConditions) {
        QAction* item = mnuPopup->addAction(QString::fromLatin1(c.caption));
        item->setObjectName(QString::fromLatin1(c.name));
        item->setCheckable(true);
        // The lambda keeps its own copy of the file name. The same name is the key in
        // mnuConditions, by which the token's present condition is found and ticked.
        const QString file = c.file;
        connect(item, &QAction::triggered, this, [this, file] { mnuCondition_Click(file); });
        mnuConditions.insert(file, item);
    }

    tmrSelectedItem = new QTimer(this);
    tmrSelectedItem->setInterval(1000);
    connect(tmrSelectedItem, &QTimer::timeout, this, &frmBattleMap::tmrSelectedItem_Timer);
    // No interval is set here; Blinky gives it when it starts the timer.
    tmrTaskBar = new QTimer(this);
    connect(tmrTaskBar, &QTimer::timeout, this, &frmBattleMap::tmrTaskBar_Timer);
    m_repaintTimer = new QTimer(this);
    m_repaintTimer->setSingleShot(true);
    connect(m_repaintTimer, &QTimer::timeout, this, &frmBattleMap::repaintNow);
}

namespace {
// The least time between two repaints of what messages changed (a frame).
constexpr qint64 kRepaintEveryMs = 40;
} // namespace

// Gathers many changes into one repaint. A timer already running covers this change too, and
// during UpdateLargeMapDisplay nothing is scheduled because that method paints at its end. If the
// last repaint began 15 ms ago the timer waits 25 ms; after 40 ms or more, or before the first
// repaint, it waits 0 and fires when control is back in the event loop.
void frmBattleMap::scheduleRepaint() {
    if (m_bInRedraw || m_repaintTimer->isActive())
        return;
    const qint64 since = m_lastRepaint.isValid() ? m_lastRepaint.elapsed() : kRepaintEveryMs;
    m_repaintTimer->start(static_cast<int>(std::max<qint64>(0, kRepaintEveryMs - since)));
}

void frmBattleMap::repaintNow() {
    // Called directly as well as by the timer, so a pending repaint is cancelled here and the same
    // changes are not painted twice.
    m_repaintTimer->stop();
    m_lastRepaint.start();
    renderView();
    UpdateGlobalMap();
}

const QImage& frmBattleMap::ViewImage() {
    // A caller must not get an image that lacks changes still waiting for the timer, so a pending
    // repaint is carried out first.
    if (m_repaintTimer->isActive())
        repaintNow();
    return m_viewImage;
}

const QImage& frmBattleMap::MiniMapImage() {
    // Brings the image up to date in the same way as ViewImage; repaintNow renews both images
    // together.
    if (m_repaintTimer->isActive())
        repaintNow();
    return m_miniImage;
}

void frmBattleMap::tellMapFull() {
    veld::Dialogs().MsgBox(
        QStringLiteral("The battle map holds %1 drawings, as many as it can. Delete one to draw "
                       "another.")
            .arg(clsBMShapes::kMaxShapes),
        veld::vbExclamation, QStringLiteral("Battle Map Full"));
}

bool frmBattleMap::IsDMCopy() const {
    return g_nMyPlayerNumber == g_nDMPlayerNumber;
}

// Starts with no drawings, the first tool and the default scale, then puts the characters this
// copy handles and the minions into the waiting frame.
void frmBattleMap::Form_Load() {
    veld::Trap(QStringLiteral("frmBattleMap.Form_Load"), [&] {
        m_oBMShapes.RemoveAll();
        cboDrawType->setCurrentIndex(0);
        chkHideCharInfo->setChecked(g_bBM_HideLabelInformation);
        m_nScale = kDefaultScale;
        // Changing the text runs txtFeetForOneInch_Change at once. On the DM's copy that sends the
        // default scale out, and elsewhere it redraws. m_nScale is set before this, so it already
        // agrees with the box.
        txtFeetForOneInch->setText(QString::number(m_nScale));
        SetScaleControlsVisible(IsDMCopy());
        // Each token keeps its stored position, direction and condition, but starts as unused and
        // so waits in the frame.
        auto place = [&](const std::shared_ptr<clsCharacter>& c) {
            MoveBMPeice(c->sGUID, c->nX, c->nY, c->nDirection, c->sCondition, kStateUnUsed, true);
        };
        if (IsDMCopy()) {
            for (const auto& player : g_colPlayers)
                for (const auto& character : player.second->m_colCharacters) {
                    // MoveBMPeice returns before it touches the state when the token is not shown
                    // here, so the state is set here as well.
                    character.second->sState = kStateUnUsed;
                    place(character.second);
                }
        } else {
            // A player's copy places its own characters only; the DM's branch above goes through
            // those of all players.
            for (const auto& character :
                 GlobalFunctions::GetPlayer(g_nMyPlayerNumber)->m_colCharacters) {
                character.second->sState = kStateUnUsed;
                place(character.second);
            }
        }
        // The minion with the GUID kDMMinionGUID gets no token.
        for (const auto& minion : g_colMinions)
            if (minion.second->sGUID != veld::kDMMinionGUID)
                place(minion.second);
        ArrangeUnUsedTokens();
        // The minions' turn needs this map's scale: the DM control offers it now.
        if (auto* dm = veld::LoadedWindow<veld::DMControlActions>(veld::kFrmDMControl))
            dm->BattleMapOpened();
    });
}

// ---- background, layout, panel, close ----------------------------------------------

QImage frmBattleMap::Picture(const QString& folder, const QString& name, bool fallback) {
    // The separator keeps folder and name apart in the key, and the fallback flag is part of it
    // because the same name can load differently with and without it. Whatever the load returns is
    // kept, an empty picture included, so a file that failed is not tried again for each redraw of
    // its token.
    const QString key = folder + u'|' + name + (fallback ? u'1' : u'0');
    auto it = m_pictures.find(key);
    if (it == m_pictures.end())
        it = m_pictures.insert(key, GlobalFunctions::LoadAPicture(folder, name, fallback));
    return *it;
}

void frmBattleMap::LoadNewBackground(const QString& strFile) {
    veld::Trap(QStringLiteral("frmBattleMap.LoadNewBackground"), [&] {
        // The name is recorded as given, whether or not the picture loads; m_sLastMapLoaded holds
        // the bare name of a picture that did.
        m_sMapName = strFile;
        const QString bare = veld::BareFileName(strFile);
        const QString path = veld::ResolvePath(g_sMapsPath + bare);
        QImage picture;
        if (!strFile.isEmpty() && !bare.isEmpty() && QFileInfo(path).isFile())
            picture = GlobalFunctions::LoadAPicture(g_sMapsPath, bare, false);
        if (!picture.isNull()) {
            picMap->show();
            lblError->hide();
            m_picSource = picture;
            // The world's size changes only with a picture that loaded. After a failure the
            // earlier size stays, so code that needs to know whether there is a background tests
            // m_picSource, as ArrangeUsedTokens does.
            m_worldW = m_picSource.width() * kTw;
            m_worldH = m_picSource.height() * kTw;
            m_sLastMapLoaded = bare;
        } else { // no such file, or one that holds no picture
            // With an empty name there is nothing to report, and the label keeps the text it had.
            if (!strFile.isEmpty())
                lblError->setText(QStringLiteral("Map ") + g_sMapsPath + strFile +
                                  QStringLiteral(" Was Not Found."));
            picMap->hide();
            lblError->show();
            m_picSource = QImage();
            m_sLastMapLoaded.clear();
        }
        // Both bars go back to the top left without a redraw for each.
        m_bIgnoreScroll = true;
        HScroll->setValue(0);
        VScroll->setValue(0);
        m_bIgnoreScroll = false;
        // This redraws by itself only when the slider really moves, so the explicit update below
        // is still needed for a slider that already stood here.
        sldZoom->setValue(kSliderOneToOne);
        // The new picture may be smaller than the last one, so tokens now outside it are brought
        // back in.
        ArrangeUsedTokens();
        UpdateLargeMapDisplay();
    });
}

void frmBattleMap::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (isMinimized() || m_bInLayout)
        return;
    // resize() below can bring on another resizeEvent. The flag makes the nested one return early
    // and keeps picMap from redrawing for the size in between.
    m_bInLayout = true;
    // The minimum is kept in twips. A window 6000 twips wide and 5000 high is too small on one
    // axis, so it grows to at least 7515 x 4000.
    const TwipSize wanted = MinimumWindowSize(width() * kTw, height() * kTw);
    if (wanted.w != RoundEven(width() * kTw) || wanted.h != RoundEven(height() * kTw))
        resize(RoundEven(wanted.w / kTw), RoundEven(wanted.h / kTw));
    m_bInLayout = false;
    UpdateLargeMapDisplay();
}

void frmBattleMap::cmdHide_Click() {
    const int panel = RoundEven(kPanelTwips / kTw);
    // The button's caption is the only record of whether the panel is shown, so the two texts must
    // stay distinct and be set nowhere else.
    if (cmdHide->text() == kLess) {
        cmdHide->setText(kMore);
        rightPanel->hide();
        layout()->activate(); // the window may now be narrower than before
        const int before = width();
        resize(before - panel, height());
        // The window may stop at its minimum size before it has given up the whole panel width.
        // Only what it really lost is remembered: if it could shrink by just 100 pixels, showing
        // the panel again adds 100.
        m_nPanelShrink = before - width();
    } else {
        cmdHide->setText(kLess);
        const int narrow = width();
        rightPanel->show();
        // The layout takes the panel into account before the resize, so the new width is judged
        // against the right minimum.
        layout()->activate();
        resize(narrow + m_nPanelShrink, height());
    }
}

void frmBattleMap::cmdHideMe_Click() {
    GlobalFunctions::HideMe(this, QStringLiteral("BattleMap"));
}

// Closing by hand only hides the window on a player's copy. On the DM's copy kCloseBM is sent
// first, and when ShutDown is called during that send, it just sets m_bShuttingDown and this
// handler lets the close through. If ShutDown was not called, the DM's window is hidden too.
void frmBattleMap::closeEvent(QCloseEvent* event) {
    if (m_bShuttingDown) {
        event->accept();
        return;
    }
    veld::Trap(QStringLiteral("frmBattleMap.Form_QueryUnload"), [&] {
        if (IsDMCopy()) {
            m_bInQueryUnload = true;
            MsgHandling::MakeProcessSendMsg(codes::kCloseBM);
            m_bInQueryUnload = false;
        }
    });
    // Repeated outside the Trap: an error in the send skips the reset above, and with the flag
    // left set ShutDown would return without ever unloading the window.
    m_bInQueryUnload = false;
    if (m_bShuttingDown) {
        event->accept();
        // The window is still inside its own event handler here, so it can only be deleted later,
        // from the event loop.
        deleteLater(); // the close request itself ends the window
        return;
    }
    event->ignore();
    cmdHideMe_Click();
}

void frmBattleMap::ShutDown() {
    // Set before the unload, so that closeEvent accepts at once instead of sending kCloseBM again
    // or hiding the window.
    m_bShuttingDown = true;
    if (m_bInQueryUnload)
        return; // the close request under way lets the close through
    veld::UnloadForm(this);
}

void frmBattleMap::SetScaleControlsVisible(bool visible) {
    if (QWidget* row = txtFeetForOneInch->parentWidget())
        row->setVisible(visible);
}

void frmBattleMap::mnuBackgrounds_Click() {
    // Decided each time the menu opens, so the entry follows the present DM number. Only the DM's
    // copy may choose a background.
    mnuLoadBackgrounds->setEnabled(IsDMCopy());
}

void frmBattleMap::mnuLoadBackgrounds_Click() {
    veld::Trap(QStringLiteral("frmBattleMap.mnuLoadBackgrounds_Click"), [&] {
        const QString file = GlobalFunctions::GetFile(
            g_sMapsPath, false,
            QStringLiteral(
                "Backgrounds (Map_*.*)|Map_*.*|Bitmaps (*.BMP)|*.bmp|JPEGs (*.JPG)|*.jpg"),
            true);
        if (!file.isEmpty())
            MsgHandling::MakeProcessSendMsg(codes::kLoadBM, file);
    });
}

void frmBattleMap::txtFeetForOneInch_Change() {
    veld::Trap(QStringLiteral("frmBattleMap.txtFeetForOneInch_Change"), [&] {
        const QString text = txtFeetForOneInch->text();
        const auto scale = ScaleFromBox(text);
        if (!scale) {
            // Runs on each change of the text, so an entry below 10 is put back while it is being
            // typed. Setting the text calls this method again, now with the scale in force, and
            // that nested call takes the normal path below.
            txtFeetForOneInch->setText(QString::number(m_nScale)); // put back
            return;
        }
        if (IsDMCopy()) {
            // Sent plain, as every copy reads it, whatever the DM's locale.
            MsgHandling::MakeProcessSendMsg(codes::kBMSizeChange, vb::CStr(*scale));
        } else {
            // A player's copy changes only its own scale, while the DM's copy leaves m_nScale
            // alone here and sends the new value.
            m_nScale = vb::CLng(*scale);
            UpdateLargeMapDisplay();
        }
    });
}

// ---- the view ------------------------------------------------------------------------

ViewState frmBattleMap::View() const {
    ViewState v;
    // ScreenToWorld divides by the view's width and height, so a panel of no size counts as one
    // pixel.
    v.viewW = std::max(1, picMap->width()) * kTw;
    v.viewH = std::max(1, picMap->height()) * kTw;
    v.worldW = m_worldW;
    v.worldH = m_worldH;
    v.slider = sldZoom->value();
    v.hValue = HScroll->value();
    v.hMax = HScroll->maximum();
    v.hEnabled = HScroll->isEnabled();
    v.vValue = VScroll->value();
    v.vMax = VScroll->maximum();
    v.vEnabled = VScroll->isEnabled();
    return v;
}

void frmBattleMap::SetZoom(int slider) {
    sldZoom->setValue(slider);
}

void frmBattleMap::SetScroll(int hValue, int vValue) {
    // Both values are set before the one redraw, so the view never shows the new column with the
    // old row.
    m_bIgnoreScroll = true;
    HScroll->setValue(hValue);
    VScroll->setValue(vValue);
    m_bIgnoreScroll = false;
    UpdateLargeMapDisplay();
}

// Fits the bars to the present zoom and sizes, works out the tokens' rectangles anew, then paints
// both images at once instead of waiting for the repaint timer.
void frmBattleMap::UpdateLargeMapDisplay() {
    if (m_bInRedraw)
        return;
    veld::Trap(
        QStringLiteral("frmBattleMap.UpdateLargeMapDisplay"),
        [&] {
            // Blocks nested calls: the token moves below can send corrections that lead back here.
            // The last lambda given to Trap clears the flag too, because left set it would stop
            // every later redraw.
            m_bInRedraw = true;
            ViewState v = View();
            v.SetScrollRanges();
            // A smaller maximum makes Qt pull the value down and report the change, which must not
            // start another redraw.
            m_bIgnoreScroll = true;
            VScroll->setMaximum(v.vMax);
            HScroll->setMaximum(v.hMax);
            m_bIgnoreScroll = false;
            // The keys are copied first, and each index is looked up again in the loop, because a
            // move can release an element while the loop runs.
            const QStringList keys = TokensInUse();
            for (const QString& key : keys) {
                const int i = m_oTokens.IndexOf(key);
                if (i < 0 || !m_oTokens[i].onMap)
                    continue;
                if (const auto c = GlobalFunctions::GetCharacter(key))
                    MoveBMPeice(c->sGUID, c->nX, c->nY, c->nDirection, c->sCondition, kNoChange,
                                false);
            }
            // Cleared before painting, since renderView returns at once while it is set.
            m_bInRedraw = false;
            renderView();
            UpdateGlobalMap();
        },
        [&] { m_bInRedraw = false; });
}

void frmBattleMap::renderView() {
    if (m_bInRedraw)
        return;
    const QSize size = picMap->size().expandedTo(QSize(1, 1));
    // The image is made anew only when the panel's size has changed; otherwise its memory is used
    // again for each repaint.
    if (m_viewImage.size() != size)
        m_viewImage = QImage(size, QImage::Format_RGB32);
    ViewScene scene;
    scene.background = &m_picSource;
    scene.view = View();
    scene.shapes = &m_oBMShapes;
    // The selected drawing is named only in the blue half of the blink, so the other half shows
    // its own colours.
    if (m_oSelectedShape && m_bBlinkBlue)
        scene.blueShape = m_oSelectedShape->m_sGUID;
    QList<std::pair<int, int>> order; // z, index
    for (int i = 0; i < m_oTokens.Count(); ++i)
        if (m_oTokens.InUse(i) && m_oTokens[i].onMap)
            order << std::pair{m_oTokens[i].z, i};
    // Painted from the lowest z to the highest, so the token that last changed between frame and
    // map lies on top. tokenAt picks by the same number, so a press reaches the token that is
    // seen.
    std::sort(order.begin(), order.end());
    for (const auto& [z, i] : order)
        scene.tokens << PaintedToken{m_oTokens[i].rect, m_oTokens[i].picture, m_oTokens[i].label,
                                     !chkHideCharInfo->isChecked()};
    PaintView(m_viewImage, scene);
    picMap->update();
    framSittingView->update();
}

QSize frmBattleMap::MiniMapSize() const {
    return imgGlobalMap->size().expandedTo(QSize(1, 1));
}

void frmBattleMap::UpdateGlobalMap() {
    veld::Trap(QStringLiteral("frmBattleMap.UpdateGlobalMap"), [&] {
        const QSize size = MiniMapSize();
        if (m_miniImage.size() != size)
            m_miniImage = QImage(size, QImage::Format_RGB32);
        const ViewState v = View();
        MiniMapScene scene;
        scene.background = &m_picSource;
        scene.worldW = m_worldW;
        scene.worldH = m_worldH;
        scene.shapes = &m_oBMShapes;
        scene.foot = m_nScale;
        scene.viewSize = v.ViewSize();
        scene.viewOrigin = v.Origin();
        for (int i = 0; i < m_oTokens.Count(); ++i) {
            if (!m_oTokens.InUse(i))
                continue;
            const auto c = GlobalFunctions::GetCharacter(m_oTokens.KeyOf(i));
            // The dots follow the character's state and world position, not the token's rectangle.
            // The flag is true for a character that no player owns, which is a minion.
            if (c && c->sState == kStateNormal)
                scene.dots << MiniMapDot{{static_cast<double>(c->nX), static_cast<double>(c->nY)},
                                         !GlobalFunctions::GetPlayerForCharacter(c->sGUID)};
        }
        PaintMiniMap(m_miniImage, scene);
        imgGlobalMap->update();
    });
}

void frmBattleMap::imgGlobalMap_MouseDown(double x, double y) {
    veld::Trap(QStringLiteral("frmBattleMap.imgGlobalMap_MouseDown"), [&] {
        const QSize mini = MiniMapSize();
        ViewState v = View();
        // The press is relative to the panel, so the mini-map's rectangle starts at 0, 0. With a
        // world 6000 wide, a view of 2000 and a press in the middle, the origin is 3000 - 1000 =
        // 2000. The bar's range is then 800 and its value 2000 / 4000 * 800 = 400.
        const PointF o = MiniMapJumpOrigin({0, 0, mini.width() * kTw, mini.height() * kTw},
                                           m_worldW, m_worldH, v.ViewSize(), x, y);
        v.SetScrollFromOrigin(o.x, o.y);
        // The bars take over state and value silently, and one redraw follows for both.
        m_bIgnoreScroll = true;
        HScroll->setEnabled(v.hEnabled);
        VScroll->setEnabled(v.vEnabled);
        HScroll->setValue(v.hValue);
        VScroll->setValue(v.vValue);
        m_bIgnoreScroll = false;
        UpdateLargeMapDisplay();
    });
}

// ---- tokens --------------------------------------------------------------------------

void frmBattleMap::renderTokenPicture(Token& token, const clsCharacter& c) {
    // The portrait is the base. A character without one, or whose portrait does not load, gets the
    // plain token picture instead.
    QImage base;
    if (!vb::Trim(c.sPicture).isEmpty())
        base = Picture(g_sPortraitsPath, c.sPicture, false);
    if (base.isNull())
        base = Picture(g_sGraphicsPath, QStringLiteral("BM_Token_Normal.BMP"), false);
    QImage overlay;
    // The normal condition needs no overlay. Names are compared without regard to case, so a
    // different spelling of the extension still counts as normal.
    if (c.sCondition.compare(kNormal, Qt::CaseInsensitive) != 0)
        overlay = Picture(g_sGraphicsPath, c.sCondition, true);
    token.picture = ComposeTokenPicture(base, overlay, c.nDirection);
}

// Applies one token's position, direction, condition and state to this copy, making the token if
// it is new. The character's data and the token are changed together, and the repaint is left to
// the timer so that a run of messages costs few repaints.
void frmBattleMap::MoveBMPeice(const QString& sGUID, double nXPos, double nYPos, int nDirection,
                               const QString& sCondition, const QString& sState,
                               bool bRedrawWorld) {
    veld::Trap(QStringLiteral("frmBattleMap.MoveBMPeice"), [&] {
        Blinky();
        const auto c = GlobalFunctions::GetCharacter(sGUID);
        if (!c)
            throw veld::VeldError(-1, QStringLiteral("Character with GUID(") + sGUID +
                                          QStringLiteral(") was not found.  The BattleMap has "
                                                         "not been updated."));
        if (!veld::ShownHere(sGUID)) {
            // A minion hidden from the players has no token here, whatever
            // placed or moved it: a load, a join, a token message, its death.
            if (const int held = m_oTokens.IndexOf(sGUID); held >= 0) {
                // Releasing the element leaves a gap in the waiting rows, so they are arranged
                // again and both images are painted at once.
                m_oTokens.Release(held);
                ArrangeUnUsedTokens();
                UpdateGlobalMap();
                renderView();
            }
            return;
        }
        const auto owner = GlobalFunctions::GetPlayerForCharacter(sGUID);
        // A GUID without an element is bound to a free or new one here, so the first move of a
        // token also creates it.
        const int i = m_oTokens.Item(sGUID);
        {
            // The reference points into a vector that moves its elements when it grows. It ends
            // with this block because the calls below can send messages, and a message may add a
            // token.
            Token& t = m_oTokens[i];
            // Only a real change between frame and map takes a new z and so brings the token to
            // the front. kNoChange and a repeated state match neither branch.
            if (sState == kStateUnUsed && t.onMap) {
                t.onMap = false;
                t.z = ++m_nNextZ;
            } else if (sState == kStateNormal && !t.onMap) {
                t.onMap = true;
                t.z = ++m_nNextZ;
            }
            // A token just made has z 0 and, when it stays in the frame, passed neither branch
            // above. It gets its first number here.
            if (t.z == 0)
                t.z = ++m_nNextZ;
            if (sState != kNoChange)
                c->sState = sState;
            const bool mayKnow = IsDMCopy() || (owner && owner->nNumber == g_nMyPlayerNumber);
            // Worked out after onMap is settled, because hit points are shown only on the map and
            // only to the owner or the DM.
            t.label = TokenLabel(c->sName, c->nHP, c->nMaxHP, !owner, mayKnow, t.onMap);
            c->nX = vb::CLng(nXPos);
            c->nY = vb::CLng(nYPos);
            const ViewState v = View();
            const PointF s = v.WorldToScreen(c->nX, c->nY);
            // On the map a token is two scale units wide in the world. At scale 218 that is 436
            // twips when one view twip shows one world unit, and 218 when it shows two. In the
            // frame the side is fixed, whatever the zoom.
            const double side =
                t.onMap ? v.viewW / v.ViewSize().w * 2 * m_nScale : kWaitingTokenSide;
            // The world position is the token's centre. For a waiting token this rectangle is only
            // temporary, since ArrangeUnUsedTokens places it below.
            t.rect = QRectF(s.x - side / 2, s.y - side / 2, side, side);
            c->nDirection = nDirection;
            if (sCondition != kNoChange)
                c->sCondition = sCondition;
            renderTokenPicture(t, *c);
            t.enabled = veld::MayHandleToken(sGUID, g_nMyPlayerNumber);
        }
        if (!m_oTokens[i].onMap)
            ArrangeUnUsedTokens();
        // The new position may lie partly outside the picture, and a correction is then sent as a
        // move of its own.
        ArrangeUsedTokens();
        scheduleRepaint();
    });
}

void frmBattleMap::KillCharacter(const QString& sGUID) {
    veld::Trap(QStringLiteral("frmBattleMap.KillCharacter"), [&] {
        // For a GUID without a token the index is -1, which Release ignores.
        m_oTokens.Release(m_oTokens.IndexOf(sGUID));
        renderView();
        UpdateGlobalMap();
    });
}

// Works in two passes: the first finds the label height all rows share, the second places the
// tokens with it. A single pass would place the early rows before a taller label further down is
// known.
void frmBattleMap::ArrangeUnUsedTokens() {
    veld::Trap(QStringLiteral("frmBattleMap.ArrangeUnUsedTokens"), [&] {
        // The frame keeps its designed width whatever the names: a long label
        // takes more lines in its half of the frame, and the rows make room
        // for the tallest.
        const int shownWidth = RoundEven(framSittingView->width() * kTw);
        int count = 0;
        for (int i = 0; i < m_oTokens.Count(); ++i)
            count += m_oTokens.InUse(i) && !m_oTokens[i].onMap;
        const QFont font = waitingFont();
        const double lineHeight = QFontMetricsF(font).height();
        int labelHeight = kLabelHeightTwips;
        int n = 0;
        for (int i = 0; i < m_oTokens.Count(); ++i) {
            if (!m_oTokens.InUse(i) || m_oTokens[i].onMap)
                continue;
            // The span must be stored first, because waitingToken hands it to LabelBox, which
            // breaks the label's text on the next line.
            m_oTokens[i].waitingLabel = WaitingLabelSpan(shownWidth, n++, count);
            const int lines = static_cast<int>(LabelBox(waitingToken(i), font).text.count(u'\n'));
            // The base height already covers one line, so only the line breaks are added. With a
            // line height of 150, a label of three lines has two breaks and needs 195 + 300 = 495
            // twips.
            labelHeight = std::max(labelHeight, RoundEven(kLabelHeightTwips + lines * lineHeight));
        }
        n = 0;
        for (int i = 0; i < m_oTokens.Count(); ++i) {
            if (!m_oTokens.InUse(i) || m_oTokens[i].onMap)
                continue;
            // The places come from the designed width, while the label spans above use the width
            // really shown. n counts waiting tokens only, so released elements and tokens on the
            // map leave no gaps.
            const TwipPoint place = WaitingTokenPlace(kWaitingFrameTwips, labelHeight, n++);
            m_oTokens[i].rect = QRectF(place.x, place.y, kWaitingTokenSide, kWaitingTokenSide);
        }
        framSittingView->update();
    });
}

PaintedToken frmBattleMap::waitingToken(int index) const {
    const Token& t = m_oTokens[index];
    // The last two values are the stretch the label must keep to, as set by ArrangeUnUsedTokens.
    return {t.rect,
            t.picture,
            t.label,
            !chkHideCharInfo->isChecked(),
            static_cast<double>(t.waitingLabel.left),
            static_cast<double>(t.waitingLabel.right)};
}

QFont frmBattleMap::waitingFont() const {
    // Small enough that a name of a table's size ("NoName", "Bear (Black)")
    // shows whole in its half of the frame's designed width, a line within the
    // label template's 13 pixels; sized in twips as the frame paints.
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(7 * kTw);
    return font;
}

TokenLabelBox frmBattleMap::WaitingLabel(const QString& sGUID) const {
    const int i = m_oTokens.IndexOf(sGUID);
    // An unknown token and one on the map both give an empty box.
    if (i < 0 || m_oTokens[i].onMap)
        return {};
    return LabelBox(waitingToken(i), waitingFont());
}

QString frmBattleMap::WaitingTip(QPointF twips) const {
    for (int i = 0; i < m_oTokens.Count(); ++i) {
        if (!m_oTokens.InUse(i) || m_oTokens[i].onMap)
            continue;
        // The label counts as part of the token, so the tip also appears over the name. It shows
        // the token's label as stored, and none at all while character information is hidden.
        if (m_oTokens[i].rect.contains(twips) ||
            LabelBox(waitingToken(i), waitingFont()).rect.contains(twips))
            return chkHideCharInfo->isChecked() ? QString() : m_oTokens[i].label;
    }
    return {};
}

void frmBattleMap::ArrangeUsedTokens() {
    veld::Trap(QStringLiteral("frmBattleMap.ArrangeUsedTokens"), [&] {
        // A copy without a background corrects nothing: it would move every
        // other copy's tokens into its own empty picture.
        const double pw = m_picSource.isNull() ? 0 : m_worldW;
        const double ph = m_picSource.isNull() ? 0 : m_worldH;
        for (int i = 0; i < m_oTokens.Count(); ++i) {
            if (!m_oTokens.InUse(i) || !m_oTokens[i].onMap)
                continue;
            const QString key = m_oTokens.KeyOf(i);
            const auto c = GlobalFunctions::GetCharacter(key);
            // Only a copy that speaks for the token sends its correction; the others leave it
            // alone, so the same fix does not go out from each of them.
            if (!c || !veld::SpeaksForToken(key))
                continue;
            // The character is not moved here. The correction travels as an ordinary token message
            // with state, condition and direction unchanged.
            if (const auto fixed = KeepInside(c->nX, c->nY, m_nScale, pw, ph))
                sendToken(*c, fixed->x, fixed->y, c->sState, c->sCondition, c->nDirection);
        }
    });
}

void frmBattleMap::sendToken(const clsCharacter& c, double x, double y, const QString& state,
                             const QString& condition, int direction) {
    // The message carries its fields in an order of its own, with condition and direction before
    // the position and the state last, unlike this method's parameters.
    MsgHandling::MakeProcessSendMsg(codes::kUpdateBMPeice, c.sGUID, condition, direction, x, y,
                                    state);
}

bool frmBattleMap::TokenLabelOnMap(const QString& sGUID) {
    const int i = m_oTokens.IndexOf(sGUID);
    return i >= 0 && m_oTokens[i].onMap;
}

void frmBattleMap::SetTokenLabel(const QString& sGUID, const QString& caption) {
    const int i = m_oTokens.IndexOf(sGUID);
    if (i < 0)
        return;
    // The caption lasts until the next MoveBMPeice for this token, which works out the label
    // again.
    m_oTokens[i].label = caption;
    renderView();
}

QStringList frmBattleMap::TokensInUse() const {
    QStringList keys;
    for (int i = 0; i < m_oTokens.Count(); ++i)
        if (m_oTokens.InUse(i))
            keys << m_oTokens.KeyOf(i);
    return keys;
}

QRectF frmBattleMap::TokenRect(const QString& sGUID) const {
    const int i = m_oTokens.IndexOf(sGUID);
    // A GUID without a token gives an empty rectangle.
    return i >= 0 ? m_oTokens[i].rect : QRectF();
}

int frmBattleMap::tokenAt(bool onMap, QPointF twips) const {
    int found = -1;
    // Every z handed out is above 0, so the first match always beats -1. A token this copy may not
    // handle is passed over, and the press goes to one beneath it or to the map.
    int z = -1;
    for (int i = 0; i < m_oTokens.Count(); ++i)
        if (m_oTokens.InUse(i) && m_oTokens[i].onMap == onMap && m_oTokens[i].enabled &&
            m_oTokens[i].rect.contains(twips) && m_oTokens[i].z > z) {
            found = i;
            z = m_oTokens[i].z;
        }
    return found;
}

void frmBattleMap::tokenPressed(bool onMap, QMouseEvent* event) {
    const QPointF at = Twips(event->position());
    const int i = tokenAt(onMap, at);
    if (i < 0) {
        // A press that meets no token of this copy's own is for the drawing tools when it falls on
        // the map, and has no effect in the waiting frame.
        if (onMap)
            picMap_MouseDown(event->button(), at.x(), at.y());
        return;
    }
    if (event->button() != Qt::LeftButton) {
        picToken_MouseDown(i, event->button());
        return;
    }
    // A drag of the token: where inside it the button went down.
    m_dragKey = m_oTokens.KeyOf(i);
    // picMap_DragDrop subtracts this offset, so the token lands where its edge is and does not
    // jump to put a corner or its centre under the pointer.
    m_grab = QPointF(RoundEven(at.x() - m_oTokens[i].rect.left()),
                     RoundEven(at.y() - m_oTokens[i].rect.top()));
    // Override cursors are stacked, so each one set here needs the single restore in
    // tokenReleased.
    QApplication::setOverrideCursor(Qt::ClosedHandCursor);
}

void frmBattleMap::tokenReleased(QMouseEvent* event) {
    if (m_dragKey.isEmpty())
        return;
    const QString key = m_dragKey;
    // The drag is over before the drop is handled, as the drop sends messages and picMap would go
    // on ignoring moves while the key is set.
    m_dragKey.clear();
    QApplication::restoreOverrideCursor();
    // Qt delivers the release to the panel where the button went down, even over another one. The
    // global position tells where the token was really dropped; outside both panels it simply
    // stays where it was.
    const QPointF global = event->globalPosition();
    const QPointF onMap = picMap->mapFromGlobal(global);
    const QPointF inFrame = framSittingView->mapFromGlobal(global);
    if (picMap->isVisible() && picMap->rect().contains(onMap.toPoint())) {
        const QPointF t = Twips(onMap);
        picMap_DragDrop(key, t.x(), t.y(), m_grab.x(), m_grab.y());
    } else if (framSittingView->rect().contains(inFrame.toPoint())) {
        const QPointF t = Twips(inFrame);
        framSitting_DragDrop(key, t.x(), t.y());
    }
}

std::shared_ptr<clsCharacter> frmBattleMap::droppedCharacter(const QString& sGUID) const {
    const auto c = GlobalFunctions::GetCharacter(sGUID);
    if (!c)
        throw veld::VeldError(91, QStringLiteral("Object variable or With block variable not set"));
    // Asked again at the drop, although the press already went by the token's enabled mark, since
    // that mark dates from the token's last move.
    if (!veld::MayHandleToken(sGUID, g_nMyPlayerNumber))
        return nullptr; // another player's token: its owner or the DM moves it
    return c;
}

void frmBattleMap::picMap_DragDrop(const QString& sGUID, double x, double y, double grabX,
                                   double grabY) {
    veld::Trap(QStringLiteral("frmBattleMap.picMap_DragDrop"), [&] {
        const auto c = droppedCharacter(sGUID);
        if (!c)
            return;
        // Gives the world point of the token's left top corner; adding the scale, half the token's
        // side, gives the centre. With one world unit per view twip, the origin at 0 and scale
        // 218, a drop at 1000 with a grab of 100 puts the corner at 900 and the centre at 1118.
        const PointF w = View().ScreenToWorld(x - grabX, y - grabY);
        c->nX = vb::CLng(m_nScale + w.x);
        c->nY = vb::CLng(m_nScale + w.y);
        // This does not yet move the token from frame to map: MoveBMPeice compares the token's own
        // onMap mark with the state it is given.
        c->sState = kStateNormal;
        sendToken(*c, c->nX, c->nY, kStateNormal, c->sCondition, c->nDirection);
    });
}

void frmBattleMap::framSitting_DragDrop(const QString& sGUID, double x, double y) {
    veld::Trap(QStringLiteral("frmBattleMap.framSitting_DragDrop"), [&] {
        const auto c = droppedCharacter(sGUID);
        if (!c)
            return;
        c->sState = kStateUnUsed;
        // The drop point goes along as the position, but it does not decide where the token stands
        // in the frame. ArrangeUnUsedTokens does that by its turn among the waiting ones.
        sendToken(*c, static_cast<float>(x), static_cast<float>(y), kStateUnUsed, c->sCondition,
                  c->nDirection);
    });
}

// ---- the token menu, the label box, the blinks ------------------------------------------

void frmBattleMap::picToken_MouseDown(int index, Qt::MouseButton button) {
    if (button == Qt::LeftButton || !m_oTokens.InUse(index) || !m_oTokens[index].enabled)
        return;
    veld::Trap(QStringLiteral("frmBattleMap.picToken_MouseDown"), [&] {
        // Kept in a member because popup() returns at once and the chosen entry's handler runs
        // later.
        m_oMenuCharacter = GlobalFunctions::GetCharacter(m_oTokens.KeyOf(index));
        // All ticks are cleared first: the menu is shared by all tokens and would still show those
        // of the last one.
        for (QAction* item : mnuPopup->actions())
            item->setChecked(false);
        if (!m_oMenuCharacter)
            return;
        for (auto it = mnuConditions.begin(); it != mnuConditions.end(); ++it)
            it.value()->setChecked(
                it.key().compare(m_oMenuCharacter->sCondition, Qt::CaseInsensitive) == 0);
        // A direction outside 0 to 3 has no entry and ticks none.
        if (m_oMenuCharacter->nDirection >= 0 && m_oMenuCharacter->nDirection < 4)
            mnuFace[m_oMenuCharacter->nDirection]->setChecked(true);
        mnuPopup->popup(QCursor::pos());
    });
}

void frmBattleMap::mnuFace_Click(int index) {
    // The local copy keeps the character alive during the send, whatever the message does to
    // m_oMenuCharacter. Only the direction differs from the present values, and it is not changed
    // here but sent.
    if (const auto c = m_oMenuCharacter)
        sendToken(*c, c->nX, c->nY, c->sState, c->sCondition, index);
}

void frmBattleMap::mnuCondition_Click(const QString& condition) {
    if (const auto c = m_oMenuCharacter)
        sendToken(*c, c->nX, c->nY, c->sState, condition, c->nDirection);
}

void frmBattleMap::chkHideCharInfo_Click() {
    // Kept in a global, from which Form_Load sets the box again in a later window.
    g_bBM_HideLabelInformation = chkHideCharInfo->isChecked();
    renderView();
}

void frmBattleMap::tmrSelectedItem_Timer() {
    if (!m_oSelectedShape) {
        tmrSelectedItem->stop();
        m_bBlinkBlue = false;
        return;
    }
    // The first tick comes 100 ms after the selection, so the blue shows almost at once; from then
    // on the blink changes every half second.
    tmrSelectedItem->setInterval(500);
    // The blue is painted over the drawing; its own colours are never touched.
    m_bBlinkBlue = !m_bBlinkBlue;
    renderView();
    // When a drawing tool has been chosen meanwhile, the selection is dropped, but only in the
    // half of the blink without blue. The view just painted then shows the drawing in its own
    // colours.
    if (!m_bBlinkBlue && CurrentTool() != kSelectTool) {
        m_oSelectedShape.reset();
        tmrSelectedItem->stop();
        cmdDelete->setEnabled(false);
    }
}

void frmBattleMap::Blinky() {
    // No signal is needed while the user has this window in front.
    if (QApplication::activeWindow() == this)
        return;
    // Starts the cycle afresh with each change: the first tick, after 500 ms, shows the normal
    // icon and the second, after 1000 ms, the attention icon.
    m_nBlinkPhase = 0;
    tmrTaskBar->start(500);
}

void frmBattleMap::setMapTabCaptions(const QString& caption) {
    for (auto* room : veld::OpenWindows<veld::ChatRoomMapTab>(veld::kFrmChatRoom))
        room->SetMapTabCaption(caption);
}

void frmBattleMap::tmrTaskBar_Timer() {
    QWidget* front = QApplication::activeWindow();
    if (front == this) {
        // The changes count as seen when this window is in front, or a chat room whose map tab is
        // shown.
        UnBlinky();
    } else if (front && front->objectName() == veld::kFrmChatRoom) {
        if (auto* room = dynamic_cast<veld::ChatRoomMapTab*>(front); room && room->MapTabShown())
            UnBlinky();
    }
    // UnBlinky stops the timer and restores icon and captions, so this tick must not set them
    // again.
    if (tmrTaskBar->isActive()) {
        const bool attention = m_nBlinkPhase != 0;
        setWindowIcon(QIcon(
            veld::ResolvePath(g_sGraphicsPath + (attention ? QStringLiteral("BubbleI.ico")
                                                           : QStringLiteral("Veldmoran.ico")))));
        setMapTabCaptions(attention ? QStringLiteral(">BMap<") : QStringLiteral("BMap"));
    }
    m_nBlinkPhase = (m_nBlinkPhase + 1) % 2;
}

void frmBattleMap::UnBlinky() {
    tmrTaskBar->stop();
    setWindowIcon(QIcon(veld::ResolvePath(g_sGraphicsPath + QStringLiteral("Veldmoran.ico"))));
    setMapTabCaptions(QStringLiteral("BMap"));
}

// ---- drawing tools ---------------------------------------------------------------------

int frmBattleMap::CurrentTool() const {
    const QVariant data = cboDrawType->currentData();
    // A box without a current entry counts as the select tool, so no drawing is begun.
    return data.isValid() ? data.toInt() : kSelectTool;
}

void frmBattleMap::SetTool(int type) {
    const int index = cboDrawType->findData(type);
    cboDrawType->setCurrentIndex(index >= 0 ? index : 0);
}

void frmBattleMap::setSwatch(std::int32_t fill, std::int32_t border) {
    m_nSwatchFill = fill;
    m_nSwatchBorder = border;
    shpColorChoice->update();
}

void frmBattleMap::cboWidth_Change() {
    // Text that is no number becomes 1. Setting it raises the signal again, and that second call
    // refreshes the swatch.
    if (!veld::ReadTypedNumber(cboWidth->currentText())) {
        cboWidth->setCurrentText(QStringLiteral("1"));
        return;
    }
    shpColorChoice->update();
}

void frmBattleMap::cmdPickPrimaryColor_Click() {
    // The dialog opens on the present colour, and when it answers with none the swatch stays as it
    // is. The border colour is passed on unchanged.
    if (const auto colour = veld::Dialogs().ColorDialog(m_nSwatchFill))
        setSwatch(static_cast<std::int32_t>(*colour), m_nSwatchBorder);
}

void frmBattleMap::cmdPickSecondaryColor_Click() {
    if (const auto colour = veld::Dialogs().ColorDialog(m_nSwatchBorder))
        setSwatch(m_nSwatchFill, static_cast<std::int32_t>(*colour));
}

namespace {
std::int32_t WidthOf(const QString& text) {
    // Text that cannot be read as a number gives width 1, as in cboWidth_Change.
    const std::optional<double> typed = veld::ReadTypedNumber(text);
    return typed ? vb::CLng(*typed) : 1;
}
} // namespace

void frmBattleMap::picMap_MouseDown(Qt::MouseButton button, double x, double y) {
    veld::Trap(QStringLiteral("frmBattleMap.picMap_MouseDown"), [&] {
        const PointF p = View().ScreenToWorld(x, y);
        const int t = CurrentTool();
        // m_oSelectedShape also marks a drawing being stretched, so a new one begins only when it
        // is empty. The drawing starts with both points at the pointer and exists on this copy
        // alone until the release sends it.
        if (button == Qt::LeftButton && t != kSelectTool && !m_oSelectedShape) {
            auto shape = std::make_shared<clsBMShape>();
            // The drawing must be in the collection before MoveBMDraw, which would otherwise make
            // another one under the same GUID. A full map refuses it, and nothing is selected.
            if (!m_oBMShapes.Add(shape)) {
                tellMapFull();
                return;
            }
            m_oSelectedShape = shape;
            MoveBMDraw(m_oSelectedShape->m_sGUID, p.x, p.y, p.x, p.y, m_nSwatchBorder,
                       m_nSwatchFill, WidthOf(cboWidth->currentText()), t);
        } else if (button == Qt::LeftButton && t == kSelectTool) {
            // A click that hits nothing leaves the earlier selection in place.
            const auto hit = GetShapeAtClick(RoundEven(x), RoundEven(y));
            if (!hit)
                return;
            if (m_oSelectedShape && m_bBlinkBlue)
                m_bBlinkBlue = false; // the earlier drawing shows its own colours again
            m_oSelectedShape = hit;
            m_bBlinkBlue = false;
            tmrSelectedItem->start(100);
            cmdDelete->setEnabled(true);
            renderView();
        } else if (button == Qt::RightButton && !m_oSelectedShape) {
            // The right button takes hold of an existing drawing and switches to the tool of its
            // type. Moving with the button held then stretches it from its first point, using the
            // colours and width now chosen in the tools.
            m_oSelectedShape = GetShapeAtClick(x, y);
            if (m_oSelectedShape)
                SetTool(m_oSelectedShape->m_nType);
        }
    });
}

void frmBattleMap::picMap_MouseMove(Qt::MouseButtons buttons, double x, double y) {
    veld::Trap(QStringLiteral("frmBattleMap.picMap_MouseMove"), [&] {
        const int t = CurrentTool();
        // The buttons must match exactly one of the two, so a move with both held down changes
        // nothing.
        if (!m_oSelectedShape || t == kSelectTool ||
            (buttons != Qt::LeftButton && buttons != Qt::RightButton))
            return;
        const ViewState v = View();
        const PointF p = v.ScreenToWorld(x, y);
        const auto s = m_oSelectedShape;
        // The first point stays fixed and only the far one follows the pointer. This changes this
        // copy alone; the final shape is sent on release.
        MoveBMDraw(s->m_sGUID, s->m_nX1, s->m_nY1, p.x, p.y, m_nSwatchBorder, m_nSwatchFill,
                   WidthOf(cboWidth->currentText()), t);
        lblDistanceLabel->setText(DistanceLabelText(t, {s->m_nX1, s->m_nY1}, p, m_nScale));
        // DistanceLabelPlace needs the size that fits the new text, so the label is adjusted
        // before it is placed.
        lblDistanceLabel->adjustSize();
        const PointF at = DistanceLabelPlace(
            {x, y}, {lblDistanceLabel->width() * kTw, lblDistanceLabel->height() * kTw},
            {v.viewW, v.viewH});
        lblDistanceLabel->move(RoundEven(at.x / kTw), RoundEven(at.y / kTw));
        lblDistanceLabel->show();
    });
}

void frmBattleMap::picMap_MouseUp(double x, double y) {
    veld::Trap(QStringLiteral("frmBattleMap.picMap_MouseUp"), [&] {
        const int t = CurrentTool();
        // With the select tool the release does nothing, so the chosen drawing stays selected and
        // keeps blinking.
        if (t == kSelectTool || !m_oSelectedShape)
            return;
        const PointF p = View().ScreenToWorld(x, y);
        const auto s = m_oSelectedShape;
        lblDistanceLabel->hide();
        // Stretching ends before the message goes out, and s keeps the drawing alive for the send.
        // The pointer's end point is sent as it is, because MoveBMDraw turns it into a width and
        // height itself.
        m_oSelectedShape.reset();
        MsgHandling::MakeProcessSendMsg(codes::kUpdateBMDraw, s->m_sGUID, s->m_nX1, s->m_nY1, p.x,
                                        p.y, m_nSwatchBorder, m_nSwatchFill,
                                        cboWidth->currentText(), t);
    });
}

void frmBattleMap::picMap_KeyDown(int keyCode) {
    if (keyCode == 46)
        cmdDelete_Click();
}

QString frmBattleMap::DistanceLabel() const {
    return lblDistanceLabel->text();
}

bool frmBattleMap::DistanceLabelVisible() const {
    return lblDistanceLabel->isVisible();
}

QString frmBattleMap::ErrorLabel() const {
    return lblError->text();
}

bool frmBattleMap::MapShown() const {
    // Goes by whether the view was hidden explicitly, so the answer holds even while the window
    // itself is not on screen.
    return !picMap->isHidden();
}

void frmBattleMap::MoveBMDraw(const QString& sGUID, double nWX1, double nWY1, double nWX2,
                              double nWY2, std::int32_t nBorderColor, std::int32_t nFillColor,
                              std::int32_t nWidth, std::int32_t nType) {
    veld::Trap(QStringLiteral("frmBattleMap.MoveBMDraw"), [&] {
        // Refused before anything is created, so the select tool's type never enters the
        // collection.
        if (nType < kRectangle || nType > kLine)
            throw veld::VeldError(-1, QStringLiteral("Unknown drawing type %1.").arg(nType));
        auto d = m_oBMShapes.Item(sGUID);
        // A GUID not yet known is a new drawing. It takes the given GUID before Add, because Add
        // files it under that key.
        if (!d) {
            d = std::make_shared<clsBMShape>();
            d->m_sGUID = sGUID;
            if (!m_oBMShapes.Add(d))
                return; // the map is full (the handler has said so)
        }
        // Changes are made on a copy and written back only if the record differs. The write goes
        // into the same object, so the list, the hash and the selection all see it.
        clsBMShape moved = *d;
        moved.m_nX1 = nWX1;
        moved.m_nY1 = nWY1;
        moved.m_nWidth = nWidth;
        moved.m_nType = nType;
        moved.m_nBorderColor = nBorderColor;
        moved.m_nFillColor = nFillColor;
        if (nType == kLine) {
            moved.m_nX2 = nWX2;
            moved.m_nY2 = nWY2;
        } else {
            // Types other than the line keep a width and height, positive whichever way the
            // pointer went: from 500 to 800 and from 500 to 200 both give 300.
            moved.m_nX2 = std::abs(nWX2 - nWX1);
            moved.m_nY2 = std::abs(nWY2 - nWY1);
        }
        if (moved.Serialize() == d->Serialize())
            return; // nothing to show anew
        *d = moved;
        scheduleRepaint();
    });
}

void frmBattleMap::DelBMDraw(const QString& sGUID, std::int32_t, bool bRedrawScreen) {
    veld::Trap(QStringLiteral("frmBattleMap.DelBMDraw"), [&] {
        // A drawing deleted while it is selected or being stretched must be let go, or later mouse
        // moves would bring it back under the same GUID.
        if (m_oSelectedShape && m_oSelectedShape->m_sGUID == sGUID) {
            m_oSelectedShape.reset();
            lblDistanceLabel->hide();
        }
        if (!m_oBMShapes.Item(sGUID))
            return; // no such drawing: nothing changes
        m_oBMShapes.Remove(sGUID);
        if (bRedrawScreen)
            scheduleRepaint();
    });
}

clsBMShapes::Shape frmBattleMap::GetShapeAtClick(double nScreenX, double nScreenY) const {
    // The click is given in view twips, while drawings are kept in world units.
    const PointF p = View().ScreenToWorld(nScreenX, nScreenY);
    return ShapeAt(m_oBMShapes, p.x, p.y);
}

void frmBattleMap::cmdDelete_Click() {
    if (const auto s = m_oSelectedShape)
        MsgHandling::MakeProcessSendMsg(codes::kDelBMDraw, s->m_sGUID, s->m_nType);
}

void frmBattleMap::cmdClearWhiteBoard_Click() {
    // The messages may remove drawings from the collection during the loop, which would upset a
    // loop over the live list.
    const QList<clsBMShapes::Shape> all = m_oBMShapes.Col(); // as it was when pressed
    for (const auto& s : all)
        MsgHandling::MakeProcessSendMsg(codes::kDelBMDraw, s->m_sGUID, s->m_nType);
}

// ---- setup files --------------------------------------------------------------------------

void frmBattleMap::mnuFile_Save_Click() {
    veld::Trap(QStringLiteral("frmBattleMap.mnuFile_Save_Click"), [&] {
        const QString file =
            GlobalFunctions::GetFile(g_sAppPath + kDefaultSetupFile, true, kSetupFilter, false);
        if (vb::Trim(file).isEmpty())
            return;
        // Stores the last background that loaded, which is empty after a failed load, not the name
        // in m_sMapName.
        WriteSetupFile(file, m_sLastMapLoaded, m_nScale, m_oBMShapes);
    });
}

void frmBattleMap::mnuFile_Load_Click() {
    veld::Trap(QStringLiteral("frmBattleMap.mnuFile_Load_Click"), [&] {
        m_oBMShapes.RemoveAll();
        m_oSelectedShape.reset();
        const QString file =
            GlobalFunctions::GetFile(g_sAppPath + kDefaultSetupFile, false, kSetupFilter, false);
        if (!vb::Trim(file).isEmpty()) {
            // An unreadable file raises an error here, so no background, scale or drawing is sent
            // from it.
            const SetupFile setup = ReadSetupFile(file);
            m_sLastMapLoaded = setup.background;
            MsgHandling::MakeProcessSendMsg(codes::kLoadBM, setup.background);
            if (setup.scale) {
                // Set before the text, whose change runs txtFeetForOneInch_Change: on the DM's
                // copy that sends the scale to the others. Without a usable scale in the file the
                // present one stays.
                m_nScale = *setup.scale;
                txtFeetForOneInch->setText(QString::number(*setup.scale));
            }
            for (const QString& record : setup.shapeRecords) {
                clsBMShape shape;
                shape.DeSerialize(record);
                // Records hold a width and height, but the message carries an end point from which
                // MoveBMDraw subtracts the first point again. With X1 = 100 and width 300 the
                // message says 400, and |400 - 100| gives 300 back. A line already stores its end
                // point.
                if (shape.m_nType != kLine) {
                    shape.m_nX2 += shape.m_nX1;
                    shape.m_nY2 += shape.m_nY1;
                }
                MsgHandling::MakeProcessSendMsg(codes::kUpdateBMDraw, shape.m_sGUID, shape.m_nX1,
                                                shape.m_nY1, shape.m_nX2, shape.m_nY2,
                                                shape.m_nBorderColor, shape.m_nFillColor,
                                                shape.m_nWidth, shape.m_nType);
            }
            // The map cannot hold this many drawings, so the user is told that it is full.
            if (setup.shapeRecords.size() > clsBMShapes::kMaxShapes)
                tellMapFull();
        }
        UpdateLargeMapDisplay();
    });
}
