// The fog of war editor on a combat map window: painting the working copy
// with the round brush, Roll-Back, Apply, the close box and the options.
#include "combatmap/ui/cmboxes.h"
#include "combatmap/ui/frmcombatmap_fogofwar.h"
#include "core/settings.h"
#include "network/messagecodes.h"
#include "platform/widgets/teskcombobox.h"
#include "tests/combatmap/ui/combatmapfixture.h"
#include "tests/support/clippedtext.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

namespace {

class FogEditor : public CombatMapWindow {
protected:
    void SetUp() override {
        CombatMapWindow::SetUp();
        veld::WindowRegistry::Instance().SetCreator(veld::kFrmCombatMapFogOfWar, [] {
            return static_cast<QObject*>(new frmCombatMap_FogOfWar);
        });
        // Must be set before the editor exists, since the editor takes its starting brush size
        // from this global.
        g_nCM_FOWBrushSize = 3;
        window = Open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        window->ReDrawAllOfMap();
        window->cmdFogOfWar->click();
        const auto editors = veld::WindowRegistry::Instance().FindAll(veld::kFrmCombatMapFogOfWar);
        ASSERT_EQ(editors.size(), 1);
        editor = dynamic_cast<frmCombatMap_FogOfWar*>(editors.first());
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
    }
    void TearDown() override {
        if (editor)
            delete editor.data();
        CombatMapWindow::TearDown();
    }
    // The view point at the centre of a block.
    QPoint BlockCentre(int x, int y) const {
        // Half a block is added to stay off the borders: with blocks 10 pixels wide, block 6
        // covers 60 to 69 and this gives 65.
        return {static_cast<int>((x + 0.5) * editor->MapFOWWidth()),
                static_cast<int>((y + 0.5) * editor->MapFOWHeight())};
    }
    static int FoggedCount(const clsCM_Map& map) {
        int n = 0;
        // Width() and Height() are the highest block indexes, not counts, so both loops include
        // them: 28 and 22 make 29 * 23 = 667 blocks. FOW() is true for a clear block, hence the
        // inverted sum.
        for (int x = 0; x <= map.Width(); ++x)
            for (int y = 0; y <= map.Height(); ++y)
                n += map.FOW(x, y) ? 0 : 1;
        return n;
    }

    frmCombatMap* window = nullptr;
    QPointer<frmCombatMap_FogOfWar> editor;
};

} // namespace

TEST_F(FogEditor, NoTextIsCut) {
    EXPECT_EQ(veldtest::ClippedTexts(editor), QStringList{});
}

TEST_F(FogEditor, PaintingWithBrushThreeChangesTheCopyOnlyAndRollBackRestores) {
    EXPECT_EQ(editor->windowTitle(), "Combat Map - Fog Of War");
    EXPECT_EQ(editor->cboBrushSize->Text(), "3");
    ASSERT_GT(editor->MapFOWWidth(), 2);
    EXPECT_EQ(editor->CombatMap(), window->m_oMap());
    const QPoint at = BlockCentre(6, 5);
    Press(editor->picMap, at, Qt::LeftButton);
    EXPECT_TRUE(editor->picMap->CursorCircle().has_value());
    Release(editor->picMap, at, Qt::LeftButton);
    EXPECT_FALSE(editor->picMap->CursorCircle().has_value());

    const clsCM_Map& copy = *editor->WorkingMap();
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            EXPECT_FALSE(copy.FOW(6 + dx, 5 + dy)) << dx << "," << dy;
    EXPECT_TRUE(copy.FOW(6 + 3, 5));
    EXPECT_TRUE(copy.FOW(6, 5 + 3));
    // 13 is the 3 by 3 core checked above plus one block two steps out on each of the four sides:
    // 9 + 4.
    EXPECT_LE(FoggedCount(copy), 13);
    EXPECT_EQ(FoggedCount(*window->m_oMap()), 0); // the map itself is untouched
    EXPECT_TRUE(sent.isEmpty());

    // The right button clears what the left fogged.
    Press(editor->picMap, at, Qt::RightButton);
    Release(editor->picMap, at, Qt::RightButton);
    EXPECT_TRUE(editor->WorkingMap()->FOW(6, 5));

    editor->cmdFill->click();
    EXPECT_EQ(FoggedCount(*editor->WorkingMap()), 29 * 23);
    editor->cmdRollBack->click();
    EXPECT_EQ(FoggedCount(*editor->WorkingMap()), 0);
}

