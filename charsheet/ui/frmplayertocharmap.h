#pragma once
// "Player To Character Chart": every player with the characters he holds, and
// every minion with its owner, as a tree built once when the window opens. A
// click on a player, a character or a minion opens the instant-message window
// of that pair; a click on oneself only earns a remark.

#include "chat/ui/viewcharacter.h"

#include <QWidget>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class frmPlayerToCharMap : public QWidget {
    Q_OBJECT

public:
    explicit frmPlayerToCharMap(QWidget* parent = nullptr);
    ~frmPlayerToCharMap() override;

    void treChars_NodeClick(QTreeWidgetItem* node);
    void cmdDone_Click();
    // A node's key ("Player:3", "Char:<GUID>", "Minion:<GUID>", "KEY:MINIONS").
    static QString NodeKey(const QTreeWidgetItem* node);
    // The node of that key, or none.
    QTreeWidgetItem* FindNode(const QString& key) const;

    QTreeWidget* treChars = nullptr;
    QPushButton* cmdDone = nullptr;

private:
    void Form_Load();
    QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, const QString& key, const QString& text);
};

namespace veld {
// Registers the chart's creator, so that veld::ShowPlayerToCharMap() (the chat
// rooms', the connection window's and the main menu's way to it) builds a new
// chart from the registries when none is open. The chart deletes itself when
// closed.
void InstallPlayerToCharMapCreator();
} // namespace veld
