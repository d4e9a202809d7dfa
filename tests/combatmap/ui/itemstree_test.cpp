// The combat map window's items tree: characters, shown minions and the
// CMItems.ini list, table rows loaded on expansion, and placing tokens from it.
#include "combatmap/ui/cmboxes.h"
#include "core/reloadedcharacters.h"
#include "network/messagecodes.h"
#include "refdata/clstables.h"
#include "tests/combatmap/ui/combatmapfixture.h"

#include <QMenu>
#include <QTest>
#include <QTreeWidget>

#include <random>

namespace {

// Adds the refdata tables to the window fixture, because a ".DAT" entry of the items list is
// filled from a real table. Tests write an items list, open the window on it, compare the tree by
// node key, then press nodes and follow the token to the map box through m_nMouseState.
class ItemsTree : public CombatMapWindow {
protected:
    // The base set-up runs first, so the data path assigned here is the one in force when the test
    // body starts. The tables are reset after the path is set and once more in TearDown, so that
    // one test's tables do not serve the next.
    void SetUp() override {
        CombatMapWindow::SetUp();
        g_sDataPath = QStringLiteral(VELD_SOURCE_APPDATA) + QStringLiteral("Data/");
        g_oTables.Reset();
    }
    void TearDown() override {
        g_oTables.Reset();
        CombatMapWindow::TearDown();
    }
    // The list has to be on disk before Open(), since the tests expect its nodes straight
    // afterwards without asking for a refresh. The exposure check is an EXPECT because a fatal
    // ASSERT cannot be used in a function that returns a value.
    frmCombatMap* OpenWith(const QString& items) {
        write(QStringLiteral("CMItems.ini"), items);
        frmCombatMap* window = Open();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        window->ReDrawAllOfMap();
        return window;
    }
    // "key=text" of the node's children (the roots for none).
    static QStringList Children(frmCombatMap* window, const QString& key = {}) {
        QStringList out;
        QTreeWidgetItem* parent =
            key.isEmpty() ? window->treItems->invisibleRootItem() : window->TreeNode(key);
        // An unknown key gives a null parent and so an empty list, which fails the caller's
        // comparison instead of crashing.
        for (int i = 0; parent && i < parent->childCount(); ++i)
            out << frmCombatMap::NodeKey(parent->child(i)) + u'=' + parent->child(i)->text(0);
        return out;
    }
    // Press and release fall on the same point. The fatal check leaves this helper but not the
    // calling test. Scrolling comes before the rectangle is read, because visualItemRect() answers
    // in viewport coordinates that change with the scroll position; the events go to the viewport
    // to match them.
    void PressNode(frmCombatMap* window, const QString& key, Qt::MouseButton button) {
        QTreeWidgetItem* node = window->TreeNode(key);
        ASSERT_NE(node, nullptr) << key.toStdString();
        window->treItems->scrollToItem(node);
        const QPoint at = window->treItems->visualItemRect(node).center();
        Press(window->treItems->viewport(), at, button);
        Release(window->treItems->viewport(), at, button);
    }
};

// A line without a comma opens a category; a line with one is an entry, text before the comma and
// file after it, the spaces around the comma dropped. Picture entries are keyed by category and
// file, as in "Furniture/CM_Obj_Chest.bmp". The ".DAT" entry becomes a root node keyed by its file
// alone, although it stands below Furniture. "Barrel again" repeats the key of Barrel.
const QString kItems = QStringLiteral("Furniture\r\n"
                                      "Chest , CM_Obj_Chest.bmp\r\n"
                                      "Barrel,CM_Obj_Barrel.bmp\r\n"
                                      "Barrel again,CM_Obj_Barrel.bmp\r\n"
                                      "Gear, EquipGear.DAT\r\n"
                                      "Terrain\r\n"
                                      "Boulder, CM_Obj_Boulder.bmp\r\n");

} // namespace

