// The spell book tree: every priest and mage spell by level, filled when a
// level or spell is first opened, and the spells in the character's book. A
// click adds a copy with the left button and takes one away with any other;
// with Shift, five. The whole book is saved after each change.
#include "charsheet/ui/frmcharacter.h"

#include "characters/clscharacter.h"
#include "charsheet/spellbooktree.h"
#include "platform/basic.h"
#include "platform/database.h"
#include "platform/errors.h"
#include "platform/trap.h"
#include "refdata/clsspell.h"
#include "refdata/clstables.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace sp = charsheet::spells;

namespace {

// The key tells what a node stands for and the image number which picture it shows. Both are kept
// as item data, apart from the visible text.
constexpr int kKeyRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;

// The four 16x16 pictures of the tree: closed book, open book, folder, page.
QIcon ImageListPicture(int image) {
    // The pixmap starts out transparent, so whatever the shapes leave uncovered shows the tree's
    // background.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, false);
    switch (image) {
    case sp::kClosedBook:
        p.setPen(QColor(60, 20, 10));
        p.setBrush(QColor(150, 40, 30));
        // An outline drawn with a one-pixel pen reaches one pixel past the given size, so this one
        // spans x 3 to 13 and y 1 to 14. The white strip below fills x 4 to 12 and y 12 to 13,
        // just inside it.
        p.drawRect(3, 1, 10, 13);
        p.fillRect(4, 12, 9, 2, Qt::white);
        break;
    case sp::kOpenBook:
        p.setPen(QColor(60, 20, 10));
        p.setBrush(Qt::white);
        p.drawRect(1, 3, 6, 10);
        p.drawRect(8, 3, 6, 10);
        p.drawLine(2, 6, 6, 6);
        p.drawLine(9, 6, 13, 6);
        p.drawLine(2, 9, 6, 9);
        p.drawLine(9, 9, 13, 9);
        break;
    case sp::kFolder:
        p.setPen(QColor(120, 90, 10));
        p.setBrush(QColor(240, 200, 80));
        p.drawRect(1, 4, 14, 10);
        p.drawRect(1, 2, 6, 2);
        break;
    // Any number without a case of its own is drawn as the page.
    default:
        p.setPen(Qt::darkGray);
        p.setBrush(Qt::white);
        p.drawRect(3, 1, 10, 14);
        p.drawLine(5, 5, 11, 5);
        p.drawLine(5, 8, 11, 8);
        p.drawLine(5, 11, 11, 11);
        break;
    }
    return QIcon(pixmap);
}

const QIcon& Picture(int image) {
    // The array position is the image number, so the order must follow the numbers
    // ImageListPicture is called with. Being local, it is built on first use, when the application
    // object that QPixmap needs already exists.
    static const QIcon pictures[] = {QIcon(), ImageListPicture(1), ImageListPicture(2),
                                     ImageListPicture(3), ImageListPicture(4)};
    // Position 0 holds an empty icon, and a number outside 0 to 4 falls back to it instead of
    // reading past the array.
    return pictures[image >= 0 && image <= 4 ? image : 0];
}

// The table can be reached by file or by node. Filling the tree uses the file and the click
// handler uses the node, and row numbers pass from one to the other inside the node keys, so both
// must lead to the same rows.
const clsTable& SpellTable(const QString& type, bool byNode) {
    return veld::RequireTable(byNode ? g_oTables->GetTableByNode(sp::SpellTableNode(type))
                                     : g_oTables->GetTableByFile(sp::SpellTableFile(type)));
}

// Finds a column by its heading, so the spell tables may order their columns differently. A result
// below 1 means the heading is absent and raises an error before any cell is read.
int RequiredColumn(const clsTable& table, const QString& header) {
    const int col = table.FindColumn(header, 1);
    if (col < 1)
        veld::RaiseError(QStringLiteral("Unable to locate column <") + header +
                             QStringLiteral("> in the spell table."),
                         frmCharacter_3_37_0::Trace("treSpells"));
    return col;
}

} // namespace

// Only expanding goes through a signal. Clicks arrive through spellTreeMouseEvent, because the
// mouse button and the Shift key decide what they do.
void frmCharacter_3_37_0::connectSpellHandlers() {
    connect(treSpells, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* node) { treSpells_Expand(node); });
}

