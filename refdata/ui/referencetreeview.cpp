#include "refdata/ui/referencetreeview.h"

#include "platform/trap.h"

#include <QApplication>
#include <QHash>
#include <QStyle>
#include <QTreeWidget>

namespace veld {

namespace {

constexpr int kPictureRole = Qt::UserRole + 1;

QIcon PictureIcon(ReferenceTreeNode::Picture picture) {
    QStyle* style = QApplication::style();
    switch (picture) {
    case ReferenceTreeNode::kFilePresent:
        return style->standardIcon(QStyle::SP_FileIcon);
    case ReferenceTreeNode::kFileMissing:
        return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case ReferenceTreeNode::kFolder:
        break;
    }
    return style->standardIcon(QStyle::SP_DirIcon);
}

} // namespace

void FillReferenceTree(QTreeWidget* tree, const QString& indexPath, const QString& filesFolder,
                       const QString& traceName,
                       const std::function<void(const ReferenceTreeNode&, QTreeWidgetItem*)>&
                           onNode) {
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
            if (onNode)
                onNode(node, item);
        });
    });
}

int NodePicture(const QTreeWidgetItem* item) {
    return item ? item->data(0, kPictureRole).toInt() : 0;
}

} // namespace veld
