// The combat map window's items tree: the user's characters, the minions shown
// to users and the placeable things of CMItems.ini (entries under categories,
// reference tables whose rows load on first expansion), and placing their
// tokens on the map.
#include "combatmap/ui/frmcombatmap.h"
#include "dmtools/monsterminion.h"

#include "combatmap/ui/cmboxes.h"
#include "combatmap/ui/cmwindowhelpers.h"

#include "characters/clscharacter.h"
#include "characters/clsplayer.h"
#include "core/globals.h"
#include "core/messagesender.h"
#include "core/registry.h"
#include "core/sessionglobals.h"
#include "core/tokenrights.h"
#include "network/messagecodes.h"
#include "platform/basic.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/textfile.h"
#include "platform/trap.h"
#include "platform/typednumber.h"
#include "refdata/clstable.h"
#include "refdata/clstables.h"

#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTreeWidget>

using namespace veld::cm;

namespace {

QString Trace(const char* procedure) {
    return veld::cm::TraceName("frmCombatMap", procedure);
}

// Every node carries its key and picture name as hidden data, because visible names may repeat
// while a non-empty key may not.
constexpr int kKeyRole = Qt::UserRole;
constexpr int kPictureRole = Qt::UserRole + 1;
// These numbers are this file's own and AddNode maps them to style icons; 0 stands for no icon.
constexpr int kFolderPicture = 1;
constexpr int kSheetPicture = 2;

const QString kItemsFile = QStringLiteral("CMItems.ini");
// Must match the key in the items list letter for letter: AddNewObject compares it with case,
// although IsTableKey ignores case.
const QString kMonstersTable = QStringLiteral("Monsters.DAT");

// The test finds the extension anywhere in the key, so row keys such as "Monsters.DAT#2" and the
// placeholder's key pass too. treItems_Expand therefore also checks the child before it loads
// anything.
bool IsTableKey(const QString& key) {
    return key.toUpper().contains(QStringLiteral(".DAT"));
}

// Returns null for headings, table rows and objects, which is how treItems_MouseDown tells a
// character's node from a thing's.
std::shared_ptr<clsCharacter> CharacterOrMinion(const QString& key) {
    if (auto character = GlobalFunctions::GetCharacter(key))
        return character;
    return GlobalFunctions::GetMinion(key);
}

} // namespace

// Needs treItems to exist already. The captions given here are provisional: treItems_MouseDown
// rewrites the add and remove captions and chooses what is visible for the node under the pointer.
void frmCombatMap::BuildTreeMenu() {
    mnuTreItemsMenu = new QMenu(QStringLiteral("treItemsMenu"), this);
    mnuTreItemsMenu->setObjectName(QStringLiteral("mnuTreItemsMenu"));
    auto add = [this](const QString& caption, const char* name, void (frmCombatMap::*click)()) {
        QAction* entry = mnuTreItemsMenu->addAction(caption);
        entry->setObjectName(QString::fromLatin1(name));
        connect(entry, &QAction::triggered, this, [this, click] { (this->*click)(); });
        return entry;
    };
    mnuTreItems_AddChar = add(QStringLiteral("Add Char To Map"), "mnuTreItems_AddChar",
                              &frmCombatMap::mnuTreItems_AddChar_Click);
    mnuTreItems_AddMultiple = add(QStringLiteral("Add Multiple To Map"), "mnuTreItems_AddMultiple",
                                  &frmCombatMap::mnuTreItems_AddMultiple_Click);
    mnuTreItems_RemoveChar = add(QStringLiteral("Remove Char"), "mnuTreItems_RemoveChar",
                                 &frmCombatMap::mnuTreItems_RemoveChar_Click);
    mnuTreItemsMenu->addSeparator()->setObjectName(QStringLiteral("mnuLine1"));
    mnuTreItems_AddAllChars = add(QStringLiteral("Add All Chars"), "mnuTreItems_AddAllChars",
                                  &frmCombatMap::mnuTreItems_AddAllChars_Click);
    mnuTreItems_RemoveAll = add(QStringLiteral("Remove All Chars"), "mnuTreItems_RemoveAll",
                                &frmCombatMap::mnuTreItems_RemoveAll_Click);

    connect(treItems, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* node) { treItems_Expand(node); });
    // Qt delivers the mouse events of a tree to its viewport, so a filter on the tree itself would
    // not see the presses.
    treItems->viewport()->installEventFilter(this);
}

