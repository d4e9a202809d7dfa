/*
 * Builds a tree from the shared player and minion collections and turns a click on a node into a
 * message window. The constructor fills the tree through Form_Load, which copies names and stores
 * a text key in each node. The click handler works from those keys alone, so the chart holds no
 * pointers into the collections. A player is addressed by number, a character or minion by GUID,
 * with the local player's last speaking character as the other side.
 */
#include "charsheet/ui/frmplayertocharmap.h"

#include "characters/clscharacter.h"
#include "characters/clsplayer.h"
#include "chat/ui/frmmessage.h"
#include "core/registry.h"
#include "core/sessionglobals.h"
#include "platform/basic.h"
#include "platform/dialogs.h"
#include "platform/trap.h"
#include "platform/windowregistry.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString Trace(const char* procedure) {
    return QStringLiteral("frmPlayerToCharMap.") + QString::fromUtf8(procedure);
}

// Form_Load writes these prefixes and the click handler cuts them off again by length: "Player:3"
// loses 7 characters and leaves "3". The Minions heading starts with none of the three, so
// clicking it does nothing.
const QString kPlayerPrefix = QStringLiteral("Player:");
const QString kCharPrefix = QStringLiteral("Char:");
const QString kMinionPrefix = QStringLiteral("Minion:");
const QString kMinionsKey = QStringLiteral("KEY:MINIONS");

void Woa() {
    veld::Dialogs().MsgBox(
        QStringLiteral("Your talking to yourself now?  I knew you were crazy but..."),
        veld::vbInformation, QStringLiteral("Woa"));
}

// An IM window between the local player's last speaking character and sOther.
void TalkTo(const QString& sOther) {
    const auto mine = GlobalFunctions::GetPlayer(g_nMyPlayerNumber)->LastCharToTalk();
    if (!mine)
        return; // the player holds no character (logged by LastCharToTalk)
    GlobalFunctions::ReceivedIM(mine->sGUID, sOther, QString());
}

} // namespace

frmPlayerToCharMap::frmPlayerToCharMap(QWidget* parent) : QWidget(parent) {
    setObjectName(veld::kFrmPlayerToCharMap);
    setWindowTitle(QStringLiteral("Player To Character Chart"));
    setWindowFlag(Qt::Window);
    setAttribute(Qt::WA_DeleteOnClose);
    treChars = new QTreeWidget(this);
    treChars->setObjectName(QStringLiteral("treChars"));
    treChars->setHeaderHidden(true);
    treChars->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cmdDone = new QPushButton(QStringLiteral("&Done"), this);
    cmdDone->setObjectName(QStringLiteral("cmdDone"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdDone);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(treChars, 1);
    layout->addLayout(buttons);
    resize(300, 380);
    connect(treChars, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* node) { treChars_NodeClick(node); });
    connect(cmdDone, &QPushButton::clicked, this, [this] { cmdDone_Click(); });
    veld::WindowRegistry::Instance().Add(this);
    // Must come after treChars is created, because the nodes are attached to it.
    Form_Load();
}

frmPlayerToCharMap::~frmPlayerToCharMap() {
    veld::WindowRegistry::Instance().Remove(this);
}

// A null node gives an empty key, which matches no prefix.
QString frmPlayerToCharMap::NodeKey(const QTreeWidgetItem* node) {
    return node ? node->data(0, Qt::UserRole).toString() : QString();
}

// Walks all levels, children included, and compares keys case-sensitively; the first match wins.
QTreeWidgetItem* frmPlayerToCharMap::FindNode(const QString& key) const {
    for (QTreeWidgetItemIterator it(treChars); *it; ++it)
        if (NodeKey(*it) == key)
            return *it;
    return nullptr;
}

// The item's constructor attaches it to the parent or, with none, to the tree as a top-level
// entry; Qt then owns it, so callers must not free it.
QTreeWidgetItem* frmPlayerToCharMap::AddNode(QTreeWidgetItem* parent, const QString& key,
                                             const QString& text) {
    auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(treChars);
    node->setText(0, text);
    node->setData(0, Qt::UserRole, key);
    return node;
}

void frmPlayerToCharMap::Form_Load() {
    veld::Trap(Trace("Form_Load"), [&] {
        for (const auto& playerEntry : g_colPlayers) {
            const clsPlayer& player = *playerEntry.second;
            QTreeWidgetItem* node =
                AddNode(nullptr, kPlayerPrefix + QString::number(player.nNumber), player.sName);
            for (const auto& charEntry : player.m_colCharacters)
                AddNode(node, kCharPrefix + charEntry.second->sGUID, charEntry.second->sName);
            node->setExpanded(true);
        }
        QTreeWidgetItem* minions = AddNode(nullptr, kMinionsKey, QStringLiteral("Minions"));
        for (const auto& minionEntry : g_colMinions) {
            const clsCharacter& minion = *minionEntry.second;
            QString text = minion.sName;
            // The minion knows its owner only by number, so the name is searched for: "Wolf" owned
            // by player 3, "Rook", becomes "Wolf  (Rook)". With no match the bare name stays.
            for (const auto& playerEntry : g_colPlayers)
                if (playerEntry.second->nNumber == minion.nOwnerNumber) {
                    text += QStringLiteral("  (") + playerEntry.second->sName + u')';
                    break;
                }
            AddNode(minions, kMinionPrefix + minion.sGUID, text);
        }
        minions->setExpanded(true);
    });
}

void frmPlayerToCharMap::treChars_NodeClick(QTreeWidgetItem* node) {
    veld::Trap(Trace("treChars_NodeClick"), [&] {
        const QString key = NodeKey(node);
        if (key.startsWith(kPlayerPrefix)) {
            const QString number = key.mid(kPlayerPrefix.size());
            if (vb::CLng(number) == g_nMyPlayerNumber)
                Woa();
            else
                GlobalFunctions::ReceivedMessageForPlayer(vb::CLng(number), QString());
        } else if (key.startsWith(kMinionPrefix)) {
            // Minions go straight to TalkTo without an ownership test, so a click on one's own
            // minion does not bring up the remark.
            TalkTo(key.mid(kMinionPrefix.size()));
        } else if (key.startsWith(kCharPrefix)) {
            // A character's key holds only its GUID; the owner's number comes from the parent
            // node, so characters must stay direct children of their player's node.
            const QString owner = NodeKey(node->parent()).mid(kPlayerPrefix.size());
            if (vb::CLng(owner) == g_nMyPlayerNumber)
                Woa();
            else
                TalkTo(key.mid(kCharPrefix.size()));
        }
    });
}

void frmPlayerToCharMap::cmdDone_Click() {
    close();
}

namespace veld {

// Only stores a factory, so it has to run before the registry is asked for a chart; nothing is
// built until the registry calls it.
void InstallPlayerToCharMapCreator() {
    WindowRegistry::Instance().SetCreator(
        kFrmPlayerToCharMap, [] { return static_cast<QObject*>(new frmPlayerToCharMap); });
}

} // namespace veld
