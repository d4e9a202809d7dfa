// Program-folder files: the data files' item reader, the case-insensitive
// resolver, safe bare names and the Windows-1252 fallback.

#include "platform/textfile.h"
#include "tests/support/qtprinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Beside the separators covered with the reader's syntax cases: blanks and
// tabs around items and what a quote does not do.
TEST(ItemReader, BlanksTabsAndQuotes) {
    // Blanks are dropped around an item but kept inside quotes. In the fifth row the second quote
    // closes the item after "a, " and the rest up to the next comma is thrown away. Empty text
    // gives no items at all, not one empty item.
    const struct {
        const char* text;
        QStringList items;
    } cases[] = {
        {" 12 , 13", {"12", "13"}},
        {"\t\"a\"\t,\tb\t", {"a", "b"}}, // blanks and tabs around items dropped
        {"\"x\" junk,y", {"x", "y"}},    // after the closing quote, dropped
        {"\"open", {"open"}},            // an unclosed quote runs to the end
        {"\"a, \"\"b\"", {"a, "}},       // quotes never nest
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(veld::ReadItems(QString::fromUtf8(c.text)), c.items) << c.text;
}

TEST(ItemReader, StepsThroughItemsAcrossLines) {
    // Inside quotes a line end belongs to the item; outside them it separates items as a comma
    // does, so 3 follows directly after the two-line text.
    veld::ItemReader reader(QStringLiteral("\"Name\",\"Text\r\nmore\"\r\n3,4\r\n"));
    EXPECT_EQ(reader.Next(), QStringLiteral("Name"));
    EXPECT_EQ(reader.Next(), QStringLiteral("Text\r\nmore"));
    EXPECT_EQ(reader.Next(), QStringLiteral("3"));
    EXPECT_FALSE(reader.AtEnd());
    EXPECT_EQ(reader.Next(), QStringLiteral("4"));
    // The line end after 4 does not count as one more empty item. Reading past the end is allowed
    // and gives an empty text, so a caller needs AtEnd to tell that from a real empty item.
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(reader.Next(), QString());
}

TEST(ItemReader, WrittenItemsReadBack) {
    const QStringList items{QStringLiteral("plain"), QStringLiteral("with, comma"),
                            QStringLiteral(""), QStringLiteral("say \"hi\"")};
    const QString line = veld::WriteQuotedItems(items);
    // The reader knows no escape for a quote inside a quoted item, so the writer turns inner
    // double quotes into single ones. That change is lasting: the text reads back as say 'hi'. The
    // empty item is written as a pair of quotes and so keeps its place in the row.
    EXPECT_EQ(line, QStringLiteral(R"("plain","with, comma","","say 'hi'")"));
    EXPECT_EQ(veld::ReadItems(line),
              (QStringList{QStringLiteral("plain"), QStringLiteral("with, comma"), QString(),
                           QStringLiteral("say 'hi'")}));
}

TEST(ResolvePath, FindsFilesWhateverTheLetterCase) {
    QTemporaryDir dir;
    // Folder and file names are all in mixed case, so the lookups below have to correct each part
    // of the path and not just the last one.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Graphics/Emotes")));
    const QString real = dir.filePath(QStringLiteral("Graphics/Emotes/Smile.BMP"));
    QFile f(real);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString root = dir.path() + u'/';

    EXPECT_EQ(veld::ResolvePath(root + QStringLiteral("graphics/EMOTES/smile.bmp")), real);
    EXPECT_EQ(veld::ResolvePath(real), real);
    // A closing slash on the request is kept in the answer, so callers can go on appending file
    // names to it.
    EXPECT_EQ(veld::ResolvePath(root + QStringLiteral("GRAPHICS/")),
              dir.filePath(QStringLiteral("Graphics/")));
    // With no match the request comes back exactly as given. The folder part is not corrected
    // either, although Graphics exists, so the answer alone does not tell that the file is absent;
    // PathExists does.
    const QString missing = root + QStringLiteral("graphics/Frown.bmp");
    EXPECT_EQ(veld::ResolvePath(missing), missing);
    EXPECT_TRUE(veld::PathExists(root + QStringLiteral("GRAPHICS/emotes/SMILE.bmp")));
    EXPECT_FALSE(veld::PathExists(missing));
}

TEST(BareFileName, KeepsNamesInsideTheirFolder) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"Bob", "Bob"},
        {"../../etc/passwd", ".etcpasswd"},
        {"C:\\x\\y.txt", "Cxy.txt"},
        {"..", ""},
        {" . ", ""},
        {"a\tb", "ab"},
        {"  Gimli  ", "Gimli"},
        {"map..CMF", "map.CMF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(veld::BareFileName(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(DecodeText, FallsBackToWindows1252) {
    // The fallback applies when the bytes are not valid UTF-8. A lone E9 at the end is an
    // unfinished sequence, so it is read as Windows-1252, while C3 A9 is a whole one and gives the
    // same letter. Bytes 80, 93 and 94 tell Windows-1252 from Latin-1, which has control codes
    // there instead of the euro sign and curly quotes.
    const struct {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {QByteArray("caf\xE9"), QStringLiteral("café")},
        {QByteArray("\x80 5"), QStringLiteral("€ 5")},
        {QByteArray("\x93quoted\x94"), QStringLiteral("“quoted”")},
        {QByteArray("<SendChatMsgCode \xB1>"), QStringLiteral("<SendChatMsgCode ±>")},
        {QByteArray("[S \xB6]"), QStringLiteral("[S ¶]")},
        {QByteArray("caf\xC3\xA9"), QStringLiteral("café")},      // valid UTF-8 stays UTF-8
        {QByteArray("\xEF\xBB\xBFtext"), QStringLiteral("text")}, // BOM dropped
    };
    for (const auto& c : cases)
        EXPECT_EQ(veld::DecodeText(c.bytes), c.text) << c.bytes.toHex().toStdString();
}

TEST(TextFiles, WriteAppendAndReadBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Notes.txt"));
    EXPECT_TRUE(veld::WriteTextFile(path, QStringLiteral("¶ one\r\n")));
    // Without resolving the letter case first, a case-sensitive file system would get a second
    // file here and the read below would miss "two".
    EXPECT_TRUE(veld::AppendTextFile(dir.filePath(QStringLiteral("NOTES.TXT")),
                                     QStringLiteral("two"))); // appends to the same file
    bool ok = false;
    EXPECT_EQ(veld::ReadTextFile(dir.filePath(QStringLiteral("notes.txt")), &ok),
              QStringLiteral("¶ one\r\ntwo"));
    EXPECT_TRUE(ok);
    // Opened directly so that the stored bytes are seen, not decoded text. C2 B6 is the paragraph
    // sign in UTF-8; having it at the very start rules out a BOM.
    QFile raw(path);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_TRUE(raw.readAll().startsWith("\xC2\xB6")); // UTF-8 without BOM
    // The flag is still true from the read above, so the call has to reset it itself when the file
    // is absent.
    veld::ReadTextFile(dir.filePath(QStringLiteral("absent.txt")), &ok);
    EXPECT_FALSE(ok);
}

} // namespace
