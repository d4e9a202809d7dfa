#pragma once
// The tree that the reference browser and the help viewer show over an index of
// the ReferenceIndex layout: one node per record, in file order, each keyed by
// its Id and hung under the folder that its Parent names.

#include <QString>
#include <functional>

namespace veld {

struct ReferenceTreeNode {
    enum Picture { kFilePresent = 1, kFolder = 2, kFileMissing = 3 };

    QString key;       // the Id followed by ":Node"
    QString parentKey; // empty for a top-level node
    QString text;      // the record's Name
    QString file;      // a table's or topic's File as the index writes it
    bool isTable = false;
    bool fileExists = false; // the file is present in the files' folder
    Picture picture = kFolder;
};

// Reads the index at indexPath and hands each node to onNode in file order; the
// files of tables are looked for in filesFolder (ending in "/"). A missing
// index gives no node. A record that cannot be read, a key that repeats, or a
// parent folder that has not appeared yet raises, after the nodes before it.
// A File that would leave its folder counts as missing.
void ReadReferenceTree(const QString& indexPath, const QString& filesFolder,
                       const std::function<void(const ReferenceTreeNode&)>& onNode);

} // namespace veld
