// The combat map window offscreen: its GUID, the DM's commands, options, the
// warning, Hide Me, the single fog editor, the map files and background, the
// entry points the dispatcher calls, zoom, closing and the main menu command.
#include "combatmap/combatmapwindows.h"
#include "combatmap/ui/cmboxes.h"
#include "combatmap/ui/frmcombatmap.h"
#include "core/messagesender.h"
#include "core/sessionglobals.h"
#include "core/settings.h"
#include "network/messagecodes.h"
#include "platform/dialogs.h"
#include "platform/widgets/tesklistcontrol.h"
#include "platform/windowregistry.h"
#include "tests/core/programfolder.h"
#include "tests/support/fakehiddenmenu.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "tests/combatmap/ui/combatmapfixture.h"

TEST_F(CombatMapWindow, AnswersTheGUIDItWasGivenAndStartsWithThePinnedGrid) {
    auto* window = new frmCombatMap;
    // Either spelling of the prefix is accepted for the GUID a window gives itself; SetGUID then
    // replaces it outright.
    EXPECT_TRUE(window->GUID().startsWith("<COMBATMAP:") ||
                window->GUID().startsWith("<CombatMap:"))
        << window->GUID().toStdString();
    window->SetGUID("<CombatMap:given>");
    EXPECT_EQ(window->GUID(), "<CombatMap:given>");
    // These are the highest block indexes, so the grid has 29 by 23 blocks and (28, 22), read
    // below, is its last valid corner.
    EXPECT_EQ(window->m_oMap()->Width(), 28);
    EXPECT_EQ(window->m_oMap()->Height(), 22);
    EXPECT_TRUE(window->m_oMap()->FOW(28, 22));
    EXPECT_EQ(window->windowTitle(), "Combat Map");
    // The label array runs from the bottom up: index 2 holds the first line of the sentence and
    // index 0 its end.
    EXPECT_EQ(window->lblLoadMessage[2]->text(),
              "No background has yet been loaded.  To Load a background,");
    EXPECT_EQ(window->lblLoadMessage[1]->text(),
              "the DM should click on the Edit menu and then hit \"Change");
    EXPECT_EQ(window->lblLoadMessage[0]->text(), "Background\".");
}

TEST_F(CombatMapWindow, NoTextIsWiderThanItsControl) {
    frmCombatMap* window = Open();
    // Shows the DM's buttons so that they are measured too. No round is running, so Next Rnd stays
    // hidden and is passed over by the visibility check.
    window->UpdateDMStatus();
    QTest::qWaitForWindowExposed(window);
    for (auto* button : window->findChildren<QAbstractButton*>()) {
        if (!button->isVisible())
            continue;
        // The ampersand only marks the shortcut letter and is not drawn, so it must not count
        // towards the width.
        const int text = button->fontMetrics().horizontalAdvance(button->text().remove('&'));
        EXPECT_LE(text, button->width()) << button->objectName().toStdString();
    }
    for (auto* label : window->findChildren<QLabel*>())
        if (label->isVisible() && !label->text().isEmpty())
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width())
                << label->text().toStdString();
}

TEST_F(CombatMapWindow, TheDMsCommandsFollowTheRole) {
    frmCombatMap* window = Open();
    struct Case {
        int dm;
        int round;
        // This copy is player 1 throughout. Round -1 means no combat, and DM -1 means that nobody
        // holds the role, which must not make this copy the DM. Next Rnd needs both the role and a
        // running round.
        bool isDM, nextRound;
    } cases[] = {
        {1, -1, true, false}, {1, 2, true, true}, {2, 2, false, false}, {-1, -1, false, false}};
    for (const Case& c : cases) {
        g_nDMPlayerNumber = c.dm;
        g_nCombatRound = c.round;
        window->UpdateDMStatus();
        EXPECT_EQ(window->mnuFile_LoadMap->isEnabled(), c.isDM);
        EXPECT_EQ(window->mnuEdit->isEnabled(), c.isDM);
        // isHidden() reads the button's own flag, so the answer does not depend on whether its
        // parents are on screen, as isVisible() would.
        EXPECT_EQ(!window->cmdCombat->isHidden(), c.isDM);
        EXPECT_EQ(!window->cmdFogOfWar->isHidden(), c.isDM);
        EXPECT_EQ(!window->cmdNextRound->isHidden(), c.nextRound);
        EXPECT_TRUE(window->mnuFile_SaveMap->isEnabled());
        EXPECT_FALSE(window->cmdHideMe->isHidden());
    }
}