// A null node gives an empty key, so callers can pass the result of a failed search.
QString frmCharacter_3_37_0::NodeKey(const QTreeWidgetItem* node) {
    return node ? node->data(0, kKeyRole).toString() : QString();
}

int frmCharacter_3_37_0::NodeImage(const QTreeWidgetItem* node) {
    return node ? node->data(0, kImageRole).toInt() : 0;
}

// A null parent makes a top-level node. The item belongs to its parent or to the tree from the
// moment it is made, so the caller does not delete it.
QTreeWidgetItem* frmCharacter_3_37_0::AddNode(QTreeWidgetItem* parent, const QString& key,
                                              const QString& text, int image) {
    auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(treSpells);
    node->setData(0, kKeyRole, key);
    node->setData(0, kImageRole, image);
    node->setIcon(0, Picture(image));
    node->setText(0, text);
    return node;
}

// Looks at direct children only. A null parent gives null, which lets treSpells_MouseUp pass in
// the result of FindNode unchecked.
QTreeWidgetItem* frmCharacter_3_37_0::FindChild(QTreeWidgetItem* oParentNode,
                                                const QString& sFindKey) const {
    if (!oParentNode)
        return nullptr;
    for (int i = 0; i < oParentNode->childCount(); ++i)
        if (NodeKey(oParentNode->child(i)) == sFindKey)
            return oParentNode->child(i);
    return nullptr;
}

// Walks the whole tree, closed branches included, and returns the first node with the key.
QTreeWidgetItem* frmCharacter_3_37_0::FindNode(const QString& key) const {
    QTreeWidgetItemIterator it(treSpells);
    for (; *it; ++it)
        if (NodeKey(*it) == key)
            return *it;
    return nullptr;
}

// Changes a node's picture and text but not its key, so the node can still be found after the
// quantity has changed.
void frmCharacter_3_37_0::SetNodeName(QTreeWidgetItem* node, const clsSpell& spell,
                                      bool showLevel) {
    const sp::NodeLook look = sp::SpellNodeLook(spell, showLevel);
    node->setData(0, kImageRole, look.image);
    node->setIcon(0, Picture(look.image));
    node->setText(0, look.text);
}

void frmCharacter_3_37_0::SortInBook() {
    // The order follows the visible text, so it has to be sorted again after SetNodeName has
    // changed a node.
    m_inBookRoot->sortChildren(0, Qt::AscendingOrder);
}

void frmCharacter_3_37_0::LoadSpellTree() {
    veld::Trap(Trace("LoadSpellTree"), [&] {
        // Clearing the tree deletes its items, so the remembered node has to be forgotten first.
        // m_inBookRoot is pointed at a new node further down.
        m_oSelectedSpellNode = nullptr;
        treSpells->clear();
        QTreeWidgetItem* all =
            AddNode(nullptr, sp::kAllSpellsRootKey, QStringLiteral("All Spells"), sp::kFolder);
        for (const auto& [type, levels] :
             {std::pair{sp::kPriest, sp::kPriestLevels}, std::pair{sp::kMage, sp::kMageLevels}}) {
            QTreeWidgetItem* branch =
                AddNode(all, sp::BranchKey(type), type + QStringLiteral(" Spells"), sp::kFolder);
            for (int n = 1; n <= levels; ++n) {
                QTreeWidgetItem* folder =
                    AddNode(branch, sp::LevelFolderPrefix(type) + QString::number(n),
                            QStringLiteral("Spell Level ") + QString::number(n), sp::kFolder);
                AddNode(folder, sp::LevelPlaceholderKey(type, n), sp::kPlaceholderText,
                        sp::kFolder);
            }
        }
        m_inBookRoot =
            AddNode(nullptr, sp::kInBookRootKey, QStringLiteral("Spells In Book"), sp::kFolder);
        for (const auto& entry : Shown().m_oSpells.Col()) {
            const clsSpell& spell = *entry.second;
            // The node is made with no text or picture, and SetNodeName then gives it both from
            // the spell, the same way as after a click.
            SetNodeName(AddNode(m_inBookRoot, sp::InBookKey(spell.sSpellType, spell.sSpellName),
                                QString(), sp::kNoImage),
                        spell, true);
        }
        SortInBook();
    });
}

