// The battle map window on one copy, painted offscreen and read back by pixel.
#include "battlemap/bmrules.h"
#include "battlemap/ui/battlemaphooks.h"
#include "bmwindowfixture.h"
#include "core/settings.h"
#include "dmtools/ui/frmdmcontrol.h"
#include "network/messagecodes.h"
#include "platform/basic.h"
#include "platform/textfile.h"
#include "tests/support/fakehiddenmenu.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

using namespace veld::bm;
namespace codes = veld::codes;

namespace {
const QRgb kTokenDisc = qRgb(120, 120, 140); // the plain token's disc
const QRgb kTokenBack = qRgb(255, 255, 192); // its light yellow ground
const QRgb kRed = qRgb(255, 0, 0);

void Place(const QString& guid, int x, int y, const QString& state = kStateNormal) {
    MsgHandling::MakeProcessSendMsg(codes::kUpdateBMPeice, guid, kNormal, 0, x, y, state);
}
} // namespace

using BattleMap = BattleMapWindowTest;

TEST_F(BattleMap, ATokenIsDrawnWhereItsWorldPositionLiesAtTwoZooms) {
    Place("g-bob", 2000, 1500);
    // The view is 7200 x 5400 twips; the picture 9600 x 7200 world units.
    const struct {
        int slider;
        double centreX, centreY, side; // pixels
    } cases[] = {
        // z = 31/32: 6975 x 5231.25 world units in view; 436 units are 30 pixels.
        {10, 7200.0 / 6975 * 2000 / 15, 5400.0 / 5231.25 * 1500 / 15, 7200.0 / 6975 * 436 / 15},
        // z = 21/32: 4725 x 3543.75; the token grows to 44 pixels.
        {20, 7200.0 / 4725 * 2000 / 15, 5400.0 / 3543.75 * 1500 / 15, 7200.0 / 4725 * 436 / 15},
    };
    for (const auto& c : cases) {
        map->SetZoom(c.slider);
        EXPECT_EQ(At(c.centreX, c.centreY), kTokenDisc) << "slider " << c.slider;
        // The token's corners show its light yellow ground; just beside them the map.
        const double top = c.centreY - c.side / 2 + 2;
        EXPECT_EQ(At(c.centreX - c.side / 2 + 2, top), kTokenBack) << "top left corner";
        EXPECT_EQ(At(c.centreX + c.side / 2 - 3, top), kTokenBack) << "top right corner";
        EXPECT_NE(At(c.centreX - c.side / 2 - 2, top), kTokenBack) << "left of it";
        EXPECT_NE(At(c.centreX + c.side / 2 + 2, top), kTokenBack) << "right of it";
        const QRectF r = map->TokenRect("g-bob");
        EXPECT_NEAR(r.width() / 15, c.side, 0.01);
    }
    EXPECT_EQ(bob->sState, kStateNormal);
    EXPECT_EQ(bob->nX, 2000);
}

TEST_F(BattleMap, AShapeIsDrawnReshapedAndDeleted) {
    dialogs->QueueColor(0x0000FF); // red fill
    map->cmdPickPrimaryColor_Click();
    map->SetTool(kRectangle);
    // Drawn from (1500, 1500) to (3000, 2400) view twips.
    map->picMap_MouseDown(Qt::LeftButton, 1500, 1500);
    map->picMap_MouseMove(Qt::LeftButton, 3000, 2400);
    EXPECT_TRUE(map->DistanceLabelVisible());
    EXPECT_TRUE(map->DistanceLabel().endsWith(" ft."));
    map->picMap_MouseUp(3000, 2400);
    EXPECT_FALSE(map->DistanceLabelVisible());
    ASSERT_EQ(map->m_oBMShapes.Col().size(), 1);
    EXPECT_EQ(At(150, 130), kRed);
    EXPECT_NE(At(250, 200), kRed);

    // A right press picks it for reshaping; the drag moves its far corner.
    map->picMap_MouseDown(Qt::RightButton, 2000, 2000);
    map->picMap_MouseMove(Qt::RightButton, 4500, 3300);
    map->picMap_MouseUp(4500, 3300);
    ASSERT_EQ(map->m_oBMShapes.Col().size(), 1);
    EXPECT_EQ(At(250, 200), kRed);

    // Picked with the select tool and deleted.
    map->SetTool(kSelectTool);
    map->picMap_MouseDown(Qt::LeftButton, 2000, 2000);
    EXPECT_TRUE(map->DeleteButton()->isEnabled());
    map->cmdDelete_Click();
    EXPECT_TRUE(map->m_oBMShapes.Col().isEmpty());
    EXPECT_EQ(map->m_oSelectedShape, nullptr);
    EXPECT_NE(At(150, 130), kRed);
    EXPECT_NE(At(250, 200), kRed);
}

