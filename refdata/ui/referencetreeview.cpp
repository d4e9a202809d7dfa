/*
 * Turns the nodes of a reference index into tree items and arranges the window around such a tree.
 * FillReferenceTree receives nodes one by one from ReadReferenceTree, hangs each under its parent
 * by key, and stores key and picture number in the item's data. NodePicture later reads that
 * number back.
 */
#include "refdata/ui/referencetreeview.h"

#include "platform/colors.h"
#include "platform/trap.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace veld {

namespace {

// Qt::UserRole itself holds the node's key, so the picture number takes the next role.
constexpr int kPictureRole = Qt::UserRole + 1;

QIcon PictureIcon(ReferenceTreeNode::Picture picture) {
    QStyle* style = QApplication::style();
    switch (picture) {
    case ReferenceTreeNode::kFilePresent:
        return style->standardIcon(QStyle::SP_FileIcon);
    case ReferenceTreeNode::kFileMissing:
        return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case ReferenceTreeNode::kFolder:
        // Folders leave the switch for the shared return, which also serves a value outside the
        // enumeration.
        break;
    }
    return style->standardIcon(QStyle::SP_DirIcon);
}

} // namespace

void FillReferenceTree(
    QTreeWidget* tree, const QString& indexPath, const QString& filesFolder,
    const QString& traceName,
    const std::function<void(const ReferenceTreeNode&, QTreeWidgetItem*)>& onNode) {
    // Finds a parent's item by its key while filling, so a folder has to arrive before the nodes
    // under it.
    QHash<QString, QTreeWidgetItem*> byKey;
    Trap(traceName, [&] {
        ReadReferenceTree(indexPath, filesFolder, [&](const ReferenceTreeNode& node) {
            auto* item = node.parentKey.isEmpty()
                             ? new QTreeWidgetItem(tree)
                             : new QTreeWidgetItem(byKey.value(node.parentKey));
            item->setText(0, node.text);
            item->setData(0, Qt::UserRole, node.key);
            item->setData(0, kPictureRole, static_cast<int>(node.picture));
            item->setIcon(0, PictureIcon(node.picture));
            byKey.insert(node.key, item);
            // Called last, so the callback gets a finished item and may change its text or icon.
            if (onNode)
                onNode(node, item);
        });
    });
}

int NodePicture(const QTreeWidgetItem* item) {
    // A null item gives 0, which is none of the picture numbers, and so does an item on which no
    // picture was set.
    return item ? item->data(0, kPictureRole).toInt() : 0;
}

QGridLayout* LayOutReferenceWindow(QWidget* window, const QString& name, const QString& caption,
                                   QGroupBox* frame, QTreeWidget* tree, int treeWidthTwips,
                                   QLabel* status, QWidget* shown) {
    window->setObjectName(name);
    window->setWindowTitle(caption);
    // Closing deletes the window, so callers must allocate it with new.
    window->setAttribute(Qt::WA_DeleteOnClose);
    tree->setObjectName(QStringLiteral("treTables"));
    status->setObjectName(QStringLiteral("Label1"));
    tree->setHeaderHidden(true);
    tree->setMinimumWidth(TwipsToPixels(treeWidthTwips));
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(tree);

    QFont big(QStringLiteral("MS Sans Serif"));
    big.setPointSize(12);
    big.setBold(true);
    status->setFont(big);
    status->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* right = new QGridLayout;
    right->addWidget(status, 0, 0);
    right->addWidget(shown, 0, 0); // added later, so it lies on top
    right->setRowStretch(0, 1);
    // Installing this layout makes the frame, the status label and the shown widget children of
    // the window, which then owns them.
    auto* layout = new QHBoxLayout(window);
    layout->addWidget(frame);
    layout->addLayout(right, 1);
    window->resize(TwipsToPixels(9570), TwipsToPixels(6705));
    window->move(TwipsToPixels(60), TwipsToPixels(345));
    // The grid already belongs to the window's layout; the caller adds to it but must not delete
    // it.
    return right;
}

} // namespace veld
