// The maps window and its canvas, driven by real mouse events offscreen.
#include "mapwindowfixture.h"
#include "network/messagecodes.h"
#include "tests/support/clippedtext.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

namespace {

namespace codes = veld::codes;

// The sums below share one geometry: the canvas is 480 x 360 pixels, 7,200 x 5,400 twips at 15
// twips a pixel. With the 9,600 x 7,200 picture shown whole, one twip is 4/3 world units and one
// pixel is 20. The helpers store their map before the window is opened, so that it is in the list
// from the start.
class MapsCanvas : public MapWindow {
protected:
    // A stored map over the 9,600 x 7,200 twips sample picture, shown whole.
    std::int32_t StoreSample(const QString& name = QStringLiteral("Westmarch")) {
        clsMap map;
        map.m_sName = name;
        map.m_sPicture = QStringLiteral("Overland_Sample.bmp");
        // The party marker is 150 units wide, so from this corner its centre is at (1275, 1275),
        // where the drag test takes hold of it.
        map.m_nPartyX = 1200;
        map.m_nPartyY = 1200;
        return map.Save(g_oDB);
    }
    // A stored map with the place Oakford over (1200, 1200) to (1800, 1800), and one more when
    // given.
    void StoreWithPlace(std::unique_ptr<clsMapItem> more = {}) {
        clsMap map;
        map.m_sName = QStringLiteral("W");
        map.m_sPicture = QStringLiteral("Overland_Sample.bmp");
        // Oakford goes in first, so Col().front() is Oakford in the tests that use this helper.
        map.Add(Place(QStringLiteral("Oakford"), 1200, 1200, 600, 600));
        if (more)
            map.Add(std::move(more));
        map.Save(g_oDB);
    }
};

TEST_F(MapsCanvas, NoTextIsClippedInEitherWindow) {
    StoreSample();
    Open();
    Select(0);
    // Editing brings up further controls, such as the add box, and their texts are to be measured
    // too.
    maps->cmdEdit->click();
    EXPECT_EQ(veldtest::ClippedTexts(maps), QStringList());
    EXPECT_EQ(maps->windowTitle(), QStringLiteral("Maps"));
    // Called for its effect: it loads the item window, which is then looked up by name to get at
    // the concrete class.
    MapItemWindow();
    auto* item = qobject_cast<frmMapItem*>(
        veld::WindowRegistry::Instance().Find(QStringLiteral("frmMapItem")));
    ASSERT_TRUE(item);
    // Pending layout and show events have to run before the texts are measured.
    QCoreApplication::processEvents();
    EXPECT_EQ(veldtest::ClippedTexts(item), QStringList());
    EXPECT_EQ(item->windowTitle(), QStringLiteral("Map Item"));
}

TEST_F(MapsCanvas, APlaceAddedAtAPointIsHitThereAfterAZoomAndCancelLeavesNoRow) {
    StoreSample();
    Open();
    Select(0);
    ASSERT_EQ(maps->lstItems->count(), 1);
    ASSERT_TRUE(maps->cmdEdit->isEnabled());
    ASSERT_TRUE(maps->isVisible());
    maps->cmdEdit->click();
    ASSERT_TRUE(maps->chkAddMapItem->isVisible());
    maps->chkAddMapItem->setChecked(true);
    // While adding, a left drag draws a place: from (300, 200) to (340, 230) pixels is world
    // (6000, 4000) to (6800, 4600).
    Drag(Qt::LeftButton, {300, 200}, {340, 230});
    ASSERT_EQ(maps->m_oCurMap->Col().size(), 1u);
    // This reference points into the map's own list. Cancel empties that list, so every use of it
    // has to come before the click on cmdCancel.
    const clsMapItem& place = *maps->m_oCurMap->Col().front();
    EXPECT_EQ(place.m_sName, QStringLiteral("New Item"));
    EXPECT_EQ(place.m_sPicture, QStringLiteral("City.BMP"));
    auto* itemWindow = qobject_cast<frmMapItem*>(
        veld::WindowRegistry::Instance().Find(QStringLiteral("frmMapItem")));
    ASSERT_TRUE(itemWindow);
    EXPECT_EQ(itemWindow->txtName->text(), QStringLiteral("New Item"));
    EXPECT_TRUE(itemWindow->txtName->isEnabled());

    // The same left drag adds a place or zooms, depending on this box, so it has to be cleared
    // before the zoom.
    maps->chkAddMapItem->setChecked(false);
    Drag(Qt::LeftButton, {240, 160}, {400, 280}); // zoom onto the place's part
    EXPECT_TRUE(maps->cmdZoomOut->isEnabled());
    EXPECT_EQ(maps->view.nViewW, 3200); // (400 - 240) px of a 4/3 world per twip canvas
    const QPoint centre = maps->WorldPtToMapPt(place.Rect().center());
    // The pointer is compared, not the name, so the hit must be that very object.
    EXPECT_EQ(maps->GetMapItemAt(centre), &place);
    // The point where the place was added, now elsewhere on the canvas, still hits it.
    const QPoint added =
        maps->WorldPtToMapPt(maps->m_oCurMap->Col().front()->Rect().topLeft() + QPoint(5, 5));
    EXPECT_EQ(maps->GetMapItemAt(added), &place);

    maps->cmdCancel->click();
    // The new place lived in memory only, so Cancel has no row to take back.
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM MapItems")), QVariantList{0});
    EXPECT_TRUE(maps->m_oCurMap->Col().empty());
}

TEST_F(MapsCanvas, PlacesAddedToANewMapAreStoredWithIt) {
    Open();
    maps->cmdAddNew->click();
    ASSERT_TRUE(maps->m_oCurMap);
    maps->txtMapName->setText(QStringLiteral("Fresh"));
    // The picture is set directly on the map, without a file dialog. ReloadGUI then makes the
    // canvas show it, so the drag has a world to be measured against.
    maps->m_oCurMap->m_sPicture = QStringLiteral("Overland_Sample.bmp");
    maps->ReloadGUI();
    maps->chkAddMapItem->setChecked(true);
    Drag(Qt::LeftButton, {100, 100}, {60, 70}); // up and to the left
    ASSERT_EQ(maps->m_oCurMap->Col().size(), 1u);
    // A place drawn backwards gets its corners put in order, so its width is positive.
    EXPECT_GT(maps->m_oCurMap->Col().front()->m_nWidth, 0);
    // Adding a place does not touch the database; the row appears with the map's save.
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM MapItems")), QVariantList{0});
    maps->cmdSave->click();
    EXPECT_EQ(Column(QStringLiteral("SELECT sName FROM Maps")),
              QVariantList{QStringLiteral("Fresh")});
    EXPECT_EQ(Column(QStringLiteral("SELECT sName FROM MapItems")),
              QVariantList{QStringLiteral("New Item")});
    // After the save the list has the new map chosen.
    EXPECT_EQ(maps->lstItems->currentItem()->text(), QStringLiteral("Fresh"));
}

TEST_F(MapsCanvas, ABlankNameRefusesTheSaveAndKeepsTheEditorOpen) {
    Open();
    maps->cmdAddNew->click();
    maps->cmdSave->click();
    // Checked with ASSERT because back() on an empty list is undefined.
    ASSERT_FALSE(dialogs->asked().empty());
    EXPECT_EQ(dialogs->asked().back().prompt, QStringLiteral("Please specify a map name."));
    // An enabled Save button means that editing goes on, so the name can still be filled in.
    EXPECT_TRUE(maps->cmdSave->isEnabled());
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM Maps")), QVariantList{0});
}

TEST_F(MapsCanvas, DelItemAsksAndCancelBringsThePlaceBack) {
    StoreWithPlace();
    Open();
    Select(0);
    maps->cmdEdit->click();
    maps->chkDeleteItem->setChecked(true);
    // The answer is queued before the click, because the question is asked while the click is
    // being handled.
    dialogs->QueueMsgBox(veld::vbYes);
    // (1500, 1500) is the middle of Oakford, which reaches from 1200 to 1800 both ways. That is
    // pixel (75, 75).
    const QPoint at = Pixels(maps->WorldPtToMapPt({1500, 1500}));
    QTest::mouseClick(maps->picMap, Qt::LeftButton, {}, at);
    EXPECT_EQ(dialogs->asked().back().prompt, QStringLiteral("Delete the place Oakford?"));
    EXPECT_TRUE(maps->m_oCurMap->Col().empty());
    // The box works for one delete and then clears itself, which is why it is set again for the
    // second round.
    EXPECT_FALSE(maps->chkDeleteItem->isChecked());
    maps->cmdCancel->click();
    // The delete was confirmed but applied to the map in memory only. The row stayed, and Cancel
    // brings the place back.
    ASSERT_EQ(maps->m_oCurMap->Col().size(), 1u);
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM MapItems")), QVariantList{1});

    maps->cmdEdit->click();
    maps->chkDeleteItem->setChecked(true);
    dialogs->QueueMsgBox(veld::vbYes);
    QTest::mouseClick(maps->picMap, Qt::LeftButton, {}, at);
    maps->cmdSave->click();
    // Only now, with Save, does the row go.
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM MapItems")), QVariantList{0});
    EXPECT_EQ(Column(QStringLiteral("SELECT nVersion FROM Maps")), QVariantList{1});
}

TEST_F(MapsCanvas, DraggingThePartySendsOneMessageAndMovesItOnCopiesShowingThatMapOnly) {
    const std::int32_t a = StoreSample(QStringLiteral("A"));
    const std::int32_t b = StoreSample(QStringLiteral("B"));
    Open();
    Select(0);
    const QPoint marker = Pixels(maps->WorldPtToMapPt({1275, 1275}));
    // The drag starts at the marker's centre and the marker keeps its distance to the pointer:
    // 1200 + 60 * 20 = 2400 and 1200 + 30 * 20 = 1800.
    Drag(Qt::LeftButton, marker, marker + QPoint(60, 30));
    const auto sent = Received(codes::kPartyUpdatedOverlandMap, 1);
    ASSERT_EQ(sent.size(), 1);
    // One message for the whole drag, and not one for each mouse move on the way.
    EXPECT_EQ(CountOf(codes::kPartyUpdatedOverlandMap), 1);
    // 60 x 30 pixels are 1,200 x 600 world units on this canvas.
    EXPECT_EQ(sent[0].Values().mid(2),
              (QStringList{QStringLiteral("2400"), QStringLiteral("1800")}));
    EXPECT_EQ(Column(QStringLiteral("SELECT nPartyX FROM Maps WHERE nMapID = ?"), {a}),
              QVariantList{2400});
    EXPECT_EQ(maps->m_oCurMap->m_nPartyX, 2400);

    // A copy showing map B: the move of map A changes nothing there.
    QStringList values = sent[0].Values();
    // Values 2 and 3 are the new position. The first two stay as sent, so the message still speaks
    // of map A, now with an X that differs from the stored 2400.
    values[2] = QStringLiteral("5000");
    Select(1);
    MsgHandling::ProcessSingleMessage(NetMessage(codes::kPartyUpdatedOverlandMap, values), false);
    EXPECT_EQ(maps->m_oCurMap->m_nPartyX, 1200);
    // Map A's row stays at 2400 although the message says 5000: a copy showing another map leaves
    // the database alone as well.
    EXPECT_EQ(Column(QStringLiteral("SELECT nPartyX FROM Maps ORDER BY nMapID")),
              (QVariantList{2400, 1200}));
    // A copy showing map A follows.
    Select(0);
    // The very same message now takes effect, in memory and in the row, because the map it speaks
    // of is the one shown.
    MsgHandling::ProcessSingleMessage(NetMessage(codes::kPartyUpdatedOverlandMap, values), false);
    EXPECT_EQ(maps->m_oCurMap->m_nPartyX, 5000);
    EXPECT_EQ(Column(QStringLiteral("SELECT nPartyX FROM Maps WHERE nMapID = ?"), {a}),
              QVariantList{5000});
    EXPECT_EQ(Column(QStringLiteral("SELECT nPartyX FROM Maps WHERE nMapID = ?"), {b}),
              QVariantList{1200});
}

TEST_F(MapsCanvas, CalibrationThenARightDragShowsTheTravelTime) {
    StoreSample();
    Open();
    Select(0);
    EXPECT_EQ(maps->picMap->lblScale->text(), QStringLiteral("1 Day ")); // not calibrated
    // Not calibrated: the line follows, no label.
    QTest::mousePress(maps->picMap, Qt::RightButton, {}, {10, 50});
    QTest::mouseMove(maps->picMap, {106, 50});
    // The line is tracked even without a scale; only the label needs a day length.
    EXPECT_TRUE(maps->picMap->measuring.has_value());
    EXPECT_FALSE(maps->picMap->lblMeasuring->isVisible());
    // The release ends this measurement, so the next press starts a new one.
    QTest::mouseRelease(maps->picMap, Qt::RightButton, {}, {106, 50});

    // The scale line is 48 pixels, 720 twips or 960 world units. Answering that it stands for 2
    // days makes one day 960 / 2 = 480 units.
    dialogs->QueueInput(QStringLiteral("2"));
    QTest::mouseDClick(maps->picMap->lblScale, Qt::LeftButton);
    EXPECT_EQ(dialogs->asked().back().title, QStringLiteral("Update Scale"));
    EXPECT_DOUBLE_EQ(maps->m_oCurMap->m_nLenEqualOneDay, 480.0);
    EXPECT_EQ(maps->picMap->lblScale->text(), QStringLiteral("2 Days "));

    // 96 pixels are two scale lines: four days.
    QTest::mousePress(maps->picMap, Qt::RightButton, {}, {10, 50});
    QTest::mouseMove(maps->picMap, {58, 50});
    // From 10 to 106 are 96 pixels, or 1,920 world units; divided by 480 that is four days.
    QTest::mouseMove(maps->picMap, {106, 50});
    EXPECT_TRUE(maps->picMap->lblMeasuring->isVisible());
    EXPECT_EQ(maps->picMap->lblMeasuring->text(), QStringLiteral(" 4 Days "));
    EXPECT_GT(maps->picMap->lblMeasuring->x(), 106);
    // Near the right edge the label goes left of the pointer.
    QTest::mouseMove(maps->picMap, {470, 50});
    EXPECT_LT(maps->picMap->lblMeasuring->x() + maps->picMap->lblMeasuring->width(), 470);
    QTest::mouseRelease(maps->picMap, Qt::RightButton, {}, {470, 50});
    EXPECT_FALSE(maps->picMap->lblMeasuring->isVisible());

    // The scale goes with the map's next save.
    maps->cmdEdit->click();
    maps->cmdSave->click();
    EXPECT_EQ(Column(QStringLiteral("SELECT nLenEqualOneDay FROM Maps")), QVariantList{480.0});
}

// "Loading..." is no resting state: neither an empty list nor a list with no
// map chosen shows it, nor a map once it is drawn.
TEST_F(MapsCanvas, LoadingShowsOnlyWhileAMapLoads) {
    Open();
    EXPECT_EQ(maps->lstItems->count(), 0);
    EXPECT_FALSE(maps->picMap->Label1->isVisible()) << "with an empty list";
    // The window is unloaded before the map is stored, so that the second Open starts afresh with
    // a list that holds it.
    veld::UnloadForm(maps);
    StoreSample();
    Open();
    EXPECT_FALSE(maps->picMap->Label1->isVisible()) << "with no map chosen";
    Select(0);
    EXPECT_FALSE(maps->picMap->Label1->isVisible()) << "after the map is drawn";
    // Row -1 clears the choice, going from a drawn map back to none.
    Select(-1);
    EXPECT_FALSE(maps->picMap->Label1->isVisible()) << "after the choice is cleared";
}

TEST_F(MapsCanvas, ANonNumberAnswerLeavesTheScaleAlone) {
    StoreSample();
    Open();
    Select(0);
    dialogs->QueueInput(QStringLiteral("soon"));
    QTest::mouseDClick(maps->picMap->lblScale, Qt::LeftButton);
    // 0 is the uncalibrated value the map was stored with, so the refused answer has not replaced
    // it.
    EXPECT_EQ(maps->m_oCurMap->m_nLenEqualOneDay, 0.0);
}

TEST_F(MapsCanvas, TheCanvasShowsThePictureThePartyAndThePlaces) {
    clsMap map;
    map.m_sName = QStringLiteral("W");
    map.m_sPicture = QStringLiteral("Overland_Sample.bmp");
    // The party sits in the top left corner, far from the place, so that neither is drawn over the
    // other where pixels are read.
    map.m_nPartyX = 0;
    map.m_nPartyY = 0;
    map.Add(Place(QStringLiteral("Oakford"), 4800, 3600, 1200, 1200));
    map.Save(g_oDB);
    Open();
    Select(0);
    const QImage& buffer = maps->picMap->Buffer();
    ASSERT_EQ(buffer.size(), QSize(480, 360));
    // The original picture gives the expected colour. In whole numbers 60 * 16 / 32 is 30 and 60 *
    // 25 / 32 is 46, so buffer pixel (270, 226) is held against picture pixel (16, 25).
    const QImage city = QImage(g_sMapsPath + QStringLiteral("City.BMP"));
    // The place's 1,200 world units are 900 canvas twips, 60 pixels, from (240, 180).
    const QPoint wall(240 + 60 * 16 / 32, 180 + 60 * 25 / 32);
    EXPECT_EQ(QColor(buffer.pixel(wall)), QColor(city.pixel(16, 25)));
    // The marker's red cross at its centre, over the picture.
    // The marker's 150 world units are 7.5 pixels from (0, 0): its red cross in the middle.
    const QColor cross(buffer.pixel(3, 3));
    // Red has to lead green by a margin, not match an exact colour, because the marker is shrunk
    // to a few pixels.
    EXPECT_GT(cross.red(), cross.green() + 60);
}

TEST_F(MapsCanvas, HoverLabelsShowOverAPlaceWhenNotEditing) {
    StoreWithPlace();
    Open();
    Select(0);
    const clsMapItem& place = *maps->m_oCurMap->Col().front();
    // The label is fetched once and then watched through each change of its visibility.
    QLabel* label = maps->Label(place);
    QTest::mouseMove(maps->picMap, Pixels(maps->WorldPtToMapPt({1500, 1500})));
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->text(), QStringLiteral(" Oakford "));
    // This is world (8000, 6000), well outside Oakford, so the hover ends.
    QTest::mouseMove(maps->picMap, {400, 300});
    EXPECT_FALSE(label->isVisible());
    // With details on, the label shows although the pointer is not over the place.
    maps->chkShowDetail->setChecked(true);
    EXPECT_TRUE(label->isVisible());
    maps->chkShowDetail->setChecked(false);
}