// A map holds a bounded number of drawings: once full, a new drawing is
// refused and the user told; the drawings held still change and leave, and a
// place freed takes a new one. A repaint shows every change at once.
TEST_F(BattleMap, AFullMapRefusesANewDrawingAndSaysSo) {
    for (qsizetype i = 0; i < clsBMShapes::kMaxShapes; ++i)
        map->MoveBMDraw(QStringLiteral("d%1").arg(i), 100, 100, 200, 200, 0, 0, 1, kRectangle);
    ASSERT_EQ(map->m_oBMShapes.Col().size(), clsBMShapes::kMaxShapes);
    EXPECT_FALSE(map->MayHoldDrawing(QStringLiteral("new")));
    EXPECT_TRUE(map->MayHoldDrawing(QStringLiteral("d5")));
    map->MoveBMDraw(QStringLiteral("new"), 100, 100, 200, 200, 0, 0, 1, kRectangle);
    EXPECT_EQ(map->m_oBMShapes.Item(QStringLiteral("new")), nullptr);

    map->SetTool(kRectangle);
    map->picMap_MouseDown(Qt::LeftButton, 1500, 1500);
    ASSERT_EQ(dialogs->asked().size(), 1u);
    EXPECT_EQ(dialogs->asked()[0].title, QStringLiteral("Battle Map Full"));
    EXPECT_EQ(map->m_oSelectedShape, nullptr);
    map->picMap_MouseUp(3000, 2400);
    EXPECT_EQ(map->m_oBMShapes.Col().size(), clsBMShapes::kMaxShapes);

    // A drawing held moves; one deleted makes room.
    map->MoveBMDraw(QStringLiteral("d5"), 1000, 1000, 3000, 3000, 0, 0x0000FF, 1, kRectangle);
    EXPECT_EQ(At(130, 130), kRed);
    map->DelBMDraw(QStringLiteral("d5"), kRectangle, true);
    EXPECT_NE(At(130, 130), kRed);
    map->picMap_MouseDown(Qt::LeftButton, 1500, 1500);
    map->picMap_MouseUp(3000, 2400);
    EXPECT_EQ(map->m_oBMShapes.Col().size(), clsBMShapes::kMaxShapes);
    EXPECT_EQ(dialogs->asked().size(), 1u);
}

TEST_F(BattleMap, TheSelectionBlinkPaintsBlueButNeverStoresIt) {
    map->MoveBMDraw("s1", 1000, 1000, 3000, 3000, 0, 0x00FF00, 1, kRectangle);
    map->SetTool(kSelectTool);
    map->picMap_MouseDown(Qt::LeftButton, 2000, 2000);
    map->tmrSelectedItem_Timer();
    EXPECT_TRUE(map->ShowsSelectionBlue());
    const auto s = map->m_oBMShapes.Item("s1");
    EXPECT_EQ(s->m_nFillColor, 0x00FF00);
    EXPECT_EQ(At(130, 130), qRgb(0, 0, 255));
    map->tmrSelectedItem_Timer();
    EXPECT_EQ(At(130, 130), qRgb(0, 255, 0));
    // Another tool ends the selection at the next step that shows its own colours.
    map->SetTool(kRectangle);
    map->tmrSelectedItem_Timer();
    EXPECT_NE(map->m_oSelectedShape, nullptr);
    map->tmrSelectedItem_Timer();
    EXPECT_EQ(map->m_oSelectedShape, nullptr);
    EXPECT_FALSE(map->ShowsSelectionBlue());
    EXPECT_EQ(s->m_nFillColor, 0x00FF00);
    EXPECT_EQ(s->m_nBorderColor, 0);
}