TEST_F(FogEditor, ApplySendsTheWholeMapOnceAndAPlayersCopyShowsTheNewFog) {
    // Added after the editor took its working copy, which therefore lacks the token. If Apply
    // replaced the map by that copy instead of writing the fog across, the token would be lost.
    window->m_oMap()->Update("<TOKEN>", 300, 300, 30, 30);
    editor->cmdFill->click();
    Press(editor->picMap, BlockCentre(2, 2), Qt::RightButton);
    Release(editor->picMap, BlockCentre(2, 2), Qt::RightButton);
    editor->cmdApplyChanges->click();

    const auto updates = SentWith(veld::codes::kCMUpdate);
    ASSERT_EQ(updates.size(), 1);
    EXPECT_EQ(updates[0].value(1), window->GUID());
    EXPECT_FALSE(window->m_oMap()->FOW(10, 10));
    EXPECT_TRUE(window->m_oMap()->FOW(2, 2));
    EXPECT_NE(window->m_oMap()->Find("<TOKEN>"), nullptr); // only the fog was written

    // A player's copy of the map takes the record and draws the fog.
    g_nMyPlayerNumber = 2;
    frmCombatMap* player = Open(QStringLiteral("<CombatMap:player>"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(player));
    player->ReDrawAllOfMap();
    // The centre of block (10, 10) at 30 world units a block: 10 * 30 + 15 = 315. Fill fogged it
    // and the right click at (2, 2) left it alone, so its pixel must change.
    const QPoint fogged = ViewOf(player, {10 * 30 + 15, 10 * 30 + 15});
    const QRgb before = player->Canvas().MapImage().pixel(fogged);
    player->DeserializeNewCombatMap(updates[0].value(2));
    player->ReDrawAllOfMap();
    EXPECT_FALSE(player->m_oMap()->FOW(10, 10));
    EXPECT_TRUE(player->m_oMap()->FOW(2, 2));
    EXPECT_NE(player->Canvas().MapImage().pixel(fogged), before);

    // Roll-Back returns to the applied state.
    editor->cmdClear->click();
    editor->cmdRollBack->click();
    EXPECT_FALSE(editor->WorkingMap()->FOW(10, 10));
}

TEST_F(FogEditor, TheCloseBoxAppliesNothingButKeepsTheOptions) {
    editor->cmdFill->click();
    editor->cboBrushSize->SelItemByKey(QStringLiteral("Key:7"));
    editor->chkTransparentFOW->setChecked(false);
    editor->close();
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(FoggedCount(*window->m_oMap()), 0);
    EXPECT_EQ(g_nCM_FOWBrushSize, 7);
    EXPECT_FALSE(g_bCM_FOWTransparent);
    // The option is a global that outlives the test, so it is put back for the tests that follow;
    // the brush size is set anew by SetUp.
    g_bCM_FOWTransparent = true;
}

TEST_F(FogEditor, AViewTooSmallForItsBlocksPaintsNothing) {
    editor->picMap->setMinimumSize(1, 1);
    editor->picMap->setFixedSize(20, 20); // a 831-pixel picture in 20 pixels: blocks of 0
    QTest::qWait(0);
    ASSERT_EQ(editor->MapFOWWidth(), 1);
    editor->picMap->setFixedSize(10, 10);
    ASSERT_EQ(editor->MapFOWWidth(), 0);
    // With blocks 0 pixels wide the point belongs to no block, so the press has to leave the
    // working copy as it was.
    Press(editor->picMap, {5, 5}, Qt::LeftButton);
    Release(editor->picMap, {5, 5}, Qt::LeftButton);
    EXPECT_EQ(FoggedCount(*editor->WorkingMap()), 0);
}
