/*
 * The window in which players see a shared map and the DM changes it. m_map holds the shared
 * content, m_view the part shown in this window alone, and m_canvas the pictures drawn from both.
 * Loading a map or changing the background sends the whole serialized map under m_sGUID, while
 * zooming and panning stay local. Changes reach the screen through ReDrawAllOfMap, which has the
 * canvas draw and then hands the results to the two boxes. Closing depends on the role: a player's
 * window is hidden instead, and the DM's close travels as a message that comes back as ShutDown.
 */
#include "combatmap/ui/frmcombatmap.h"

#include "characters/clscharacter.h"
#include "combatmap/combatmapwindows.h"
#include "combatmap/ui/cmboxes.h"
#include "combatmap/ui/frmcombatmap_fogofwar.h"
#include "core/dialogutils.h"
#include "core/globals.h"
#include "core/hiddenwindows.h"
#include "core/messagesender.h"
#include "core/registry.h"
#include "core/sessionglobals.h"
#include "core/settings.h"
#include "network/messagecodes.h"
#include "platform/colors.h"
#include "platform/logs.h"
#include "platform/teskutility.h"
#include "platform/textfile.h"
#include "platform/trap.h"
#include "platform/widgets/minimumsize.h"
#include "platform/widgets/unloadform.h"
#include "platform/windowregistry.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace veld::cm;

namespace {

// Serves both as the window title and as the name passed to HideMe.
const QString kCaption = QStringLiteral("Combat Map");
const QString kMapFilter = QStringLiteral("Veldmoran Combat Map Files (*.CMF)|*.CMF");
const QString kBackgroundFilter =
    QStringLiteral("Backgrounds (Map_*.*)|Map_*.*|Bitmaps (*.BMP)|*.bmp|JPEGs (*.JPG)|*.jpg");

// Handed to the canvas as its way to look up characters. For a GUID without a character the result
// keeps its default values, so found has to be checked before the name or picture is used.
TokenCharacter LookUpCharacter(const QString& guid) {
    TokenCharacter out;
    if (const auto character = GlobalFunctions::GetCharacter(guid)) {
        out.found = true;
        out.isMinion = character->IsMinion();
        out.name = character->sName;
        out.picture = character->sPicture;
    }
    return out;
}

QString Trace(const char* procedure) {
    return QStringLiteral("frmCombatMap.") + QString::fromLatin1(procedure);
}

// Worked out anew from the two globals on each call. The controls set from it do not follow by
// themselves; UpdateDMStatus has to run again after a change of DM.
bool IsDM() {
    return g_nDMPlayerNumber == g_nMyPlayerNumber;
}

} // namespace

frmCombatMap::frmCombatMap(QWidget* parent)
    : QWidget(parent), m_map(std::make_shared<clsCM_Map>()),
      m_canvas(
          [](const QString& folder, const QString& file) {
              return GlobalFunctions::LoadAPicture(folder, file, true);
          },
          LookUpCharacter) {
    setObjectName(veld::kFrmCombatMap);
    // Qt deletes the window once a close is accepted, so it must be made with new, as the creator
    // in InstallCombatMapHooks does.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kCaption);
    BuildControls();
    veld::WindowRegistry::Instance().Add(this);
    // Comes after BuildControls because it ticks check boxes, switches buttons and may fill the
    // initiative list, all of which must exist by then.
    Form_Load();
}

frmCombatMap::~frmCombatMap() = default;