TEST_F(BattleMap, ASetupFileSavedAndLoadedGivesTheSameDrawingsOnAFreshMap) {
    map->MoveBMDraw("rect", 100, 200, 150, 220, 255, 0x404000, 3, kRectangle);
    map->MoveBMDraw("line", 10, 20, 900, 700, 0, 0, 2, kLine);
    const QString file = g_sAppPath + QStringLiteral("Scene.BMS");
    dialogs->QueueFile(file);
    map->mnuFile_Save_Click();
    const QStringList lines =
        veld::ReadTextFile(file).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "\"BattleMapSetup File\",\"Map_Blank.bmp\",218");

    map->ShutDown();
    ASSERT_TRUE(map.isNull());
    open();
    EXPECT_TRUE(map->m_oBMShapes.Col().isEmpty());
    dialogs->QueueFile(file);
    map->mnuFile_Load_Click();
    ASSERT_EQ(map->m_oBMShapes.Col().size(), 2);
    const auto rect = map->m_oBMShapes.Item("rect");
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ((QList<double>{rect->m_nX1, rect->m_nY1, rect->m_nX2, rect->m_nY2}),
              (QList<double>{100, 200, 50, 20}));
    EXPECT_EQ(rect->m_nWidth, 3);
    EXPECT_EQ(rect->m_nBorderColor, 255);
    const auto line = map->m_oBMShapes.Item("line");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ((QList<double>{line->m_nX1, line->m_nY1, line->m_nX2, line->m_nY2}),
              (QList<double>{10, 20, 900, 700}));
    EXPECT_EQ(map->m_sLastMapLoaded, "Map_Blank.bmp");
}

TEST_F(BattleMap, TheScaleBoxPutsBackWhatItRefusesAndTheDMSharesTheRest) {
    QLineEdit* box = map->ScaleBox();
    for (const char* bad : {"abc", "9.5", "10001"}) {
        box->setText(QString::fromLatin1(bad));
        EXPECT_EQ(box->text(), "218") << bad;
        EXPECT_EQ(map->m_nPixelsEqualingAFoot(), 218);
    }
    box->setText("250.5");
    EXPECT_EQ(box->text(), "250.5");
    EXPECT_EQ(map->m_nPixelsEqualingAFoot(), 250);
    // A scale from a player who is not the DM, or a scale of 0, is refused.
    Receive(codes::kBMSizeChange, {"300"}, 2);
    EXPECT_EQ(map->m_nPixelsEqualingAFoot(), 250);
    Receive(codes::kBMSizeChange, {"0"}, 1);
    EXPECT_EQ(map->m_nPixelsEqualingAFoot(), 250);
    Receive(codes::kBMSizeChange, {"300"}, 1);
    EXPECT_EQ(map->m_nPixelsEqualingAFoot(), 300);
}

TEST_F(BattleMap, AMissingBackgroundShowsTheLabelAndStaysInsideTheMapsFolder) {
    QFile::copy(g_sMapsPath + "Map_Blank.bmp", g_sAppPath + "Outside.bmp");
    for (const QString& name : {QStringLiteral("Nope.bmp"), QStringLiteral("../Outside.bmp")}) {
        map->LoadNewBackground(name);
        EXPECT_FALSE(map->MapShown()) << name.toStdString();
        EXPECT_EQ(map->ErrorLabel(), "Map " + g_sMapsPath + name + " Was Not Found.");
        EXPECT_EQ(map->sMapName(), name);
        EXPECT_EQ(map->m_sLastMapLoaded, "");
    }
    map->LoadNewBackground("");
    EXPECT_EQ(map->ErrorLabel(), "Map " + g_sMapsPath + "../Outside.bmp Was Not Found.");
    map->LoadNewBackground("map_blank.BMP"); // any letter case
    EXPECT_TRUE(map->MapShown());
}

