/*
 * Tests the emote table from loading to text conversion. Most tests write an Emotes.ini of quoted
 * triples (code, replacement or file name, display name) into a temporary program folder,
 * construct clsEmotes on it and look at the records, the recorded message boxes or the converted
 * text. Conversion runs through the rows in table order, so a replacement can be picked up by a
 * later row, and bracket tokens such as [RANDOM 6] are resolved after that. A deliberately simple
 * second conversion serves as the yardstick for random tables and lines, and the last test loads
 * the emotes that ship with the program.
 */
#include "emotes_macros/clsemotes.h"
#include "platform/dialogs.h"
#include "platform/logs.h"
#include "platform/random.h"
#include "platform/richtext/boxpositions.h"
#include "platform/richtext/makertf.h"
#include "platform/richtext/rtfreader.h"
#include "platform/richtext/rtftextmap.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <random>
#include <utility>

#include "tests/support/qtprinters.h"

namespace {

// A program folder of its own with an Emotes.ini and emote files.
class EmotesTest : public ::testing::Test {
protected:
    // Both folder strings end in a slash because file names are appended to them directly. No
    // Emotes.ini is written here: the missing-file test relies on that, and the others call ini()
    // first.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        app = dir.path() + u'/';
        emotes = app + QStringLiteral("Graphics/Emotes/");
        ASSERT_TRUE(QDir().mkpath(emotes));
    }
    // The file closes when f goes out of scope, so the bytes are on disk before the caller loads
    // them. A failed ASSERT leaves this helper but not the test that called it.
    void write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    void ini(const QByteArray& bytes) { write(app + QStringLiteral("Emotes.ini"), bytes); }
    // The constructor reads the files and raises any message box, so ini() and write() have to be
    // called before this.
    std::unique_ptr<clsEmotes> load() { return std::make_unique<clsEmotes>(app, emotes); }

    QTemporaryDir dir;
    QString app, emotes;
    // Answers message boxes without showing them and keeps a record of each; the record grows over
    // several loads within one test.
    veld::ScopedScriptedDialogs dialogs;
};

// Gives a tiny PNG as hex digits, the form in which RTF holds picture data inside a \pict group.
QByteArray smallPngHex() {
    QImage image(3, 3, QImage::Format_ARGB32);
    image.fill(Qt::yellow);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toHex();
}

TEST_F(EmotesTest, MissingEmotesIniLeavesTheTableEmptyWithItsMessage) {
    auto e = load();
    EXPECT_EQ(e->Count(), 0);
    ASSERT_EQ(dialogs->asked().size(), 1u);
    EXPECT_EQ(dialogs->asked()[0].title, QStringLiteral("Error Loading Emotes!"));
    EXPECT_EQ(dialogs->asked()[0].prompt,
              QStringLiteral("I'm sorry, the Emotes.ini file is not located in your "
                             "Veldmorandirectory.  No Emotes will be available during this "
                             "Veldmoran session."));
    // On an empty table the cursor is at its end straight away, and reading the name there gives
    // "Invalid" rather than failing.
    e->MoveFirstEmote();
    EXPECT_TRUE(e->EmoteEOF());
    EXPECT_EQ(e->GetEmoteName(), QStringLiteral("Invalid"));
    // Bracket tokens do not depend on the table: [TAB] is still converted with no emote loaded.
    EXPECT_EQ(e->ConvertEmotes(QStringLiteral("a[TAB]b")), QStringLiteral("a\tb"));
}