bool frmCombatMap::eventFilter(QObject* watched, QEvent* event) {
    if (treItems && watched == treItems->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* press = static_cast<QMouseEvent*>(event);
            treItems_MouseDown(press->button(), press->position().toPoint());
            break;
        }
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            CarryTreeDragOverMap(*static_cast<QMouseEvent*>(event));
            break;
        default:
            break;
        }
    }
    // The event is passed on and not consumed, so after this window has reacted the tree still
    // does its own selecting and expanding.
    return QWidget::eventFilter(watched, event);
}

void frmCombatMap::CarryTreeDragOverMap(const QMouseEvent& event) {
    // The tree keeps the mouse from its press to the release, so a token
    // dragged out of it would never see the map: over the map, the pointer's
    // path and the release are the map's. A release elsewhere leaves the token
    // waiting for the click on the map.
    if (m_nMouseState != kDragging || !picMap)
        return;
    // The event's own position is relative to the tree's viewport, so the way to the map box's
    // coordinates goes through the global position.
    const QPointF at = picMap->mapFromGlobal(event.globalPosition());
    if (!picMap->rect().contains(at.toPoint()))
        return;
    if (event.type() == QEvent::MouseMove)
        picMap_MouseMove(event.buttons(), at.x(), at.y());
    else
        picMap_MouseUp(event.button(), at.x(), at.y());
}

// A null node gives an empty key, so callers may pass the parent of a top-level node without a
// test of their own.
QString frmCombatMap::NodeKey(const QTreeWidgetItem* node) {
    return node ? node->data(0, kKeyRole).toString() : QString();
}

QString frmCombatMap::NodePicture(const QTreeWidgetItem* node) {
    return node ? node->data(0, kPictureRole).toString() : QString();
}

QTreeWidgetItem* frmCombatMap::TreeNode(const QString& key) const {
    return m_treeNodes.value(key, nullptr);
}

QTreeWidgetItem* frmCombatMap::AddNode(QTreeWidgetItem* parent, const QString& key,
                                       const QString& text, int picture,
                                       const QString& objectPicture) {
    // Each non-empty key once: a second node of a key is refused and reported,
    // and the caller goes on with the next.
    if (!key.isEmpty() && m_treeNodes.contains(key))
        veld::RaiseError(QStringLiteral("The items tree already has a node keyed <") + key + u'>',
                         Trace("AddNode"));
    // Constructing the item with a parent inserts it into the tree, which then owns it. The
    // duplicate test comes first so that a refused key leaves no stray node behind. Nodes with an
    // empty key are not entered in m_treeNodes and may repeat.
    auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(treItems);
    node->setText(0, text);
    node->setData(0, kKeyRole, key);
    node->setData(0, kPictureRole, objectPicture);
    if (picture != 0)
        node->setIcon(0, style()->standardIcon(picture == kFolderPicture ? QStyle::SP_DirIcon
                                                                         : QStyle::SP_FileIcon));
    if (!key.isEmpty())
        m_treeNodes.insert(key, node);
    return node;
}

// The GUID serves as the node's key, so a menu command can get from the node back to the
// character. The trap is local to one node, which lets the loops of RefreshPlayerTreeView continue
// after a refused one.
void frmCombatMap::AddCharacterNode(QTreeWidgetItem* parent, const clsCharacter& character) {
    veld::Trap(Trace("AddCharacterNode"), [&] {
        AddNode(parent, character.sGUID, character.sName,
                character.sPicture.isEmpty() ? 0 : kSheetPicture);
    });
}