// Creates the widgets first and connects them afterwards, then adds the two menus. The order
// inside matters where one part uses another, as the combat frame does with the overview.
void frmCombatMap::BuildControls() {
    using veld::TwipsToPixels;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    menuBar = new QMenuBar(this);
    outer->setMenuBar(menuBar);
    QMenu* file = menuBar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    mnuFile_LoadMap = file->addAction(QStringLiteral("Load Map..."));
    mnuFile_LoadMap->setObjectName(QStringLiteral("mnuFile_LoadMap"));
    mnuFile_SaveMap = file->addAction(QStringLiteral("Save Map..."));
    mnuFile_SaveMap->setObjectName(QStringLiteral("mnuFile_SaveMap"));
    mnuEdit = menuBar->addMenu(QStringLiteral("Edit"));
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    mnuEdit_ChangeBackground = mnuEdit->addAction(QStringLiteral("Change Background..."));
    mnuEdit_ChangeBackground->setObjectName(QStringLiteral("mnuEdit_ChangeBackground"));

    auto* grid = new QGridLayout;
    grid->setContentsMargins(8, 4, 8, 8);
    outer->addLayout(grid, 1);

    treItems = new QTreeWidget(this);
    treItems->setObjectName(QStringLiteral("treItems"));
    treItems->setHeaderHidden(true);
    // The side columns have fixed widths, so space gained by enlarging the window goes to the map.
    treItems->setFixedWidth(TwipsToPixels(2730));
    grid->addWidget(treItems, 0, 0);

    picMap = new CMMapBox(this);
    picMap->setObjectName(QStringLiteral("picMap"));
    picMap->setMinimumSize(TwipsToPixels(3000), TwipsToPixels(2000));
    picMap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    grid->addWidget(picMap, 0, 1);
    const char* warning[3] = {"Background\".",
                              "the DM should click on the Edit menu and then hit \"Change",
                              "No background has yet been loaded.  To Load a background,"};
    // Top to bottom the lines read 2, 1, 0, as the design places them.
    const int tops[3] = {600, 360, 120};
    for (int i = 0; i < 3; ++i) {
        // The labels are children of the map box and belong to no layout, so they are placed and
        // sized by hand and lie over the picture.
        lblLoadMessage[i] = new QLabel(QString::fromLatin1(warning[i]), picMap);
        lblLoadMessage[i]->setObjectName(QStringLiteral("lblLoadMessage"));
        lblLoadMessage[i]->setAttribute(Qt::WA_TranslucentBackground);
        lblLoadMessage[i]->move(TwipsToPixels(120), TwipsToPixels(tops[i]));
        lblLoadMessage[i]->adjustSize();
    }

    auto* right = new QVBoxLayout;
    // Must exist before BuildCombatFrame, which puts it into the right column below the frame.
    picGlobalMap = new CMOverviewBox(this);
    picGlobalMap->setObjectName(QStringLiteral("picGlobalMap"));
    picGlobalMap->setFixedSize(TwipsToPixels(2655), TwipsToPixels(2415));
    BuildCombatFrame(right);
    right->addStretch(1);
    grid->addLayout(right, 0, 2);

    auto* leftButtons = new QHBoxLayout;
    cmdZoomOut = new QPushButton(QStringLiteral("Zoom Out"), this);
    cmdZoomOut->setObjectName(QStringLiteral("cmdZoomOut"));
    // There is nothing to zoom out of yet; ZoomToRectangle enables the button.
    cmdZoomOut->setEnabled(false);
    cmdCombat = new QPushButton(QStringLiteral("Start Combat"), this);
    cmdCombat->setObjectName(QStringLiteral("cmdCombat"));
    leftButtons->addWidget(cmdZoomOut);
    leftButtons->addWidget(cmdCombat);
    grid->addLayout(leftButtons, 1, 0, Qt::AlignTop);

    auto* options = new QVBoxLayout;
    chkKeepAspectRatio = new QCheckBox(QStringLiteral("Keep Aspect Ratio When Zooming"), this);
    chkKeepAspectRatio->setObjectName(QStringLiteral("chkKeepAspectRatio"));
    chkShowDesc = new QCheckBox(QStringLiteral("Show Mini's Descriptions"), this);
    chkShowDesc->setObjectName(QStringLiteral("chkShowDesc"));
    options->addWidget(chkKeepAspectRatio);
    options->addWidget(chkShowDesc);
    grid->addLayout(options, 1, 1);

    auto* rightButtons = new QHBoxLayout;
    cmdFogOfWar = new QPushButton(QStringLiteral("Fog Of War"), this);
    cmdFogOfWar->setObjectName(QStringLiteral("cmdFogOfWar"));
    cmdHideMe = new QPushButton(QStringLiteral("&Hide Me"), this);
    cmdHideMe->setObjectName(QStringLiteral("cmdHideMe"));
    rightButtons->addWidget(cmdFogOfWar);
    rightButtons->addWidget(cmdHideMe);
    grid->addLayout(rightButtons, 1, 2, Qt::AlignTop);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(0, 1);

    // The hint goes away after 10 seconds even if no background was loaded, or earlier, as soon as
    // the canvas returns true from a redraw.
    tmrRemoveWarning = new QTimer(this);
    tmrRemoveWarning->setObjectName(QStringLiteral("tmrRemoveWarning"));
    tmrRemoveWarning->setInterval(10000);
    tmrRemoveWarning->setSingleShot(true);
    tmrRemoveWarning->start();

    connect(tmrRemoveWarning, &QTimer::timeout, this, [this] { tmrRemoveWarning_Timer(); });
    connect(mnuFile_LoadMap, &QAction::triggered, this, [this] { mnuFile_LoadMap_Click(); });
    connect(mnuFile_SaveMap, &QAction::triggered, this, [this] { mnuFile_SaveMap_Click(); });
    connect(mnuEdit_ChangeBackground, &QAction::triggered, this,
            [this] { mnuEdit_ChangeBackground_Click(); });
    connect(cmdZoomOut, &QPushButton::clicked, this, [this] { cmdZoomOut_Click(); });
    connect(cmdFogOfWar, &QPushButton::clicked, this, [this] { cmdFogOfWar_Click(); });
    connect(cmdHideMe, &QPushButton::clicked, this, [this] { cmdHideMe_Click(); });
    connect(cmdCombat, &QPushButton::clicked, this, [this] { cmdCombat_Click(); });
    // The toggled signal also fires when code changes the box, not just on a click, which is why
    // LoadOptions sets m_bIgnoreEvents around its changes.
    connect(chkShowDesc, &QCheckBox::toggled, this, [this] { chkShowDesc_Click(); });
    // The box knows nothing of this window; it calls these functions with positions in its own
    // pixels.
    picGlobalMap->onMouseDown = [this](Qt::MouseButtons b, double x, double y) {
        picGlobalMap_MouseDown(b, x, y);
    };
    picGlobalMap->onMouseMove = [this](Qt::MouseButtons b, double x, double y) {
        picGlobalMap_MouseMove(b, x, y);
    };
    picMap->SetMouseHandlers(
        [this](Qt::MouseButton b, double x, double y) { picMap_MouseDown(b, x, y); },
        [this](Qt::MouseButtons b, double x, double y) { picMap_MouseMove(b, x, y); },
        [this](Qt::MouseButton b, double x, double y) { picMap_MouseUp(b, x, y); });
    BuildTokenMenu();
    BuildTreeMenu();
    // The designed sizes, or more where the controls need it: at its smallest the
    // window still shows every caption whole and the overview beside the map,
    // also while the combat frame shows.
    veld::KeepMinimumSize(this, QSize(TwipsToPixels(7905), TwipsToPixels(4650)));
    // expandedTo takes the larger value for each side, so the starting size does not fall below
    // the minimum just set.
    resize(QSize(TwipsToPixels(11925), TwipsToPixels(6435)).expandedTo(minimumSize()));
}