TEST_F(BattleMap, TokenMovesAreAcceptedFromTheOwnerOrTheDMOnly) {
    // Player 2 may move his own character and his minion, not player 1's.
    Receive(codes::kUpdateBMPeice, {"g-bob", kNormal, "0", "3000", "3000", kStateNormal}, 2);
    EXPECT_EQ(map->TokenLabelOnMap("g-bob"), false);
    Receive(codes::kUpdateBMPeice, {"g-zork", kNormal, "1", "3000", "3000", kStateNormal}, 2);
    EXPECT_TRUE(map->TokenLabelOnMap("g-zork"));
    EXPECT_EQ(zork->nX, 3000);
    Receive(codes::kUpdateBMPeice, {"m-orc", kDead, "2", "4000", "3000", kStateNormal}, 2);
    EXPECT_EQ(orc->sCondition, kDead);
    // The DM (player 1 here) may move every token.
    g_nMyPlayerNumber = 3;
    Receive(codes::kUpdateBMPeice, {"g-zork", kNormal, "1", "5000", "3000", kStateNormal}, 1);
    EXPECT_EQ(zork->nX, 5000);
}

// A DM's minion shown to the players has a token on a player's battle map;
// hidden, it has none (its records and token messages place nothing), shown
// again it is back. The DM's copy shows it hidden too.
TEST_F(BattleMap, AMinionHiddenFromThePlayersHasNoTokenOnAPlayersCopy) {
    g_nMyPlayerNumber = 3; // a player, neither the DM nor the minion's owner
    clsCharacter wolf;
    wolf.sGUID = QStringLiteral("m-wolf");
    wolf.sName = QStringLiteral("Wolf");
    wolf.nOwnerNumber = 1;
    const auto sendRecord = [&](bool shown) {
        wolf.bShowToUsers = shown;
        Receive(codes::kMinionAllStats, {wolf.sGUID, wolf.Serialize(false)}, 1);
    };
    const auto shown = [&] { return map->TokensInUse().contains(QStringLiteral("m-wolf")); };
    sendRecord(true);
    EXPECT_TRUE(shown());
    sendRecord(false);
    EXPECT_FALSE(shown()) << "hidden: its token goes";
    Receive(codes::kUpdateBMPeice, {"m-wolf", kDead, "0", "3000", "3000", kStateNormal}, 1);
    EXPECT_FALSE(shown()) << "a token message places nothing";
    map->LoadNewBackground(QStringLiteral("Map_Blank.bmp"));
    EXPECT_FALSE(shown());
    sendRecord(true);
    EXPECT_TRUE(shown()) << "shown again";
    sendRecord(false);
    g_nMyPlayerNumber = 1; // the DM's copy
    Receive(codes::kUpdateBMPeice, {"m-wolf", kNormal, "0", "3000", "3000", kStateNormal}, 1);
    EXPECT_TRUE(shown());
}

TEST_F(BattleMap, OnlyTheOwnerOrTheDMMayHandleAToken) {
    const int zorkToken = map->m_oTokens.IndexOf("g-zork");
    ASSERT_GE(zorkToken, 0) << "the DM's copy has every player's tokens";
    EXPECT_TRUE(map->m_oTokens[zorkToken].enabled);
    g_nDMPlayerNumber = 2; // this copy is no longer the DM's
    map->MoveBMPeice("g-zork", 0, 0, 0, kNoChange, kNoChange, true);
    EXPECT_FALSE(map->m_oTokens[zorkToken].enabled);
    // A drop of it here sends nothing and changes nothing.
    map->picMap_DragDrop("g-zork", 3000, 3000, 0, 0);
    EXPECT_EQ(zork->sState, kStateUnUsed);
    map->picMap_DragDrop("g-bob", 3000, 3000, 0, 0);
    EXPECT_EQ(bob->sState, kStateNormal);
    // The drop puts the token's centre one foot right of and below the world
    // point under its top left corner.
    const PointF corner = map->View().ScreenToWorld(3000, 3000);
    EXPECT_EQ(bob->nX, vb::CLng(corner.x + 218));
    EXPECT_EQ(bob->nY, vb::CLng(corner.y + 218));
}