// Moves tokens, tree nodes and the initiative list from the old GUIDs to the new ones. Nodes are
// rekeyed in place and so keep their position in the tree. A null character means it did not come
// back: its node is deleted here, while its token is left as it is.
void frmCombatMap::TakeReloadedCharacters(const veld::ReloadedCharacters& reloaded) {
    veld::Trap(Trace("TakeReloadedCharacters"), [&] {
        bool moved = false;
        for (const auto& [oldGUID, character] : reloaded) {
            // The token stays where it stood, as the character's that came back.
            if (const clsCM_Item* token = m_map->Find(oldGUID); token && character) {
                // A copy is needed because the old token is removed before the new one is made
                // from its values.
                const clsCM_Item was = *token;
                m_map->Remove(oldGUID);
                // Update takes position and size but no status, so the status is carried over by a
                // separate call.
                m_map->Update(character->sGUID, was.X(), was.Y(), was.Width(), was.Height());
                m_map->Find(character->sGUID)->SetStatus(was.Status());
                moved = true;
            }
            // Takes the old key out of the index before the node is deleted or rekeyed, so the
            // index holds no dead pointer or outdated key. Null means the character was not listed
            // in the tree.
            QTreeWidgetItem* node = m_treeNodes.take(oldGUID);
            if (!node)
                continue;
            if (!character) { // not brought back
                // The selection is a plain pointer that later commands dereference, so it must not
                // outlive the node.
                if (m_oSelectedNode == node)
                    m_oSelectedNode = nullptr;
                delete node;
                continue;
            }
            // The key is held twice, in the node's data and in m_treeNodes, and the two have to
            // change together.
            node->setData(0, kKeyRole, character->sGUID);
            node->setText(0, character->sName);
            m_treeNodes.insert(character->sGUID, node);
        }
        m_init->TakeReloadedCharacters(reloaded);
        if (moved)
            ReDrawAllOfMap();
    });
}

void frmCombatMap::RefreshPlayerTreeView() {
    veld::Trap(Trace("RefreshPlayerTreeView"), [&] {
        // Clearing the tree deletes its nodes, so the index and the selection must be emptied with
        // it. With the old index left in place, AddNode would refuse "CHAR" as a duplicate. Tables
        // that were expanded come back with placeholders and load again on expansion.
        treItems->clear();
        m_treeNodes.clear();
        m_oSelectedNode = nullptr;
        // "CHAR" and "MINION" are also the keys by which AddNewObject and
        // mnuTreItems_AddAllChars_Click find these branches, so they have to change together.
        QTreeWidgetItem* chars =
            AddNode(nullptr, QStringLiteral("CHAR"), QStringLiteral("Characters"), kFolderPicture);
        chars->setExpanded(true);
        for (const auto& entry : GlobalFunctions::GetPlayer(g_nMyPlayerNumber)->m_colCharacters)
            AddCharacterNode(chars, *entry.second);
        QTreeWidgetItem* minions =
            AddNode(nullptr, QStringLiteral("MINION"), QStringLiteral("Minions"), kFolderPicture);
        minions->setExpanded(true);
        // AddNewObject clears bShowToUsers on what it places, so such minions drop out of the tree
        // at a rebuild while that flag stays false.
        for (const auto& entry : g_colMinions)
            if (entry.second->sGUID != veld::kDMMinionGUID && entry.second->bShowToUsers)
                AddCharacterNode(minions, *entry.second);
        ReadItemsFile();
    });
}