// ---- start, DM commands, options -------------------------------------------------

void frmCombatMap::Form_Load() {
    veld::Trap(Trace("Form_Load"), [&] {
        m_nMouseState = 0;
        // Sent as the first field of each kCMUpdate below, so it tells the receivers which map the
        // data belongs to.
        m_sGUID = TeskUtility::NewGUID(QStringLiteral("CombatMap"));
        // The same grid on every copy, whatever the screen.
        m_map->SetMapSize(kPinnedWorldWidth, kPinnedWorldHeight);
        // Needs the Next Rnd button, which BuildCombatFrame has made by now. The options come next
        // so that the check boxes are right before anything is drawn from them.
        UpdateDMStatus();
        LoadOptions();
        // A window opened in the middle of a combat has missed its start, so it catches up on the
        // caption, the frame and the round's entries here.
        if (g_nCombatRound > 0)
            JoinRunningCombat();
        RefreshPlayerTreeView();
    });
}

void frmCombatMap::UpdateDMStatus() {
    // Menu entries are greyed out for players, while the buttons vanish altogether. Save Map is
    // left alone, so a player can save the map too.
    veld::Trap(Trace("UpdateDMStatus"), [&] {
        const bool dm = IsDM();
        mnuFile_LoadMap->setEnabled(dm);
        mnuEdit->setEnabled(dm);
        mnuEdit->menuAction()->setEnabled(dm);
        cmdCombat->setVisible(dm);
        cmdNextRound->setVisible(dm && g_nCombatRound >= 0);
        cmdFogOfWar->setVisible(dm);
    });
}

void frmCombatMap::LoadOptions() {
    veld::Trap(Trace("LoadOptions"), [&] {
        // Without the flag, ticking chkShowDesc would run its handler and redraw the map while the
        // window is still loading.
        m_bIgnoreEvents = true;
        chkKeepAspectRatio->setChecked(g_bCM_KeepAspectRatios);
        chkShowDesc->setChecked(g_bCM_ShowMiniNames);
        m_bIgnoreEvents = false;
    });
}