TEST_F(CombatMapWindow, OptionsLoadWithoutARedrawAndAreStoredWhenTheWindowCloses) {
    // Both globals are set before Open() because the window reads them while it is being set up.
    g_bCM_ShowMiniNames = true;
    g_bCM_KeepAspectRatios = true;
    frmCombatMap* window = Open();
    EXPECT_TRUE(window->chkShowDesc->isChecked());
    EXPECT_TRUE(window->chkKeepAspectRatio->isChecked());
    // Ticking the boxes from the stored options must not count as a user's click, which would
    // redraw a map that is not ready. A null image shows that no drawing has happened yet.
    EXPECT_TRUE(window->picMap->Image().isNull()) << "loading the options drew nothing";
    window->chkShowDesc->setChecked(false);
    EXPECT_FALSE(window->picMap->Image().isNull()) << "unchecking redraws";
    window->chkKeepAspectRatio->setChecked(false);
    // The unticked boxes reach the globals through ShutDown, so these are read only after it.
    window->ShutDown();
    EXPECT_FALSE(g_bCM_ShowMiniNames);
    EXPECT_FALSE(g_bCM_KeepAspectRatios);
}

TEST_F(CombatMapWindow, TheWarningGoesWhenABackgroundIsDrawnOrAfterTenSeconds) {
    frmCombatMap* window = Open();
    EXPECT_TRUE(window->tmrRemoveWarning->isActive());
    EXPECT_EQ(window->tmrRemoveWarning->interval(), 10000);
    // Without a background, drawing the map leaves the warning up; only the timer takes it away
    // here.
    window->ReDrawAllOfMap();
    EXPECT_TRUE(window->lblLoadMessage[0]->isVisible());
    // Called directly to spare the test the wait of 10000 ms. The handler also stops the timer, so
    // it fires once per window.
    window->tmrRemoveWarning_Timer();
    for (QLabel* label : window->lblLoadMessage)
        EXPECT_FALSE(label->isVisible());
    EXPECT_FALSE(window->tmrRemoveWarning->isActive());

    // A second window, whose timer has not fired, shows the other way out: drawing a map that has
    // a background hides the text at once.
    frmCombatMap* other = Open("<CombatMap:2>");
    other->m_oMap()->SetMapBitMapName("Map_Dungeon.bmp");
    other->ReDrawAllOfMap();
    EXPECT_FALSE(other->lblLoadMessage[2]->isVisible());
    EXPECT_EQ(other->Canvas().PictureSize(), QSize(831, 665));
}

TEST_F(CombatMapWindow, ClosedByAPlayerItOnlyHidesAndKeepsTakingMessages) {
    // Player 2 is the DM, which makes this copy a player's, and closing takes the hiding path.
    g_nDMPlayerNumber = 2;
    frmCombatMap* window = Open();
    // Turns null if closing destroys the window, which keeps the checks below from touching a dead
    // object.
    QPointer<frmCombatMap> guard(window);
    window->close();
    ASSERT_TRUE(guard);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(sent.isEmpty());
    // The hidden window is listed in the hidden windows menu, the user's way back to it.
    EXPECT_EQ(menu.entries.back().caption, "Combat Map");
    clsCM_Map map;
    map.SetMapSize(831, 665);
    map.SetMapName("Still here");
    // Messages go on updating a hidden window, so it is up to date when shown again, but taking
    // one must not bring it back on screen.
    window->DeserializeNewCombatMap(map.Serialize());
    EXPECT_EQ(window->m_oMap()->MapName(), "Still here");
    EXPECT_FALSE(window->isVisible());
}

TEST_F(CombatMapWindow, ClosedByTheDMItSendsTheCloseMessage) {
    frmCombatMap* window = Open();
    window->close(); // without a session the message's own handling cannot run: it hides
    ASSERT_EQ(sent.size(), 1);
    // The message is the bare code with no values, so the list has a single element.
    EXPECT_EQ(sent[0], QStringList{veld::codes::kCloseBM});
}

