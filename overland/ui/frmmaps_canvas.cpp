// The maps window's canvas gestures: party drag, new place, zoom, measuring,
// centring, deleting a place, opening a place; the scale bar and its calibration.
#include "overland/ui/frmmaps.h"

#include "network/messagecodes.h"
#include "network/msghandling.h"
#include "overland/ui/frmmapitem.h"
#include "overland/ui/mapcanvas.h"
#include "platform/basic.h"
#include "platform/database.h"
#include "platform/dialogs.h"
#include "platform/teskutility.h"
#include "platform/trap.h"
#include "platform/typednumber.h"
#include "platform/windowregistry.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

using overland::Round;

// Turns canvas mouse events into map edits and view changes. A press chooses one gesture and
// stores its start in nStartX and nStartY, moves draw its outline or measuring line, and the
// release carries it out and resets it through EndGesture. Positions arrive in canvas twips, while
// the party and the places are kept in world coordinates, so each result passes through
// MapPtToWorldPt. The right button measures; with the left, grabbing the party wins over adding a
// place, and adding wins over zooming.
void frmMaps::picMap_MouseDown(Qt::MouseButton button, double x, double y) {
    if (!m_oCurMap)
        return;
    const QPoint press(Round(x), Round(y));
    const QPoint w = MapPtToWorldPt(press);
    bMeasuring = button == Qt::RightButton;
    bDraggingParty = button == Qt::LeftButton &&
                     overland::View::GrabsParty(w, m_oCurMap->m_nPartyX, m_oCurMap->m_nPartyY);
    bAddingItem = button == Qt::LeftButton && !bDraggingParty && chkAddMapItem->isChecked();
    bZooming = button == Qt::LeftButton && !bDraggingParty && !bAddingItem;
    nStartX = press.x();
    nStartY = press.y();
}

void frmMaps::picMap_MouseMove(double x, double y) {
    if (!m_oCurMap)
        return;
    // Kept because the canvas's double-click signal carries no position; picMap_DblClick looks for
    // a place here.
    nMouseX = Round(x);
    nMouseY = Round(y);
    SyncView();
    // The outline below divides by the view size, which cmdZoomOut_Click resets to 0, so the view
    // is brought up to date first.
    view.Settle();
    const double wc = view.Wc, hc = view.Hc;
    if (bAddingItem || bZooming) {
        // The box is never smaller than 10 world units a side: with a view 1000 wide on a canvas
        // of 9000 twips, 10 / 1000 * 9000 gives 90 twips. A drag to the left or upwards therefore
        // shows just this smallest box at the start point.
        picMap->outline = QRectF(nStartX, nStartY, std::max(10.0 / view.nViewW * wc, x - nStartX),
                                 std::max(10.0 / view.nViewH * hc, y - nStartY));
        picMap->update();
    } else if (bDraggingParty) {
        const QPoint tl = WorldPtToMapPt({m_oCurMap->m_nPartyX, m_oCurMap->m_nPartyY});
        const QPoint br = WorldPtToMapPt({m_oCurMap->m_nPartyX + overland::kPartySize,
                                          m_oCurMap->m_nPartyY + overland::kPartySize});
        // Keeps the pointer at the spot where the party was grabbed. With the party's left edge at
        // 3000 and the press at 3200, a pointer at 5000 puts the box at 4800. Its size comes from
        // two converted corners, so it follows the zoom.
        picMap->outline = QRectF(x - (nStartX - tl.x()), y - (nStartY - tl.y()), br.x() - tl.x(),
                                 br.y() - tl.y());
        picMap->update();
    } else if (bMeasuring) {
        Measure(x, y);
    } else if (!IsEditing() && !chkShowDetail->isChecked()) {
        UpdateAllLabels(x, y);
    }
}

// Resets all four gesture flags, so picMap_MouseUp calls it only after testing the one it needs.
// The start point is left as it was.
void frmMaps::EndGesture() {
    bDraggingParty = bAddingItem = bZooming = bMeasuring = false;
    picMap->outline.reset();
    picMap->measuring.reset();
    picMap->lblMeasuring->hide();
    picMap->update();
}

void frmMaps::ShowPlace(clsMapItem& item) {
    MapItemWindow().DisplayMe(&item);
}