// A line without a comma opens a category, and a line "name,key" is an entry. After a line
// "Furniture", the line "Chair,chair.png" becomes a node "Chair" keyed "Furniture/chair.png" with
// the picture "chair.png". An entry whose key names a table becomes a top-level node wherever it
// stands.
void frmCombatMap::ReadItemsFile() {
    veld::Trap(Trace("ReadItemsFile"), [&] {
        bool ok = false;
        // The path and the file name are joined as they are, so g_sAppPath has to end with a
        // separator.
        const QString text = veld::ReadTextFile(g_sAppPath + kItemsFile, &ok);
        if (!ok)
            veld::RaiseError(QStringLiteral("File not found: ") + kItemsFile,
                             Trace("ReadItemsFile"));
        // A file that is no text would give nodes made of its bytes.
        if (const auto at = veld::FirstNonTextCharacter(text))
            veld::RaiseError(kItemsFile + QStringLiteral(" is not a combat map items list: ") +
                                 veld::NonTextCharacterDescription(text, *at),
                             Trace("ReadItemsFile"));
        // The pair \r\n is tried first, so a Windows line end splits once: "a\r\nb" gives two
        // lines and not three with an empty one between.
        QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
        if (!lines.isEmpty() && lines.back().isEmpty())
            lines.removeLast(); // the end of the last line, not an empty line
        QString category;
        QTreeWidgetItem* categoryNode = nullptr;
        for (const QString& line : lines) {
            // An empty line has no comma either, so it counts as a category without a name, and a
            // plain entry after it is refused as having no parent.
            if (!line.contains(u',')) {
                category = line;
                // Stays null when AddNode refuses a repeated category. The entries that follow are
                // then skipped instead of landing under the previous category.
                categoryNode = nullptr;
                veld::Trap(Trace("ReadItemsFile"),
                           [&] { categoryNode = AddNode(nullptr, line, line, kFolderPicture); });
                continue;
            }
            const QString name = vb::GetField(line, QStringLiteral(","), 1).trimmed();
            const QString key = vb::GetField(line, QStringLiteral(","), 2).trimmed();
            if (IsTableKey(key)) {
                veld::Trap(Trace("ReadItemsFile"), [&] {
                    QTreeWidgetItem* table = AddNode(nullptr, key, name, kFolderPicture);
                    // The placeholder gives the table a child, so the tree offers to expand it
                    // before any row is loaded. treItems_Expand recognises it by this exact key
                    // suffix.
                    AddNode(table, key + QStringLiteral(" - Dummy Node"),
                            QStringLiteral("<Place Holder>"), 0);
                });
            } else if (!category.isEmpty()) {
                // Keyed under its category, so one picture may serve in several.
                veld::Trap(Trace("ReadItemsFile"), [&] {
                    if (categoryNode)
                        AddNode(categoryNode, category + u'/' + key, name, 0, key);
                });
            } else {
                // Raised outside the inner traps, so it ends the reading of the list: nodes made
                // so far stay and later lines are not read.
                veld::RaiseError(QStringLiteral("Child node <") + line +
                                     QStringLiteral("> was found in ") + kItemsFile +
                                     QStringLiteral(" without a parent node."),
                                 Trace("RefreshPlayerTreeView"));
            }
        }
    });
}

// The placeholder doubles as the mark that the rows are still to be loaded, so expanding the node
// again does nothing.
void frmCombatMap::treItems_Expand(QTreeWidgetItem* node) {
    veld::Trap(Trace("treItems_Expand"), [&] {
        const QString key = NodeKey(node);
        // A loaded table with a single row also has one child, which is why the child's key is
        // compared as well.
        if (!IsTableKey(key) || node->childCount() != 1)
            return;
        QTreeWidgetItem* placeHolder = node->child(0);
        if (NodeKey(placeHolder) != key + QStringLiteral(" - Dummy Node"))
            return;
        // The key is read from the node, so it must leave the index before the node is deleted.
        // From here on the table counts as loaded, even if the lookup below fails, until
        // RefreshPlayerTreeView rebuilds the tree.
        m_treeNodes.remove(NodeKey(placeHolder));
        delete placeHolder;
        clsTable* table = g_oTables->GetTableByFile(key);
        if (!table)
            veld::RaiseError(QStringLiteral("Online Reference Table <") + key +
                                 QStringLiteral("> could not be loaded."),
                             Trace("treItems_Expand"));
        // Columns count from 1, so a result below 1 means there is no such column.
        const int column = table->FindColumn(QStringLiteral("Picture"), 1);
        if (column < 1)
            veld::RaiseError(
                QStringLiteral("Picture column not found in Online Reference Table <") + key +
                    QStringLiteral("> when loading CM items."),
                Trace("treItems_Expand"));
        // Rows are keyed by table and row: many rows share a picture, or have none.
        for (int row = 2; row <= table->Rows(); ++row) {
            // Row 2 of Monsters.DAT, the first one read, gets the key "Monsters.DAT#2" and its
            // text from column 1. AddNewObject later passes that text on to create the monster.
            const QString picture = table->Data(column, row);
            // One trap per row, so a row that fails is reported and the others still load.
            veld::Trap(Trace("treItems_Expand"), [&] {
                AddNode(node, key + u'#' + QString::number(row), table->Data(1, row),
                        picture.trimmed().isEmpty() ? 0 : kSheetPicture, picture);
            });
        }
    });
}

