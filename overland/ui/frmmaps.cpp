/*
 * Runs the window that lists the overland maps and lets the user view, edit, send and delete them.
 * Signals of m_oFormManager drive loading, saving and deleting, and their handlers work on
 * m_oCurMap, the one map held in memory. SetCurMap replaces that map and first makes the map item
 * window drop its pointer into the old one. ReloadGUI redraws the canvas buffer and, during an
 * edit, first copies the typed fields into the map. The view keeps the zoom, and SyncView must
 * refresh its canvas and picture sizes before points are converted.
 */
#include "overland/ui/frmmaps.h"

#include "core/dialogutils.h"
#include "core/globals.h"
#include "core/sessionglobals.h"
#include "core/settings.h"
#include "core/windowinterfaces.h"
#include "network/messagecodes.h"
#include "network/msghandling.h"
#include "overland/maprender.h"
#include "overland/ui/frmmapitem.h"
#include "overland/ui/mapcanvas.h"
#include "platform/database.h"
#include "platform/dialogs.h"
#include "platform/recordset.h"
#include "platform/teskutility.h"
#include "platform/trap.h"
#include "platform/widgets/teskformmanager.h"
#include "platform/windowregistry.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>
#include <cmath>

using overland::Round;

namespace {
const QString kPictureFilter = QStringLiteral("BitMaps (*.BMP)|*.BMP|All Files (*.*)|*.*");
const QString kInstructions = QStringLiteral(
    "(Left-Click Drag-Drop to zoom, Righ-Click Drag-Drop to measure distances, Right-Click to "
    "center, Double-Click To View Node)");

QPushButton* Button(const char* name, const QString& caption, QWidget* parent = nullptr) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// Unlike MapItemWindow(), this opens nothing: it answers null when there is no such window, so the
// callers can tell an open one to save, forget or close without bringing it up.
frmMapItem* OpenMapItemWindow() {
    return qobject_cast<frmMapItem*>(
        veld::WindowRegistry::Instance().Find(QStringLiteral("frmMapItem")));
}

void Message(const QString& text, int style, const QString& title) {
    veld::Dialogs().MsgBox(text, style, title);
}
} // namespace

