/*
 * Checks the path of RTF text into a QTextDocument and back, the maps from shown characters to
 * their RTF source, and the conversation log that keeps RTF records on disk. The reading tests
 * pass text through SetDocumentRtf or InsertRtf and then look at BoxText, at character formats and
 * at pictures; a round trip adds the writer and a second reading. The map tests compare
 * VisibleText, fresh or spliced, with the source. The log tests write to temporary folders and
 * read back. Some of them change state of the whole process, such as the program folder, the file
 * size limit or a signal handler, and put it back at the end.
 */
#include "platform/colors.h"
#include "platform/dialogs.h"
#include "platform/logs.h"
#include "platform/richtext/boxpositions.h"
#include "platform/richtext/conversationlog.h"
#include "platform/richtext/makertf.h"
#include "platform/richtext/rtflexer.h"
#include "platform/richtext/rtfpicture.h"
#include "platform/richtext/rtfreader.h"
#include "platform/richtext/rtftextmap.h"
#include "platform/richtext/rtfwriter.h"
#include "platform/textfile.h"
#include "platform/writefailure.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sys/resource.h>

#include "tests/support/qtprinters.h"

namespace {

using namespace veld::rtf;

// Encodes a one-coloured picture in memory. The buffer writes straight into bytes, which is
// complete once save returns.
QByteArray pngBytes(int w, int h, QColor color = Qt::red) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray jpegBytes(int w, int h) {
    // JPEG has no transparency, so the picture is made without an alpha channel.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

// Wraps a picture's bytes as hex digits in an RTF picture group; the blip argument "png" gives
// \pngblip. The \picw4 and \pich4 are the same whatever the picture's real size, and extra goes in
// front of the type word.
QString pictGroup(const QByteArray& bytes, const QString& blip, const QString& extra = {}) {
    return QStringLiteral("{\\pict%1\\%2blip\\picw4\\pich4 %3}")
        .arg(extra, blip, QString::fromLatin1(bytes.toHex()));
}

// The look of the character at a document position.
QTextCharFormat formatAt(const QTextDocument& doc, int pos) {
    // A cursor's charFormat is that of the character before it, so position 0 is looked up from
    // position 1. The cursor wants a document it could change, hence the cast, but nothing is
    // changed through it.
    QTextCursor c(const_cast<QTextDocument*>(&doc));
    c.setPosition(pos + 1);
    return c.charFormat();
}

// Collects the pictures in document order. A fragment is a run of one format, so tests that count
// equal pictures put text between them.
std::vector<QTextImageFormat> images(const QTextDocument& doc) {
    std::vector<QTextImageFormat> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                out.push_back(it.fragment().charFormat().toImageFormat());
    return out;
}

// Reads, writes and reads again. The second reading ends up in out, so checks on it cover reader
// and writer together; the RTF written in between is returned.
QString roundTrip(const QString& rtf, QTextDocument& out) {
    QTextDocument first;
    SetDocumentRtf(first, rtf);
    const QString written = WriteDocumentRtf(first);
    SetDocumentRtf(out, written);
    return written;
}

TEST(RtfReader, FormattingRunsColoursAndFontsSurviveARoundTrip) {
    // The colour table starts with a bare ";", which makes entry 0 empty, so \cf1 is the red and
    // \cf2 the green. \fs counts half points: \fs20 is 10 points and \fs32 is 16.
    const QString rtf = QStringLiteral(
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fmodern Courier "
        "New;}}{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green128\\blue0;}"
        "\\pard\\plain\\f0\\fs20 plain \\b bold\\b0  \\i italic\\i0  \\ul under\\ul0  "
        "\\strike gone\\strike0  {\\cf1 red} {\\f1\\fs32\\cf2 big}\\par second line}");
    QTextDocument doc;
    roundTrip(rtf, doc);
    EXPECT_EQ(BoxText(doc), QStringLiteral("plain bold italic under gone red big\r\nsecond line"));
    const QString text = doc.toPlainText();
    // Finds the first place a word occurs, so a looked-up word must not turn up earlier inside
    // another one.
    auto at = [&](const QString& word) { return formatAt(doc, text.indexOf(word)); };
    EXPECT_EQ(at("plain").fontWeight(), QFont::Normal);
    EXPECT_EQ(at("bold").fontWeight(), QFont::Bold);
    EXPECT_TRUE(at("italic").fontItalic());
    // The italic was switched off by \i0 before this word; a style that leaked on would show here.
    EXPECT_FALSE(at("under").fontItalic());
    EXPECT_TRUE(at("under").fontUnderline());
    EXPECT_TRUE(at("gone").fontStrikeOut());
    EXPECT_EQ(at("red").foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(at("big").foreground().color(), QColor(0, 128, 0));
    EXPECT_EQ(at("big").fontFamilies().toStringList().value(0), QStringLiteral("Courier New"));
    EXPECT_DOUBLE_EQ(at("big").fontPointSize(), 16.0);
    EXPECT_EQ(at("plain").fontFamilies().toStringList().value(0),
              QStringLiteral("Times New Roman"));
    EXPECT_DOUBLE_EQ(at("plain").fontPointSize(), 10.0);
    EXPECT_EQ(doc.blockCount(), 2);
}

// Lines read one after another into one document, each in its own look or in
// one seen before: every line shows in exactly its own font, size, colour and
// styles, none in the look of the line before it.
TEST(RtfReader, EachLineReadInTurnKeepsItsOwnLook) {
    // The second line repeats the first look. The next ones change the size, the font, the colour
    // and then the style, and the last goes back to the first look, so a format kept from an
    // earlier line would show.
    const struct {
        const char* font;
        int halfPoints;
        const char* colour; // a colour table entry
        const char* styles;
        QColor shown;
        bool bold, italic;
    } lines[] = {
        {"Arial", 20, "\\red200\\green0\\blue0;", "", QColor(200, 0, 0), false, false},
        {"Arial", 20, "\\red200\\green0\\blue0;", "", QColor(200, 0, 0), false, false},
        {"Arial", 24, "\\red200\\green0\\blue0;", "", QColor(200, 0, 0), false, false},
        {"Courier New", 24, "\\red200\\green0\\blue0;", "", QColor(200, 0, 0), false, false},
        {"Courier New", 24, "\\red0\\green0\\blue200;", "", QColor(0, 0, 200), false, false},
        {"Courier New", 24, "\\red0\\green0\\blue200;", "\\b", QColor(0, 0, 200), true, false},
        {"Courier New", 24, "\\red0\\green0\\blue200;", "\\i", QColor(0, 0, 200), false, true},
        {"Arial", 20, "\\red200\\green0\\blue0;", "", QColor(200, 0, 0), false, false},
    };
    QTextDocument doc;
    QTextCursor cursor(&doc);
    for (int i = 0; i < static_cast<int>(std::size(lines)); ++i) {
        const auto& l = lines[i];
        // The same cursor is used throughout, so each line goes in after the one before, whose
        // \par has ended its paragraph. Each source brings its own tables, and \f0 and \cf1 mean
        // something else from line to line.
        InsertRtf(cursor,
                  QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil %1;}}"
                                 "{\\colortbl ;%2}\\pard\\plain\\f0\\fs%3\\cf1%4 line%5\\par}")
                      .arg(QLatin1StringView(l.font), QLatin1StringView(l.colour))
                      .arg(l.halfPoints)
                      .arg(QLatin1StringView(l.styles), QString::number(i)));
    }
    const QString text = doc.toPlainText();
    for (int i = 0; i < static_cast<int>(std::size(lines)); ++i) {
        const auto& l = lines[i];
        // There are fewer than ten lines, so "line1" cannot be found inside a "line10".
        const QTextCharFormat f = formatAt(doc, text.indexOf(QStringLiteral("line%1").arg(i)));
        EXPECT_EQ(f.fontFamilies().toStringList().value(0), QLatin1StringView(l.font)) << i;
        EXPECT_DOUBLE_EQ(f.fontPointSize(), l.halfPoints / 2.0) << i;
        EXPECT_EQ(f.foreground().color(), l.shown) << i;
        EXPECT_EQ(f.fontWeight(), l.bold ? QFont::Bold : QFont::Normal) << i;
        EXPECT_EQ(f.fontItalic(), l.italic) << i;
    }
}