// Fills a level folder with its spells, or a spell with its details, when it is opened. Which of
// the two is done depends on the node's key, and nodes of other kinds are left alone.
void frmCharacter_3_37_0::treSpells_Expand(QTreeWidgetItem* node) {
    veld::Trap(Trace("treSpells_Expand"), [&] {
        const QString key = NodeKey(node);
        // More than one child means the node has been filled. A single child is the placeholder or
        // a sole real entry, and that one is simply built again from the table.
        if (node->childCount() > 1)
            return;
        const QString type = sp::TypeOfAllSpellsKey(key);
        if (sp::IsLevelFolderKey(key)) {
            // takeChild only detaches the item and hands it over, so it has to be deleted here.
            delete node->takeChild(0);
            const clsTable& table = SpellTable(type, false);
            const int levelCol = RequiredColumn(table, QStringLiteral("Level"));
            const int spellCol = RequiredColumn(table, QStringLiteral("Spell"));
            const int level = sp::NumberAfter(key, sp::LevelFolderPrefix(type));
            for (int row = 2; row <= table.Rows(); ++row) {
                const QString cell = table.Data(levelCol, row);
                // Val would read text without a number as 0 and the row would be passed over
                // unnoticed, so such a cell raises an error instead.
                if (!vb::IsNumeric(cell))
                    veld::RaiseError(QStringLiteral("Type mismatch"), Trace("treSpells_Expand"));
                if (vb::Val(cell) != level)
                    continue;
                const QString name = table.Data(spellCol, row);
                // The key ends in the table row, so a spell in row 7 carries 7 behind the prefix,
                // and NumberAfter reads it back when the node is opened or clicked. The text
                // starts with a quantity of 0 and is replaced if the book holds the spell.
                QTreeWidgetItem* spellNode =
                    AddNode(node, sp::SpellNodePrefix(type) + QString::number(row),
                            QStringLiteral("0: ") + name, sp::kPage);
                if (const auto inBook = Shown().m_oSpells.FindSpell(name, type))
                    SetNodeName(spellNode, *inBook, false);
                AddNode(spellNode, sp::DetailsPrefix(type) + QString::number(row),
                        sp::kPlaceholderText, sp::kPage);
            }
        } else if (sp::IsSpellNodeKey(key)) {
            delete node->takeChild(0);
            AddSpellDetailsToTree(node, SpellTable(type, false),
                                  sp::NumberAfter(key, sp::SpellNodePrefix(type)));
        }
    });
}

void frmCharacter_3_37_0::AddSpellDetailsToTree(QTreeWidgetItem* node, const clsTable& table,
                                                int row) {
    // Detail keys join the spell's row and a running number, so the lines for row 7 end in "7,0",
    // "7,1" and so on.
    const QString prefix =
        sp::DetailsPrefix(sp::TypeOfAllSpellsKey(NodeKey(node))) + QString::number(row) + u',';
    int k = 0;
    for (const QString& line : sp::DetailLines(table, row))
        AddNode(node, prefix + QString::number(k++), line, sp::kNoImage);
}

// Remembers the node only if it stands for a spell, in either half of the tree. Folders and detail
// lines do not change what is remembered.
void frmCharacter_3_37_0::treSpells_NodeClick(QTreeWidgetItem* node) {
    const QString key = NodeKey(node);
    if (key.startsWith(sp::kInBookPrefix) || sp::IsSpellNodeKey(key))
        m_oSelectedSpellNode = node;
}

// Any button's press on a spell node remembers it; the release of the same
// click changes the book.
void frmCharacter_3_37_0::spellTreeMouseEvent(QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // itemAt and visualItemRect both work in the coordinates of the tree's viewport, so the
        // event has to be one delivered to the viewport.
        const QPoint at = mouse->position().toPoint();
        // A click on the expand mark beside a node opens it and changes no book.
        QTreeWidgetItem* node = treSpells->itemAt(at);
        if (node && treSpells->visualItemRect(node).contains(at))
            treSpells_NodeClick(node);
    } else if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        treSpells_MouseUp(mouse->button(), mouse->modifiers());
    }
}