frmMaps::frmMaps(QWidget* parent)
    : QWidget(parent, Qt::Window), lstItems(new QListWidget), picMap(new overland::MapCanvas),
      txtMapName(new QLineEdit), txtMapPic(new QLineEdit),
      cmdFindMap(Button("cmdFindMap", QStringLiteral("..."))), rtbDescription(new QTextEdit),
      framControls(new QGroupBox), cmdAddNew(Button("cmdAddNew", QStringLiteral("Add New"))),
      cmdEdit(Button("cmdEdit", QStringLiteral("Edit"))),
      cmdSave(Button("cmdSave", QStringLiteral("Save"))),
      cmdCancel(Button("cmdCancel", QStringLiteral("Cancel"))),
      cmdDelete(Button("cmdDelete", QStringLiteral("Delete"))),
      cmdDone(Button("cmdDone", QStringLiteral("Done"))),
      cmdUpdate(Button("cmdUpdate", QStringLiteral("Send Updated Version"))),
      cmdZoomOut(Button("cmdZoomOut", QStringLiteral("Zoom Out"))),
      chkAddMapItem(Button("chkAddMapItem", QStringLiteral("Add Item"))),
      chkDeleteItem(Button("chkDeleteItem", QStringLiteral("Del Item"))),
      chkShowDetail(new QCheckBox(QStringLiteral("Show Detail"))),
      lblInstructions(new QLabel(kInstructions)), m_oFormManager(new TeskFormManager(this)) {
    setObjectName(veld::kFrmMaps);
    setWindowTitle(QStringLiteral("Maps"));
    setAttribute(Qt::WA_DeleteOnClose);
    lstItems->setObjectName(QStringLiteral("lstItems"));
    txtMapName->setObjectName(QStringLiteral("txtMapName"));
    txtMapPic->setObjectName(QStringLiteral("txtMapPic"));
    rtbDescription->setObjectName(QStringLiteral("rtbDescription"));
    rtbDescription->setAcceptRichText(false);
    framControls->setObjectName(QStringLiteral("framControls"));
    chkShowDetail->setObjectName(QStringLiteral("chkShowDetail"));
    lblInstructions->setObjectName(QStringLiteral("lblInstructions"));
    lblInstructions->setAlignment(Qt::AlignCenter);
    lblInstructions->setWordWrap(true);
    chkAddMapItem->setCheckable(true);
    chkDeleteItem->setCheckable(true);
    // ReloadGUI turns this on once a map has been drawn.
    cmdUpdate->setEnabled(false);
    cmdZoomOut->setEnabled(false);
    rtbDescription->setMaximumHeight(615 / 15 + 10);
    lstItems->setMinimumWidth(1695 / 15);
    lstItems->setMaximumWidth(1695 / 15 + 40);

    auto* frame = new QVBoxLayout(framControls);
    for (QPushButton* b : {cmdAddNew, cmdEdit, cmdSave, cmdCancel, cmdDelete})
        frame->addWidget(b);
    auto* right = new QVBoxLayout;
    right->addWidget(framControls);
    for (QWidget* w : std::initializer_list<QWidget*>{cmdDone, cmdUpdate, cmdZoomOut, chkAddMapItem,
                                                      chkDeleteItem, chkShowDetail})
        right->addWidget(w);
    right->addStretch(1);
    auto* pic = new QHBoxLayout;
    pic->addWidget(txtMapPic, 1);
    pic->addWidget(cmdFindMap);
    auto* middle = new QVBoxLayout;
    middle->addWidget(picMap, 1);
    middle->addWidget(txtMapName);
    middle->addLayout(pic);
    middle->addWidget(rtbDescription);
    auto* top = new QHBoxLayout;
    top->addWidget(lstItems);
    top->addLayout(middle, 1);
    top->addLayout(right);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(top, 1);
    outer->addWidget(lblInstructions);
    // The window cannot be made smaller than 6500 x 3800 twips.
    setMinimumSize(6500 / 15, 3800 / 15);
    resize(10755 / 15, 6840 / 15);

    // The window's own Add New code runs before the controller's.
    connect(cmdAddNew, &QPushButton::clicked, this, &frmMaps::cmdAddNew_Click);
    connect(cmdDone, &QPushButton::clicked, this, &QWidget::close);
    connect(cmdUpdate, &QPushButton::clicked, this, &frmMaps::cmdUpdate_Click);
    connect(cmdFindMap, &QPushButton::clicked, this, &frmMaps::cmdFindMap_Click);
    connect(cmdZoomOut, &QPushButton::clicked, this, &frmMaps::cmdZoomOut_Click);
    connect(chkShowDetail, &QCheckBox::toggled, this, &frmMaps::chkShowDetail_Click);
    // Add Item and Del Item exclude each other.
    connect(chkAddMapItem, &QPushButton::toggled, this, [this](bool on) {
        // Unchecking the other button emits toggled(false), which its own handler ignores, so the
        // two do not call each other in a loop.
        if (on)
            chkDeleteItem->setChecked(false);
    });
    connect(chkDeleteItem, &QPushButton::toggled, this, [this](bool on) {
        if (on)
            chkAddMapItem->setChecked(false);
    });
    connect(picMap, &overland::MapCanvas::MouseDown, this, &frmMaps::picMap_MouseDown);
    connect(picMap, &overland::MapCanvas::MouseMove, this, &frmMaps::picMap_MouseMove);
    connect(picMap, &overland::MapCanvas::MouseUp, this, &frmMaps::picMap_MouseUp);
    connect(picMap, &overland::MapCanvas::DblClick, this, &frmMaps::picMap_DblClick);
    // A new canvas size changes both the buffer's size and the twips per world unit, so the
    // picture is painted anew and the labels are placed again. The point -10000, -10000 lies far
    // off the canvas, so normally no place counts as being under the pointer.
    connect(picMap, &overland::MapCanvas::Resized, this, [this] {
        if (m_oCurMap) {
            ReloadGUI();
            UpdateAllLabels(-10000, -10000);
        }
    });
    connect(picMap->lblScale, &overland::ScaleLabel::DblClick, this, &frmMaps::lblScale_DblClick);
    for (QWidget* w :
         std::initializer_list<QWidget*>{rtbDescription, txtMapPic, framControls, lstItems}) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
    // Text edits and lists receive mouse events on their viewport, so the filter on the widget
    // itself would miss moves over the contents.
    rtbDescription->viewport()->setMouseTracking(true);
    rtbDescription->viewport()->installEventFilter(this);
    lstItems->viewport()->setMouseTracking(true);
    lstItems->viewport()->installEventFilter(this);
    setMouseTracking(true);

    connect(m_oFormManager, &TeskFormManager::SetState, this, &frmMaps::m_oFormManager_SetState);
    connect(m_oFormManager, &TeskFormManager::UpdateItem, this,
            &frmMaps::m_oFormManager_UpdateItem);
    connect(m_oFormManager, &TeskFormManager::SaveNewItemEx, this,
            &frmMaps::m_oFormManager_SaveNewItemEx);
    connect(m_oFormManager, &TeskFormManager::SaveExistingItemEx, this,
            &frmMaps::m_oFormManager_SaveExistingItemEx);
    connect(m_oFormManager, &TeskFormManager::DeleteItem, this,
            &frmMaps::m_oFormManager_DeleteItem);

    veld::Trap(QStringLiteral("frmMaps.Form_Load"), [&] {
        m_oFormManager->Init(this, 0, true);
        ReloadList();
        // Checking the box runs chkShowDetail_Click, which writes the same value back to
        // g_bShowAllLabels.
        chkShowDetail->setChecked(g_bShowAllLabels);
    });
    veld::WindowRegistry::Instance().Add(this);
}