TEST(RtfReader, EscapesAndUnicodeRoundTrip) {
    struct Case {
        const char* rtf;
        QString text;
    } cases[] = {
        {"{\\rtf1 caf\\'e9 \\'80}", QStringLiteral(u"café €")},
        {"{\\rtf1 \\u8364?uro}", QStringLiteral(u"€uro")},
        {"{\\rtf1\\uc2 \\u-3913xxok}", QStringLiteral(u"\uF0B7ok")},
        // A fallback counts control words and symbols, not the source's line breaks.
        {"{\\rtf1\\uc2 \\u8364\\par\\'80ok}", QStringLiteral(u"\u20ACok")},
        {"{\\rtf1 \\u8364\r\n?ok}", QStringLiteral(u"\u20ACok")},
        {"{\\rtf1 \\u8364\\bin2 xyok}", QStringLiteral(u"\u20ACok")},
        {"{\\rtf1 \\u-10179?\\u-8704?!}", QStringLiteral(u"\U0001F600!")},
        {"{\\rtf1 a\\{b\\}c\\\\d}", QStringLiteral("a{b}c\\d")},
        {"{\\rtf1 a\\tab b\\line c}", QStringLiteral("a\tb\r\nc")},
        {"{\\rtf1 x\\~y}", QStringLiteral(u"x\u00A0y")},
    };
    // Each text is checked after the first reading and again after a round trip, so a character
    // the reader knows but the writer loses is told apart.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rtf);
        QTextDocument doc;
        SetDocumentRtf(doc, QString::fromLatin1(c.rtf));
        EXPECT_EQ(BoxText(doc), c.text);
        QTextDocument again;
        const QString written = roundTrip(QString::fromLatin1(c.rtf), again);
        EXPECT_EQ(BoxText(again), c.text);
        for (const QChar ch : written) // the writer's RTF is plain ASCII
            EXPECT_LT(ch.unicode(), 0x80);
    }
}

TEST(RtfReader, PicturesKeepTheirOriginalBytesAndType) {
    const QByteArray png = pngBytes(5, 3);
    const QByteArray jpeg = jpegBytes(6, 2);
    // A metafile word ahead of \pngblip must not hide the picture's real type.
    const QString rtf = QStringLiteral("{\\rtf1 a") + pictGroup(png, "png", "\\wmetafile8") +
                        QStringLiteral("b") + pictGroup(jpeg, "jpeg") + QStringLiteral("c}");
    QTextDocument doc;
    roundTrip(rtf, doc);
    const auto pics = images(doc);
    ASSERT_EQ(pics.size(), 2u);
    // The source bytes travel with the picture's format, so the writer can put them back as they
    // came. Encoding the JPEG anew could change them.
    EXPECT_EQ(pics[0].property(kPictureBytesProperty).toByteArray(), png);
    EXPECT_EQ(pics[0].property(kPictureTypeProperty).toString(), QStringLiteral("png"));
    EXPECT_EQ(pics[1].property(kPictureBytesProperty).toByteArray(), jpeg);
    EXPECT_EQ(pics[1].property(kPictureTypeProperty).toString(), QStringLiteral("jpeg"));
    const QImage shown =
        doc.resource(QTextDocument::ImageResource, QUrl(pics[0].name())).value<QImage>();
    // The size comes from the decoded picture, not from the \picw4 and \pich4 of the group.
    EXPECT_EQ(shown.size(), QSize(5, 3));
    // U+FFFC holds a picture's place in the text, so each picture counts as one character.
    EXPECT_EQ(BoxText(doc), QStringLiteral(u"a\uFFFCb\uFFFCc"));
}

// A picture's hex digits read the same whatever breaks them: line breaks (also
// between a byte's two digits), a control word or a group in the middle, blanks
// and characters that are no digits; upper-case digits read as lower-case ones.
TEST(RtfReader, PictureDigitsBrokenUpReadAsTheSameBytes) {
    const QByteArray png = pngBytes(5, 3);
    const QString hex = QString::fromLatin1(png.toHex());
    const QString half = hex.left(hex.size() / 2), rest = hex.mid(hex.size() / 2);
    // Lines of 7 and 37 digits are odd in length, so breaks fall inside a byte. The 100 of
    // \picscalex and the 00 in the inner group are digits too, but not the picture's. The low byte
    // of U+0130 is 30, the code of "0", so cutting characters down to one byte would add a false
    // digit.
    const QString bodies[] = {
        hex,
        QString(hex).replace(QRegularExpression(QStringLiteral("(.{7})")),
                             QStringLiteral("\\1\r\n")),
        half + QStringLiteral("\\picscalex100 ") + rest,
        half + QStringLiteral("{\\*\\blipuid 00}") + rest,
        QString(hex).replace(QRegularExpression(QStringLiteral("(.{37})")),
                             QStringLiteral("\\1\r\n")),
        hex.toUpper(),
        half + QStringLiteral(u" g\u00e9\u0130z ") + rest,
    };
    for (const QString& body : bodies) {
        QTextDocument doc;
        roundTrip(QStringLiteral("{\\rtf1 a{\\pict\\pngblip\\picw5\\pich3 ") + body +
                      QStringLiteral("}b}"),
                  doc);
        const auto pics = images(doc);
        ASSERT_EQ(pics.size(), 1u) << body.left(40).toStdString();
        // A single digit too many or too few would shift the bytes after it, so equality with the
        // original proves each digit was taken once.
        EXPECT_EQ(pics[0].property(kPictureBytesProperty).toByteArray(), png)
            << body.left(40).toStdString();
    }
}