void frmMaps::picMap_MouseUp(Qt::MouseButton button, double x, double y) {
    if (!m_oCurMap)
        return;
    veld::Trap(QStringLiteral("frmMaps.picMap_MouseUp"), [&] {
        const QPoint release(Round(x), Round(y));
        // Delete mode comes before every gesture and lasts for one release: the button is
        // unchecked even when no place is hit or the answer is No.
        if (chkDeleteItem->isChecked()) {
            chkDeleteItem->setChecked(false);
            clsMapItem* place = GetMapItemAt(release);
            EndGesture();
            if (place && veld::Dialogs().MsgBox(QStringLiteral("Delete the place ") +
                                                    place->m_sName + QStringLiteral("?"),
                                                veld::vbYesNo | veld::vbQuestion,
                                                QStringLiteral("Del Item")) == veld::vbYes) {
                // The row goes when the map is saved; Cancel brings the place back.
                Label(*place)->hide();
                // An open place window may still point at this place, so it has to let go before
                // the map gives the place up.
                if (frmMapItem* open = qobject_cast<frmMapItem*>(
                        veld::WindowRegistry::Instance().Find(QStringLiteral("frmMapItem"))))
                    open->Forget(place);
                // Only a stored place has a row to delete later. One added since the last save is
                // destroyed when removed goes out of scope.
                if (auto removed = m_oCurMap->RemoveMapItem(*place); removed && removed->IsStored())
                    m_oRemovedPlaces.push_back(std::move(removed));
            }
            ReloadGUI();
            return;
        }
        // A release this close to the press counts as a click, whatever gesture was begun: the
        // right button centres the view there, the left does nothing. This keeps a slightly shaky
        // click from moving the party or adding a tiny place.
        if (TeskUtility::Distance(x, y, nStartX, nStartY) < overland::kClickDistance) {
            const bool centre = button == Qt::RightButton;
            EndGesture();
            if (centre) {
                SyncView();
                if (view.CentreOn(release)) {
                    ReloadGUI();
                    // Canvas positions start at 0, so -10000 stands for a pointer that is nowhere
                    // near a label.
                    UpdateAllLabels(-10000, -10000);
                }
            }
            return;
        }
        if (bDraggingParty) {
            // The same grab offset as in picMap_MouseMove, so the party lands where its outline
            // was drawn and not with its corner at the pointer.
            const QPoint tl = WorldPtToMapPt({m_oCurMap->m_nPartyX, m_oCurMap->m_nPartyY});
            const QPoint corner(Round(x - (nStartX - tl.x())), Round(y - (nStartY - tl.y())));
            const QPoint w = MapPtToWorldPt(corner);
            EndGesture();
            // The shown map takes the position at once (a map not stored yet has
            // no copy elsewhere to follow); the message's handling stores it.
            m_oCurMap->m_nPartyX = w.x();
            m_oCurMap->m_nPartyY = w.y();
            MsgHandling::MakeProcessSendMsg(veld::codes::kPartyUpdatedOverlandMap,
                                            m_oCurMap->m_sGUID, m_oCurMap->m_nMapID, w.x(), w.y());
            ReloadGUI();
            return;
        }
        if (bAddingItem) {
            const QPoint s = MapPtToWorldPt({nStartX, nStartY});
            const QPoint e = MapPtToWorldPt(release);
            auto item = std::make_unique<clsMapItem>();
            item->m_nMapID = m_oCurMap->m_nMapID;
            item->m_sName = QStringLiteral("New Item");
            item->m_sPicture = QStringLiteral("City.BMP");
            item->m_nX = s.x();
            item->m_nY = s.y();
            // Negative when the drag went left: a start at 500 and an end at 300 give -200.
            // Normalise therefore runs before the map takes the place.
            item->m_nWidth = e.x() - s.x();
            item->m_nHeight = e.y() - s.y();
            item->Normalise();
            // Kept in memory until the map is saved, so Cancel leaves no row behind.
            clsMapItem& added = m_oCurMap->Add(std::move(item));
            EndGesture();
            ReloadGUI();
            // The unique_ptr was moved into the map, so the reference that Add returned is used
            // from here on.
            ShowPlace(added);
            return;
        }
        if (bMeasuring) {
            EndGesture();
            return;
        }
        if (bZooming) {
            // Only a drag to the right and down zooms; one from (3000, 3000) to (2000, 4000)
            // merely ends the gesture.
            if (x >= nStartX && y >= nStartY) {
                SyncView();
                if (view.ZoomTo({nStartX, nStartY}, release)) {
                    UpdateAllLabels(-10000, -10000);
                    ReloadGUI();
                    cmdZoomOut->setEnabled(true);
                } else {
                    veld::Dialogs().MsgBox(QStringLiteral("Unable to Zoom in this much."),
                                           veld::vbCritical, QStringLiteral("Error Zooming"));
                }
            }
            // Comes last, so the outline is still on the canvas while the error box is open.
            EndGesture();
        }
    });
}

