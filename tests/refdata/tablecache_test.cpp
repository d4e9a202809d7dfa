// The reference-table cache: the index, loading once by node or file name,
// failed loads not cached, and the reading of table files.
#include "tablefixture.h"

#include <QFile>

namespace {

// After the title line, a record holds a number, a parent, a name and, for a table, a file name.
// Two records share the name Numbers so that lookups by a duplicate name can be tested.
const QString kIndex = QStringLiteral("\"Veldmoran reference index\"\r\n"
                                      "1,0,\"Rules\"\r\n"
                                      "7,1,\"Abilities\"\r\n"
                                      "2,-1,\"Numbers\",\"Numbers.DAT\"\r\n"
                                      "3,-7,\"Cells\",\"Cells.DAT\"\r\n"
                                      "4,-1,\"Broken\",\"Broken.DAT\"\r\n"
                                      "5,-1,\"Empty\",\"Empty.DAT\"\r\n"
                                      "6,-1,\"Missing\",\"Missing.DAT\"\r\n"
                                      "8,-1,\"Numbers\",\"Second.DAT\"\r\n");

// Every test starts from the same index and four table files, and overwrites or removes some where
// it needs another state. Missing.DAT and Second.DAT are in the index but are not written here.
class TableCache : public TableFolderTest {
protected:
    void SetUp() override {
        TableFolderTest::SetUp();
        WriteData(QStringLiteral("OnlineR.DAT"), kIndex);
        WriteData(QStringLiteral("Numbers.DAT"),
                  QStringLiteral("2\r\nKey,Value\r\n1,one\r\n2,two\r\n"));
        WriteData(QStringLiteral("Cells.DAT"),
                  QStringLiteral("3\r\nName,Note,Last\r\n\"a, b\",tab\there,bare\r\nx,y,\r\n"));
        // The last row has one cell where the count of 3 asks for three, which makes the load
        // fail.
        WriteData(QStringLiteral("Broken.DAT"), QStringLiteral("3\r\na,b,c\r\nd,e,f\r\ng\r\n"));
        WriteData(QStringLiteral("Empty.DAT"), QStringLiteral("4\r\n"));
    }
};

TEST_F(TableCache, IndexHoldsOnlyTableRecordsInFileOrder) {
    clsTables tables;
    const TeskKeyedList& index = tables.GetIndex();
    // Eight records less the two without a file name leave six. The assertion stops the test
    // before first() and last() could run on an empty list.
    ASSERT_EQ(index.Count(), 6);
    EXPECT_EQ(index.Items().first(), QStringLiteral("Numbers"));
    EXPECT_EQ(index.Keys().at(1), QStringLiteral("Cells.DAT")); // Parent -7: inside folder 7
    // The second record named Numbers keeps its own entry, because the file name is the key and
    // the node name the item.
    EXPECT_EQ(index.Keys().last(), QStringLiteral("Second.DAT"));
}

TEST_F(TableCache, LoadedOnceByFileOrByNode) {
    clsTables tables;
    clsTable* byFile = tables.GetTableByFile(QStringLiteral("Numbers.DAT"));
    ASSERT_NE(byFile, nullptr);
    // A change on disk is not read again: the cached object answers.
    WriteData(QStringLiteral("Numbers.DAT"), QStringLiteral("1\r\nChanged\r\n"));
    EXPECT_EQ(tables.GetTableByNode(QStringLiteral("Numbers")), byFile);
    EXPECT_EQ(tables.GetTableByFile(QStringLiteral("Numbers.DAT")), byFile);
    // One entry after three requests shows that node name and file name lead to the same stored
    // table.
    EXPECT_EQ(tables.Col().Count(), 1);
    // Data takes the column first, then the row. Row 1 is the heading, so row 3 is the second data
    // row; the new file on disk has no such cell.
    EXPECT_EQ(byFile->Data(2, 3), QStringLiteral("two"));
    EXPECT_EQ(byFile->m_sFileName, QStringLiteral("Numbers.DAT"));
    EXPECT_EQ(byFile->m_sNodeName, QStringLiteral("Numbers"));
}

TEST_F(TableCache, NodeFirstThenFileGivesTheSameTable) {
    clsTables tables;
    clsTable* byNode = tables.GetTableByNode(QStringLiteral("Cells"));
    ASSERT_NE(byNode, nullptr);
    EXPECT_EQ(tables.GetTableByFile(QStringLiteral("Cells.DAT")), byNode);
    // File names are matched without regard to case.
    EXPECT_EQ(tables.GetTableByFile(QStringLiteral("cells.dat")), byNode);
    EXPECT_EQ(tables.Col().Count(), 1);
}

TEST_F(TableCache, CellsKeepQuotedCommasAndReadTabsAsBlanks) {
    clsTables tables;
    const clsTable& table = veld::RequireTable(tables.GetTableByNode(QStringLiteral("Cells")));
    // The heading counts as a row: one heading and two data rows make 3.
    EXPECT_EQ(table.Rows(), 3);
    EXPECT_EQ(table.Data(1, 2), QStringLiteral("a, b"));
    EXPECT_EQ(table.Data(2, 2), QStringLiteral("tab here"));
    EXPECT_EQ(table.Data(3, 2), QStringLiteral("bare"));
    EXPECT_EQ(table.Data(3, 3), QString()); // a row may end with an empty cell
}

// The shipped tables' form, every cell quoted, is read by its quotes alone: the
// cells, the tabs and a short last row come out as for any other form.
TEST_F(TableCache, QuotedCellsReadAsAnyOthers) {
    // Both files are replaced before any table is requested, since a table already loaded would
    // not be read again.
    WriteData(QStringLiteral("Cells.DAT"),
              QStringLiteral("3\r\n\"Name\",\"Note\",\"Last\"\r\n"
                             "\"a, b\",\"tab\there\",\"two\r\nlines\"\r\n\"x\",\"y\",\"\"\r\n"));
    WriteData(QStringLiteral("Broken.DAT"),
              QStringLiteral("3\r\n\"a\",\"b\",\"c\"\r\n\"d\",\"e\"\r\n"));
    clsTables tables;
    const clsTable& table = veld::RequireTable(tables.GetTableByNode(QStringLiteral("Cells")));
    EXPECT_EQ(table.Rows(), 3);
    EXPECT_EQ(table.Cols(), 3);
    EXPECT_EQ(table.Data(1, 2), QStringLiteral("a, b"));
    EXPECT_EQ(table.Data(2, 2), QStringLiteral("tab here"));
    // A line break inside quotes belongs to the cell and does not end the row, so the next row is
    // still row 3.
    EXPECT_EQ(table.Data(3, 2), QStringLiteral("two\r\nlines"));
    EXPECT_EQ(table.Data(3, 3), QString());
    // The search ignores case: "X" finds the "x" in column 1.
    EXPECT_EQ(table.FindRow(QStringLiteral("X"), 1), 3);
    EXPECT_EQ(tables.GetTableByNode(QStringLiteral("Broken")), nullptr);
    EXPECT_EQ(TeskErrorHandler::LastError().description, QStringLiteral("Input past end of file"));
}

// The bytes of a table file are UTF-8, or Windows-1252 where they are not valid
// UTF-8, with or without a byte-order mark; the quoted form and any other read
// the same cells.
TEST_F(TableCache, CellsReadInEveryEncoding) {
    const struct {
        const char* what;
        // Some plain characters are written as escapes, \x65 for e and \x32 for 2, because a hex
        // escape takes in every hex digit that follows it: \x9F directly before an e would be read
        // as one longer number.
        QByteArray bytes;
    } cases[] = {
        {"quoted UTF-8",
         "2\r\n\"Key\",\"Value\"\r\n\"Gr\xC3\xB6\xC3\x9F\x65\",\"\xE2\x80\xA2 \xC2\xBD\"\r\n"},
        {"bare UTF-8", "2\r\nKey,Value\r\nGr\xC3\xB6\xC3\x9F\x65,\xE2\x80\xA2 \xC2\xBD\r\n"},
        {"quoted UTF-8 with a mark",
         "\xEF\xBB\xBF\x32\r\n\"Key\",\"Value\"\r\n\"Gr\xC3\xB6\xC3\x9F\x65\",\"\xE2\x80\xA2 "
         "\xC2\xBD\"\r\n"},
        {"quoted Windows-1252", "2\r\n\"Key\",\"Value\"\r\n\"Gr\xF6\xDF\x65\",\"\x95 \xBD\"\r\n"},
    };
    for (const auto& c : cases) {
        // The bytes go out through QFile because WriteData takes a QString and could not express a
        // chosen encoding. The file is closed before loading so that buffered bytes reach it.
        QFile file(g_sDataPath + QStringLiteral("Numbers.DAT"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        // A new cache for each case is needed, as the old one would answer with the previous
        // case's table.
        clsTables tables;
        const clsTable* table = tables.GetTableByNode(QStringLiteral("Numbers"));
        ASSERT_NE(table, nullptr) << c.what;
        EXPECT_EQ(table->Rows(), 2) << c.what;
        EXPECT_EQ(table->Data(1, 1), QStringLiteral("Key")) << c.what;
        EXPECT_EQ(table->Data(1, 2), QString::fromUtf8("Größe")) << c.what;
        // In the Windows-1252 case the bullet is the single byte 95 and the half sign BD. Neither
        // can start a UTF-8 character, so the text is not valid UTF-8.
        EXPECT_EQ(table->Data(2, 2), QString::fromUtf8("• ½")) << c.what;
        EXPECT_EQ(table->FindRow(QString::fromUtf8("größe"), 1), 2) << c.what;
    }
}

TEST_F(TableCache, FailedLoadIsNotCachedAndRetried) {
    clsTables tables;
    EXPECT_EQ(tables.GetTableByNode(QStringLiteral("Broken")), nullptr);
    EXPECT_EQ(TeskErrorHandler::LastError().description, QStringLiteral("Input past end of file"));
    const int errors = TeskErrorHandler::HandledCount();
    EXPECT_EQ(tables.GetTableByFile(QStringLiteral("Broken.DAT")), nullptr);
    // A higher error count shows that the second request tried the file again instead of
    // remembering the failure.
    EXPECT_GT(TeskErrorHandler::HandledCount(), errors);
    EXPECT_EQ(tables.Col().Count(), 0);
    // Once the file is mended, the next request loads it.
    WriteData(QStringLiteral("Broken.DAT"), QStringLiteral("3\r\na,b,c\r\nd,e,f\r\n"));
    EXPECT_NE(tables.GetTableByNode(QStringLiteral("Broken")), nullptr);
}

TEST_F(TableCache, ColumnCountOnlyGivesATableWithoutCells) {
    clsTables tables;
    // The file holds its column count and nothing more. That is a valid table with no rows, not
    // even a heading, unlike a row that breaks off, which gives a null pointer.
    const clsTable* table = tables.GetTableByNode(QStringLiteral("Empty"));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->Rows(), 0);
    // A search in a table without rows answers -1, not an error.
    EXPECT_EQ(table->FindRow(1, 1), -1);
}

TEST_F(TableCache, MissingTableFileIsReportedAtEveryRequest) {
    clsTables tables;
    EXPECT_EQ(tables.GetTableByNode(QStringLiteral("Missing")), nullptr);
    EXPECT_EQ(tables.GetTableByFile(QStringLiteral("Missing.DAT")), nullptr);
    // Two requests give two dialogs, one by node and one by file, so the failure is not
    // remembered. The size is asserted before asked()[0] is read.
    ASSERT_EQ(m_dialogs->asked().size(), 2u);
    EXPECT_EQ(m_dialogs->asked()[0].prompt,
              QStringLiteral("Unable to locate OnlineReference table Missing (") + g_sDataPath +
                  QStringLiteral("Missing.DAT) file, unable to preceed."));
    // The line end directly after the method name shows that the entry carries no description.
    // Either form of line end is accepted.
    EXPECT_TRUE(ErrorLog().contains(QStringLiteral("clsTables.LoadTable.\r\n")) ||
                ErrorLog().contains(QStringLiteral("clsTables.LoadTable.\n")));
    EXPECT_EQ(tables.Col().Count(), 0);
}

TEST_F(TableCache, UnknownNamesGiveNothingWithoutAReport) {
    clsTables tables;
    EXPECT_EQ(tables.GetTableByNode(QStringLiteral("No Such Node")), nullptr);
    EXPECT_EQ(tables.GetTableByFile(QStringLiteral("NoSuch.DAT")), nullptr);
    // A name absent from the index is answered quietly; the dialog is for a file that the index
    // lists but the folder lacks.
    EXPECT_TRUE(m_dialogs->asked().empty());
}

TEST_F(TableCache, MissingIndexLogsOnceAndGivesNothing) {
    // The index has to go before the cache is constructed, because the constructor reads it: the
    // error is already counted on the line after it.
    QFile::remove(g_sDataPath + QStringLiteral("OnlineR.DAT"));
    clsTables tables;
    EXPECT_EQ(TeskErrorHandler::HandledCount(), 1);
    EXPECT_EQ(TeskErrorHandler::LastError().description,
              QStringLiteral("Unable to locate <") + g_sDataPath + QStringLiteral("OnlineR.DAT>"));
    EXPECT_EQ(tables.GetIndex().Count(), 0);
    EXPECT_EQ(tables.GetTableByNode(QStringLiteral("Numbers")), nullptr);
    EXPECT_TRUE(m_dialogs->asked().empty());
}

TEST_F(TableCache, BrokenIndexKeepsTheRecordsBeforeTheFault) {
    WriteData(
        QStringLiteral("OnlineR.DAT"),
        QStringLiteral("H\r\n2,-1,\"Numbers\",\"Numbers.DAT\"\r\nx,-1,\"Bad\",\"Bad.DAT\"\r\n"));
    clsTables tables;
    // The x where a number belongs ends the reading. The record before it stays usable, and its
    // table still loads.
    EXPECT_EQ(tables.GetIndex().Count(), 1);
    EXPECT_NE(tables.GetTableByNode(QStringLiteral("Numbers")), nullptr);
}

TEST_F(TableCache, GlobalCacheComesIntoBeingAtFirstUse) {
    // The fixture has reset the global cache, so this first access builds it from the scratch
    // folder's index.
    EXPECT_NE(g_oTables->GetTableByFile(QStringLiteral("Numbers.DAT")), nullptr);
    EXPECT_EQ(g_oTables->GetIndex().Count(), 6);
}

TEST_F(TableCache, FileNameForNodeNameReadsTheIndex) {
    EXPECT_EQ(GlobalFunctions::GetFileNameForNodeName(QStringLiteral("Cells")),
              QStringLiteral("Cells.DAT"));
    EXPECT_EQ(GlobalFunctions::GetFileNameForNodeName(QStringLiteral("Numbers")),
              QStringLiteral("Numbers.DAT")); // the first of two records
    // Rules is in the index but has no file name, so it gives an empty string just as an unknown
    // name does.
    EXPECT_EQ(GlobalFunctions::GetFileNameForNodeName(QStringLiteral("Rules")), QString());
    // Unlike file names in the cache, node names must match in case here.
    EXPECT_EQ(GlobalFunctions::GetFileNameForNodeName(QStringLiteral("cells")), QString());
    QFile::remove(g_sDataPath + QStringLiteral("OnlineR.DAT"));
    // The same name was found before the index was removed, so each call reads the file afresh.
    // The absent index gives an empty string and no logged error.
    EXPECT_EQ(GlobalFunctions::GetFileNameForNodeName(QStringLiteral("Cells")), QString());
    EXPECT_EQ(TeskErrorHandler::HandledCount(), 0);
}

} // namespace