TEST_F(BattleMap, TheTokenMenuTicksTheStoredChoicesAndSendsTheChange) {
    bob->sCondition = QStringLiteral("bm_token_dead.BMP");
    bob->nDirection = 3;
    map->picToken_MouseDown(map->m_oTokens.IndexOf("g-bob"), Qt::MiddleButton);
    QStringList ticked;
    for (QAction* item : map->TokenMenu()->actions())
        if (item->isChecked())
            ticked << item->text();
    EXPECT_EQ(ticked, (QStringList{"Face Left", "Dead"}));
    map->TokenMenu()->hide();
    map->mnuCondition_Click(kFight);
    EXPECT_EQ(bob->sCondition, kFight);
    EXPECT_EQ(bob->nDirection, 3);
    map->mnuFace_Click(1);
    EXPECT_EQ(bob->nDirection, 1);
    EXPECT_EQ(bob->sState, kStateUnUsed) << "a waiting token stays in the frame";
}

TEST_F(BattleMap, LabelsShowHitPointsToTheOwnerOnTheMapAndHideOnRequest) {
    Place("g-bob", 3000, 3000);
    const int i = map->m_oTokens.IndexOf("g-bob");
    EXPECT_EQ(map->m_oTokens[i].label, "Bob 5/9");
    Place("m-orc", 5000, 3000);
    EXPECT_EQ(map->m_oTokens[map->m_oTokens.IndexOf("m-orc")].label, "Orc");
    map->HideCharInfoBox()->setChecked(true);
    EXPECT_TRUE(g_bBM_HideLabelInformation);
}

TEST_F(BattleMap, WaitingTokensLineUpInTwoColumnsAndAKilledOneLeavesNoGap) {
    // The DM's copy waits with Bob, Zork and the Orc in the frame.
    const QStringList keys = map->TokensInUse();
    EXPECT_EQ(keys, (QStringList{"g-bob", "g-zork", "m-orc"}));
    EXPECT_EQ(map->TokenRect("g-zork").topLeft(), QPointF(767, 522));
    map->KillCharacter("g-bob");
    map->ArrangeUnUsedTokens();
    EXPECT_EQ(map->TokenRect("g-zork").topLeft(), QPointF(177, 522));
    EXPECT_EQ(map->TokenRect("m-orc").topLeft(), QPointF(767, 522));
}

TEST_F(BattleMap, LongNamesInTheWaitingFrameAreCutShortAndNeverRunIntoEachOther) {
    // Bob and Zork wait side by side in the first row, the Orc alone below Bob.
    const QString longName = QStringLiteral("Bartholomew Ironfist of the Northern Marches");
    for (const auto& c : {bob, zork, orc})
        c->sName = longName;
    for (const auto& c : {bob, zork, orc})
        map->MoveBMPeice(c->sGUID, 0, 0, 0, kNoChange, kStateUnUsed, false);
    const double frameWidth = map->WaitingArea()->width() * kTwipsPerPixel;
    const TokenLabelBox left = map->WaitingLabel("g-bob");
    const TokenLabelBox right = map->WaitingLabel("g-zork");
    const TokenLabelBox alone = map->WaitingLabel("m-orc");
    for (const TokenLabelBox& label : {left, right, alone}) {
        EXPECT_TRUE(label.text.startsWith(QStringLiteral("Bar"))) << label.text.toStdString();
        EXPECT_GE(label.rect.left(), 0);
        EXPECT_LE(label.rect.right(), frameWidth);
    }
    for (const TokenLabelBox& label : {left, right})
        EXPECT_TRUE(label.text.endsWith(QChar(0x2026))) << label.text.toStdString();
    EXPECT_LT(left.rect.right(), right.rect.left());
    EXPECT_GT(alone.rect.width(), left.rect.width()) << "a token alone in its row has the frame";
    EXPECT_FALSE(alone.rect.intersects(left.rect));
    // The whole name shows as a tip over the token or its label, nowhere else.
    EXPECT_EQ(map->WaitingTip(map->TokenRect("g-zork").center()), longName);
    EXPECT_EQ(map->WaitingTip(left.rect.center()), longName);
    EXPECT_EQ(map->WaitingTip(QPointF(10, 5000)), QString());

    // Short names stay whole and centred above their tokens; a token on the map
    // has no label in the frame.
    zork->sName = QStringLiteral("Zork");
    map->MoveBMPeice("g-zork", 0, 0, 0, kNoChange, kStateUnUsed, false);
    EXPECT_EQ(map->WaitingLabel("g-zork").text, "Zork");
    EXPECT_DOUBLE_EQ(map->WaitingLabel("g-zork").rect.center().x(),
                     map->TokenRect("g-zork").center().x());
    Place("g-bob", 3000, 3000);
    EXPECT_TRUE(map->WaitingLabel("g-bob").rect.isNull());
}