// The map and its places die with this window, so the map item window must let go of its place
// first.
frmMaps::~frmMaps() {
    if (frmMapItem* item = OpenMapItemWindow())
        item->Forget(nullptr);
}

QString frmMaps::LabelKey(const clsMapItem& item) {
    // A place not stored yet has no key of its own: its object stands for it.
    return item.m_nMapItemID != 0
               ? QString::number(item.m_nMapItemID)
               : QStringLiteral("new:") + QString::number(reinterpret_cast<quintptr>(&item));
}

QLabel* frmMaps::Label(const clsMapItem& item) {
    // Looking up an unknown key inserts a null pointer, and the reference lets the new label be
    // stored straight into that slot. As a child of picMap the label is placed in canvas pixels
    // and is destroyed with the canvas.
    QLabel*& label = m_oLabels[LabelKey(item)];
    if (!label) {
        label = new QLabel(picMap);
        label->setObjectName(QStringLiteral("lblLabel"));
        // Mouse events go through the label to the canvas under it, so a label that pops up near
        // the pointer does not swallow the next move or click.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->hide();
    }
    return label;
}

bool frmMaps::IsEditing() const {
    return m_oFormManager->IsEditing();
}

// Takes ownership of the new map, or of none with nullptr. The map item window must forget its
// place before the assignment at the end destroys the old map, or it would keep a dangling
// pointer.
void frmMaps::SetCurMap(std::unique_ptr<clsMap> map) {
    if (frmMapItem* item = OpenMapItemWindow())
        item->Forget(nullptr);
    // The labels are hidden rather than deleted, because m_oLabels keeps them for the next time
    // their places are shown.
    for (auto& entry : m_oLabels)
        entry.second->hide();
    // The removed places are dropped without a call to Delete, so giving up an edit leaves their
    // rows in the database.
    m_oRemovedPlaces.clear();
    m_oCurMap = std::move(map);
}

void frmMaps::ReloadList() {
    veld::Trap(QStringLiteral("frmMaps.ReloadList"), [&] {
        // The map's id is remembered instead of the row number, since the rows may shift when maps
        // have been added or deleted.
        std::optional<int> remembered;
        if (lstItems->currentRow() >= 0)
            remembered = lstItems->currentItem()->data(Qt::UserRole).toInt();
        auto rs =
            TeskUtility::OpenRecordset(g_oDB, QStringLiteral("SELECT nMapID, sName FROM Maps"));
        // While the list is emptied and filled again it emits no signals, so nothing reacts to
        // selections that exist only for a moment.
        const QSignalBlocker quiet(lstItems);
        lstItems->clear();
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
            auto* entry =
                new QListWidgetItem(rs->Field(QStringLiteral("sName")).toString(), lstItems);
            entry->setData(Qt::UserRole, rs->Field(QStringLiteral("nMapID")).toInt());
        }
        // If the remembered map is no longer there, the list is left without a selection.
        lstItems->setCurrentRow(-1);
        if (remembered)
            for (int i = 0; i < lstItems->count(); ++i)
                if (lstItems->item(i)->data(Qt::UserRole).toInt() == *remembered) {
                    lstItems->setCurrentRow(i);
                    break;
                }
    });
    // The blocked signals told nobody about the selection, so the buttons are brought up to date
    // explicitly.
    m_oFormManager->RefreshButtons();
}