// Qt delivers the second press of a double-click as this event and not as a new press, so no
// gesture starts with it.
void frmMaps::picMap_DblClick() {
    bDraggingParty = false;
    bAddingItem = false;
    if (clsMapItem* place = GetMapItemAt({nMouseX, nMouseY}))
        ShowPlace(*place);
}

void frmMaps::cmdZoomOut_Click() {
    cmdZoomOut->setEnabled(false);
    // Drops the whole zoom at once; earlier zoom steps are not kept.
    view.nViewX = view.nViewY = view.nViewW = view.nViewH = 0;
    ReloadGUI();
    UpdateAllLabels(-10000, -10000);
}

// ---- scale and measuring ------------------------------------------------------

double frmMaps::GetDaysAtCurrentZoom() {
    SyncView();
    return view.DaysAlongScaleLine(m_oCurMap->m_nLenEqualOneDay);
}

void frmMaps::UpdateScaleBar() {
    // A length of 0 means that the map has no scale to compute from, so 1 day is used.
    const double days = m_oCurMap->m_nLenEqualOneDay != 0 ? GetDaysAtCurrentZoom() : 1;
    const QString caption = clsMap::GetMapScale(days);
    picMap->lblScale->setText(caption);
    picMap->lblScale->adjustSize();
    const bool shown = !caption.trimmed().isEmpty();
    picMap->lblScale->setVisible(shown);
    // The bar is shown and hidden together with its caption, so a blank caption leaves neither.
    picMap->scaleBarShown = shown;
}

void frmMaps::lblScale_DblClick() {
    if (!m_oCurMap)
        return;
    veld::Trap(QStringLiteral("frmMaps.lblScale_DblClick"), [&] {
        const double days = m_oCurMap->m_nLenEqualOneDay != 0 ? GetDaysAtCurrentZoom() : 1;
        const auto answer = veld::Dialogs().InputBox(
            QStringLiteral(
                "Please enter time it would take to travel the distance of the yellow line at "
                "the current scale in days..."),
            QStringLiteral("Update Scale"), vb::CStr(days));
        const QString text = answer.value_or(QString()).trimmed();
        // No number, nothing or 0 days changes nothing.
        const std::optional<double> typed = veld::ReadTypedNumber(text);
        if (!typed)
            throw veld::VeldError(13, QStringLiteral("Type mismatch"));
        const double d = *typed;
        picMap->lblScale->setText(clsMap::GetMapScale(d));
        picMap->lblScale->adjustSize();
        // The negated test refuses NaN as well as zero and negative numbers, and the throw leaves
        // before the map's scale is assigned.
        if (!(d > 0))
            throw veld::VeldError(11, QStringLiteral("Division by zero"));
        SyncView();
        // The days typed belong to the yellow line at the current zoom, so the view must be in
        // step with the canvas before they are converted.
        m_oCurMap->m_nLenEqualOneDay = view.LenEqualOneDayFor(d);
    });
}

void frmMaps::Measure(double x, double y) {
    picMap->measuring = QLineF(nStartX, nStartY, x, y);
    picMap->update();
    SyncView();
    const auto days =
        view.DaysBetween({nStartX, nStartY}, {Round(x), Round(y)}, m_oCurMap->m_nLenEqualOneDay);
    // Without a distance in days the line is still drawn, but the label is left alone.
    if (!days)
        return;
    QLabel* label = picMap->lblMeasuring;
    label->setText(u' ' + clsMap::GetMapScale(*days));
    label->adjustSize();
    // Label sizes are in pixels and the pointer in twips, 15 to a pixel. On a canvas 9000 wide, a
    // 60-pixel label takes 900; with the pointer at 8200 its right edge would be 9220, so it flips
    // to the left side, at 8200 - 120 - 900 = 7180.
    const double wTw = label->width() * 15.0, hTw = label->height() * 15.0;
    double left = x + 120;
    if (x + 120 + wTw > view.Wc)
        left = x - 120 - wTw;
    const double top = std::clamp(y - hTw / 2, 0.0, view.Hc);
    label->move(Round(left / 15), Round(top / 15));
    label->show();
    label->raise();
}