void frmCombatMap::SaveOptions() {
    // Called from Form_Unload, so merely hiding the window leaves the globals as they were.
    veld::Trap(Trace("SaveOptions"), [&] {
        g_bCM_KeepAspectRatios = chkKeepAspectRatio->isChecked();
        g_bCM_ShowMiniNames = chkShowDesc->isChecked();
    });
}

void frmCombatMap::chkShowDesc_Click() {
    if (!m_bIgnoreEvents)
        ReDrawAllOfMap();
}

void frmCombatMap::tmrRemoveWarning_Timer() {
    for (QLabel* label : lblLoadMessage)
        label->hide();
    tmrRemoveWarning->stop();
}

// ---- the exchange --------------------------------------------------------------

QString frmCombatMap::SerializeCombatMap() {
    return m_map->Serialize();
}

void frmCombatMap::DeserializeNewCombatMap(const QString& sSerializedMap) {
    veld::Trap(Trace("DeserializeNewCombatMap"), [&] {
        // The map object is refilled rather than replaced, so others holding the same pointer see
        // the new content. Nothing is redrawn here; the change shows with the next ReDrawAllOfMap.
        m_map->DeSerialize(sSerializedMap);
        if (m_map->LastReadAccepted())
            HandMapToFogEditor();
    });
}

// Needed whenever m_map points to another object or its content was exchanged as a whole. Without
// an open editor it does nothing and does not create one.
void frmCombatMap::HandMapToFogEditor() {
    if (!TeskUtility::IsFormLoaded(veld::kFrmCombatMapFogOfWar))
        return;
    // The registry returns plain QObjects; one that does not implement CombatMapFogEditor gives a
    // null cast and is skipped.
    for (QObject* editor : veld::WindowRegistry::Instance().FindAll(veld::kFrmCombatMapFogOfWar))
        if (auto* fog = dynamic_cast<veld::CombatMapFogEditor*>(editor))
            fog->SetCombatMap(this, m_map);
}

void frmCombatMap::DeserializeNewCombatMapItem(const QString& sGUID,
                                               const QString& sSerializedMapItem) {
    veld::Trap(Trace("DeserializeNewCombatMapItem"), [&] {
        // The record is read into an item of its own, so the map is not touched until the GUID has
        // been checked.
        clsCM_Item read;
        read.ReadRecord(sSerializedMapItem);
        // The token is kept under its key: a record naming another GUID than
        // the message's is not taken.
        if (read.GUID() != sGUID)
            veld::RaiseError(QStringLiteral("The token record names <") +
                                 veld::ForLog(read.GUID()) + QStringLiteral("> instead of <") +
                                 veld::ForLog(sGUID) + u'>',
                             QStringLiteral("Veldmoran.frmCombatMap.DeserializeNewCombatMapItem"));
        if (clsCM_Item* token = m_map->Find(sGUID)) {
            *token = read;
        } else {
            // Update takes position and size but no status, so a new token gets its status in a
            // second step. An existing token is overwritten whole above.
            m_map->Update(sGUID, read.X(), read.Y(), read.Width(), read.Height());
            if (clsCM_Item* added = m_map->Find(sGUID))
                added->SetStatus(read.Status());
        }
    });
}

void frmCombatMap::RemoveCombatMapItem(const QString& sGUID) {
    veld::Trap(Trace("RemoveCombatMapItem"), [&] { m_map->Remove(sGUID); });
}

void frmCombatMap::mnuEdit_ChangeBackground_Click() {
    veld::Trap(Trace("mnuEdit_ChangeBackground_Click"), [&] {
        const QString file = GlobalFunctions::GetFile(g_sMapsPath, false, kBackgroundFilter, true);
        // With no file name the map stays as it is and no message goes out.
        if (file.isEmpty())
            return;
        // The name is cut down before it enters the map that is sent, since a folder on this
        // machine may not exist on another.
        m_map->SetMapBitMapName(veld::BareFileName(file));
        // The fog grid follows the new picture, so fog covers all of it.
        const QImage picture = GlobalFunctions::LoadAPicture(g_sMapsPath, file, false);
        // If the picture cannot be loaded the grid keeps its old size, while the new name is still
        // stored and sent.
        if (!picture.isNull())
            m_map->FitGridToPicture(picture.width(), picture.height());
        // Comes after the grid has been fitted, so the other copies receive the name and the
        // matching grid in one message.
        veld::SendGameMessage(veld::codes::kCMUpdate, {m_sGUID, m_map->Serialize()});
        HandMapToFogEditor();
        ReDrawAllOfMap();
    });
}