void frmMaps::SyncView() {
    view.Wc = picMap->Wc();
    view.Hc = picMap->Hc();
    // One picture pixel is 15 world units, so a picture 400 pixels wide makes a world 6000 wide.
    // Without a picture the size is 0, and Settle falls back to the canvas size.
    view.Ws = m_picture.width() * double(overland::kTwipsPerPixel);
    view.Hs = m_picture.height() * double(overland::kTwipsPerPixel);
}

QImage frmMaps::PicturePlace(const QString& name) {
    return m_pictureFiles.Get(g_sMapsPath, name);
}

void frmMaps::ReloadGUI() {
    if (!m_oCurMap)
        return;
    // "Loading..." shows only while a map is being loaded and drawn.
    picMap->Label1->show();
    // repaint draws at once; update would wait for the event loop, which runs again only after the
    // loading is over.
    picMap->Label1->repaint();
    veld::Trap(QStringLiteral("frmMaps.ReloadGUI"), [&] {
        // While editing, what the user typed stays: the map takes it first.
        if (IsEditing())
            ScreenToObject(*m_oCurMap);
        // Outside an edit the fields are simply overwritten from the map, so a change made to the
        // map in memory must be there before this method is called.
        txtMapName->setText(m_oCurMap->m_sName);
        txtMapPic->setText(m_oCurMap->m_sPicture);
        // Setting the text again would move the cursor to the start and clear the undo history, so
        // it is done only when the text differs.
        if (rtbDescription->toPlainText() != m_oCurMap->m_sDescription)
            rtbDescription->setPlainText(m_oCurMap->m_sDescription);
        const QString path = g_sMapsPath + m_oCurMap->m_sPicture;
        // sLoadedPicture names the file m_picture came from, so a redraw after a zoom, a resize or
        // a moved party does not read the same picture again.
        if (path != sLoadedPicture) {
            sLoadedPicture = path;
            m_picture = GlobalFunctions::LoadAPicture(g_sMapsPath, m_oCurMap->m_sPicture, true);
        }
        // This has to follow the loading, because the world size comes from m_picture, and precede
        // RenderMap, which settles the view from it.
        SyncView();
        QImage& buffer = picMap->Buffer();
        // A QImage with a width or height of 0 is null and cannot be painted on, so each side is
        // at least one pixel.
        buffer = QImage(std::max(1, picMap->width()), std::max(1, picMap->height()),
                        QImage::Format_RGB32);
        overland::Pictures pictures;
        pictures.map = m_picture;
        pictures.party = PicturePlace(QStringLiteral("PartyX.BMP"));
        pictures.placePicture = [this](const QString& name) { return PicturePlace(name); };
        overland::RenderMap(buffer, *m_oCurMap, view, pictures);
        UpdateScaleBar();
        cmdUpdate->setEnabled(true);
    });
    // Hiding the label stands outside the trapped block, so an early end of the drawing does not
    // leave it showing.
    picMap->Label1->hide();
    picMap->update();
}

QPoint frmMaps::MapPtToWorldPt(QPoint s) {
    // The canvas may have been resized or the picture changed since the last call, so the sizes
    // are fetched for each conversion.
    SyncView();
    return view.MapPtToWorldPt(s);
}

QPoint frmMaps::WorldPtToMapPt(QPoint w) {
    SyncView();
    return view.WorldPtToMapPt(w);
}

clsMapItem* frmMaps::GetMapItemAt(QPoint s) {
    if (!m_oCurMap)
        return nullptr;
    // The map still owns the place that is answered, so the pointer must not be kept beyond a
    // SetCurMap.
    return overland::View::PlaceAt(*m_oCurMap, MapPtToWorldPt(s));
}

