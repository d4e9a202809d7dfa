// The tree over an index of the reference layout, as the browser and the help
// viewer read it.
#include "refdata/referencetree.h"
#include "tablefixture.h"
#include "tests/support/raised.h"

namespace {

using ReferenceTree = TableFolderTest;

// Collects the nodes until the reader ends or raises. Nodes delivered before an error stay in the
// result, which lets a test check both how far the reading came and with which error number it
// stopped.
QList<veld::ReferenceTreeNode> Read(std::optional<long>* error = nullptr) {
    QList<veld::ReferenceTreeNode> nodes;
    const auto raised = Raised([&] {
        veld::ReadReferenceTree(g_sDataPath + QStringLiteral("OnlineR.DAT"), g_sDataPath,
                                [&](const veld::ReferenceTreeNode& n) { nodes << n; });
    });
    // Set even when nothing was raised, so a second call in the same test does not show the error
    // of the first.
    if (error)
        *error = raised;
    return nodes;
}

TEST_F(ReferenceTree, NodesCarryKeyParentPictureAndTag) {
    // The second number names the parent folder, with 0 for the top level. A minus sign marks a
    // table: "12,-2" is table 12 in folder 2, so its parent key is "2:Node".
    WriteData("OnlineR.DAT", "\"Index\"\r\n1,0,\"Tables\"\r\n2,1,\"Inner\"\r\n"
                             "12,-2,\"Here\",\"here.dat\"\r\n13,-1,\"Gone\",\"gone.DAT\"\r\n"
                             "14,-1,\"Outside\",\"../OnlineR.DAT\"\r\n");
    WriteData("HERE.DAT", "1\r\n\"A\"\r\n");
    std::optional<long> error;
    const auto nodes = Read(&error);
    EXPECT_FALSE(error);
    ASSERT_EQ(nodes.size(), 5);
    EXPECT_EQ(nodes[0].key, u"1:Node");
    EXPECT_TRUE(nodes[0].parentKey.isEmpty());
    EXPECT_EQ(nodes[0].picture, veld::ReferenceTreeNode::kFolder);
    EXPECT_FALSE(nodes[0].isTable);
    EXPECT_EQ(nodes[1].parentKey, u"1:Node");
    EXPECT_EQ(nodes[2].key, u"12:Node");
    EXPECT_EQ(nodes[2].parentKey, u"2:Node");
    EXPECT_EQ(nodes[2].picture, veld::ReferenceTreeNode::kFilePresent); // found without case
    EXPECT_TRUE(nodes[2].isTable);
    EXPECT_EQ(nodes[3].picture, veld::ReferenceTreeNode::kFileMissing);
    EXPECT_TRUE(nodes[3].isTable); // a missing table is still a table
    // An entry whose path leads out of the data folder is shown as missing.
    EXPECT_EQ(nodes[4].picture, veld::ReferenceTreeNode::kFileMissing);
}

TEST_F(ReferenceTree, AChildBeforeItsFolderOrARepeatedIdStopsAfterTheNodesBefore) {
    // Table 2 names folder 3, which follows it. Parents have to come first, so the reading stops
    // after node 1.
    WriteData("OnlineR.DAT", "\"Index\"\r\n1,0,\"A\"\r\n2,-3,\"Early\",\"x.DAT\"\r\n3,0,\"B\"\r\n");
    std::optional<long> error;
    EXPECT_EQ(Read(&error).size(), 1);
    EXPECT_EQ(error, 35601);
    WriteData("OnlineR.DAT", "\"Index\"\r\n1,0,\"A\"\r\n2,0,\"B\"\r\n1,0,\"Again\"\r\n");
    EXPECT_EQ(Read(&error).size(), 2);
    EXPECT_EQ(error, 35602);
    // An id that is no number also ends the reading; which error number it gives is left open
    // here.
    WriteData("OnlineR.DAT", "\"Index\"\r\n1,0,\"A\"\r\nx,0,\"B\"\r\n");
    EXPECT_EQ(Read(&error).size(), 1);
    EXPECT_TRUE(error);
}

TEST_F(ReferenceTree, NoIndexGivesNoNode) {
    std::optional<long> error;
    // A missing index file counts as an empty tree and not as an error.
    EXPECT_TRUE(Read(&error).isEmpty());
    EXPECT_FALSE(error);
}

} // namespace