TEST_F(CombatMapWindow, ShutDownClosesForGoodAndTakesTheFogEditorAlong) {
    frmCombatMap* window = Open();
    window->cmdFogOfWar_Click();
    ASSERT_EQ(editors.size(), 1);
    QPointer<frmCombatMap> guard(window);
    window->ShutDown();
    // ShutDown leaves the deletion to a posted event. No event loop runs here, so the event is
    // delivered by hand; otherwise the guard would still hold the window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(guard);
    EXPECT_FALSE(editors[0]);
    EXPECT_FALSE(TeskUtility::IsFormLoaded(veld::kFrmCombatMap));
}

TEST_F(CombatMapWindow, OneFogEditorForTheWholeProgramHandedTheMapsThatReplaceItsMap) {
    frmCombatMap* first = Open("<CombatMap:1>");
    frmCombatMap* second = Open("<CombatMap:2>");
    first->cmdFogOfWar_Click();
    second->cmdFogOfWar_Click();
    ASSERT_EQ(editors.size(), 1);
    FakeFogEditor* editor = editors[0];
    // The second click neither made another editor nor handed over the second window's map; the
    // editor goes on with the first map.
    ASSERT_EQ(editor->handed.size(), 1u);
    EXPECT_EQ(editor->handed[0].first, first);
    EXPECT_EQ(editor->handed[0].second, first->m_oMap());
    EXPECT_TRUE(editor->isVisible());

    // A whole map received by the second window: the editor now works for it.
    clsCM_Map map;
    map.SetMapSize(831, 665);
    second->DeserializeNewCombatMap(map.Serialize());
    ASSERT_EQ(editor->handed.size(), 2u);
    EXPECT_EQ(editor->handed[1].first, second);

    // Load Map hands over the new map object, not the dropped one.
    map.Save("Handed.CMF");
    dialogs->QueueFile(g_sAppPath + "Handed.CMF");
    first->mnuFile_LoadMap_Click();
    ASSERT_EQ(editor->handed.size(), 3u);
    // Load Map puts a new object in the window. Had the editor been handed the map before that
    // exchange, this would be the old object and its fog edits would be lost.
    EXPECT_EQ(editor->handed[2].second, first->m_oMap());
}

TEST_F(CombatMapWindow, LoadMapSendsTheWholeMapAndARefusedFileChangesNothing) {
    frmCombatMap* window = Open();
    clsCM_Map saved;
    saved.SetMapSize(831, 665);
    saved.SetMapName("Keep");
    saved.SetFOW(4, 4, false);
    saved.Save("Keep.CMF");
    write("Broken.CMF", "Not a map\r\n");

    dialogs->QueueFile(g_sAppPath + "Broken.CMF");
    // Holds the map object itself, so the comparison proves that a refused file did not even swap
    // in an equal map.
    const auto before = window->m_oMap();
    window->mnuFile_LoadMap_Click();
    EXPECT_EQ(window->m_oMap(), before);
    EXPECT_TRUE(sent.isEmpty());

    dialogs->QueueFile(std::nullopt); // cancelled
    window->mnuFile_LoadMap_Click();
    EXPECT_TRUE(sent.isEmpty());

    dialogs->QueueFile(g_sAppPath + "Keep.CMF");
    window->mnuFile_LoadMap_Click();
    EXPECT_EQ(window->m_oMap()->MapName(), "Keep");
    // The list has been growing since the test began, so one entry also confirms that the refused
    // file and the cancelled dialog sent nothing.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0],
              (QStringList{veld::codes::kCMUpdate, window->GUID(), window->m_oMap()->Serialize()}));
}

TEST_F(CombatMapWindow, SaveMapWritesIntoTheProgramFolderAndSendsNothing) {
    frmCombatMap* window = Open();
    window->m_oMap()->SetMapName("Saved");
    dialogs->QueueFile(g_sAppPath + "Saved.CMF");
    window->mnuFile_SaveMap_Click();
    EXPECT_TRUE(exists("Saved.CMF"));
    EXPECT_TRUE(sent.isEmpty());
}