// A picture shown again (an emote in line after line) is the picture decoded
// once, one resource of the document; one of other bytes is its own; a smaller
// side limit still drops a picture decoded before.
TEST(RtfReader, APictureShownAgainIsTheSameImageAndResource) {
    // Both pictures have the same size, so they can be told apart by their bytes alone.
    const QByteArray red = pngBytes(3, 2, Qt::red);
    const QByteArray green = pngBytes(3, 2, Qt::green);
    QTextDocument doc;
    QTextCursor cursor(&doc);
    for (const QByteArray& bytes : {red, green, red})
        InsertRtf(cursor, QStringLiteral("{\\rtf1 x") + pictGroup(bytes, "png") + u'}');
    const auto pics = images(doc);
    ASSERT_EQ(pics.size(), 3u);
    // The name is the key of the document's image resource, so equal names mean one shared image
    // and different names two.
    EXPECT_EQ(pics[0].name(), pics[2].name());
    EXPECT_NE(pics[0].name(), pics[1].name());
    const auto shown = [&](const QTextImageFormat& f) {
        return doc.resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>();
    };
    EXPECT_EQ(shown(pics[0]).pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(shown(pics[1]).pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(pics[2].property(kPictureBytesProperty).toByteArray(), red);

    // The red picture is 3 wide and was already decoded above under the default limits; the side
    // limit of 2 must still be applied to it.
    Limits small;
    small.maxPictureSide = 2;
    QTextDocument other;
    SetDocumentRtf(
        other, QStringLiteral("{\\rtf1 a") + pictGroup(red, "png") + QStringLiteral("b}"), small);
    EXPECT_TRUE(images(other).empty());
}

// A picture's format is made once per image and size: the same picture at
// another size keeps each its own size, and a document emptied since, or another
// document, gets the picture's resource again.
TEST(RtfReader, APictureShownAgainKeepsItsSizeAndFindsItsResourceInEveryDocument) {
    const QByteArray red = pngBytes(3, 2, Qt::red);
    const QString plain = pictGroup(red, "png");
    // Goals are in twips, 1440 to the inch. At 96 dots per inch 15 twips make a pixel, so 150 by
    // 300 gives 10 by 20.
    const QString sized = pictGroup(red, "png", QStringLiteral("\\picwgoal150\\pichgoal300"));
    QTextDocument doc;
    QTextCursor cursor(&doc);
    // The sized picture stands between two plain ones, so a format remembered by image alone would
    // give the third the wrong size.
    for (const QString& pict : {plain, sized, plain})
        InsertRtf(cursor, QStringLiteral("{\\rtf1 x") + pict + u'}');
    auto pics = images(doc);
    ASSERT_EQ(pics.size(), 3u);
    EXPECT_EQ(pics[0].width(), 3);
    EXPECT_EQ(pics[0].height(), 2);
    EXPECT_EQ(pics[1].width(), 10);
    EXPECT_EQ(pics[1].height(), 20);
    EXPECT_EQ(pics[2].width(), 3);
    // The size belongs to the format and not to the image, so both sizes share one resource.
    EXPECT_EQ(pics[1].name(), pics[0].name());
    EXPECT_EQ(pics[1].property(kPictureBytesProperty).toByteArray(), red);

    const auto shown = [](const QTextDocument& d, const QTextImageFormat& f) {
        return d.resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>();
    };
    doc.clear(); // drops the document's resources too
    // Starts again in the emptied document. The picture is known from before, but its resource
    // went with the clearing and has to be added once more.
    cursor = QTextCursor(&doc);
    InsertRtf(cursor, QStringLiteral("{\\rtf1 y") + plain + u'}');
    pics = images(doc);
    ASSERT_EQ(pics.size(), 1u);
    EXPECT_EQ(shown(doc, pics[0]).pixelColor(0, 0), QColor(Qt::red));
    // Resources belong to one document, so a picture met in another has to be added here as well.
    QTextDocument other;
    SetDocumentRtf(other, QStringLiteral("{\\rtf1 z") + plain + u'}');
    pics = images(other);
    ASSERT_EQ(pics.size(), 1u);
    EXPECT_EQ(shown(other, pics[0]).pixelColor(0, 0), QColor(Qt::red));
}

// Text runs in one look share their format, but a font or colour table read
// after some text changes the look of what follows it.
TEST(RtfReader, TablesReadAfterTextChangeTheLookOfTheTextAfterThem) {
    QTextDocument doc;
    // \f1 and \cf1 come before any table, so "ab" has neither a font nor a colour. They stay in
    // force, and once the tables are read "cd" gets Courier and blue without the words being
    // repeated.
    SetDocumentRtf(doc, QStringLiteral("{\\rtf1\\f1\\cf1 ab\\par{\\fonttbl{\\f1 Courier;}}"
                                       "{\\colortbl;\\red0\\green0\\blue255;}cd}"));
    EXPECT_EQ(BoxText(doc), QStringLiteral("ab\r\ncd"));
    EXPECT_TRUE(formatAt(doc, 0).fontFamilies().toStringList().isEmpty());
    EXPECT_EQ(formatAt(doc, 0).foreground().style(), Qt::NoBrush);
    // Position 3 is the "c": "ab" takes 0 and 1, and the paragraph break 2.
    EXPECT_EQ(formatAt(doc, 3).fontFamilies().toStringList(), QStringList{"Courier"});
    EXPECT_EQ(formatAt(doc, 3).foreground().color(), QColor(0, 0, 255));
}

TEST(RtfReader, PictureWithoutPngOrJpegIsLeftOutAndTheTextGoesOn) {
    QTextDocument doc;
    SetDocumentRtf(doc, QStringLiteral("{\\rtf1 a{\\pict\\wmetafile8\\picw4\\pich4 0102ff}b}"));
    EXPECT_EQ(BoxText(doc), QStringLiteral("ab"));
    // The type word says PNG but the bytes do not decode, so the picture is dropped like one of an
    // unknown type.
    SetDocumentRtf(doc, QStringLiteral("{\\rtf1 a{\\pict\\pngblip 00112233}b}")); // not a PNG
    EXPECT_EQ(BoxText(doc), QStringLiteral("ab"));
}

TEST(RtfReader, CommonWordProcessorHeadersShowOnlyTheirText) {
    // Apart from "Hello world", what these sources hold is control words and groups whose text
    // must not show: font and style names, title and author, the generator and bookmarks. The font
    // names are nested in part, as in the panose and falt groups.
    const char* headers[] = {
        // WordPad
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1033{\\fonttbl{"
        "\\f0\\fnil\\fcharset0 "
        "Calibri;}}\r\n{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 "
        "\r\n\\pard\\sa200\\sl276"
        "\\slmult1\\f0\\fs22\\lang9 Hello world\\par\r\n}",
        // Word
        "{\\rtf1\\adeflang1025\\ansi\\ansicpg1252\\uc1\\adeff0\\deff0\\stshfdbch0{\\fonttbl{\\f0"
        "\\froman\\fcharset0\\fprq2{\\*\\panose 02020603050405020304}Times New Roman;}}{\\colortbl;"
        "\\red0\\green0\\blue0;}{\\stylesheet{\\ql \\li0\\ri0\\widctlpar\\f0\\fs24 Normal;}}{\\info"
        "{\\title Secret}{\\author Someone}}{\\*\\rsidtbl \\rsid123}{\\*\\xmlnstbl {\\xmlns1 "
        "http://x}}"
        "\\paperw12240\\pard\\plain \\f0\\fs24 Hello world{\\*\\bkmkstart x}{\\*\\bkmkend x}\\par "
        "}",
        // LibreOffice
        "{\\rtf1\\ansi\\deff3\\adeflang1025{\\fonttbl{\\f0\\froman\\fprq2\\fcharset0 Times New "
        "Roman;}{\\f3\\fswiss Liberation Sans{\\*\\falt "
        "Arial};}}{\\colortbl;\\red0\\green0\\blue0;}"
        "{\\stylesheet{\\s0\\snext0 Default;}}{\\*\\generator "
        "LibreOffice}{\\info{\\creatim\\yr2024}}"
        "{\\*\\pgdsctbl{\\pgdsc0\\pgdscuse451 Standard;}}\\formshade\\pard\\plain "
        "\\s0\\rtlch\\ltrch"
        "\\loch\\f3 Hello world\\par }",
    };
    for (const char* header : headers) {
        SCOPED_TRACE(header);
        QTextDocument doc;
        // True says that the whole source was read; a source that was cut gives false.
        EXPECT_TRUE(SetDocumentRtf(doc, QString::fromLatin1(header)));
        EXPECT_EQ(BoxText(doc), QStringLiteral("Hello world"));
    }
}

TEST(RtfReader, ColourZeroIsTheTablesFirstEntryWhenItIsNoAuto) {
    // The first colour entry is a real colour here (no leading ";"), as in older logs.
    QTextDocument doc;
    // The first entry has a colour before its ";", so text without a \cf takes it as colour 0, and
    // \cf1 is the second entry.
    SetDocumentRtf(doc, QStringLiteral("{\\rtf1{\\colortbl\\red200\\green0\\blue0;\\red0\\"
                                       "green0\\blue255;}\\pard\\plain\\f2\\fs17 a\\cf1 b}"));
    EXPECT_EQ(formatAt(doc, 0).foreground().color(), QColor(200, 0, 0));
    EXPECT_EQ(formatAt(doc, 1).foreground().color(), QColor(0, 0, 255));
    // Here the table's first ";" ends entry 0 at once, with no colour in it.
    SetDocumentRtf(doc, QStringLiteral("{\\rtf1{\\colortbl ;\\red0\\green0\\blue255;}a}"));
    EXPECT_EQ(formatAt(doc, 0).foreground().style(), Qt::NoBrush); // "auto": the box's colour
}

TEST(RtfReader, WordPictureInShppictShowsOnceAndFieldsShowTheirResult) {
    const QByteArray png = pngBytes(2, 2);
    // Word writes such a picture twice, in \shppict and again as a metafile in \nonshppict for
    // older readers, and one of them may show. Of the field, the instruction is hidden and the
    // result is shown.
    const QString rtf = QStringLiteral("{\\rtf1 {\\*\\shppict") + pictGroup(png, "png") +
                        QStringLiteral("}{\\nonshppict{\\pict\\wmetafile8 0102}}"
                                       "{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}}}");
    QTextDocument doc;
    SetDocumentRtf(doc, rtf);
    EXPECT_EQ(images(doc).size(), 1u);
    EXPECT_EQ(BoxText(doc), QStringLiteral(u"\uFFFClink"));
}

TEST(RtfReader, MalformedAndHostileInputsStayWithinLimits) {
    struct Case {
        const char* name;
        QString rtf;
        QString text;
    };
    // Text at a depth of 100000 groups is dropped, but the braces still have to be counted, so
    // that "ok" behind them is back at the outer level and shows.
    const QString deep = QString(100000, u'{') + QStringLiteral("deep") + QString(100000, u'}');
    const Case cases[] = {
        {"missing close", QStringLiteral("{\\rtf1 abc {\\b bold"), QStringLiteral("abc bold")},
        {"extra close", QStringLiteral("{\\rtf1 a}}}b}"), QStringLiteral("ab")},
        {"huge numbers",
         QStringLiteral("{\\rtf1\\fs999999999999999999\\cf99999999999\\f-99999999999"
                        " x\\u99999999999999? y\\uc999999999 z}"),
         QStringLiteral("x yz")},
        {"truncated hex", QStringLiteral("{\\rtf1 a\\'4"), QStringLiteral("a")},
        {"truncated hex mid", QStringLiteral("{\\rtf1 a\\'zzb}"), QStringLiteral("azzb")},
        {"lone backslash", QStringLiteral("{\\rtf1 a\\"), QStringLiteral("a")},
        {"deep nesting", QStringLiteral("{\\rtf1 ") + deep + QStringLiteral("ok}"),
         QStringLiteral("ok")},
        {"bin past end", QStringLiteral("{\\rtf1 a{\\pict\\pngblip\\bin999999999 xyz"),
         QStringLiteral("a")},
        {"empty", QString(), QString()},
        {"control characters",
         QStringLiteral("{\\rtf1 a") + QChar(1) + QStringLiteral("b\\u c\\u0 d}"),
         QStringLiteral("abc")}, // a zero character shows nothing and takes its fallback "d"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The bound is wide on purpose: it catches work that grows with the square of the input,
        // not a slow machine.
        QElapsedTimer timer;
        timer.start();
        QTextDocument doc;
        SetDocumentRtf(doc, c.rtf);
        QString shown = BoxText(doc);
        shown.removeIf(
            [](QChar ch) { return ch.unicode() >= 0x80; }); // the saturated Unicode escape
        EXPECT_EQ(shown, c.text);
        EXPECT_LT(timer.elapsed(), 5000);
    }
}

// Plain text is taken in stretches: every character between the source's line
// breaks and control characters arrives, in the look of its group, after the
// paragraph or cell it follows.
TEST(RtfReader, TextRunsKeepEveryCharacterItsLookAndItsPlace) {
    struct Case {
        const char* name;
        QString rtf;
        QString text;
        QString bold; // the bold characters, in order
    };
    // In "looks between runs" the closing brace ends the bold of "cdef", and \b0 ends that of
    // "ij", so the bold characters are "cdefij". A raw tab is text while other control characters
    // vanish. Each \cell becomes a tab, except the last one before \row, where the line ends
    // instead.
    const Case cases[] = {
        {"control characters and breaks",
         QStringLiteral("{\\rtf1 ") + QChar(1) + QStringLiteral("ab\r\ncd") + QChar(2) +
             QStringLiteral("\tef") + QChar(3) + QStringLiteral("}"),
         QStringLiteral("abcd\tef"), QString()},
        {"only breaks", QStringLiteral("{\\rtf1 \r\n\r\n}"), QString(), QString()},
        {"looks between runs", QStringLiteral("{\\rtf1 ab{\\b cd\r\nef}gh\\b ij\\b0 kl}"),
         QStringLiteral("abcdefghijkl"), QStringLiteral("cdefij")},
        {"paragraphs before runs", QStringLiteral("{\\rtf1 ab\\par\\par cd\r\nef\\par gh}"),
         QStringLiteral("ab\r\n\r\ncdef\r\ngh"), QString()},
        {"cells before runs",
         QStringLiteral("{\\rtf1 \\trowd\\intbl ab\\cell cd\r\nef\\cell\\row gh}"),
         QStringLiteral("ab\tcdef\r\ngh"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        SetDocumentRtf(doc, c.rtf);
        EXPECT_EQ(BoxText(doc), c.text);
        QString bold;
        // Gathers the bold runs across all blocks in order, so both a missing and a surplus bold
        // character show up.
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().fontWeight() == QFont::Bold)
                    bold += it.fragment().text();
        EXPECT_EQ(bold, c.bold);
    }
}

// The destinations whose text never shows are known by their whole name alone.
TEST(RtfLexer, SkippedDestinationsAreKnownByTheirWholeName) {
    // Pairs such as header and headerl are here because one name is the start of the other and
    // both must be known.
    for (const char* name : {"stylesheet", "info", "header", "headerl", "footnote", "fldinst",
                             "generator", "themedata", "colorschememapping", "xe", "tc", "title",
                             "author", "blipuid", "panose", "falt", "fchars", "lchars"})
        EXPECT_TRUE(IsSkippedDestination(QString::fromLatin1(name))) << name;
    // Near misses: one letter more, as in headers, one less, as in heade, and another letter case,
    // as in Info. Real words such as par and pict must not be skipped.
    for (const char* word : {"", "b", "par", "pict", "fonttbl", "headers", "heade", "Info", "x",
                             "t", "lchar", "fcharsx", "zzz"})
        EXPECT_FALSE(IsSkippedDestination(QString::fromLatin1(word))) << word;
    // A letter outside ASCII in front makes it another name, although "info" follows.
    EXPECT_FALSE(IsSkippedDestination(QStringLiteral(u"\u00e9info")));
}

TEST(RtfReader, HugePictureClaimsAreDropped) {
    // A PNG whose header claims 50000 x 50000 pixels (7.5 GB decoded).
    QByteArray png = pngBytes(1, 1);
    // Writes a 32-bit number with its highest byte first, as PNG wants.
    const auto setBE = [&](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            png[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
    };
    // A PNG has 8 bytes of signature, then the header chunk's length at 8, its type at 12 and its
    // data from 16: the width first and the height at 20.
    setBE(16, 50000);
    setBE(20, 50000);
    // Keep the header's checksum right, so that only the size gives it away.
    quint32 crc = 0xFFFFFFFF;
    // The checksum covers the chunk's type and data, bytes 12 to 28, and stands right after them
    // at 29.
    for (int i = 12; i < 29; ++i) {
        crc ^= static_cast<quint8>(png[i]);
        // One CRC-32 step per bit. The subtraction gives all ones when the low bit is set and zero
        // otherwise, so the polynomial is mixed in just for a set bit.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    // The checksum is stored with its bits inverted.
    setBE(29, ~crc);
    QTextDocument doc;
    SetDocumentRtf(doc, QStringLiteral("{\\rtf1 a") + pictGroup(png, "png") + QStringLiteral("b}"));
    EXPECT_TRUE(images(doc).empty());
    EXPECT_EQ(BoxText(doc), QStringLiteral("ab"));

    // A 50 MB picture: read no further than the limit, then dropped.
    Limits limits;
    // The digits go far beyond 1024 bytes. The reader still has to find the end of the group, so
    // that the "b" after it shows.
    limits.maxPictureBytes = 1024;
    const QString big = QStringLiteral("{\\rtf1 a{\\pict\\pngblip ") +
                        QString(50 * 1024 * 1024 / 8, u'f') + QStringLiteral("}b}");
    SetDocumentRtf(doc, big, limits);
    EXPECT_TRUE(images(doc).empty());
    EXPECT_EQ(BoxText(doc), QStringLiteral("ab"));

    // Display size from a hostile goal is bounded too.
    SetDocumentRtf(doc,
                   QStringLiteral("{\\rtf1 {\\pict\\pngblip\\picwgoal2000000000\\pichgoal-5 ") +
                       QString::fromLatin1(pngBytes(2, 2).toHex()) + QStringLiteral("}}"));
    // Here the picture itself is good and stays. The goal of two thousand million twips is held to
    // the side limit, and the negative height to at least one.
    ASSERT_EQ(images(doc).size(), 1u);
    EXPECT_LE(images(doc)[0].width(), Limits().maxPictureSide);
    EXPECT_GE(images(doc)[0].height(), 1);
}

TEST(RtfReader, OverlongSourceIsCut) {
    Limits limits;
    // Ten characters reach exactly to "{\rtf1 abc": seven for the opening and three of text. The
    // cut takes the closing brace too, which the reader does without, and the return value tells
    // of it.
    limits.maxSourceChars = 10;
    QTextDocument doc;
    EXPECT_FALSE(SetDocumentRtf(doc, QStringLiteral("{\\rtf1 abcdefghijk}"), limits));
    EXPECT_EQ(BoxText(doc), QStringLiteral("abc"));
}

TEST(RtfReader, InsertingEndsTheLineButSettingTheDocumentDropsTheLastPar) {
    QTextDocument doc;
    QTextCursor c(&doc);
    // The \par is kept as the end of the line, so the next insertion starts a new one.
    InsertRtf(c, QStringLiteral("{\\rtf1 one\\par }"));
    InsertRtf(c, QStringLiteral("{\\rtf1 two\\par }"));
    EXPECT_EQ(BoxText(doc), QStringLiteral("one\r\ntwo\r\n"));
    // A whole document has its last \par dropped; kept, it would leave an empty line at the end of
    // the box.
    SetDocumentRtf(doc, QStringLiteral("{\\rtf1 one\\par }"));
    EXPECT_EQ(BoxText(doc), QStringLiteral("one"));
}

TEST(RtfReader, TableCellsOfOneRowStayOnOneLineSeparatedByTabs) {
    // A \cell gives a tab when another cell follows and none before \row, so "A\cell\cell
    // C\cell\row" reads as A, two tabs and C. In Word's form \trowd comes after the cells, so they
    // must be known as cells before the row is defined. A \par inside a cell turns into a blank,
    // since a break would split the row.
    const struct {
        const char* rtf;
        const char* text;
    } cases[] = {
        // Row definition before the cells, two rows, then a paragraph.
        {"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\trowd\\cellx1000\\cellx2000\\cellx3000"
         "\\pard\\intbl Name\\cell HP\\cell AC\\cell\\row"
         "\\trowd\\cellx1000\\cellx2000\\cellx3000\\pard\\intbl Bob\\cell 12\\cell 5\\cell\\row"
         "\\pard After\\par}",
         "Name\tHP\tAC\r\nBob\t12\t5\r\nAfter"},
        // Word's form: cells in groups, the row definition and its mark after them.
        {"{\\rtf1\\pard\\intbl{A\\cell}{B\\cell}\\pard\\intbl{\\trowd\\cellx1\\cellx2\\row}"
         "\\pard next\\par}",
         "A\tB\r\nnext"},
        // An empty cell keeps its place.
        {"{\\rtf1\\trowd\\pard\\intbl A\\cell\\cell C\\cell\\row}", "A\t\tC"},
        // Two paragraphs in one cell stay on the row's line.
        {"{\\rtf1\\trowd\\pard\\intbl one\\par two\\cell three\\cell\\row}", "one two\tthree"},
        // A tab outside a table is still a tab.
        {"{\\rtf1 a\\tab b\\par}", "a\tb"},
    };
    for (const auto& c : cases) {
        QTextDocument doc;
        SetDocumentRtf(doc, QString::fromLatin1(c.rtf));
        EXPECT_EQ(BoxText(doc), QString::fromLatin1(c.text)) << c.rtf;
    }
}

TEST(RtfReader, AReadWriteReadCycleKeepsTheTextWithItsTrailingEmptyParagraphs) {
    // The texts differ in how many line ends they finish with, down to a lone one and none at all.
    for (const char* text : {"one\n", "one\n\n", "\n", "one", "one\ntwo", ""}) {
        QTextDocument doc;
        doc.setPlainText(QString::fromLatin1(text));
        QString rtf = WriteDocumentRtf(doc);
        // SetDocumentRtf drops a closing \par, so reader and writer have to agree on the count. A
        // paragraph lost or gained per pass would add up over three cycles.
        for (int cycle = 1; cycle <= 3; ++cycle) {
            QTextDocument again;
            SetDocumentRtf(again, rtf);
            EXPECT_EQ(again.toPlainText(), QString::fromLatin1(text)) << text << " cycle " << cycle;
            rtf = WriteDocumentRtf(again);
        }
    }
}

TEST(BoxPositions, LineBreaksCountAsCrLf) {
    QTextDocument doc;
    // In the document each break is one character, in the box two: "c" stands at document position
    // 3 and at box position 4. \line and \par count alike.
    SetDocumentRtf(doc, QStringLiteral("{\\rtf1 ab\\par cd\\line e\\par\\par f}"));
    const QString text = BoxText(doc);
    ASSERT_EQ(text, QStringLiteral("ab\r\ncd\r\ne\r\n\r\nf"));
    EXPECT_EQ(BoxLength(doc), text.size());
    // Every box position of a real character maps to that character and back.
    const QString raw = doc.toRawText();
    // Goes through each box position and back again, so the two functions are checked against each
    // other as well as against the text.
    for (int box = 0; box < text.size(); ++box) {
        if (text[box] == u'\n')
            continue; // the second half of a CR LF
        const int docPos = BoxToDoc(doc, box);
        EXPECT_EQ(DocToBox(doc, docPos), box) << box;
        // At a break the document holds its own separator character and not a CR, so just the
        // positions are compared there.
        if (text[box] != u'\r')
            EXPECT_EQ(raw[docPos], text[box]) << box;
    }
    EXPECT_EQ(BoxToDoc(doc, 3), BoxToDoc(doc, 2)); // between CR and LF: the break itself
    // Positions out of range are clamped. characterCount includes the closing paragraph mark, so
    // one less is the last place a cursor can stand.
    EXPECT_EQ(BoxToDoc(doc, 999), doc.characterCount() - 1);
    EXPECT_EQ(BoxToDoc(doc, -5), 0);
}

TEST(MakeRtf, WholeTextInOneFontAndColourEndingItsLine) {
    const QFont font(QStringLiteral("Courier New"), 14);
    // The braces in the text must come out as text and not open a group. The colour is a Basic
    // colour number, which ColorFromNumber turns into Qt's for the comparison below.
    const QString rtf = TeskUtility::MakeRTF(QStringLiteral("Hi {there}\r\nline 2"), 255, font);
    QTextDocument doc;
    QTextCursor c(&doc);
    InsertRtf(c, rtf);
    // The text has one break, the result two: the second is the line end that MakeRTF adds.
    EXPECT_EQ(BoxText(doc), QStringLiteral("Hi {there}\r\nline 2\r\n"));
    const QTextCharFormat f = formatAt(doc, 0);
    EXPECT_EQ(f.foreground().color(), veld::ColorFromNumber(255));
    EXPECT_EQ(f.fontFamilies().toStringList().value(0), QStringLiteral("Courier New"));
    EXPECT_DOUBLE_EQ(f.fontPointSize(), 14.0);
}

// MakeRTF writes the text without making a document: exactly what the writer
// gives for a document holding the text in that font and colour.
TEST(MakeRtf, WritesWhatADocumentHoldingTheTextWouldGive) {
    QFont styled(QStringLiteral("Arial"), 11);
    styled.setBold(true);
    styled.setItalic(true);
    styled.setUnderline(true);
    styled.setStrikeOut(true);
    // A font sized in pixels has no point size of its own, so the size written has to be worked
    // out from the pixels.
    QFont pixels(QStringLiteral("Times New Roman"));
    pixels.setPixelSize(13);
    const QFont fonts[] = {QFont(QStringLiteral("Times New Roman"), 8), styled, pixels,
                           QFont(QStringLiteral("Courier New"), 10.5)};
    // Covers the three kinds of line end, breaks at either end, characters RTF uses for itself,
    // Unicode's line and paragraph separators, a character beyond 16 bits, control characters, and
    // U+FDD0 and U+FDD1, which QTextDocument uses inside for frames.
    const QString texts[] = {
        QString(),
        QStringLiteral("x"),
        QStringLiteral("Kara: "),
        QStringLiteral("a\nb"),
        QStringLiteral("\r\nfirst break"),
        QStringLiteral("a\r\n\r\nb\rc\n"),
        QStringLiteral("tab\there {braces} back\\slash"),
        QStringLiteral("caf\u00e9 \u00a0nbsp \u2028line \u2029para \U0001F600"),
        QStringLiteral("ctrl\x01\x1f chars"),
        QString(QChar(0xFDD0)) + QStringLiteral("frame") + QChar(0xFDD1),
    };
    for (const QFont& font : fonts)
        for (const long color : {0L, 255L, 65280L + 128L})
            for (const QString& text : texts) {
                // Names the failing one of the 120 combinations: four fonts, three colours and ten
                // texts.
                SCOPED_TRACE(qPrintable(font.toString() + u' ' + QString::number(color) + u' ' +
                                        text.toHtmlEscaped()));
                QTextDocument doc;
                // An empty text has no characters to carry a format, so the document's default
                // font has to be the same one.
                doc.setDefaultFont(font);
                QTextCharFormat format;
                format.setFont(font);
                format.setForeground(veld::ColorFromNumber(color));
                QString plain = text;
                // CR LF goes first; the other way round each pair would turn into two breaks.
                plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
                QTextCursor(&doc).insertText(plain, format);
                QString expected = WriteRtf(doc);
                // WriteRtf ends with the closing brace, so the line end goes in just before it.
                expected.insert(expected.size() - 1, QStringLiteral("\\par\r\n"));
                EXPECT_EQ(TeskUtility::MakeRTF(text, color, font), expected);
            }
}

TEST(RtfWriter, RangeWritesOnlyThoseCharacters) {
    QTextDocument doc;
    SetDocumentRtf(doc, QStringLiteral("{\\rtf1 abc\\par {\\b def}}"));
    QTextDocument part;
    // The end is exclusive: "c" is at 2, the break at 3 and "d" at 4, so 2 to 5 takes these three.
    SetDocumentRtf(part, WriteRtf(doc, 2, 5)); // "c", the break, "d"
    EXPECT_EQ(BoxText(part), QStringLiteral("c\r\nd"));
    EXPECT_EQ(formatAt(part, 2).fontWeight(), QFont::Bold);
}

TEST(RtfTextMap, OnlyTextIsVisible) {
    // The words "par" and "b" occur as font name, control word, shown text and skipped text, so a
    // map that searched the source for words instead of reading it would go wrong.
    const QString rtf = QStringLiteral(
        "{\\rtf1{\\fonttbl{\\f0 par;}}{\\colortbl;\\red1\\green2\\blue3;}\\b par\\par "
        "b{\\pict\\pngblip bead}{\\*\\x par}caf\\'e9}");
    QString shown;
    for (const VisibleChar& v : VisibleText(rtf)) {
        shown += v.ch;
        // A \par shows a line break but is no text, so just the characters from real text must
        // have a piece of source here.
        if (v.isText)
            EXPECT_EQ(rtf.mid(v.start, v.end - v.start).size() >= 1, true);
    }
    EXPECT_EQ(shown, QStringLiteral(u"par\nbcafé"));
}

// Each shown character with its own source: runs of plain text, the source's
// line breaks (no text), a \\u character with the fallback it swallows.
TEST(RtfTextMap, EveryShownCharacterKnowsItsSource) {
    const QString rtf = QStringLiteral("{\\rtf1 ab\r\nc\\u8364?de{\\pict\\pngblip 0a}f\\tab g}");
    struct Want {
        // The character shown, the exact piece of source it comes from, and whether that piece is
        // text. The euro sign owns its fallback "?" as well, and \tab owns the blank that ends it
        // but is not text.
        QChar ch;
        QString source;
        bool isText;
    };
    const std::vector<Want> want = {
        {u'a', "a", true}, {u'b', "b", true}, {u'c', "c", true}, {QChar(0x20AC), "\\u8364?", true},
        {u'd', "d", true}, {u'e', "e", true}, {u'f', "f", true}, {u'\t', "\\tab ", false},
        {u'g', "g", true}};
    const auto shown = VisibleText(rtf);
    // Nine characters for the whole source: the raw line break and the picture add none.
    ASSERT_EQ(shown.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(shown[i].ch, want[i].ch) << i;
        EXPECT_EQ(rtf.mid(shown[i].start, shown[i].end - shown[i].start), want[i].source) << i;
        EXPECT_EQ(shown[i].isText, want[i].isText) << i;
    }
    // The vector comes in with three stale entries. The form that fills a given vector must
    // replace them, not add to them.
    std::vector<VisibleChar> reused(3);
    VisibleText(rtf, reused);
    EXPECT_EQ(reused.size(), want.size());
}

// Whenever a replacement may be put into the map in place of the shown
// characters it replaces, the map is the one of the new text read afresh: tried
// on many texts made of the pieces that change how RTF reads.
TEST(RtfTextMap, ASplicedMapIsTheNewTextsMapWheneverSplicingIsAllowed) {
    const QStringList pieces = {"ab",
                                ":)",
                                "x",
                                " ",
                                "-",
                                "5",
                                "\\b",
                                "\\b ",
                                "\\cf1",
                                "\\cf-",
                                "{",
                                "}",
                                "\\'3a",
                                "\\'3",
                                "\\u8364?",
                                "\\uc2 ",
                                "\\*",
                                "\\fonttbl ",
                                "{\\pict\\pngblip 0a}",
                                "\\par ",
                                "\\tab",
                                "\\\\",
                                "\\{",
                                "\r\n",
                                "\\~",
                                "\\bin2 {}"};
    const QStringList replacements = {"*laughs*",
                                      "lol",
                                      "5",
                                      "-x",
                                      " y",
                                      "{\\pict\\pngblip 0a}",
                                      "{{\\pict 00}\r\n}",
                                      "{\\b [INVALID]}",
                                      "{plain}",
                                      "{\\u8364?}",
                                      "{a}{b}",
                                      "\\b x",
                                      "}{",
                                      ""};
    // Prepared once and used in many rounds, in the order of replacements, so one index serves
    // both lists.
    std::vector<SpliceText> prepared;
    for (const QString& r : replacements)
        prepared.push_back(PrepareSplice(r));
    EXPECT_EQ(prepared[0].kind, SpliceText::Kind::Plain);
    EXPECT_EQ(prepared[5].kind, SpliceText::Kind::Group);
    EXPECT_EQ(prepared[8].kind, SpliceText::Kind::Group);
    for (int k : {9, 10, 11, 12, 13})
        EXPECT_EQ(prepared[k].kind, SpliceText::Kind::Other) << k;
    // A fixed seed gives the same texts in each run, so a failure can be repeated. The
    // multiplication wraps in 32 bits.
    quint32 seed = 12345;
    const auto next = [&](int below) {
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat quickly, so they are shifted away before the
        // remainder is taken.
        return static_cast<int>((seed >> 8) % static_cast<quint32>(below));
    };
    int spliced = 0;
    for (int round = 0; round < 4000; ++round) {
        QString rtf = QStringLiteral("{\\rtf1 ");
        // Takes 2 to 13 pieces. Nothing closes the groups, so unbalanced texts are among those
        // tried.
        for (int p = next(12) + 2; p > 0; --p)
            rtf += pieces[next(pieces.size())];
        const auto visible = VisibleText(rtf);
        // With nothing shown there is nothing to replace, and next must not be asked for a number
        // below 0.
        if (visible.empty())
            continue;
        const qsizetype first = next(static_cast<int>(visible.size()));
        // One to three shown characters, cut down when fewer are left after first.
        qsizetype count = 1 + next(3);
        count = std::min<qsizetype>(count, static_cast<qsizetype>(visible.size()) - first);
        const int r = next(replacements.size());
        // A refusal is not an error here. What must hold is that each splice allowed gives the
        // right map.
        if (!CanSplice(rtf, visible, first, count, prepared[r]))
            continue;
        ++spliced;
        // The replaced stretch runs from the first character's start to the last one's end, so
        // source between them that shows nothing goes too.
        const qsizetype start = visible[first].start, end = visible[first + count - 1].end;
        const QString changed = rtf.left(start) + replacements[r] + rtf.mid(end);
        std::vector<VisibleChar> map(visible.begin(), visible.begin() + first);
        AppendSpliced(map, prepared[r], start, visible[first]);
        for (qsizetype k = first + count; k < static_cast<qsizetype>(visible.size()); ++k) {
            VisibleChar v = visible[k];
            // What follows the splice moves by the change in length: ":)" replaced by "lol" moves
            // it one to the right.
            v.start += changed.size() - rtf.size();
            v.end += changed.size() - rtf.size();
            map.push_back(v);
        }
        const auto afresh = VisibleText(changed);
        ASSERT_EQ(map.size(), afresh.size()) << qPrintable(rtf) << " -> " << qPrintable(changed);
        for (std::size_t k = 0; k < map.size(); ++k) {
            const VisibleChar &a = map[k], &b = afresh[k];
            // The group and star marks are compared as well as the characters, since a later
            // splice works from the same map.
            ASSERT_TRUE(a.ch == b.ch && a.start == b.start && a.end == b.end &&
                        a.isText == b.isText && a.groupFresh == b.groupFresh &&
                        a.starred == b.starred)
                << qPrintable(rtf) << " -> " << qPrintable(changed) << " at " << k;
        }
    }
    // Guards against a CanSplice that refuses nearly all cases, which would make the comparison
    // above mean little.
    EXPECT_GT(spliced, 300);
}

TEST(ConversationLog, RecordsReadBackInOrderWithProgress) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("2024-05-01_Veldmoran.VM2"));
    // A file that does not exist yet is not a log; the first Append makes it one.
    EXPECT_FALSE(veld::ConversationLog::IsLogFile(path));
    ASSERT_TRUE(veld::ConversationLog::Append(path, QStringLiteral("{\\rtf1 one\r\n\\par }")));
    ASSERT_TRUE(veld::ConversationLog::Append(path, QStringLiteral("{\\rtf1 two}")));
    EXPECT_TRUE(veld::ConversationLog::IsLogFile(path));
    QStringList records;
    // Starts at -1 so that a progress callback that was never called cannot pass for one.
    int lastPercent = -1;
    EXPECT_TRUE(veld::ConversationLog::Read(
        path, [&](const QString& r) { records << r; }, [&](int p) { lastPercent = p; }));
    // The line break inside the first record is gone, because a record takes one line of the file
    // and a break would split it.
    EXPECT_EQ(records,
              QStringList({QStringLiteral("{\\rtf1 one\\par }"), QStringLiteral("{\\rtf1 two}")}));
    EXPECT_EQ(lastPercent, 100);
}

// The records of a conversation log, in order.
QStringList LogRecords(const QString& path) {
    // Read's result is left unchecked, so the list simply stays empty while nothing has been
    // written.
    QStringList read;
    veld::ConversationLog::Read(path, [&](const QString& r) { read << r; });
    return read;
}

// A program folder for the error log while a test runs, and scripted boxes.
struct ProgramFolderForLog {
    // The old folder is saved before the body points the global at the temporary one, whose slash
    // the log paths need. Failures told in earlier tests are forgotten, as they would keep a box
    // from showing.
    ProgramFolderForLog() : saved(g_sAppPath) {
        g_sAppPath = dir.path() + u'/';
        veld::ForgetWriteFailuresForTests();
    }
    // Runs before the members go, so the global no longer names the temporary folder when that is
    // deleted.
    ~ProgramFolderForLog() {
        veld::ForgetWriteFailuresForTests();
        g_sAppPath = saved;
    }
    // Waits for the boxes said after a turn of the event loop.
    void waitForBoxes(std::size_t n) {
        // Waits until n boxes are there, then lets the event loop run once more, so that a box too
        // many is counted as well.
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialogs->asked().size() >= n; }, 5000));
        QCoreApplication::processEvents();
        EXPECT_EQ(dialogs->asked().size(), n);
    }
    QString errorLog() const { return veld::ReadTextFile(g_sAppPath + veld::kErrorLogName); }
    QTemporaryDir dir;
    QString saved;
    veld::ScopedScriptedDialogs dialogs;
};

// The log stays open while a box writes to it, shared by every box of that
// day, yet each record is in the file the moment it is appended; a log that
// cannot be opened yet is written once it can.
TEST(ConversationLog, AnOpenLogHasEveryRecordInTheFileAsItIsAppended) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Logs/2024-05-01_Veldmoran.VM2"));
    // Counts the process's open descriptors that lead to the log, through the links Linux keeps in
    // /proc/self/fd. Those links hold resolved paths, hence canonicalFilePath, which is empty for
    // a missing file and then counts as none.
    const auto opened = [&] {
        int n = 0;
        const QString target = QFileInfo(path).canonicalFilePath();
        const QDir fds(QStringLiteral("/proc/self/fd"));
        for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::Hidden))
            n += !target.isEmpty() && QFileInfo(fds.filePath(fd)).symLinkTarget() == target;
        return n;
    };
    const auto records = [&] { return LogRecords(path); };
    ProgramFolderForLog folder;
    // A plain file where the Logs folder belongs: no log can be made there.
    QFile blocker(dir.filePath(QStringLiteral("Logs")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto one = veld::ConversationLog::Writer::For(path);
    EXPECT_FALSE(one->Append(QStringLiteral("{\\rtf1 lost}"))) << "no Logs folder";
    folder.waitForBoxes(1);
    ASSERT_TRUE(blocker.remove());
    auto two = veld::ConversationLog::Writer::For(path);
    EXPECT_EQ(one, two) << "one writer per file";
    ASSERT_TRUE(one->Append(QStringLiteral("{\\rtf1 line 0}")));
    ASSERT_EQ(records().size(), 2);
    EXPECT_TRUE(records()[0].contains(QStringLiteral("could not be written to this log")));
    ASSERT_TRUE(QFile::remove(path));
    QStringList expected;
    for (int i = 0; i < 50; ++i) {
        const QString record = QStringLiteral("{\\rtf1 line %1}").arg(i);
        // The two holders take turns on one writer. The file is read afresh after each append, so
        // a record still waiting in a buffer would be missing.
        ASSERT_TRUE((i % 2 ? one : two)->Append(record));
        expected << record;
        ASSERT_EQ(records(), expected);
    }
    EXPECT_EQ(opened(), 1);
    // The whole folder removed (the logs cleared): made again.
    one.reset();
    two.reset();
    ASSERT_TRUE(QDir(QFileInfo(path).absolutePath()).removeRecursively());
    one = veld::ConversationLog::Writer::For(path);
    two = veld::ConversationLog::Writer::For(path);
    ASSERT_TRUE(one->Append(QStringLiteral("{\\rtf1 folder again}")));
    ASSERT_TRUE(QFile::exists(path));
    // The file removed while open (the day's logs cleared): made again.
    ASSERT_TRUE(QFile::remove(path));
    // The open descriptor still points at the deleted file, so the writer has to notice that the
    // path is gone and make the file anew; otherwise this record would vanish.
    ASSERT_TRUE(one->Append(QStringLiteral("{\\rtf1 after}")));
    EXPECT_EQ(records(), QStringList{QStringLiteral("{\\rtf1 after}")});
    EXPECT_EQ(opened(), 1);
    one.reset();
    // The writer is shared, so letting go of one holder leaves the file open, and it closes with
    // the last one.
    EXPECT_EQ(opened(), 1) << "still written by the other box";
    two.reset();
    EXPECT_EQ(opened(), 0);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The header stands at the start of the file once, and was not added again by the second
    // holder.
    EXPECT_EQ(file.readAll().count(veld::ConversationLog::kHeader.toUtf8()), 1);
}

// A line's speaker is held for the line that follows it (one write for the
// two), and written at the end of the turn when nothing follows.
TEST(ConversationLog, AHeldRecordGoesOutWithTheNextOneOrAtTheEndOfTheTurn) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.VM2"));
    const auto records = [&] { return LogRecords(path); };
    const QString kara = QStringLiteral("{\\rtf1 Kara: }");
    const QString line = QStringLiteral("{\\rtf1 hello}");
    const QString bob = QStringLiteral("{\\rtf1 Bob: }");
    auto writer = veld::ConversationLog::Writer::For(path);
    // Nothing is on disk yet at this point; the held record waits for the next one.
    writer->Hold(kara);
    EXPECT_TRUE(records().isEmpty());
    // The held record has to come out ahead of the one that released it, so a speaker stays in
    // front of the line.
    ASSERT_TRUE(writer->Append(line));
    EXPECT_EQ(records(), QStringList({kara, line}));
    writer->Hold(bob);
    // No second record comes here, so running the event loop is what brings this one out.
    EXPECT_TRUE(QTest::qWaitFor([&] { return records().size() == 3; }, 5000));
    EXPECT_EQ(records(), QStringList({kara, line, bob}));
    writer->Hold(kara);
    writer.reset(); // a writer let go of writes what it held
    EXPECT_EQ(records(), QStringList({kara, line, bob, kara}));
}