// Places a label beside each place of the map and decides which of them show: all with Show Detail
// on, otherwise the named places whose rectangle holds the canvas point x, y, given in twips.
// Where places overlap, each of them shows its label.
void frmMaps::UpdateAllLabels(double x, double y) {
    if (!m_oCurMap)
        return;
    const QPoint w = MapPtToWorldPt({Round(x), Round(y)});
    for (const auto& item : m_oCurMap->Col()) {
        QLabel* label = Label(*item);
        // Hidden first, so a label whose place matches neither case below stays out of sight.
        label->hide();
        label->setText(u' ' + item->m_sName + u' ');
        // The label needs its final size here, because the move below uses its height.
        label->adjustSize();
        const QRect r = item->Rect();
        // The anchor is the middle of the right edge: a place at 100, 50 that is 200 wide and 100
        // high gives world point 300, 100.
        const QPoint a = WorldPtToMapPt({r.x() + r.width(), Round(r.height() / 2.0 + r.y())});
        // Twips become pixels, and half the label's height is taken off so that it is centred on
        // the anchor.
        label->move(Round(a.x() / 15.0), Round(a.y() / 15.0 - label->height() / 2.0));
        if (chkShowDetail->isChecked()) {
            label->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
            // QRect::contains leaves out the point x + width, while PlaceAt accepts it. One unit
            // more each way makes both agree: a place at 0 that is 10 wide holds 0 to 10.
            label->show();
        } else if (!item->m_sName.trimmed().isEmpty() && overland::View::PlaceAt(*m_oCurMap, w) &&
                   r.adjusted(0, 0, 1, 1).contains(w)) {
            label->setStyleSheet(
                QStringLiteral("background: rgb(255,255,192); border: 1px solid black;"));
            label->show();
        }
    }
}

void frmMaps::EraseAllLabels() {
    // With Show Detail on, the labels are permanent and moving the mouse must not remove them.
    if (chkShowDetail->isChecked())
        return;
    for (auto& entry : m_oLabels)
        entry.second->hide();
}

void frmMaps::chkShowDetail_Click() {
    UpdateAllLabels(-10000, -10000);
    // UpdateAllLabels covers only the current map's places; this also hides whatever else
    // m_oLabels holds. It works because the box is already unchecked at this point.
    if (!chkShowDetail->isChecked())
        EraseAllLabels();
    g_bShowAllLabels = chkShowDetail->isChecked();
}

bool frmMaps::eventFilter(QObject* watched, QEvent* event) {
    // A move over one of the watched widgets means that the pointer has left the canvas, so the
    // hover label goes. The event is passed on and the widget still handles it.
    if (event->type() == QEvent::MouseMove)
        EraseAllLabels();
    return QWidget::eventFilter(watched, event);
}

void frmMaps::mouseMoveEvent(QMouseEvent*) {
    EraseAllLabels();
}

// ---- the add/edit controller ------------------------------------------------

void frmMaps::m_oFormManager_UpdateItem() {
    veld::Trap(QStringLiteral("frmMaps.m_oFormManager_UpdateItem"), [&] {
        if (!isVisible())
            show();
        // Without a selection there is no map to show: the map is dropped and the buffer becomes a
        // null image, so no old picture remains in it.
        if (lstItems->currentRow() < 0) {
            SetCurMap(nullptr);
            picMap->Buffer() = QImage();
            picMap->Label1->hide(); // nothing is loading
            picMap->update();
            return;
        }
        const int id = lstItems->currentItem()->data(Qt::UserRole).toInt();
        // The map is always read again, so that what an edit or a cancel left
        // in memory never outlives it.
        auto map = std::make_unique<clsMap>();
        map->Load(g_oDB, id);
        SetCurMap(std::move(map));
        // A width and height of 0 make Settle take the picture's size, so a newly selected map
        // starts unzoomed.
        view.nViewX = view.nViewY = view.nViewH = view.nViewW = 0;
        cmdZoomOut->setEnabled(false);
        ReloadGUI();
        // ReloadGUI does not touch the labels, so they are placed separately, after it has loaded
        // the picture that their positions depend on.
        UpdateAllLabels(-10000, -10000);
    });
}