TEST_F(ItemsTree, AfterAReconnectionTheCharacterNodesStandForTheReloadedCharacters) {
    // Ann's number 7 and her name are the same before and after the reload while her GUID changes;
    // Bob's number 8 has no counterpart in the reloaded player.
    AddCharacter("Ann", "<ANN>", 1)->nCharID = 7;
    AddCharacter("Bob", "<BOB>", 1)->nCharID = 8;
    frmCombatMap* window = OpenWith(kItems);
    ASSERT_EQ(Children(window, "CHAR"), (QStringList{"<ANN>=Ann", "<BOB>=Bob"}));

    // The connect dialog reloads the player: Ann comes back under a new GUID, Bob stays home.
    veld::RememberOwnCharacters();
    clsPlayer reloaded;
    auto ann = std::make_shared<clsCharacter>();
    ann->sName = QStringLiteral("Ann");
    ann->sGUID = QStringLiteral("<ANN2>");
    ann->nCharID = 7;
    reloaded.AddCharacter(ann);
    // RememberOwnCharacters() has to run before this, while the old characters are still in place.
    // The test asks for no refresh afterwards, so the handover itself must bring the open window's
    // tree up to date.
    veld::HandOnReloadedCharacters(reloaded);

    EXPECT_EQ(Children(window, "CHAR"), QStringList{"<ANN2>=Ann"});
    EXPECT_EQ(window->TreeNode(QStringLiteral("<ANN>")), nullptr);
    EXPECT_EQ(window->TreeNode(QStringLiteral("<BOB>")), nullptr);
    EXPECT_NE(window->TreeNode(QStringLiteral("<ANN2>")), nullptr);
}

TEST_F(ItemsTree, ListsOwnCharactersShownMinionsAndTheItemsFileAndSurvivesADuplicateKey) {
    AddCharacter("Ann", "<ANN>", 1);
    AddCharacter("Zed", "<ZED>", 2); // another player's
    auto shown = AddMinion("Wolf", "<WOLF>", 2);
    shown->bShowToUsers = true;
    // Owned by the local player but not shown to users. The MINION node goes by bShowToUsers and
    // not by owner: player 2's Wolf is listed and this one is not.
    AddMinion("Hidden", "<HIDDEN>", 1);
    frmCombatMap* window = OpenWith(kItems);

    // The two fixed nodes come first, then the file's nodes in the order of its lines, so Gear
    // stands between Furniture and Terrain.
    EXPECT_EQ(Children(window),
              (QStringList{"CHAR=Characters", "MINION=Minions", "Furniture=Furniture",
                           "EquipGear.DAT=Gear", "Terrain=Terrain"}));
    EXPECT_EQ(Children(window, "CHAR"), QStringList{"<ANN>=Ann"});
    EXPECT_EQ(Children(window, "MINION"), QStringList{"<WOLF>=Wolf"});
    // The second line of a picture already listed is left out; the rest is read.
    EXPECT_EQ(Children(window, "Furniture"), (QStringList{"Furniture/CM_Obj_Chest.bmp=Chest",
                                                          "Furniture/CM_Obj_Barrel.bmp=Barrel"}));
    EXPECT_EQ(Children(window, "Terrain"), QStringList{"Terrain/CM_Obj_Boulder.bmp=Boulder"});
    // The placeholder child gives the table node something to expand while its rows are not loaded
    // yet.
    EXPECT_EQ(Children(window, "EquipGear.DAT"),
              QStringList{"EquipGear.DAT - Dummy Node=<Place Holder>"});
}

TEST_F(ItemsTree, AnEntryBeforeAnyCategoryStopsTheRebuildThere) {
    // Chest has no category to go under. Reading stops at that line, so even the valid Furniture
    // line after it makes no node, while the two fixed nodes stay.
    frmCombatMap* window = OpenWith("Chest, CM_Obj_Chest.bmp\r\nFurniture\r\n");
    EXPECT_EQ(Children(window), (QStringList{"CHAR=Characters", "MINION=Minions"}));
}