// Sets the state and selection that the tree commands read: kTreeCharacter goes with
// m_sSelectedGUID, kTreeNode with m_oSelectedNode. A right press opens the menu, a left press
// creates the token and starts dragging it. A press on empty space changes nothing.
void frmCombatMap::treItems_MouseDown(Qt::MouseButton button, const QPoint& point) {
    veld::Trap(Trace("treItems_MouseDown"), [&] {
        QTreeWidgetItem* node = treItems->itemAt(point);
        if (!node)
            return;
        const auto character = CharacterOrMinion(NodeKey(node));
        if (button == Qt::RightButton && character) {
            m_nMouseState = kTreeCharacter;
            m_sSelectedGUID = character->sGUID;
            const bool onMap = m_map->Find(character->sGUID) != nullptr;
            // Only its owner and the DM place or remove a token.
            const bool mine = veld::MayHandleToken(character->sGUID, g_nMyPlayerNumber);
            mnuTreItems_AddChar->setText(QStringLiteral("Add ") + character->sName +
                                         QStringLiteral(" To Map"));
            mnuTreItems_AddChar->setVisible(true);
            // Adding and removing exclude each other: a character has one token, keyed by its
            // GUID, so adding is open only while it has none.
            mnuTreItems_AddChar->setEnabled(!onMap && mine);
            // Adding several makes sense for things, where each one is a new minion, but not for a
            // character with its single token.
            mnuTreItems_AddMultiple->setVisible(false);
            mnuTreItems_RemoveChar->setText(QStringLiteral("Remove ") + character->sName +
                                            QStringLiteral(" From Map"));
            mnuTreItems_RemoveChar->setVisible(true);
            mnuTreItems_RemoveChar->setEnabled(onMap && mine);
            mnuTreItems_AddAllChars->setVisible(true);
            mnuTreItems_RemoveAll->setVisible(g_nMyPlayerNumber == g_nDMPlayerNumber);
            mnuTreItemsMenu->popup(treItems->viewport()->mapToGlobal(point));
        } else if (button == Qt::LeftButton) {
            // Another owner's minion is listed, but only its owner and the DM
            // place its token: the press picks nothing up (its menu offers
            // the command greyed).
            if (character && !veld::MayHandleToken(character->sGUID, g_nMyPlayerNumber))
                return;
            if (character) {
                m_nMouseState = kTreeCharacter;
                m_sSelectedGUID = character->sGUID;
            } else {
                m_nMouseState = kTreeNode;
                m_oSelectedNode = node;
            }
            // The true holds back the message for a character, whose token is sent once it is
            // dropped on the map. A heading yields null here, so no drag begins.
            if (clsCM_Item* token = AddNewCharOrObject(true))
                HandTokenToDrag(*token);
        } else if (button == Qt::RightButton && node->parent()) {
            // Reached only for a node that has a parent and no character, so top-level headings
            // and tables open no menu.
            m_nMouseState = kTreeNode;
            m_oSelectedNode = node;
            mnuTreItems_AddChar->setText(QStringLiteral("Add ") + node->text(0) +
                                         QStringLiteral(" To Map"));
            mnuTreItems_AddChar->setVisible(true);
            mnuTreItems_AddChar->setEnabled(true);
            mnuTreItems_AddMultiple->setText(QStringLiteral("Add Multiple ") + node->text(0) +
                                             QStringLiteral(" To Map"));
            mnuTreItems_AddMultiple->setVisible(true);
            mnuTreItems_RemoveChar->setVisible(false);
            mnuTreItems_AddAllChars->setVisible(false);
            mnuTreItems_RemoveAll->setVisible(g_nMyPlayerNumber == g_nDMPlayerNumber);
            mnuTreItemsMenu->popup(treItems->viewport()->mapToGlobal(point));
        }
    });
}

// Acts as if the mouse had gone down on the token's top-left corner. DraggedTopLeft then finds a
// grab offset of zero: with the corner at (40,60) and the pointer at (200,150), x is 200 - (40 -
// 40) = 200 and y is 150, so the corner follows the pointer.
void frmCombatMap::HandTokenToDrag(clsCM_Item& token) {
    m_nMouseState = kDragging;
    m_sSelectedGUID = token.GUID();
    const QPoint corner = WorldToMap(m_view, m_canvas.Extent(), {token.X(), token.Y()});
    m_nMouseDownX = corner.x();
    m_nMouseDownY = corner.y();
}