// A record the file takes only part of (here the file's size limit; a full
// disk alike) is cut back off the file, so the next record starts its own
// line; the failure is said once, not once a record, and once records are
// written again, one notice names those missing. A failure after that is
// said again. A header cut short is written again with the next record.
TEST(ConversationLog, ARecordCutShortIsCutBackAndTheLostOnesAreNamedInOneNotice) {
    ProgramFolderForLog folder;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.VM2"));
    const auto records = [&] { return LogRecords(path); };
    // Kept so that the limit can be put back between the steps; the later limits are worked out
    // from it.
    struct rlimit original {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &original), 0);
    // Writing past the limit raises this signal, which by default ends the process. Ignored, it
    // leaves the write to fail with EFBIG, the error looked for below.
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    const auto limitTo = [&](rlim_t bytes) {
        struct rlimit limit = original;
        // Just the soft limit is lowered, because a lowered hard limit could not be raised again
        // without special rights. The minimum keeps it from going above the hard one.
        limit.rlim_cur = std::min<rlim_t>(bytes, original.rlim_max);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    };
    // More than 3000 characters, so it cannot fit into the 1000 bytes left free below, while part
    // of it can.
    const QString big = QStringLiteral("{\\rtf1 ") + QString(3000, u'x') + u'}';
    auto writer = veld::ConversationLog::Writer::For(path);
    // Twenty bytes let the header begin but not end, so the first write is cut in the middle of
    // it.
    limitTo(20); // inside the header
    EXPECT_FALSE(writer->Append(QStringLiteral("{\\rtf1 first}")));
    EXPECT_EQ(QFileInfo(path).size(), 0) << "the header cut back too";
    ::setrlimit(RLIMIT_FSIZE, &original);
    // The limit binds each file the process writes, the error log too, so it is lifted before the
    // waiting starts.
    folder.waitForBoxes(1);
    ASSERT_TRUE(writer->Append(QStringLiteral("{\\rtf1 one}")));
    const qint64 whole = QFileInfo(path).size();
    // Room for the speaker and the start of the big record, so something really has to be cut
    // back.
    limitTo(whole + 1000);
    for (int i = 0; i < 3; ++i) {
        writer->Hold(QStringLiteral("{\\rtf1 Kara: }"));
        EXPECT_FALSE(writer->Append(big));
        // The size is back to that of the last whole record after each failure. A leftover without
        // its line end would run into the next record.
        EXPECT_EQ(QFileInfo(path).size(), whole) << i;
    }
    ::setrlimit(RLIMIT_FSIZE, &original);
    // Three failures in a row gave one more box. It came at all because the record written in
    // between had ended the first failure.
    folder.waitForBoxes(2);
    EXPECT_TRUE(folder.dialogs->asked()[1].prompt.contains(path));
    // The box gives the system's own reason, in the wording of strerror.
    EXPECT_TRUE(
        folder.dialogs->asked()[1].prompt.contains(QString::fromLocal8Bit(std::strerror(EFBIG))))
        << folder.dialogs->asked()[1].prompt.toStdString();
    EXPECT_EQ(folder.errorLog().count(path), 2);
    ASSERT_TRUE(writer->Append(QStringLiteral("{\\rtf1 two}")));
    QStringList read = records();
    // Each stretch of lost lines left one notice in its place: one for the first line, then "one",
    // one for the three lines, then "two".
    ASSERT_EQ(read.size(), 4) << read.join(u'\n').toStdString();
    EXPECT_TRUE(read[0].contains(QStringLiteral("[1 line shown at "))) << read[0].toStdString();
    EXPECT_EQ(read[1], QStringLiteral("{\\rtf1 one}"));
    // Six records were lost, a speaker and a line three times over, and they count as three lines,
    // since a held speaker belongs to the line after it.
    EXPECT_TRUE(read[2].contains(QStringLiteral("[3 lines shown from "))) << read[2].toStdString();
    EXPECT_EQ(read[3], QStringLiteral("{\\rtf1 two}"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().count(veld::ConversationLog::kHeader.toUtf8()), 1);
    file.close();

    // Ten bytes are too few for the big record. The successful write before makes this a new
    // failure, which brings the third box.
    limitTo(QFileInfo(path).size() + 10);
    EXPECT_FALSE(writer->Append(big));
    ::setrlimit(RLIMIT_FSIZE, &original);
    folder.waitForBoxes(3);
    // The handler belongs to the whole process, so the old one is put back for later tests.
    std::signal(SIGXFSZ, oldSignal);
}