TEST_F(MapsCanvas, DoubleClickOpensThePlaceAndTheNameRenamesItsLabelWhileEditing) {
    StoreWithPlace(Place(QStringLiteral("Greywall"), 4800, 3600, 600, 600));
    Open();
    Select(0);
    maps->cmdEdit->click();
    const QPoint oak = Pixels(maps->WorldPtToMapPt({1500, 1500}));
    QTest::mouseMove(maps->picMap, oak);
    QTest::mouseDClick(maps->picMap, Qt::LeftButton, {}, oak);
    auto* item = qobject_cast<frmMapItem*>(
        veld::WindowRegistry::Instance().Find(QStringLiteral("frmMapItem")));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->txtName->text(), QStringLiteral("Oakford"));
    item->txtName->setText(QStringLiteral("Oakbridge"));
    // The label follows the typing at once, before anything is saved, and has a space on either
    // side of the name.
    EXPECT_EQ(maps->Label(*maps->m_oCurMap->Col().front())->text(), QStringLiteral(" Oakbridge "));
    // Showing the second place saves the first.
    const QPoint grey = Pixels(maps->WorldPtToMapPt({5100, 3900}));
    QTest::mouseMove(maps->picMap, grey);
    QTest::mouseDClick(maps->picMap, Qt::LeftButton, {}, grey);
    // The item window is used again for the second place, so the pointer found above still holds.
    EXPECT_EQ(item->txtName->text(), QStringLiteral("Greywall"));
    // Oakbridge is in the database although the map itself has not been saved: changing to another
    // place wrote it.
    EXPECT_EQ(Column(QStringLiteral("SELECT sName FROM MapItems ORDER BY nMapItemID")),
              (QVariantList{QStringLiteral("Oakbridge"), QStringLiteral("Greywall")}));
    // Closing the maps window closes the item window too.
    QPointer<frmMapItem> watch(item);
    maps->cmdCancel->click();
    veld::UnloadForm(maps);
    QCoreApplication::processEvents();
    EXPECT_TRUE(watch.isNull() || !watch->isVisible());
}

} // namespace