TEST_F(ItemsTree, AnItemsFileOfRandomBytesIsRefusedWithAClearErrorAndLeftAsItIs) {
    frmCombatMap* window = Open();
    // Fixed seeds give std::mt19937 the same bytes on every run, and the trace names the seed of a
    // failing pass.
    for (const unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        QByteArray bytes(300, '\0');
        std::mt19937 random(seed);
        for (char& b : bytes)
            b = static_cast<char>(random() & 0xFF);
        QFile file(path(QStringLiteral("CMItems.ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        // Closing flushes the bytes to disk before the window reads the file; the same QFile is
        // reopened below to compare them.
        file.close();
        window->RefreshPlayerTreeView();
        EXPECT_EQ(Children(window), (QStringList{"CHAR=Characters", "MINION=Minions"}))
            << "no node made of the bytes";
        EXPECT_TRUE(read(QStringLiteral("Error.OUT"))
                        .contains(QStringLiteral("CMItems.ini is not a combat map items list")));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), bytes) << "the file is never written";
    }
}

TEST_F(ItemsTree, ATableLoadsEveryRowOnFirstExpansionThoughItsPictureCellsAreEmpty) {
    frmCombatMap* window = OpenWith(kItems);
    QTreeWidgetItem* gear = window->TreeNode("EquipGear.DAT");
    ASSERT_NE(gear, nullptr);
    gear->setExpanded(true);
    clsTable* table = g_oTables->GetTableByFile("EquipGear.DAT");
    ASSERT_NE(table, nullptr);
    // One table row has no node, so a table of 40 rows would give 39 children. The equality also
    // shows that the placeholder is gone, as it would add one.
    ASSERT_EQ(gear->childCount(), table->Rows() - 1);
    EXPECT_EQ(gear->child(0)->text(0), table->Data(1, 2));
    // A second expansion must not load the rows again, or the count would grow.
    gear->setExpanded(false);
    gear->setExpanded(true);
    EXPECT_EQ(gear->childCount(), table->Rows() - 1);
}

TEST_F(ItemsTree, ALeftPressOnAnEntryMakesAnObjectMinionAndHandsItsTokenToTheDrop) {
    frmCombatMap* window = OpenWith(kItems);
    PressNode(window, "Furniture/CM_Obj_Chest.bmp", Qt::LeftButton);
    // State 1 means a token is in hand. It is already in the map's collection, though its place is
    // still to be chosen.
    EXPECT_EQ(window->m_nMouseState, 1);
    ASSERT_EQ(window->m_oMap()->Col().Count(), 1);
    // The minion is made during the press, so the test has to take its GUID from the window's
    // selection.
    const QString guid = window->m_sSelectedGUID;
    auto minion = GlobalFunctions::GetMinion(guid);
    ASSERT_TRUE(minion);
    EXPECT_EQ(minion->sName, "Chest");
    EXPECT_EQ(minion->sPicture, "CM_Obj_Chest.bmp");
    EXPECT_TRUE(minion->bCanLootMinion);
    EXPECT_FALSE(minion->bShowToUsers);
    EXPECT_EQ(minion->nOwnerNumber, 1);
    // Minion and token go out at the press, one message apiece; the drop below brings the token
    // updates to two.
    EXPECT_EQ(SentWith(veld::codes::kMinionAllStats).size(), 1);
    EXPECT_EQ(SentWith(veld::codes::kCMUpdateItem).size(), 1);

    // Its outline follows the pointer, and a click puts it where the outline stands.
    veld::cm::CMMapBox* box = window->picMap;
    // The pointer is taken before the drop and read after it, so the drop has to move this very
    // item and not put a new one in its place.
    const clsCM_Item* token = window->m_oMap()->Find(guid);
    // No button is held: the release in the tree left the token in hand. The outline's top left
    // corner sits right at the pointer, without a grab offset.
    MoveHeld(box, {200, 150}, Qt::NoButton);
    ASSERT_TRUE(box->Band().has_value());
    EXPECT_EQ(box->Band()->topLeft(), QPoint(200, 150));
    Press(box, {200, 150}, Qt::LeftButton);
    MoveHeld(box, {200, 150}, Qt::LeftButton);
    EXPECT_EQ(box->Band()->topLeft(), QPoint(200, 150)) << "the press keeps the grab point";
    Release(box, {200, 150}, Qt::LeftButton);
    EXPECT_EQ(window->m_nMouseState, 0);
    EXPECT_EQ(QPoint(token->X(), token->Y()), WorldOf(window, {200, 150}));
    EXPECT_EQ(SentWith(veld::codes::kCMUpdateItem).size(), 2);
}

TEST_F(ItemsTree, AnEntryDraggedFromTheTreeAndLetGoOverTheMapLandsWhereItWasLetGo) {
    AddCharacter("Ann", "<ANN>", 1);
    frmCombatMap* window = OpenWith(kItems);
    QTreeWidgetItem* node = window->TreeNode("<ANN>");
    ASSERT_NE(node, nullptr);
    // The events go to the tree's viewport, so the drop point is mapped from the map box up to the
    // window, an ancestor of both, and down into the tree's coordinates, where it may lie outside
    // the tree.
    QWidget* tree = window->treItems->viewport();
    veld::cm::CMMapBox* box = window->picMap;
    const QPoint from = window->treItems->visualItemRect(node).center();
    // The tree keeps the mouse from the press to the release, as the platform
    // gives it: the pointer's path over the map reaches only the tree.
    const QPoint over = tree->mapFrom(window, box->mapTo(window, QPoint(200, 150)));
    Press(tree, from, Qt::LeftButton);
    MoveHeld(tree, over, Qt::LeftButton);
    ASSERT_TRUE(box->Band().has_value()) << "the outline follows the pointer over the map";
    EXPECT_EQ(box->Band()->topLeft(), QPoint(200, 150));
    Release(tree, over, Qt::LeftButton);

    EXPECT_EQ(window->m_nMouseState, 0);
    EXPECT_FALSE(box->Band().has_value());
    const clsCM_Item* token = window->m_oMap()->Find("<ANN>");
    ASSERT_NE(token, nullptr);
    EXPECT_EQ(QPoint(token->X(), token->Y()), WorldOf(window, {200, 150}));
    const auto sent = SentWith(veld::codes::kCMUpdateItem);
    ASSERT_EQ(sent.size(), 1) << "every copy is told where it landed";
    EXPECT_EQ(sent[0].value(2), "<ANN>");
}

TEST_F(ItemsTree, AnEntryClickedAndLetGoInTheTreeWaitsForTheClickOnTheMap) {
    AddCharacter("Ann", "<ANN>", 1);
    frmCombatMap* window = OpenWith(kItems);
    PressNode(window, "<ANN>", Qt::LeftButton);
    EXPECT_EQ(window->m_nMouseState, 1);
    // Unlike a picture entry, a character sends no token update when it is picked; the first goes
    // out at the drop.
    EXPECT_TRUE(SentWith(veld::codes::kCMUpdateItem).isEmpty());
    veld::cm::CMMapBox* box = window->picMap;
    // No move event precedes this click, so the drop place must come from the click itself.
    Press(box, {120, 90}, Qt::LeftButton);
    Release(box, {120, 90}, Qt::LeftButton);
    EXPECT_EQ(window->m_nMouseState, 0);
    const clsCM_Item* token = window->m_oMap()->Find("<ANN>");
    ASSERT_NE(token, nullptr);
    EXPECT_EQ(QPoint(token->X(), token->Y()), WorldOf(window, {120, 90}));
    EXPECT_EQ(SentWith(veld::codes::kCMUpdateItem).size(), 1);
}

TEST_F(ItemsTree, TheMenuOfACharacterOffersAddOrRemoveByWhetherItIsOnTheMap) {
    AddCharacter("Ann", "<ANN>", 1);
    frmCombatMap* window = OpenWith(kItems);
    // QImage copies share their data until one is changed, so this one keeps the picture from
    // before the token.
    const QImage empty = window->picMap->Image();
    PressNode(window, "<ANN>", Qt::RightButton);
    // State 4 is the open menu of a character node; a picture entry gives 5 instead.
    EXPECT_EQ(window->m_nMouseState, 4);
    EXPECT_EQ(window->mnuTreItems_AddChar->text(), "Add Ann To Map");
    EXPECT_TRUE(window->mnuTreItems_AddChar->isEnabled());
    EXPECT_FALSE(window->mnuTreItems_RemoveChar->isEnabled());
    EXPECT_FALSE(window->mnuTreItems_AddMultiple->isVisible());
    // The menu entry places the token itself, so the state returns to 0 without a click on the
    // map.
    window->mnuTreItems_AddChar->trigger();
    EXPECT_EQ(window->m_nMouseState, 0);
    ASSERT_NE(window->m_oMap()->Find("<ANN>"), nullptr);
    EXPECT_EQ(window->m_oMap()->Find("<ANN>")->X(), 15);
    EXPECT_EQ(SentWith(veld::codes::kCMUpdateItem).size(), 1);
    EXPECT_NE(window->picMap->Image(), empty) << "the placed token is drawn at once";
    // trigger() runs the action but does not close the menu, so it is hidden by hand before the
    // next press.
    window->mnuTreItemsMenu->hide();

    PressNode(window, "<ANN>", Qt::RightButton);
    EXPECT_FALSE(window->mnuTreItems_AddChar->isEnabled());
    EXPECT_TRUE(window->mnuTreItems_RemoveChar->isEnabled());
    EXPECT_EQ(window->mnuTreItems_RemoveChar->text(), "Remove Ann From Map");
    window->mnuTreItems_RemoveChar->trigger();
    const auto removals = SentWith(veld::codes::kCMRemoveItem);
    ASSERT_EQ(removals.size(), 1);
    EXPECT_EQ(removals[0].value(2), "<ANN>");
}

TEST_F(ItemsTree, AddMultipleNumbersTheNewMinionsFromTwoAndAsksAgainOnLetters) {
    frmCombatMap* window = OpenWith(kItems);
    PressNode(window, "Terrain/CM_Obj_Boulder.bmp", Qt::RightButton);
    EXPECT_EQ(window->m_nMouseState, 5);
    EXPECT_EQ(window->mnuTreItems_AddMultiple->text(), "Add Multiple Boulder To Map");
    // "three" cannot be read as a number, so the prompt comes again and takes the second answer;
    // hence the two questions counted below.
    dialogs->QueueInput(QStringLiteral("three"));
    dialogs->QueueInput(QStringLiteral("3"));
    window->mnuTreItems_AddMultiple->trigger();
    ASSERT_EQ(dialogs->asked().size(), 2u);
    EXPECT_EQ(dialogs->asked()[0].prompt, "How many Boulder do you wish to add?");
    EXPECT_EQ(dialogs->asked()[0].title, "Multi-Adding Minions");
    QStringList names;
    for (const auto& entry : g_colMinions)
        names << entry.second->sName;
    // Numbering starts at 2, so a count of 3 gives 2, 3 and 4. The right press itself makes no
    // minion, or a further name would be here too.
    EXPECT_EQ(names, (QStringList{"Boulder2", "Boulder3", "Boulder4"}));
    EXPECT_EQ(window->m_nMouseState, 0);
}

TEST_F(ItemsTree, AddAllCharsPlacesEveryCharacterNotYetOnTheMap) {
    AddCharacter("Ann", "<ANN>", 1);
    AddCharacter("Bob", "<BOB>", 1);
    auto wolf = AddMinion("Wolf", "<WOLF>", 1);
    wolf->bShowToUsers = true;
    frmCombatMap* window = OpenWith(kItems);
    // Puts Bob on the map directly, without a message, so the count at the end covers the newly
    // placed tokens alone.
    window->m_oMap()->Update("<BOB>", 300, 300, 30, 30);
    PressNode(window, "<ANN>", Qt::RightButton);
    window->mnuTreItems_AddAllChars->trigger();
    ASSERT_NE(window->m_oMap()->Find("<ANN>"), nullptr);
    ASSERT_NE(window->m_oMap()->Find("<WOLF>"), nullptr);
    EXPECT_EQ(window->m_oMap()->Find("<BOB>")->X(), 300); // already there: left alone
    // Tokens placed in one go must not land on top of one another.
    EXPECT_NE(window->m_oMap()->Find("<ANN>")->X(), window->m_oMap()->Find("<WOLF>")->X());
    EXPECT_EQ(SentWith(veld::codes::kCMUpdateItem).size(), 2);
}