void frmCombatMap::mnuFile_SaveMap_Click() {
    veld::Trap(Trace("mnuFile_SaveMap_Click"), [&] {
        const QString file = GlobalFunctions::GetFile(g_sAppPath, true, kMapFilter, true);
        if (file.isEmpty())
            return;
        m_map->Save(file);
    });
}

void frmCombatMap::mnuFile_LoadMap_Click() {
    veld::Trap(Trace("mnuFile_LoadMap_Click"), [&] {
        const QString file = GlobalFunctions::GetFile(g_sAppPath, false, kMapFilter, true);
        if (file.isEmpty())
            return;
        RefreshPlayerTreeView();
        // Loading goes into a new object, so a file that cannot be read leaves the current map in
        // use and nothing is sent.
        auto loaded = std::make_shared<clsCM_Map>();
        if (!loaded->Load(file))
            return;
        m_map = std::move(loaded);
        veld::SendGameMessage(veld::codes::kCMUpdate, {m_sGUID, m_map->Serialize()});
        // The open fog editor works on the new map from now on, not the dropped one.
        HandMapToFogEditor();
        ReDrawAllOfMap();
    });
}

// ---- drawing, view and zoom --------------------------------------------------------

void frmCombatMap::ReDrawAllOfMap() {
    // Passed by value types rather than by reference to the window, so the canvas does not depend
    // on the controls.
    DrawState state;
    state.isDM = IsDM();
    state.showNames = chkShowDesc->isChecked();
    state.mouseState = m_nMouseState;
    state.selectedGUID = m_sSelectedGUID;
    m_canvas.SetFont(picMap->font());
    // The box lets go of the map it shows, so the canvas draws into that same
    // picture instead of first copying it whole.
    picMap->SetImage(QImage());
    // The emptied box does not flash white: SetImage only queues a repaint, and ShowDrawing fills
    // the box again before control returns to Qt's event loop.
    if (m_canvas.ReDrawAllOfMap(*m_map, m_view, state, picMap->size(), picGlobalMap->size())) {
        for (QLabel* label : lblLoadMessage)
            label->hide();
    }
    // Runs whether the canvas returned true or not, because the box gave up its picture above and
    // would otherwise stay blank.
    ShowDrawing();
}

void frmCombatMap::ShowDrawing() {
    // A QImage shares its pixels until one holder writes to them, so handing it over is cheap;
    // that sharing is also why the box must let go before the next drawing.
    picMap->SetImage(m_canvas.MapImage());
    picGlobalMap->SetImage(m_canvas.OverviewImage(), m_canvas.OverviewOutlineRect());
}

// The first point is where the drag began and the second is where the mouse is; the order matters,
// as the first one stays the fixed corner. Both are in pixels of the map box.
void frmCombatMap::ZoomToRectangle(int x1, int y1, int x2, int y2) {
    veld::Trap(Trace("ZoomToRectangle"), [&] {
        // One extent serves both calls, so the rectangle is converted back by the same sizes it
        // was made with.
        const CMExtent extent = m_canvas.Extent();
        const ViewRect r =
            GetNewZoomCoordinates(m_view, extent, x1, y1, x2, y2, chkKeepAspectRatio->isChecked());
        ApplyZoomRectangle(m_view, extent, r);
        ReDrawAllOfMap();
        cmdZoomOut->setEnabled(true);
    });
}

void frmCombatMap::cmdZoomOut_Click() {
    veld::Trap(Trace("cmdZoomOut_Click"), [&] {
        cmdZoomOut->setEnabled(false);
        // A view of zeros stands for the whole picture and is filled in when next used. Several
        // zooms in a row are therefore undone by one click, not step by step.
        m_view = CMView{};
        ReDrawAllOfMap();
    });
}

void frmCombatMap::picGlobalMap_MouseDown(Qt::MouseButtons button, double x, double y) {
    veld::Trap(Trace("picGlobalMap_MouseDown"), [&] {
        // Compares the whole set of buttons, so the left button must be held alone; left and right
        // together do nothing.
        if (button != Qt::LeftButton)
            return;
        // An unzoomed view stays where it is, because its size equals the picture's and both
        // limits for its origin are 0.
        PanFromOverview(m_view, m_canvas.PictureSize(), picGlobalMap->size(), x, y);
        ReDrawAllOfMap();
    });
}

