// Older plain-text logs turned into the viewer's rich text: a colon starts a
// paragraph, other lines join the one before; the header and closing are fixed.
#include "mainwindow/legacylog.h"
#include "tests/support/qtprinters.h"

#include <QList>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

using veld::LegacyLog::Body;

// Checks how plain log bytes become rich text. Body turns the lines into paragraphs, Document puts
// a finished body between fixed RTF text, and ProposedRtfName derives the file name to save under.
// Body can also take a callback, which receives a percentage for each line and ends the conversion
// by returning false.
TEST(LegacyLog, AColonStartsAParagraphAndOtherLinesJoinWithoutABlank) {
    struct Case {
        QByteArray bytes;
        QString body;
    };
    const Case cases[] = {
        {"Ann: hello\r\nthere\r\nBob: hi\r\n", " \\par Ann: hellothere \\par Bob: hi"},
        {"no colon\nstill none", "no colonstill none"},
        {"", ""},
        {"{\\b bold}: x", " \\par {\\b bold}: x"}, // taken as rich-text source
        {"caf\xe9: ok", " \\par caf\u00e9: ok"},   // an older Windows-1252 file
    };
    for (const Case& c : cases)
        EXPECT_EQ(Body(c.bytes), c.body) << c.bytes.constData();
}

TEST(LegacyLog, TheDocumentWrapsTheBodyInTheFixedHeaderAndClosing) {
    // Spelled out in full, so any change to the fonts, the colours or the closing shows here.
    EXPECT_EQ(veld::LegacyLog::Document(QStringLiteral(" \\par A: b")),
              QStringLiteral("{\\rtf1\\ansi\\deff0\\deftab720{\\fonttbl{\\f0\\fswiss MS Sans "
                             "Serif;}{\\f1\\froman\\fcharset2 Symbol;}{\\f2\\fswiss MS Sans "
                             "Serif;}}{\\colortbl\\red0\\green0\\blue0;}\\deflang1033\\pard\\plain"
                             "\\f2\\fs17  \\par A: b\\par }"));
}

TEST(LegacyLog, ProgressCountsWholeBlocksOfTheFileAndStopsWhenAsked) {
    QByteArray bytes;
    for (int i = 0; i < 64; ++i)
        bytes += "Ann: a line of sixteen\r\n"; // 24 bytes a line
    QList<int> seen;
    Body(bytes, [&](int percent) {
        seen << percent;
        return true;
    });
    // One call per line. The 64 lines make 1536 bytes, or 12 blocks of 128; after the first line
    // only 24 bytes are read, hence 0 percent.
    ASSERT_EQ(seen.size(), 64);
    EXPECT_EQ(seen.first(), 0) << "the first 128-byte block is not read whole yet";
    EXPECT_EQ(seen.last(), 100);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));

    int lines = 0;
    // The third call returns false, yet its line is still kept, giving three paragraphs.
    const QString body = Body(bytes, [&](int) { return ++lines < 3; });
    EXPECT_EQ(lines, 3);
    EXPECT_EQ(body.count(QStringLiteral("\\par")), 3);
}

TEST(LegacyLog, SaveAsProposesTheLogsNameEndingInRtf) {
    // The last three characters give way to RTF, and a name shorter than that is replaced whole.
    EXPECT_EQ(veld::LegacyLog::ProposedRtfName(QStringLiteral("/p/Logs/2004-05-01_Veldmoran.VM2")),
              QStringLiteral("/p/Logs/2004-05-01_Veldmoran.RTF"));
    EXPECT_EQ(veld::LegacyLog::ProposedRtfName(QStringLiteral("ab")), QStringLiteral("RTF"));
}

} // namespace