TEST_F(CombatMapWindow, ChangeBackgroundKeepsFogAndTokensAndSendsTheWholeMap) {
    frmCombatMap* window = Open();
    window->m_oMap()->SetFOW(3, 3, false);
    window->m_oMap()->Update("T", 10, 10, 30, 30);
    dialogs->QueueFile(g_sMapsPath + "Map_Dungeon.bmp");
    window->mnuEdit_ChangeBackground_Click();
    // Only the file name is kept, without its folder, although the dialog returned a full path.
    EXPECT_EQ(window->m_oMap()->MapBitMapName(), "Map_Dungeon.bmp");
    EXPECT_FALSE(window->m_oMap()->FOW(3, 3));
    EXPECT_NE(window->m_oMap()->Find("T"), nullptr);
    // One message carries the whole map, so the other copies get the background together with the
    // fog and tokens that were kept.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].value(0), veld::codes::kCMUpdate);
    EXPECT_FALSE(window->lblLoadMessage[0]->isVisible());
}

TEST_F(CombatMapWindow, TokensFromTheDispatcherAreKeptUnderTheirKey) {
    frmCombatMap* window = Open();
    clsCM_Item token;
    token.SetGUID("T");
    token.SetX(40);
    token.SetStatus(9);
    window->DeserializeNewCombatMapItem("T", token.Serialize());
    ASSERT_NE(window->m_oMap()->Find("T"), nullptr);
    EXPECT_EQ(window->m_oMap()->Find("T")->Status(), 9);
    token.SetX(80);
    token.SetStatus(1);
    // The same key again changes the token in place: X goes from 40 to 80 and the status from 9 to
    // 1, with still one token in the collection.
    window->DeserializeNewCombatMapItem("T", token.Serialize());
    EXPECT_EQ(window->m_oMap()->Find("T")->X(), 80);
    EXPECT_EQ(window->m_oMap()->Find("T")->Status(), 1);
    // A record naming another token than the message is not taken.
    token.SetGUID("OTHER");
    window->DeserializeNewCombatMapItem("T", token.Serialize());
    EXPECT_EQ(window->m_oMap()->Find("OTHER"), nullptr);
    EXPECT_EQ(window->m_oMap()->Col().Count(), 1);
    // Removing an unknown key must pass quietly and leave "T" for the next call to remove.
    window->RemoveCombatMapItem("nope");
    window->RemoveCombatMapItem("T");
    EXPECT_EQ(window->m_oMap()->Col().Count(), 0);
}

TEST_F(CombatMapWindow, ZoomAndZoomOutAndTheOverview) {
    frmCombatMap* window = Open();
    window->resize(900, 600);
    window->m_oMap()->SetMapBitMapName("Map_Dungeon.bmp");
    window->ReDrawAllOfMap();
    // Keeps the unzoomed picture for the comparison at the end. QImage shares its data until one
    // side is written, so later drawing does not alter this copy.
    const QImage whole = window->picMap->Image();
    EXPECT_FALSE(window->cmdZoomOut->isEnabled());
    window->ZoomToRectangle(10, 10, 100, 80);
    EXPECT_TRUE(window->cmdZoomOut->isEnabled());
    EXPECT_TRUE(window->picGlobalMap->Outline().has_value());
    const veld::cm::CMView zoomed = window->View();
    // A press at the far corner of the overview would centre the view beyond the picture. It is
    // held at the edge instead: left side plus width equals 831, the picture's width, and the zoom
    // stays the same.
    window->picGlobalMap_MouseDown(Qt::LeftButton, window->picGlobalMap->width() - 1,
                                   window->picGlobalMap->height() - 1);
    EXPECT_EQ(window->View().nZoomX + window->View().nZoomWidth, 831);
    EXPECT_EQ(window->View().nZoomWidth, zoomed.nZoomWidth);
    // Moving without a button must not pan. If it did, the point (1, 1) would pull the view to the
    // left edge and nZoomX would be 0.
    window->picGlobalMap_MouseMove(Qt::NoButton, 1, 1);
    EXPECT_NE(window->View().nZoomX, 0);
    window->cmdZoomOut_Click();
    EXPECT_FALSE(window->cmdZoomOut->isEnabled());
    EXPECT_EQ(window->picMap->Image(), whole);
    EXPECT_FALSE(window->picGlobalMap->Outline().has_value());
}