TEST(ConversationLog, ARecordKeepsOnOneLineWhatItsLineBreaksMeant) {
    struct Case {
        const char* what;
        QString written;
        QString read;
    };
    // Removing a break may join what it kept apart: \pichgoal300 and 89ab would read as
    // \pichgoal30089, so a blank takes its place, unless the word already has its own. In "\cf-"
    // the minus belongs to no number and is text; joined to the 5 it would become one, so the
    // blank goes before it. Raw bytes cannot lose a break, so 61 0d 0a 62 is written as digits.
    const Case cases[] = {
        {"a break ends a control word", QStringLiteral("{\\pict\\pichgoal300\r\n89ab\r\ncd}"),
         QStringLiteral("{\\pict\\pichgoal300 89abcd}")},
        {"a word's own blank is kept once", QStringLiteral("{\\b \r\nhi\\par \r\n}"),
         QStringLiteral("{\\b hi\\par }")},
        {"a backslash before a break is a paragraph mark", QStringLiteral("{a\\\r\nb}"),
         QStringLiteral("{a\\par b}")},
        {"an escaped backslash before letters is text", QStringLiteral("{\\\\par\r\nx}"),
         QStringLiteral("{\\\\parx}")},
        {"a lone backslash at the end stays", QStringLiteral("{a}\\"), QStringLiteral("{a}\\")},
        {"a negative parameter ends at the break", QStringLiteral("{\\u-4\r\n?x}"),
         QStringLiteral("{\\u-4 ?x}")},
        {"an escaped backslash, then a paragraph mark", QStringLiteral("{a\\\\\\\r\nb}"),
         QStringLiteral("{a\\\\\\par b}")},
        {"a minus after a word stays text", QStringLiteral("{\\cf-\r\n5}"),
         QStringLiteral("{\\cf -5}")},
        {"a hex escape is whole before a break", QStringLiteral("{\\'e9\r\nx}"),
         QStringLiteral("{\\'e9x}")},
        {"raw bytes stay raw", QStringLiteral("{\\bin2 ab\r\n\\b\r\nc}"),
         QStringLiteral("{\\bin2 ab\\b c}")},
        {"raw bytes with a break go as hex digits", QStringLiteral("{\\bin4 a\r\nb\\b\r\nc}"),
         QStringLiteral("{\\bin0 610d0a62\\b c}")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("log.VM2"));
        ASSERT_TRUE(veld::ConversationLog::Append(path, c.written));
        QStringList records;
        EXPECT_TRUE(veld::ConversationLog::Read(path, [&](const QString& r) { records << r; }));
        // The list has to hold exactly one record, so a break left in, which would make two, fails
        // here as well.
        EXPECT_EQ(records, QStringList{c.read});
    }
}