void frmMaps::m_oFormManager_SetState(bool bNewStateOfItem) {
    // The picture's name cannot be typed in either state; the user chooses it with cmdFindMap.
    txtMapPic->setReadOnly(true);
    cmdFindMap->setEnabled(bNewStateOfItem);
    rtbDescription->setReadOnly(!bNewStateOfItem);
    txtMapName->setReadOnly(!bNewStateOfItem);
    // Both modes end with each change of state, so neither stays switched on behind a hidden
    // button.
    chkAddMapItem->setChecked(false);
    chkDeleteItem->setChecked(false);
    chkAddMapItem->setVisible(bNewStateOfItem);
    chkDeleteItem->setVisible(bNewStateOfItem);
    if (frmMapItem* item = OpenMapItemWindow())
        item->SetEditable(bNewStateOfItem);
    cmdUpdate->setEnabled(lstItems->currentRow() >= 0 && !bNewStateOfItem);
}

void frmMaps::cmdAddNew_Click() {
    // A second press during an edit would otherwise replace the map being edited with an empty
    // one.
    if (IsEditing())
        return;
    // A new map object keeps the edit apart from the map shown before, whose places would
    // otherwise be edited and saved with it.
    SetCurMap(std::make_unique<clsMap>());
}

// Copies just the three fields that live in widgets; the party's position and the places are held
// by the map itself and stay as they are.
void frmMaps::ScreenToObject(clsMap& map) {
    map.m_sPicture = txtMapPic->text();
    map.m_sDescription = rtbDescription->toPlainText();
    map.m_sName = txtMapName->text();
}

bool frmMaps::StoreMap(clsMap& map) {
    // The place shown in the map item window goes into the map before it is written.
    if (frmMapItem* item = OpenMapItemWindow())
        item->Save();
    // Save answers 0 on failure. The method then stops before the removed places are deleted, so
    // they stay listed and a later attempt can still delete them.
    if (map.Save(g_oDB) == 0) {
        Message(QStringLiteral("The map could not be saved."), veld::vbCritical,
                QStringLiteral("Error Saving"));
        return false;
    }
    for (const auto& removed : m_oRemovedPlaces)
        removed->Delete(g_oDB);
    m_oRemovedPlaces.clear();
    return true;
}

void frmMaps::m_oFormManager_SaveNewItemEx(bool& bSaveWasSuccessfull) {
    // The answer starts as false and turns true only at the very end, so an early return or a
    // trapped fault counts as a failed save.
    bSaveWasSuccessfull = false;
    veld::Trap(QStringLiteral("frmMaps.m_oFormManager_SaveNewItemEx"), [&] {
        if (txtMapName->text().trimmed().isEmpty()) {
            Message(QStringLiteral("Please specify a map name."), veld::vbInformation,
                    QStringLiteral("Error Saving"));
            return;
        }
        if (!m_oCurMap)
            m_oCurMap = std::make_unique<clsMap>();
        ScreenToObject(*m_oCurMap);
        // A new map starts at version 0, and each later successful save of it adds one.
        m_oCurMap->m_nVersion = 0;
        if (!StoreMap(*m_oCurMap))
            return;
        auto* entry = new QListWidgetItem(m_oCurMap->m_sName, lstItems);
        // The id is read after StoreMap, since a new map gets its row during the save.
        entry->setData(Qt::UserRole, m_oCurMap->m_nMapID);
        bSaveWasSuccessfull = true;
    });
}

void frmMaps::m_oFormManager_SaveExistingItemEx(bool& bSaveWasSuccessfull) {
    bSaveWasSuccessfull = false;
    veld::Trap(QStringLiteral("frmMaps.m_oFormManager_SaveExistingItemEx"), [&] {
        if (txtMapName->text().trimmed().isEmpty()) {
            Message(QStringLiteral("Please specify a map name."), veld::vbInformation,
                    QStringLiteral("Error Saving"));
            return;
        }
        if (!m_oCurMap)
            return;
        ScreenToObject(*m_oCurMap);
        ++m_oCurMap->m_nVersion;
        if (!StoreMap(*m_oCurMap)) {
            // A failed save must not use up a version: a map at 4 is tried as 5 and goes back to
            // 4.
            --m_oCurMap->m_nVersion;
            return;
        }
        // The row's text is a copy of the name, so a renamed map needs it set again.
        if (QListWidgetItem* selected = lstItems->currentItem())
            selected->setText(m_oCurMap->m_sName);
        bSaveWasSuccessfull = true;
    });
}