// Names of a table's size show whole above their waiting tokens, side by side,
// on more lines where the half of the frame is too narrow: the frame keeps its
// designed width, and so the map its room, whatever the names.
TEST_F(BattleMap, WaitingLabelsShowWholeNamesSideBySideAndTheFrameKeepsItsWidth) {
    const int frameWidth = map->WaitingArea()->width();
    const QStringList names = {QStringLiteral("NoName"), QStringLiteral("Bear (Black)"),
                               QStringLiteral("Bearded Dwarf")};
    const std::shared_ptr<clsCharacter> characters[] = {bob, zork, orc};
    for (int i = 0; i < 3; ++i) {
        characters[i]->sName = names[i];
        map->MoveBMPeice(characters[i]->sGUID, 0, 0, 0, kNoChange, kStateUnUsed, false);
    }
    QTest::qWait(1);
    const TokenLabelBox left = map->WaitingLabel("g-bob");
    const TokenLabelBox right = map->WaitingLabel("g-zork");
    const TokenLabelBox below = map->WaitingLabel("m-orc");
    for (const auto& [label, name] :
         {std::pair{left, names[0]}, std::pair{right, names[1]}, std::pair{below, names[2]}}) {
        EXPECT_FALSE(label.text.contains(QChar(0x2026))) << label.text.toStdString();
        EXPECT_EQ(QString(label.text).replace(u'\n', u' '), name);
    }
    EXPECT_LT(left.rect.right(), right.rect.left()) << "side by side, apart";
    EXPECT_LE(right.rect.right(), map->WaitingArea()->width() * kTwipsPerPixel);
    // The second row stands below the first row's labels.
    EXPECT_LT(std::max(left.rect.bottom(), right.rect.bottom()), below.rect.top());

    // A name of sixty letters neither widens the frame nor runs past its half.
    bob->sName = QString(QStringLiteral("Bartholomew Ironfist ")).repeated(3).left(60);
    map->MoveBMPeice("g-bob", 0, 0, 0, kNoChange, kStateUnUsed, false);
    QTest::qWait(1);
    EXPECT_EQ(map->WaitingArea()->width(), frameWidth);
    EXPECT_LT(map->WaitingLabel("g-bob").rect.right(), map->WaitingLabel("g-zork").rect.left());
}

TEST_F(BattleMap, ATokenBeyondThePictureComesBackInsideOnce) {
    Place("g-bob", 9500, 100);
    EXPECT_EQ(bob->nX, 9600 - 2 * 218);
    EXPECT_EQ(bob->nY, 218);
}

TEST_F(BattleMap, TheDMClosingShutsTheMapAndOthersOnlyHideIt) {
    g_nDMPlayerNumber = 2;
    map->close();
    ASSERT_FALSE(map.isNull()) << "a player's close only hides the map";
    EXPECT_TRUE(veld::WindowRegistry::Instance().IsLoaded(veld::kFrmBattleMap));
    g_nDMPlayerNumber = 1;
    map->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(map.isNull());
    EXPECT_FALSE(veld::WindowRegistry::Instance().IsLoaded(veld::kFrmBattleMap));
}

TEST_F(BattleMap, TheDMOpensTheMapAgainAfterClosingIt) {
    veld::InstallBattleMapHooks();
    map->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(map.isNull());
    for (int round = 0; round < 2; ++round) {
        MsgHandling::MakeProcessSendMsg(veld::codes::kLoadBM, QStringLiteral("Map_Blank.bmp"));
        QApplication::processEvents();
        map =
            qobject_cast<frmBattleMap*>(veld::WindowRegistry::Instance().Find(veld::kFrmBattleMap));
        ASSERT_FALSE(map.isNull()) << "round " << round;
        EXPECT_TRUE(map->isVisible()) << "round " << round;
        EXPECT_EQ(map->m_sLastMapLoaded, QStringLiteral("Map_Blank.bmp"));
        map->close();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(map.isNull()) << "round " << round;
    }
}