// A picture given as raw bytes (a PNG's first bytes hold a line break) reads
// back from its record as the same picture.
TEST(ConversationLog, APictureInRawBytesReadsBackAsTheSamePicture) {
    const QByteArray png = pngBytes(3, 2, Qt::blue);
    // The test rests on the bytes holding a break, which PNG's signature does, so this is checked
    // first.
    ASSERT_TRUE(png.contains("\r\n"));
    // Latin-1 gives one character per byte, so the count after \bin fits. The count is filled in
    // before the bytes are joined on, so a percent sign among them is left alone.
    const QString rtf =
        QStringLiteral("{\\rtf1 a{\\pict\\pngblip\\picw3\\pich2\\bin%1 ").arg(png.size()) +
        QString::fromLatin1(png) + QStringLiteral("}b}");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.VM2"));
    ASSERT_TRUE(veld::ConversationLog::Append(path, rtf));
    QStringList read;
    ASSERT_TRUE(veld::ConversationLog::Read(path, [&](const QString& r) { read << r; }));
    ASSERT_EQ(read.size(), 1);
    QTextDocument before, after;
    SetDocumentRtf(before, rtf);
    SetDocumentRtf(after, read.first());
    const auto image = [](const QTextDocument& doc) {
        // Looks through the first block for its first picture and gives the decoded image, or a
        // null one when there is none.
        const QTextBlock block = doc.begin();
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                return doc
                    .resource(QTextDocument::ImageResource,
                              QUrl(it.fragment().charFormat().toImageFormat().name()))
                    .value<QImage>();
        return QImage();
    };
    // Two null images would compare equal, so the original must have shown a picture to begin
    // with.
    ASSERT_FALSE(image(before).isNull());
    EXPECT_EQ(image(after), image(before));
    EXPECT_EQ(after.toPlainText(), before.toPlainText());
}

