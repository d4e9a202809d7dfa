/*
 * Converts index records to tree nodes as they are read, keeping only the set of keys seen so far.
 * Each record is checked against that set before its node goes out, so the receiver can rely on a
 * node's parent having been delivered earlier.
 */
#include "refdata/referencetree.h"

#include "platform/errors.h"
#include "platform/textfile.h"
#include "refdata/referenceindex.h"

#include <QSet>
#include <cstdlib>

namespace veld {

namespace {

QString NodeKey(int id) {
    return QString::number(id) + QStringLiteral(":Node");
}

// Index files are shipped data, yet a name in them still never reaches outside
// the folder of its files.
bool StaysInFolder(const QString& file) {
    // An empty name is refused because the path tested would then be the folder itself.
    return !file.trimmed().isEmpty() && !file.contains(u'/') && !file.contains(u'\\') &&
           !file.contains(QStringLiteral(".."));
}

} // namespace

void ReadReferenceTree(const QString& indexPath, const QString& filesFolder,
                       const std::function<void(const ReferenceTreeNode&)>& onNode) {
    if (!PathExists(indexPath))
        return;
    QSet<QString> keys;
    ReadReferenceIndex(indexPath, [&](const ReferenceIndexRecord& record) {
        ReferenceTreeNode node;
        node.key = NodeKey(record.id);
        node.text = record.name;
        // The sign only tells folder from table: Id 7 with Parent -3 gets the key "7:Node" and the
        // parent key "3:Node".
        if (record.parent != 0)
            node.parentKey = NodeKey(std::abs(record.parent));
        // The tree control's own errors for a key it cannot take.
        if (keys.contains(node.key))
            throw VeldError(35602, QStringLiteral("Key is not unique in collection"));
        if (!node.parentKey.isEmpty() && !keys.contains(node.parentKey))
            throw VeldError(35601, QStringLiteral("Element not found"));
        node.isTable = record.IsTable();
        if (node.isTable) {
            node.file = record.file;
            node.fileExists = StaysInFolder(record.file) && PathExists(filesFolder + record.file);
            node.picture =
                node.fileExists ? ReferenceTreeNode::kFilePresent : ReferenceTreeNode::kFileMissing;
        }
        // Added only after the parent check, so a record that names itself as its parent is
        // refused with 35601.
        keys.insert(node.key);
        onNode(node);
        return true;
    });
}

} // namespace veld