// The caller sets the mouse state and the matching selection first, since both decide what is
// added. Returns the token held by m_map, or null when nothing was placed or an error was trapped.
// bNoSend holds for characters only; AddNewObject sends its token regardless.
clsCM_Item* frmCombatMap::AddNewCharOrObject(bool bNoSend) {
    clsCM_Item* result = nullptr;
    veld::Trap(Trace("AddNewCharOrObject"), [&] {
        if (m_nMouseState == kTreeNode) {
            // Top-level nodes are headings and tables, not things to place, so they give no token.
            if (m_oSelectedNode && m_oSelectedNode->parent())
                result = AddNewObject(m_oSelectedNode->text(0));
            return;
        }
        if (m_nMouseState != kTreeCharacter)
            return;
        const auto character = CharacterOrMinion(m_sSelectedGUID);
        if (!character)
            veld::RaiseError(QStringLiteral("Unable to find char <") + m_sSelectedGUID + u'>',
                             Trace("AddNewCharOrObject"));
        // Checked here as well as in the menu, so the rule holds whichever command leads here.
        if (!veld::MayHandleToken(character->sGUID, g_nMyPlayerNumber))
            veld::RaiseError(character->sName + QStringLiteral(" is not yours to place."),
                             Trace("AddNewCharOrObject"));
        // Brings the view up to date before its corner is read. With the view starting at
        // (100,200) the token lands at (115,215), inside the visible part of the map.
        FillViewSize(m_view, m_canvas.PictureSize());
        m_map->Update(character->sGUID, m_view.nZoomX + 15, m_view.nZoomY + 15, 30, 30);
        result = m_map->Find(character->sGUID);
        if (result && !bNoSend)
            SendToken(*result);
    });
    return result;
}

// Makes a new minion at each call and places its token. A row of the monsters table is created by
// its row name, and any other node becomes a bare character with one hit point and its node's
// picture. sMinionName is separate from the node's text so that several copies can be numbered.
clsCM_Item* frmCombatMap::AddNewObject(const QString& sMinionName) {
    clsCM_Item* result = nullptr;
    veld::Trap(Trace("AddNewObject"), [&] {
        if (m_nMouseState != kTreeNode || !m_oSelectedNode)
            veld::RaiseError(QStringLiteral("Function AddNewObject is intended only for adding new "
                                            "minions or objects."),
                             Trace("AddNewObject"));
        std::shared_ptr<clsCharacter> minion;
        if (NodeKey(m_oSelectedNode->parent()) == kMonstersTable) {
            minion = GlobalFunctions::CreateMonsterousMinion(m_oSelectedNode->text(0), sMinionName,
                                                             true);
            // No monster means no token: the function returns null and reports nothing itself.
            if (!minion)
                return;
            // Has its own trap, so a node that cannot be added does not stop the monster from
            // being sent and placed.
            veld::Trap(Trace("AddNewObject"), [&] {
                AddNode(TreeNode(QStringLiteral("MINION")), minion->sGUID, minion->sName, 0);
            });
        } else {
            minion = std::make_shared<clsCharacter>();
            minion->bCanLootMinion = true;
            minion->sName = sMinionName;
            minion->nHP = 1;
            // For an entry of the list file this is the entry's key, for a table row the text of
            // its Picture column.
            minion->sPicture = NodePicture(m_oSelectedNode);
            minion->nOwnerNumber = g_nMyPlayerNumber;
            GlobalFunctions::AddMinion(minion, true);
        }
        // Every copy takes the new minion from this player before its token.
        minion->nOwnerNumber = g_nMyPlayerNumber;
        // Cleared before the record is serialized, so the other copies receive the flag in this
        // state too.
        minion->bShowToUsers = false;
        veld::SendGameMessage(veld::codes::kMinionAllStats,
                              {minion->sGUID, minion->Serialize(false)});
        // A fixed spot on the map, unlike a character's, which follows the view. Several added at
        // once lie on one another here until they are dragged apart.
        m_map->Update(minion->sGUID, 15, 15, 30, 30);
        result = m_map->Find(minion->sGUID);
        if (result)
            SendToken(*result);
    });
    return result;
}

void frmCombatMap::mnuTreItems_AddChar_Click() {
    veld::Trap(Trace("mnuTreItems_AddChar_Click"), [&] {
        // Errors are trapped inside the call, so the state still returns to idle and the map is
        // redrawn when nothing could be placed.
        AddNewCharOrObject(false);
        // Idle before the redraw: a token being placed is not drawn, and this
        // one is placed already.
        m_nMouseState = kIdle;
        ReDrawAllOfMap();
    });
}

