/*
 * Checks how macros are turned into single text lines and back, and how a store is filled from a
 * file of such lines. Macros added later come after the loaded ones.
 */
#include "platform/teskmacrostore.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Every field, the last one too, is followed by the separator. The code stays on one line in the
// file as <CRLF> marks, which ParseLine turns into real line breaks.
TEST(TeskMacroStore, LinesRoundTripWithTheirLineBreaks) {
    const QString line =
        TeskMacroStore::FileLine(QStringLiteral("Roll"), QStringLiteral("<Query:1,2,3>"),
                                 QStringLiteral("a = 1:<CRLF>Send(\"a\")"));
    EXPECT_EQ(line, QStringLiteral("Roll[SS_\u00e6]<Query:1,2,3>[SS_\u00e6]True[SS_\u00e6]a = "
                                   "1:<CRLF>Send(\"a\")[SS_\u00e6]"));
    const auto item = TeskMacroStore::ParseLine(line);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->Name(), QStringLiteral("Roll"));
    EXPECT_EQ(item->Identity(), QStringLiteral("<Query:1,2,3>"));
    EXPECT_EQ(item->Code(), QStringLiteral("a = 1:\r\nSend(\"a\")"));
    EXPECT_EQ(item->Event(), QString());
    // The last sample stops after three fields, so it has no code and is refused.
    for (const char* broken : {"", "just text", "a[SS_\xc3\xa6]b[SS_\xc3\xa6]True[SS_\xc3\xa6]"})
        EXPECT_FALSE(TeskMacroStore::ParseLine(QString::fromUtf8(broken))) << broken;
}

// The byte E9 followed by "[" is not valid UTF-8, so the first line is read as Windows-1252; both
// names become "Café". The middle line is skipped.
TEST(TeskMacroStore, LoadReadsEachLineInItsOwnEncodingThenAddedMacrosFollow) {
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("Macros.DAT")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Caf\xe9[SS_\xe6]<Query:1>[SS_\xe6]True[SS_\xe6]x[SS_\xe6]\r\n"); // Windows-1252
    f.write("not a macro\r\n");
    f.write(
        "Caf\xc3\xa9[SS_\xc3\xa6]<Query:2>[SS_\xc3\xa6]True[SS_\xc3\xa6]y[SS_\xc3\xa6]"); // UTF-8
    f.close();
    TeskMacroStore store;
    // The name is given in another letter case than the file has and must still be found.
    ASSERT_TRUE(store.Load(dir.filePath(QStringLiteral("macros.dat"))));
    store.AddMacro(QStringLiteral("Added"), QStringLiteral("l1<CRLF>l2"));
    ASSERT_EQ(store.Macros().size(), 3u);
    EXPECT_EQ(store.Macros()[0].Name(), QStringLiteral("Caf\u00e9"));
    EXPECT_EQ(store.Macros()[1].Name(), QStringLiteral("Caf\u00e9"));
    EXPECT_EQ(store.Macros()[1].Code(), QStringLiteral("y"));
    EXPECT_EQ(store.Macros()[2].Code(), QStringLiteral("l1\r\nl2"));
    EXPECT_TRUE(store.Macros()[2].Identity().startsWith(QStringLiteral("<Query:")));
    EXPECT_FALSE(store.Load(dir.filePath(QStringLiteral("none.DAT"))));
}

} // namespace