void frmMaps::m_oFormManager_DeleteItem() {
    veld::Trap(QStringLiteral("frmMaps.m_oFormManager_DeleteItem"), [&] {
        if (m_oCurMap)
            m_oCurMap->Delete(g_oDB);
        // Taking a row out makes the list select a neighbour; blocked signals keep that passing
        // selection from being announced.
        const QSignalBlocker quiet(lstItems);
        // takeItem hands the entry over to the caller, which must delete it. With no row selected
        // it answers null, and deleting null does nothing.
        delete lstItems->takeItem(lstItems->currentRow());
        lstItems->setCurrentRow(-1);
    });
}

// ---- picture, sending, closing ------------------------------------------------

void frmMaps::cmdFindMap_Click() {
    veld::Trap(QStringLiteral("frmMaps.cmdFindMap_Click"), [&] {
        const QString answer = GlobalFunctions::GetFile(g_sMapsPath, false, kPictureFilter, true);
        if (answer.trimmed().isEmpty() || !m_oCurMap)
            return;
        // The field is set as well as the map, because ReloadGUI copies the fields into the map
        // during an edit and would bring the old name back.
        txtMapPic->setText(answer);
        m_oCurMap->m_sPicture = answer;
        // The new picture may have another size, so the zoomed width and height are given up and
        // Settle takes them from the picture.
        view.nViewW = view.nViewH = 0;
        ReloadGUI();
    });
}

void frmMaps::cmdUpdate_Click() {
    veld::Trap(QStringLiteral("frmMaps.cmdUpdate_Click"), [&] {
        if (!m_oCurMap)
            return;
        // The host takes whole maps from the DM only: a player's send would be
        // dropped there while this copy said it was sent.
        if (g_nMyPlayerNumber != g_nDMPlayerNumber) {
            Message(QStringLiteral("Only the DM can send a map to the other players."),
                    veld::vbExclamation, QStringLiteral("Map Update Not Sent"));
            return;
        }
        // The record is built from the map in memory, with its places, and not from the database
        // row.
        MsgHandling::MakeProcessSendMsg(veld::codes::kUpdatedOverlandMap, m_oCurMap->Serialize());
        Message(QStringLiteral("Update of map ") + m_oCurMap->m_sName +
                    QStringLiteral(" has been sent."),
                veld::vbInformation, QStringLiteral("Map Update Sent"));
    });
}

void frmMaps::closeEvent(QCloseEvent* event) {
    // The map item window saves as it closes, so it is closed here while the map that owns its
    // place still exists.
    if (frmMapItem* item = OpenMapItemWindow())
        item->close();
    event->accept();
}

void frmMaps::PartyMoved(const QString& sGUID, std::int32_t nX, std::int32_t nY) {
    QListWidgetItem* selected = lstItems->currentRow() >= 0 ? lstItems->currentItem() : nullptr;
    // The move counts only when the selected row, the map in memory and the GUID all agree. During
    // Add New the map has id 0, so a row still selected from before does not match it.
    if (!selected || !m_oCurMap || m_oCurMap->m_nMapID != selected->data(Qt::UserRole).toInt() ||
        m_oCurMap->m_sGUID != sGUID)
        return;
    m_oCurMap->m_nPartyX = nX;
    m_oCurMap->m_nPartyY = nY;
    // The party is stored on its own, so that an edit under way is not written before the user
    // saves it.
    m_oCurMap->SavePartyOnly(g_oDB);
    ReloadGUI();
}

void frmMaps::ReceivedMap(const QString& sGUID) {
    // The list comes first because the received map may be new or have a new name.
    ReloadList();
    // The shown map is read again when it is the one received; an edit under
    // way keeps what the user typed.
    if (m_oCurMap && m_oCurMap->m_sGUID == sGUID && !IsEditing() && m_oCurMap->m_nMapID != 0) {
        auto map = std::make_unique<clsMap>();
        // The id is read from the old map before SetCurMap destroys it. The view is not reset
        // here, so the user's zoom outlives the update.
        map->Load(g_oDB, m_oCurMap->m_nMapID);
        SetCurMap(std::move(map));
    }
    // The redraw also runs when another map was received; without a current map this call and the
    // next return at once.
    ReloadGUI();
    UpdateAllLabels(-10000, -10000);
}