void frmCombatMap::mnuTreItems_AddMultiple_Click() {
    veld::Trap(Trace("mnuTreItems_AddMultiple_Click"), [&] {
        if (m_nMouseState != kTreeNode || !m_oSelectedNode)
            return;
        const QString text = m_oSelectedNode->text(0);
        // Starts as a text that is no number, so the loop runs at least once. It asks again after
        // an answer such as "abc" and ends on a number or an empty answer; cancelling the box
        // counts as empty.
        QString answer = QStringLiteral("<Non-Blank Value>");
        while (!veld::ReadTypedNumber(answer) && !answer.isEmpty()) {
            answer = veld::Dialogs()
                         .InputBox(QStringLiteral("How many ") + text +
                                       QStringLiteral(" do you wish to add?"),
                                   QStringLiteral("Multi-Adding Minions"), QStringLiteral("5"))
                         .value_or(QString());
            const std::optional<double> typed = veld::ReadTypedNumber(answer);
            if (!typed)
                continue;
            // For "Orc" and an answer of 3 the loop below adds Orc2, Orc3 and Orc4. Zero or a
            // negative number adds nothing.
            const std::int32_t count = vb::CLng(*typed); // overflow stops before any minion
            // The new minions are numbered from 2, as the original is the first.
            for (std::int32_t k = 1; k <= count; ++k)
                AddNewObject(text + QString::number(k + 1));
        }
        if (!answer.isEmpty())
            ReDrawAllOfMap();
        // Must come after the loop, because AddNewObject refuses to work in any state but
        // kTreeNode.
        m_nMouseState = kIdle;
    });
}

void frmCombatMap::mnuTreItems_RemoveChar_Click() {
    veld::Trap(Trace("mnuTreItems_RemoveChar_Click"), [&] {
        m_nMouseState = kIdle;
        // m_map is not touched here; taking the token off is left to the handling of this message.
        veld::SendGameMessage(veld::codes::kCMRemoveItem, {m_sGUID, m_sSelectedGUID});
    });
}

void frmCombatMap::mnuTreItems_AddAllChars_Click() {
    veld::Trap(Trace("mnuTreItems_AddAllChars_Click"), [&] {
        m_nMouseState = kIdle;
        // Every character and minion of the tree that this user may place and
        // that has no token yet, side by side from the view's top-left corner.
        FillViewSize(m_view, m_canvas.PictureSize());
        // Counts tokens placed and not nodes visited, so skipped characters leave no gaps in the
        // row.
        int placed = 0;
        for (const QString& branch : {QStringLiteral("CHAR"), QStringLiteral("MINION")}) {
            QTreeWidgetItem* parent = TreeNode(branch);
            // A branch that is not in the tree gives a null parent and is passed over.
            for (int i = 0; parent && i < parent->childCount(); ++i) {
                const QString guid = NodeKey(parent->child(i));
                if (m_map->Find(guid) || !CharacterOrMinion(guid) ||
                    !veld::MayHandleToken(guid, g_nMyPlayerNumber))
                    continue;
                // Tokens are 30 wide and stand 30 apart, so they touch: with the view starting at
                // 0 they go to x = 15, 45, 75 and so on, in one row without wrapping.
                m_map->Update(guid, m_view.nZoomX + 15 + 30 * placed, m_view.nZoomY + 15, 30, 30);
                ++placed;
                if (const clsCM_Item* token = m_map->Find(guid))
                    SendToken(*token);
            }
        }
        ReDrawAllOfMap();
    });
}

void frmCombatMap::mnuTreItems_RemoveAll_Click() {
    veld::Trap(Trace("mnuTreItems_RemoveAll_Click"), [&] {
        if (m_nMouseState != kTreeCharacter)
            return;
        // Emptied before it is serialized below, so the single map update tells the other copies
        // that no token is left, in place of one message per token.
        m_map->RemoveAll();
        m_nMouseState = kIdle;
        veld::SendGameMessage(veld::codes::kCMUpdate, {m_sGUID, m_map->Serialize()});
        ReDrawAllOfMap();
    });
}