TEST_F(EmotesTest, AnEmotesIniOfRandomBytesIsRefusedWithABoxAndLeftAsItIs) {
    // The error log is written under g_sAppPath, so the global points at the temporary folder for
    // this test and gets its old value back at the end.
    const QString appPath = std::exchange(g_sAppPath, app);
    for (const unsigned seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        QByteArray bytes(300, '\0');
        // The output of mt19937 for a given seed is fixed by the C++ standard, so the same four
        // byte blocks are tested on every platform.
        std::mt19937 random(seed);
        for (char& b : bytes)
            b = static_cast<char>(random() & 0xFF);
        ini(bytes);
        // Boxes from earlier seeds are still in the record, so each round checks that exactly one
        // was added.
        const std::size_t asked = dialogs->asked().size();
        auto e = load();
        EXPECT_EQ(e->Count(), 0) << "no emote made of the bytes";
        ASSERT_EQ(dialogs->asked().size(), asked + 1);
        EXPECT_EQ(dialogs->asked().back().title, QStringLiteral("Error Loading Emotes!"));
        EXPECT_TRUE(
            dialogs->asked().back().prompt.contains(QStringLiteral("is not an emote table")))
            << dialogs->asked().back().prompt.toStdString();
        QFile file(app + QStringLiteral("Emotes.ini"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The refused file must keep its bytes, so a user's damaged table is not overwritten.
        EXPECT_EQ(file.readAll(), bytes);
    }
    QFile log(app + QStringLiteral("Error.OUT"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // One log entry for each of the four seeds.
    EXPECT_EQ(log.readAll().count("is not an emote table"), 4);
    g_sAppPath = appPath;
}

TEST_F(EmotesTest, LoadReadsRecordsFilesAndFlagsInvalidEmotes) {
    // The file is named Wave.TXT while the table says wave.txt, so this also covers finding a file
    // whose name differs in case. The quotes and the line break are dropped on reading, which
    // joins the two lines into "waves, hello".
    write(emotes + QStringLiteral("Wave.TXT"), "\"waves, \"\r\nhello");
    const QByteArray hex = smallPngHex();
    // Only the picture group of this document should survive: the font table before it and the
    // word "after" behind it are left out of the loaded graphic.
    write(
        emotes + QStringLiteral("smile.rtf"),
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\r\n{\\pict\\wmetafile8\\pngblip\\picw3\\pich3\r\n" +
            hex + "\r\n}\r\nafter}\r\n");
    // Seven records for six emotes: the one with an empty code is dropped, and the others are
    // numbered from 1 in file order. The trailing blank in "smile.txt " keeps it from being taken
    // as a file name, so it stays plain replacement text.
    ini("\"lol\",\"laughs out loud\",\"Laugh\"\r\n"
        "\"\",\"\",\"\"\r\n"
        "\"greet\",\"wave.txt\",\"Wave\"\r\n"
        "\":)\",\"SMILE.RTF\",\"Smile\"\r\n"
        "\"gone\",\"missing.rtf\",\"Gone\"\r\n"
        "\"hi\",\"oh hi\",\"Bad\"\r\n"
        "\"st7\",\"smile.txt \",\"Literal\"\r\n");
    auto e = load();
    ASSERT_EQ(e->Count(), 6);
    EXPECT_EQ(e->GetItemEmoteGraphic(1), QStringLiteral("laughs out loud"));
    EXPECT_EQ(e->GetItemEmoteGraphic(2), QStringLiteral("waves, hello"));
    EXPECT_EQ(e->GetItemEmoteGraphic(3),
              QStringLiteral("{{\\pict\\wmetafile8\\pngblip\\picw3\\pich3\r\n") +
                  QString::fromLatin1(hex) + QStringLiteral("\r\n}}"));
    EXPECT_EQ(e->GetItemEmoteFileName(3), QStringLiteral("SMILE.RTF"));
    // A file that does not exist leaves the replacement empty but keeps the record in the table.
    EXPECT_EQ(e->GetItemEmoteGraphic(4), QString());
    EXPECT_EQ(e->GetItemEmoteGraphic(5), QStringLiteral("{\\b [INVALID]}"));
    EXPECT_EQ(e->GetItemEmoteFileName(5), QStringLiteral("oh hi"));
    EXPECT_EQ(e->GetItemEmoteGraphic(6), QStringLiteral("smile.txt "));
    // The one box is about "hi", whose code occurs inside its own replacement "oh hi"; the missing
    // file raised none.
    ASSERT_EQ(dialogs->asked().size(), 1u);
    EXPECT_EQ(dialogs->asked()[0].title, QStringLiteral("Emote Load Error"));
    EXPECT_EQ(
        dialogs->asked()[0].prompt,
        QStringLiteral("Emote hi is not valid.  The search text is in the replacement text."));
    // The cursor walk.
    QStringList names;
    for (e->MoveFirstEmote(); !e->EmoteEOF(); e->MoveNextEmote())
        names << e->GetEmoteName();
    EXPECT_EQ(names, QStringList({"Laugh", "Wave", "Smile", "Gone", "Bad", "Literal"}));
    // Numbers outside 1 to Count give an empty string; 0 is outside too, as counting starts at 1.
    EXPECT_EQ(e->GetItemEmoteName(99), QString());
    EXPECT_EQ(e->GetItemEmoteText(0), QString());

    // The picture inserted into a box is a picture, with the box's text around it.
    QTextDocument doc;
    veld::rtf::SetDocumentRtf(
        doc, e->ConvertEmotes(TeskUtility::MakeRTF(QStringLiteral("hey :) you"), 0, QFont())));
    // U+FFFC is the character that stands for an embedded object in a text document, here the
    // picture.
    EXPECT_EQ(veld::rtf::BoxText(doc), QStringLiteral(u"hey \uFFFC you"));
}

// The second record lacks its third field when the file ends, so it is dropped whole and the count
// is 1.
TEST_F(EmotesTest, RecordCutShortKeepsTheRowsBeforeIt) {
    ini("\"a1\",\"one\",\"One\"\r\n\"b2\",\"two\"");
    auto e = load();
    EXPECT_EQ(e->Count(), 1);
}

TEST_F(EmotesTest, ConvertEmotesTable) {
    // The rows are chosen to interact. ":)" becomes "smile", which the later "smile" row turns
    // into grin. "hi" is allowed although its replacement holds "HI", since the check for a code
    // inside its own replacement minds case, whereas "bad" in "so bad" is refused. The codes
    // "par", "b" and "f" are also spelled like RTF control words or hex digits, which must stay
    // untouched in markup.
    ini("\"lol\",\"[laughs]\",\"\"\r\n"
        "\"hi\",\"Oh HI there\",\"\"\r\n"
        "\"bye\",\"\",\"\"\r\n"
        "\"bad\",\"so bad\",\"\"\r\n"
        "\":)\",\"smile\",\"\"\r\n"
        "\"smile\",\"{\\b grin}\",\"\"\r\n"
        "\"par\",\"PARAGRAPH\",\"\"\r\n"
        "\"b\",\"BEE\",\"\"\r\n"
        "\"f\",\"EFF\",\"\"\r\n"
        "\"dice\",\"[RANDOM 6]\",\"\"\r\n"
        "\"\\o/\",\"*cheers*\",\"\"\r\n");
    auto e = load();
    // A code matches regardless of case, but not with a letter directly before or after it:
    // "lolly" and "alol" stay, while "2lol" converts because a digit is no letter. [RANDOM n]
    // takes whole numbers from -32768 to 32767, and one that cannot be read stops the later ones
    // on the line from being rolled as well.
    struct Case {
        QString in, out;
    } cases[] = {
        {"LOL!", "[laughs]!"},
        {"2lol", "2[laughs]"},
        {"lolly alol", "lolly alol"},
        {"lol and lol", "[laughs] and [laughs]"},
        {"hi", "Oh HI there"},
        {"bad", "{\\b [INVALID]}"},
        {"say bye now", "say  now"},
        {":)", "{\\b grin}"},
        {"caf\\'e9lol", "caf\\'e9[laughs]"}, // an accented letter is no letter
        // Only text is touched: control words, tables and pictures stay as they are.
        {"{\\rtf1{\\fonttbl{\\f0 b;}}\\b b\\par f \\f0 par}",
         "{\\rtf1{\\fonttbl{\\f0 b;}}\\b BEE\\par EFF \\f0 PARAGRAPH}"},
        {"f\\f0 par", "f\\f0 par"}, // "f" and "par" stand together as "fpar"
        {"{\\pict\\pngblip b0f0}", "{\\pict\\pngblip b0f0}"},
        {"{\\rtf1 yay \\\\o/}", "{\\rtf1 yay *cheers*}"}, // a code with a backslash
        {"{\\*\\generator b}x", "{\\*\\generator b}x"},
        {"l{\\i ol}", "l{\\i ol}"}, // a code split by formatting is no code
        {"dice", "4"},
        {"[RANDOM  6 ]", "4"},
        {"[RANDOM]", "[RANDOM]"},
        {"[RANDOM x]", "[RANDOM x]"},
        {"[random 6]", "[random 6]"},
        {"[RANDOM x] [RANDOM 6]", "[RANDOM x] [RANDOM 6]"},
        {"[RANDOM 6] [RANDOM", "4 [RANDOM"},
        {"[RANDOM 0]", "1"},
        // Out of range: the token stays as text (so does a later one) and the line
        // keeps its other text.
        {"hit [RANDOM 40000] [RANDOM 6] now", "hit [RANDOM 40000] [RANDOM 6] now"},
        {"[RANDOM -32769]", "[RANDOM -32769]"},
        {"[RANDOM -32768]", "-16383"},
        {"[RANDOM 32767]", "16384"},
        {"[NEWLINE][NEWLINE]", " \\par  \\par "},
        {"a[TAB]b", "a\tBEE"}, // the emote pass runs first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        // With 0.5 as the random fraction a roll is the whole part of n times 0.5, plus 1: 6 gives
        // 3 + 1 = 4, 32767 gives 16383 + 1 = 16384, 0 gives 1, and -32768 gives -16384 + 1 =
        // -16383.
        struct Half : veld::RandomSource {
            int Between(int lo, int) override { return lo; }
            double Next() override { return 0.5; }
        };
        veld::ScopedRandom half(std::make_unique<Half>());
        EXPECT_EQ(e->ConvertEmotes(c.in), c.out);
    }
}

TEST_F(EmotesTest, CodesWithLettersBeyondAsciiMatchInRichText) {
    ini("\"na\xc3\xafve\",\"[naive]\",\"\"\r\n"); // UTF-8 "naïve"
    auto e = load();
    // In RTF an accented letter can be written as an escape instead of the character itself, so a
    // match has to compare the characters shown, not the source text. The result is read back
    // through a document for the same reason.
    const QString rtf = TeskUtility::MakeRTF(QStringLiteral(u"so naïve!"), 0, QFont());
    QTextDocument doc;
    veld::rtf::SetDocumentRtf(doc, e->ConvertEmotes(rtf));
    EXPECT_EQ(veld::rtf::BoxText(doc), QStringLiteral("so [naive]!"));
}

TEST_F(EmotesTest, ReplacementsChainInTableOrder) {
    // The rows stand the other way round than in ConvertEmotesTable: the "smile" row has had its
    // turn when ":)" produces that word, so it is not converted again.
    ini("\"smile\",\"{\\b grin}\",\"\"\r\n\":)\",\"smile\",\"\"\r\n");
    EXPECT_EQ(load()->ConvertEmotes(QStringLiteral(":)")), QStringLiteral("smile"));
}

TEST_F(EmotesTest, AdjacentCodesFollowTheWordRuleAfterAReplacement) {
    ini("\":)\",\"smile\",\"\"\r\n\";)\",\"{\\pict\\pngblip 00}\",\"\"\r\n");
    auto e = load();
    // After "smile" the next ":)" follows a letter: it is no whole word.
    EXPECT_EQ(e->ConvertEmotes(QStringLiteral(":):)")), QStringLiteral("smile:)"));
    // A picture does not end in a letter, so the code right behind it still counts as a whole word
    // and both are replaced.
    EXPECT_EQ(e->ConvertEmotes(QStringLiteral(";);)")),
              QStringLiteral("{\\pict\\pngblip 00}{\\pict\\pngblip 00}"));
}

TEST_F(EmotesTest, NameTokensGetANameEach) {
    ini("");
    auto e = load();
    // The rolls change from 0 to 1 halfway, so the two tokens can differ only if each draws a name
    // of its own instead of sharing one.
    veld::ScopedRandom rolls(
        std::make_unique<veld::FixedRolls>(std::initializer_list<int>{0, 0, 1, 1}));
    const QString out = e->ConvertEmotes(QStringLiteral("[NAME]/[NAME]"));
    const QStringList names = out.split(u'/');
    ASSERT_EQ(names.size(), 2);
    EXPECT_FALSE(names[0].isEmpty());
    EXPECT_NE(names[0], names[1]);
    EXPECT_FALSE(out.contains(QStringLiteral("[NAME]")));
}

TEST_F(EmotesTest, AFloodOfPictureCodesStaysBounded) {
    // One replacement is 2016 characters long, so converting all 20000 codes would give over 40
    // million characters from a line of 60000.
    ini("\":)\",\"{\\pict\\pngblip " + QByteArray(2000, 'a') + "}\",\"\"\r\n");
    auto e = load();
    QString flood;
    for (int i = 0; i < 20000; ++i)
        flood += QStringLiteral(":) ");
    const QString out = e->ConvertEmotes(flood);
    // The limit applies to what conversion adds, so the length of the original line is allowed on
    // top of it.
    EXPECT_LE(out.size(), clsEmotes::kMaxConvertedChars + flood.size());
    // Past the limit the remaining codes stay as typed; the end of the line is kept rather than
    // cut off.
    EXPECT_TRUE(out.endsWith(QStringLiteral(":) ")));
}

// The conversion as plainly as it can be written: each emote in table order,
// the shown characters read again from the whole text, every position tried.
QString PlainConversion(QString text, const std::vector<std::pair<QString, QString>>& rows) {
    // An accented letter does not count as a letter here, so a code may stand right next to one.
    const auto letter = [](QChar c) {
        const QChar u = c.toUpper();
        return u >= u'A' && u <= u'Z';
    };
    // Each row is copied, so that marking a replacement as invalid below does not alter the
    // caller's table.
    for (auto [code, replacement] : rows) {
        if (code.isEmpty())
            continue;
        // This test minds case, unlike the matching further down: "hi" with "Oh HI there" is a
        // valid row.
        if (!replacement.isEmpty() && replacement.contains(code))
            replacement = QStringLiteral("{\\b [INVALID]}");
        // The last shown character counts, not the last one of the source: "{\b grin}" ends in a
        // brace but shows an n, so a code right after it is no whole word.
        const auto shownReplacement = veld::rtf::VisibleText(replacement);
        const bool endsInLetter = !shownReplacement.empty() && letter(shownReplacement.back().ch);
        // The map is built anew for each row because the row before may have changed the text. Its
        // start and end values are offsets into the current text, including the markup.
        const auto visible = veld::rtf::VisibleText(text);
        const qsizetype n = static_cast<qsizetype>(visible.size()), len = code.size();
        QString out;
        // Both are offsets into text: source up to copied has already gone to out, and
        // replacedUpTo is where the latest match ended. The -1 cannot equal a start offset, so
        // before the first match the rule for replaced neighbours does not apply.
        qsizetype copied = 0, replacedUpTo = -1;
        for (qsizetype i = 0; i + len <= n;) {
            bool match = true;
            // Besides being text and equal without regard to case, each character must begin where
            // the one before ends. In "l{\i ol}" the markup between l and o breaks that chain, so
            // the code does not match.
            for (qsizetype k = 0; k < len && match; ++k)
                match = visible[i + k].isText &&
                        visible[i + k].ch.toCaseFolded() == code[k].toCaseFolded() &&
                        (k == 0 || visible[i + k - 1].end == visible[i + k].start);
            // What stands before the code depends on whether a replacement was just put there. For
            // ":):)" with "smile", the second code starts at 2, where the first match ended, so
            // the e of "smile" decides and not the ")" of the old text.
            const qsizetype start = match ? visible[i].start : 0;
            if (match &&
                (replacedUpTo == start ? endsInLetter : i > 0 && letter(visible[i - 1].ch)))
                match = false;
            // The character behind is taken from the old text, because nothing after this point
            // has been replaced yet.
            if (match && i + len < n && letter(visible[i + len].ch))
                match = false;
            if (!match) {
                ++i;
                continue;
            }
            // Markup between two matches lies in the copied stretch, so it passes into the result
            // unchanged.
            out += text.mid(copied, start - copied) + replacement;
            copied = replacedUpTo = visible[i + len - 1].end;
            // Moving on by the whole code keeps matches from overlapping.
            i += len;
        }
        // A match ends past offset 0, so copied stays 0 only when the row matched nothing, and
        // then the text is left as it is.
        if (copied > 0)
            text = out + text.mid(copied);
    }
    return text;
}

// Random tables and random rich lines: the conversion (which looks only where a
// code's characters stand and keeps the map of shown characters up to date
// across replacements) gives what the plain conversion gives.
TEST_F(EmotesTest, RandomLinesConvertAsThePlainConversionDoes) {
    // The codes overlap on purpose: "b" lies inside "ab" and ")" inside ":)", so the order of the
    // rows affects the result. Some replacements contain codes themselves, which gives both chains
    // and invalid rows.
    const QStringList codes = {":)", "lol", "ab", "b", ")", ":-)", "<3", "A", "\\'e9", "o"};
    const QStringList replacements = {
        "*hug*", "{\\pict\\pngblip 00}", "{\\b grin}", "x", ":)", "", "\\par ", "lol!", "{\\i b}"};
    // Pieces are strung together without regard to balance, so lines may have stray braces or
    // codes split by markup. None holds a square bracket token, which the plain conversion does
    // not handle.
    const QStringList pieces = {"lol",
                                ":)",
                                "a",
                                "b",
                                " ",
                                "{",
                                "}",
                                "\\b ",
                                "\\i0 ",
                                "\\'e9",
                                "{\\pict\\pngblip 0a}",
                                "\\par ",
                                "<3",
                                ")",
                                ":",
                                "-",
                                "L",
                                "O",
                                "\\tab ",
                                "\r\n",
                                "{\\*\\x b}"};
    std::mt19937 random(45);
    // The remainder of the raw generator output is used because the standard leaves the results of
    // its distributions to each library, which would make the lines differ between platforms.
    const auto pick = [&](const QStringList& from) {
        return from[static_cast<qsizetype>(random() % from.size())];
    };
    for (int table = 0; table < 150; ++table) {
        std::vector<std::pair<QString, QString>> rows;
        QByteArray bytes;
        // Gives 2 to 6 rows, and a code may come up more than once in a table.
        for (int r = 2 + static_cast<int>(random() % 5); r > 0; --r) {
            rows.emplace_back(pick(codes), pick(replacements));
            bytes += "\"" + rows.back().first.toUtf8() + "\",\"" + rows.back().second.toUtf8() +
                     "\",\"\"\r\n";
        }
        // Codes and replacements hold no double quote, so wrapping them in quotes is enough to get
        // the same rows back from the file.
        ini(bytes);
        auto e = load();
        for (int line = 0; line < 20; ++line) {
            QString text;
            // Gives 0 to 23 pieces, so the empty line is among the possible inputs.
            for (int k = static_cast<int>(random() % 24); k > 0; --k)
                text += pick(pieces);
            // About half the lines become complete RTF documents; the others go in as loose
            // fragments with whatever braces they have.
            if (random() % 2)
                text = TeskUtility::MakeRTF(text, 0, QFont());
            SCOPED_TRACE((QString::fromUtf8(bytes) + QStringLiteral(" / ") + text).toStdString());
            EXPECT_EQ(e->ConvertEmotes(text), PlainConversion(text, rows));
        }
    }
}

TEST_F(EmotesTest, GetBracketCount) {
    ini("");
    auto e = load();
    // The result is opening braces minus closing ones: two of each give 0, and a lone closing
    // brace gives -1, so the sign tells which side is in excess.
    EXPECT_EQ(e->GetBracketCount(QStringLiteral("{\\pict{a}}")), 0);
    EXPECT_EQ(e->GetBracketCount(QStringLiteral("{{")), 2);
    EXPECT_EQ(e->GetBracketCount(QStringLiteral("}")), -1);
}

TEST(ShippedEmotes, LoadWithoutMessagesAndEveryPictureShows) {
    veld::ScopedScriptedDialogs dialogs;
    const QString app = QStringLiteral(VELD_SOURCE_APPDATA);
    clsEmotes e(app, app + QStringLiteral("Graphics/Emotes/"));
    EXPECT_TRUE(dialogs->asked().empty());
    ASSERT_GE(e.Count(), 10);
    int pictures = 0;
    // Emote numbers run from 1 up to and including Count.
    for (long i = 1; i <= e.Count(); ++i) {
        SCOPED_TRACE(e.GetItemEmoteName(i).toStdString());
        EXPECT_FALSE(e.GetItemEmoteGraphic(i).isEmpty());
        // Emotes made of plain text or text files are done after the check for an empty
        // replacement; the rest of the loop is for pictures from RTF files.
        if (!e.GetItemEmoteFileName(i).trimmed().toUpper().endsWith(u"RTF"))
            continue;
        ++pictures;
        QTextDocument doc;
        veld::rtf::SetDocumentRtf(doc, e.GetItemEmoteGraphic(i));
        // The document must show one embedded object and nothing else, so stray text left over
        // from the RTF file would fail here.
        EXPECT_EQ(veld::rtf::BoxText(doc), QStringLiteral(u"\uFFFC"));
    }
    // Without a minimum the picture checks would also pass if no record named an RTF file.
    EXPECT_GE(pictures, 4);
}

} // namespace