// A redraw draws into the picture the map box shows, not into a fresh copy
// of it; the box shows the new drawing.
TEST_F(CombatMapWindow, ARedrawDrawsIntoTheShownPictureWithoutCopyingIt) {
    frmCombatMap* window = Open();
    window->resize(900, 600);
    window->m_oMap()->SetMapBitMapName("Map_Dungeon.bmp");
    window->ReDrawAllOfMap();
    // constBits() gives the address without detaching the image, so the same address after the
    // redraw means the same buffer.
    const uchar* const bits = window->picMap->Image().constBits();
    // A deep copy is needed: a plain assignment would share the buffer, and the redraw would then
    // have to move to a new one, changing the very address under test.
    const QImage before = window->picMap->Image().copy();
    // Flipping one block makes the new drawing differ from the old, which the last check relies
    // on.
    window->m_oMap()->SetFOW(1, 1, !window->m_oMap()->FOW(1, 1));
    window->ReDrawAllOfMap();
    EXPECT_EQ(window->Canvas().MapImage().constBits(), bits);
    EXPECT_EQ(window->picMap->Image().constBits(), bits);
    EXPECT_NE(window->picMap->Image(), before);
}

TEST_F(CombatMapWindow, TheMainMenuCommandAnnouncesANewMapOrShowsTheOpenOnes) {
    // With no map window open, the command only announces a new GUID; the window comes when that
    // message is handled, which Open() stands in for below.
    veld::cm::LoadCombatMapCommand();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].value(0), veld::codes::kStartCM);
    EXPECT_TRUE(sent[0].value(1).startsWith("<CombatMap:")) << sent[0].value(1).toStdString();

    frmCombatMap* window = Open();
    window->cmdHideMe_Click();
    EXPECT_FALSE(window->isVisible());
    veld::cm::LoadCombatMapCommand();
    // Still the one message from before: an open map, even a hidden one, is shown again and no new
    // one is announced.
    EXPECT_EQ(sent.size(), 1);
    EXPECT_TRUE(window->isVisible());
}

namespace {

// Six entries with names of a table's length: on the DM's copy, whose frame also
// holds Next Rnd, and on a player's, the initiative list shows every entry whole
// and without scrolling.
TEST_F(CombatMapWindow, TheInitiativeListShowsItsEntriesWholeOnEveryCopy) {
    const char* names[] = {"Hilde Nettlefold",  "Bartholomew Ironfist", "Aldo",
                           "Morwenna Ashgrove", "Thrain Stonehelm",     "Pip"};
    for (const bool dm : {true, false}) {
        SCOPED_TRACE(dm ? "the DM's copy" : "a player's copy");
        g_nDMPlayerNumber = dm ? 1 : 2;
        // The characters must be registered before their initiatives arrive, because CharInit is
        // given only a GUID and the list needs the names.
        for (int i = 0; i < 6; ++i)
            AddCharacter(QString::fromLatin1(names[i]), QStringLiteral("<C%1>").arg(i), 1);
        frmCombatMap* window = Open(QStringLiteral("<CombatMap:%1>").arg(dm));
        window->BeginCombat(10);
        for (int i = 0; i < 6; ++i)
            window->CharInit(QStringLiteral("<C%1>").arg(i), 2 + i);
        // Qt does not go below a window's minimum size, so asking for 1 by 1 yields the smallest
        // window a user can make, the tightest case for the list.
        window->resize(1, 1); // its smallest
        // Lets the layout settle, since the sizes read below would otherwise be those from before
        // the resize.
        QTest::qWait(1);
        ASSERT_EQ(window->cmdNextRound->isVisible(), dm);
        TeskListControl& list = *window->lstInit;
        ASSERT_EQ(list.count(), 6);
        // A scroll bar whose maximum is 0 has nowhere to go, so the six rows fit the height. The
        // loop then checks the width of each row against the viewport, which leaves out the list's
        // border.
        EXPECT_EQ(list.verticalScrollBar()->maximum(), 0) << "every entry in sight";
        for (int row = 0; row < list.count(); ++row) {
            const QModelIndex index = list.model()->index(row, 0);
            EXPECT_LE(list.sizeHintForIndex(index).width(), list.viewport()->width())
                << index.data().toString().toStdString();
        }
        // The second pass uses the GUIDs "<C0>" to "<C5>" again, so the first window and its
        // characters have to go before it starts.
        delete window;
        g_colPlayers.Clear();
    }
}

} // namespace