// Whatever well-formed pieces a text is made of and wherever its breaks fall,
// its record holds no break and reads as the same document (text, formats,
// pictures).
TEST(ConversationLog, ARecordReadsAsTheDocumentItWasMadeFrom) {
    // Line breaks appear several times in the list so that they are drawn more often. The lone
    // backslash combines with whatever comes next, and the pict group has a break between its
    // digits.
    const QStringList pieces = {"ab",       " ",        "5",
                                "-",        "\\b",      "\\b ",
                                "\\b0",     "\\cf1",    "\\cf-",
                                "\\u-4",    "\\u8364?", "\\'e9",
                                "\\\\",     "\\{",      "\\",
                                "{",        "}",        "\\par",
                                "\\par ",   "\\tab",    "{\\pict\\pngblip\\picwgoal300 0a\r\n0b}",
                                "\\bin1 x", "\\binx",   "\r\n",
                                "\r",       "\n",       "\r\n",
                                "\n"};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.VM2"));
    QStringList written;
    quint32 seed = 777;
    const auto next = [&](int below) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<quint32>(below));
    };
    for (int round = 0; round < 1500; ++round) {
        // A colour table makes \cf1 show in the document, so a lost or altered colour word changes
        // the result.
        QString rtf = QStringLiteral("{\\rtf1{\\colortbl;\\red9\\green8\\blue7;}");
        // Takes 2 to 11 pieces, from a generator with its own fixed seed, so the same texts come
        // up in each run.
        for (int p = next(10) + 2; p > 0; --p)
            rtf += pieces[next(pieces.size())];
        written << rtf + u'}';
        ASSERT_TRUE(veld::ConversationLog::Append(path, written.last()));
    }
    QStringList read;
    ASSERT_TRUE(veld::ConversationLog::Read(path, [&](const QString& r) { read << r; }));
    // Equal counts show that no record was split by a leftover break and that none was joined to
    // its neighbour.
    ASSERT_EQ(read.size(), written.size());
    for (qsizetype i = 0; i < written.size(); ++i) {
        EXPECT_FALSE(read[i].contains(u'\r') || read[i].contains(u'\n')) << qPrintable(read[i]);
        QTextDocument before, after;
        SetDocumentRtf(before, written[i]);
        SetDocumentRtf(after, read[i]);
        // The HTML carries text, formats and picture names, so comparing it compares the documents
        // in one go. The message gives both sources, since a difference can hang on a single
        // blank.
        ASSERT_EQ(after.toHtml(), before.toHtml())
            << qPrintable(written[i]) << " -> " << qPrintable(read[i]);
    }
}

} // namespace
