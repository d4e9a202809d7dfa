#pragma once
// Fills a tree control from an index of the reference layout, as the reference
// browser and the help viewer both show one: folders, present files and
// missing files each with their own picture.

#include "refdata/referencetree.h"

#include <QString>
#include <functional>

class QGridLayout;
class QGroupBox;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace veld {

// Adds one item per node (text = Name, data = key) under its folder and hands
// each to onNode. A record that cannot be read or added ends the filling
// through the error trap of traceName; the items added before it stay.
void FillReferenceTree(
    QTreeWidget* tree, const QString& indexPath, const QString& filesFolder,
    const QString& traceName,
    const std::function<void(const ReferenceTreeNode&, QTreeWidgetItem*)>& onNode = {});

// The node's picture number (1 file present, 2 folder, 3 file missing).
int NodePicture(const QTreeWidgetItem* item);

// What the reference browser and the help viewer share of their look: the
// window's name and caption, the tree in its frame on the left, and on the
// right the status caption lying under `shown`, so that it shows only while
// `shown` is hidden. Returns the right-hand grid: row 0 is taken, the caller
// adds the rows below.
QGridLayout* LayOutReferenceWindow(QWidget* window, const QString& name, const QString& caption,
                                   QGroupBox* frame, QTreeWidget* tree, int treeWidthTwips,
                                   QLabel* status, QWidget* shown);

} // namespace veld