// A move with the left button held counts as another press, so the view follows the drag with a
// redraw for each move. A move without buttons brings an empty set and is ignored.
void frmCombatMap::picGlobalMap_MouseMove(Qt::MouseButtons button, double x, double y) {
    picGlobalMap_MouseDown(button, x, y);
}

// ---- Hide Me, fog editor, closing ----------------------------------------------------

void frmCombatMap::cmdHideMe_Click() {
    veld::Trap(Trace("cmdHideMe_Click"), [&] {
        GlobalFunctions::HideMe(this, kCaption);
        hide(); // hidden even where no main window lists it
    });
}

void frmCombatMap::cmdFogOfWar_Click() {
    veld::Trap(Trace("cmdFogOfWar_Click"), [&] {
        auto& registry = veld::WindowRegistry::Instance();
        // An editor that is already open is only shown again and keeps the map and window it was
        // given before.
        if (TeskUtility::IsFormLoaded(veld::kFrmCombatMapFogOfWar)) {
            for (QObject* editor : registry.FindAll(veld::kFrmCombatMapFogOfWar))
                veld::SetFormVisible(editor, true);
            return;
        }
        // Relies on the creator set in InstallCombatMapHooks. The map is handed over before the
        // editor is made visible, so it does not first appear without one.
        QObject* made = registry.CreateNew(veld::kFrmCombatMapFogOfWar);
        if (auto* fog = dynamic_cast<veld::CombatMapFogEditor*>(made))
            fog->SetCombatMap(this, m_map);
        veld::SetFormVisible(made, true);
    });
}

void frmCombatMap::closeEvent(QCloseEvent* event) {
    // Form_QueryUnload can lead back here, since its message calls ShutDown on this window. The
    // flag makes ShutDown skip its own close and turns away a second close event.
    if (m_bClosing) { // a close under way is not started again
        event->ignore();
        return;
    }
    m_bClosing = true;
    bool cancel = false;
    Form_QueryUnload(cancel);
    // Cleared before the result is looked at, so a window that was only hidden can be closed
    // later.
    m_bClosing = false;
    if (cancel) {
        event->ignore();
        return;
    }
    Form_Unload();
    // Taken out of the registry before the event is accepted, so no lookup finds a window that Qt
    // is about to delete.
    veld::WindowRegistry::Instance().Remove(this);
    event->accept();
}

// Decides between closing and hiding. For a player no message is sent, m_bShuttingDown is still
// false, and the window is hidden; for the DM the message sets the flag through ShutDown and the
// close goes on.
void frmCombatMap::Form_QueryUnload(bool& cancel) {
    veld::Trap(Trace("Form_QueryUnload"), [&] {
        // The close message's own handling shuts this window down before the
        // call returns, so the DM's map closes on every copy, this one included.
        if (IsDM())
            veld::SendGameMessage(veld::codes::kCloseBM, {});
        // Has to be read after the message was sent, since its handling is what sets the flag. The
        // fog editor goes down with the map it works on.
        if (m_bShuttingDown) {
            for (QObject* editor :
                 veld::WindowRegistry::Instance().FindAll(veld::kFrmCombatMapFogOfWar))
                veld::UnloadForm(qobject_cast<QWidget*>(editor));
            return;
        }
        // Setting cancel makes closeEvent ignore the event, so the window and its map live on
        // while hidden.
        cancel = true;
        cmdHideMe_Click();
    });
}

void frmCombatMap::Form_Unload() {
    SaveOptions();
}

// Marks the window as really closing, which Form_QueryUnload takes as leave to let it go. If a
// close is already under way, setting the flag is enough and that close finishes the work;
// otherwise one is started here.
void frmCombatMap::ShutDown() {
    veld::Trap(Trace("ShutDown"), [&] {
        m_bShuttingDown = true;
        if (!m_bClosing)
            close();
    });
}

namespace veld {

// Has to run before a window is asked for by name, as cmdFogOfWar_Click does with CreateNew. Each
// call of a creator makes a new window without a parent.
void InstallCombatMapHooks() {
    WindowRegistry::Instance().SetCreator(kFrmCombatMap,
                                          [] { return static_cast<QObject*>(new frmCombatMap); });
    WindowRegistry::Instance().SetCreator(
        kFrmCombatMapFogOfWar, [] { return static_cast<QObject*>(new frmCombatMap_FogOfWar); });
}

} // namespace veld