// Changes the quantity of the remembered spell. Both branches end with the spell, its node under
// All Spells and its node in the book, and the steps after them are shared.
void frmCharacter_3_37_0::treSpells_MouseUp(Qt::MouseButton button,
                                            Qt::KeyboardModifiers modifiers) {
    if (!m_oSelectedSpellNode)
        return;
    veld::Trap(Trace("treSpells_MouseUp"), [&] {
        clsCharacter& c = Shown();
        const QString key = NodeKey(m_oSelectedSpellNode);
        std::shared_ptr<clsSpell> spell;
        QTreeWidgetItem* allSpellsNode = nullptr;
        QTreeWidgetItem* bookNode = nullptr;
        if (sp::IsSpellNodeKey(key)) {
            const QString type = sp::TypeOfAllSpellsKey(key);
            const clsTable& table = SpellTable(type, true);
            const int spellCol = RequiredColumn(table, QStringLiteral("Spell"));
            const int levelCol = RequiredColumn(table, QStringLiteral("Level"));
            const int costCol = RequiredColumn(table, QStringLiteral("Spl Pts"));
            const int row = sp::NumberAfter(key, sp::SpellNodePrefix(type));
            spell = c.m_oSpells.FindSpell(table.Data(spellCol, row), type);
            // A spell not yet in the book goes in with quantity 0 and gets a node, even when the
            // button takes copies away. In that case the quantity stays 0 and the removal below
            // takes both out again.
            if (!spell) {
                spell = std::make_shared<clsSpell>();
                spell->sSpellType = type;
                spell->nSpellLevel = vb::CLng(table.Data(levelCol, row));
                spell->sSpellName = table.Data(spellCol, row);
                spell->nCost = vb::CLng(table.Data(costCol, row));
                spell->nSpellQuantity = 0;
                c.m_oSpells.AddSpell(spell);
                bookNode = AddNode(m_inBookRoot, sp::InBookKey(type, spell->sSpellName), QString(),
                                   sp::kNoImage);
            } else {
                bookNode =
                    FindChild(m_inBookRoot, sp::InBookKey(spell->sSpellType, spell->sSpellName));
            }
            allSpellsNode = m_oSelectedSpellNode;
        } else {
            const QString rest = key.mid(sp::kInBookPrefix.size());
            const QString type = rest.left(4) == sp::kMage ? sp::kMage : sp::kPriest;
            // The name is all after the type and its hyphen, so a hyphen inside a
            // spell name does not cut it.
            const QString name = rest.mid(rest.indexOf(u'-') + 1);
            const clsTable& table = SpellTable(type, true);
            const int spellCol = RequiredColumn(table, QStringLiteral("Spell"));
            spell = c.m_oSpells.FindSpell(name, type);
            if (!spell)
                veld::RaiseError(QStringLiteral("Unable to locate spell <") + name + u'>',
                                 Trace("treSpells_MouseUp"));
            const int row = table.FindRow(spell->sSpellName, spellCol);
            // The folder is found by the spell's level and the node by its table row. If that
            // level was never opened the result is null, which does no harm, since opening it
            // later reads the quantity from the book.
            allSpellsNode = FindChild(
                FindNode(sp::LevelFolderPrefix(type) + QString::number(spell->nSpellLevel)),
                sp::SpellNodePrefix(type) + QString::number(row));
            bookNode = m_oSelectedSpellNode;
        }
        // Only Shift on its own counts. Shift together with Ctrl works like a plain click.
        const int shift = modifiers == Qt::ShiftModifier ? 1 : 0;
        // The quantity stops at 0: taking five from three copies gives max(0, -2), which is 0, and
        // the spell then leaves the book.
        spell->nSpellQuantity =
            std::max(0, spell->nSpellQuantity + sp::QuantityStep(button == Qt::LeftButton, shift));
        // The All Spells node is updated before any removal, so it also shows the new quantity
        // when that is 0.
        if (allSpellsNode)
            SetNodeName(allSpellsNode, *spell, false);
        if (bookNode)
            SetNodeName(bookNode, *spell, true);
        if (spell->nSpellQuantity != 0) {
            SortInBook();
        } else {
            // Detaching the node and deleting it may destroy the very node that was clicked, so
            // m_oSelectedSpellNode must not be used after this point.
            if (bookNode)
                delete m_inBookRoot->takeChild(m_inBookRoot->indexOfChild(bookNode));
            // The local shared pointer keeps the spell alive while the collection lets go of it.
            c.m_oSpells.RemoveSpell(spell);
        }
        c.m_oSpells.Save(g_oDB);
        // Forgetting the node makes each change need a new press on a spell. A release after a
        // press elsewhere then finds nothing to do.
        m_oSelectedSpellNode = nullptr;
    });
}