// A player hid his map with Hide Me; the DM loads another background. The map
// takes it, stays hidden and stays listed under Show Windows.
TEST_F(BattleMap, AHiddenMapTakesANewBackgroundAndStaysHiddenAndListed) {
    veld::InstallBattleMapHooks();
    FakeHiddenWindowsMenu menu;
    veld::SetHiddenWindowsMenu(&menu);
    map->show();
    map->cmdHideMe_Click();
    ASSERT_FALSE(map->isVisible());
    MsgHandling::MakeProcessSendMsg(codes::kLoadBM, QStringLiteral("Map_Blank.bmp"));
    QApplication::processEvents();
    EXPECT_EQ(map->m_sLastMapLoaded, QStringLiteral("Map_Blank.bmp"));
    EXPECT_FALSE(map->isVisible());
    ASSERT_EQ(menu.EntryCount(), 3);
    EXPECT_EQ(menu.entries[2].caption, QStringLiteral("BattleMap"));
    EXPECT_TRUE(menu.menuVisible);
    veld::SetHiddenWindowsMenu(nullptr);
}

TEST_F(BattleMap, OpeningTheMapOffersTheDMControlsMonstersGo) {
    delete map.data();
    for (const int round : {-1, 2}) {
        g_nCombatRound = round;
        frmDMControl dm; // open before the map is
        dm.setObjectName(veld::kFrmDMControl);
        veld::WindowRegistry::Instance().Add(&dm);
        dm.UpdateCombatTracking();
        ASSERT_FALSE(dm.cmdMonstGo->isEnabled()) << round;
        open();
        EXPECT_TRUE(dm.cmdMonstGo->isEnabled()) << round;
        EXPECT_EQ(dm.cmdEndRoundThenMonstGo->isEnabled(), round >= 0) << round;
        EXPECT_EQ(dm.cmdEndRound->isEnabled(), round >= 0) << round;
        delete map.data();
    }
    g_nCombatRound = -1;
}

TEST_F(BattleMap, AClickOnTheMiniMapCentresTheView) {
    map->SetZoom(30);
    const QSize mini = map->MiniMapSize();
    map->imgGlobalMap_MouseDown(mini.width() * 15.0, mini.height() * 15.0);
    const veld::bm::ViewState v = map->View();
    EXPECT_NEAR(v.Origin().x + v.ViewSize().w, 9600, 9600.0 / v.hMax);
    map->imgGlobalMap_MouseDown(0, 0);
    EXPECT_EQ(map->View().Origin(), (PointF{0, 0}));
}

TEST_F(BattleMap, TheRightPanelFoldsAwayAndComesBack) {
    const int width = map->width();
    map->cmdHide_Click();
    EXPECT_EQ(map->HideButton()->text(), "More  >>>");
    map->cmdHide_Click();
    EXPECT_EQ(map->HideButton()->text(), "Less  <<<");
    EXPECT_EQ(map->width(), width);
}

TEST_F(BattleMap, ADrawingMessageTwiceLeavesOneDrawingAndAnUnknownKindNone) {
    const QStringList values = {"d1", "100", "100", "900", "700", "0", "255", "2", "2"};
    Receive(codes::kUpdateBMDraw, values, 2);
    Receive(codes::kUpdateBMDraw, values, 3);
    EXPECT_EQ(map->m_oBMShapes.Col().size(), 1);
    Receive(codes::kUpdateBMDraw, {"d2", "1", "1", "9", "9", "0", "0", "1", "7"}, 2);
    EXPECT_EQ(map->m_oBMShapes.Item("d2"), nullptr);
    Receive(codes::kDelBMDraw, {"d1", "2"}, 3);
    EXPECT_TRUE(map->m_oBMShapes.Col().isEmpty());
}
