/*
 * Drives the rich text box through its own interface: selections by position, formats, RTF in and
 * out, appended messages, mouse and keyboard signals, and the conversation log. Most tests fill
 * the box, set SelStart and then SelLength, and read the text or format of that selection back.
 * The log tests write through one or more boxes and read the file with a separate viewer, so what
 * they compare has been through the file.
 */
#include "platform/colors.h"
#include "platform/richtext/conversationlog.h"
#include "platform/richtext/makertf.h"
#include "platform/widgets/teskrichtextbox.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <gtest/gtest.h>

#include "tests/support/qtprinters.h"

namespace {

// The box has a fixed size and font, so tests that click or build RTF from box.font() do not
// depend on the defaults of the platform.
class RichTextBoxTest : public ::testing::Test {
protected:
    RichTextBoxTest() {
        box.resize(400, 300);
        box.SetFont(QFont(QStringLiteral("Times New Roman"), 10));
    }
    TeskRichTextBox box;
};

// Qt's document counts a line break as one position, the box as two. In "ab", CR, LF, "cd" the c
// is therefore at 4, and a length of 4 from there takes "cd" with its CR LF. A start beyond the
// text is cut to its length, so 999 becomes 10.
TEST_F(RichTextBoxTest, PositionsCountLineBreaksAsCrLf) {
    box.SetText(QStringLiteral("ab\r\ncd\r\nef"));
    EXPECT_EQ(box.Text(), QStringLiteral("ab\r\ncd\r\nef"));
    box.SetSelStart(4);
    box.SetSelLength(4); // "cd" CR LF
    EXPECT_EQ(box.SelText(), QStringLiteral("cd\r\n"));
    EXPECT_EQ(box.SelStart(), 4);
    EXPECT_EQ(box.SelLength(), 4);
    box.SetSelStart(static_cast<int>(box.Text().size()));
    EXPECT_EQ(box.SelStart(), box.Text().size());
    box.SetSelStart(999);
    EXPECT_EQ(box.SelStart(), box.Text().size());
}

// The getters return an optional that is empty when the selection holds more than one value. RTF
// gives font sizes in half points, so \fs20 is 10 and \fs28 is 14. Colours are numbers with red in
// the lowest byte, so pure red is 255.
TEST_F(RichTextBoxTest, SelFormatsAnswerMixedAsEmpty) {
    box.SetTextRTF(QStringLiteral(
        "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}{\\colortbl ;\\red255\\green0\\blue0;}"
        "\\f0\\fs20 plain {\\b\\i\\ul\\strike\\cf1\\f1\\fs28 fancy}}"));
    box.SetSelStart(0);
    box.SetSelLength(5); // "plain"
    EXPECT_EQ(box.SelBold(), false);
    EXPECT_EQ(box.SelColor(), 0L);
    EXPECT_EQ(box.SelFontName(), QStringLiteral("Arial"));
    EXPECT_EQ(box.SelFontSize(), 10.0);
    box.SetSelStart(6);
    box.SetSelLength(5); // "fancy"
    EXPECT_EQ(box.SelBold(), true);
    EXPECT_EQ(box.SelItalic(), true);
    EXPECT_EQ(box.SelUnderline(), true);
    EXPECT_EQ(box.SelStrikeThru(), true);
    EXPECT_EQ(box.SelColor(), 255L);
    EXPECT_EQ(box.SelFontName(), QStringLiteral("Courier New"));
    EXPECT_EQ(box.SelFontSize(), 14.0);
    // The whole text spans both runs, which differ in all seven properties, so no getter has a
    // single answer.
    box.SetSelStart(0);
    box.SetSelLength(static_cast<int>(box.Text().size()));
    EXPECT_FALSE(box.SelBold().has_value());
    EXPECT_FALSE(box.SelItalic().has_value());
    EXPECT_FALSE(box.SelUnderline().has_value());
    EXPECT_FALSE(box.SelStrikeThru().has_value());
    EXPECT_FALSE(box.SelColor().has_value());
    EXPECT_FALSE(box.SelFontName().has_value());
    EXPECT_FALSE(box.SelFontSize().has_value());
}

// The count runs on through the test. Four format changes leave it at 0; then the replaced
// selection, the typed key, the emptied text, the new RTF and the appended RTF add one each, which
// makes 5. Setting the text the box already has adds nothing.
TEST_F(RichTextBoxTest, FormattingRaisesNoChangeButTextEditsDo) {
    box.SetText(QStringLiteral("hello world"));
    QSignalSpy change(&box, &TeskRichTextBox::Change);
    box.SetSelStart(0);
    box.SetSelLength(5);
    box.SetSelBold(true);
    box.SetSelColor(255);
    box.SetSelFontSize(20);
    box.SetSelFontName(QStringLiteral("Courier New"));
    EXPECT_EQ(change.count(), 0);
    EXPECT_EQ(box.SelBold(), true);
    box.SetSelText(QStringLiteral("howdy"));
    EXPECT_EQ(change.count(), 1);
    EXPECT_EQ(box.Text(), QStringLiteral("howdy world"));
    box.setFocus();
    QTest::keyClick(&box, Qt::Key_X);
    EXPECT_EQ(change.count(), 2);
    box.SetText(QString());
    EXPECT_EQ(change.count(), 3);
    box.SetTextRTF(TeskUtility::MakeRTF(QStringLiteral("new"), 0, box.font()));
    EXPECT_EQ(change.count(), 4);
    box.AppendRTF(TeskUtility::MakeRTF(QStringLiteral("more"), 0, box.font()));
    EXPECT_EQ(change.count(), 5);
    box.SetText(box.Text()); // the same text again is no change
    EXPECT_EQ(change.count(), 5);
}

// If a colour change raised Change, this handler would call itself again without end. Three typed
// letters must give exactly three calls.
TEST_F(RichTextBoxTest, ChangeHandlerMayRecolourWithoutRaisingChangeAgain) {
    int changes = 0;
    QObject::connect(&box, &TeskRichTextBox::Change, [&] {
        ++changes;
        if (box.SelStart() > 0) { // as the chat room's input box colours what is typed
            box.SetSelStart(box.SelStart() - 1);
            box.SetSelLength(1);
            box.SetSelColor(255);
            // SelStart is now the start of the coloured letter, so one more puts the caret behind
            // it again. Without this and the zero length, the next typed letter would replace the
            // selected one.
            box.SetSelStart(box.SelStart() + 1);
            box.SetSelLength(0);
        }
    });
    box.setFocus();
    QTest::keyClicks(&box, QStringLiteral("abc"));
    EXPECT_EQ(changes, 3);
    box.SetSelStart(0);
    box.SetSelLength(3);
    EXPECT_EQ(box.SelColor(), 255L);
}

// With nothing selected, a format is kept at the caret and taken on by the text typed next. 65280
// is pure green, the middle byte of the colour number.
TEST_F(RichTextBoxTest, FormatWithoutSelectionAppliesToTypedText) {
    box.SetText(QString());
    box.SetSelBold(true);
    box.SetSelColor(65280);
    box.setFocus();
    QTest::keyClicks(&box, QStringLiteral("go"));
    box.SetSelStart(0);
    box.SetSelLength(2);
    EXPECT_EQ(box.SelBold(), true);
    EXPECT_EQ(box.SelColor(), 65280L);
}

// The last argument of AddTextMessage says whether the line is ended; by default it is. The name
// is added with false so that the RTF follows on the same line, and AppendRTF then ends that line
// itself.
TEST_F(RichTextBoxTest, AddTextMessageAndAppendRtfBuildLines) {
    const QFont name(QStringLiteral("Arial"), 8);
    box.AddTextMessage(QStringLiteral("Bob: "), 255, name, false);
    box.AppendRTF(TeskUtility::MakeRTF(QStringLiteral("hello"), 0, box.font()));
    box.AddTextMessage(QStringLiteral("<Player Ann Has Joined Veldmoran>"), 0);
    EXPECT_EQ(box.Text(), QStringLiteral("Bob: hello\r\n<Player Ann Has Joined Veldmoran>\r\n"));
    box.SetSelStart(0);
    box.SetSelLength(3);
    EXPECT_EQ(box.SelColor(), 255L);
    EXPECT_EQ(box.SelFontName(), QStringLiteral("Arial"));
}

// Appended text goes to the end wherever the caret stands and whatever is
// selected; the selection stays where it was.
TEST_F(RichTextBoxTest, AppendedTextGoesToTheEndWhereverTheCaretIs) {
    // The first message ends its line, the second leaves its line open. The next two texts
    // therefore join "second", and AppendRTF closes the line, while the selection of "rst" at 2
    // stays untouched.
    box.AddTextMessage(QStringLiteral("first line"), 0);
    box.AddTextMessage(QStringLiteral("second"), 0, std::nullopt, false);
    box.SetSelStart(2);
    box.SetSelLength(3);
    box.AddTextMessage(QStringLiteral(" and more"), 255, std::nullopt, false);
    box.AppendRTF(TeskUtility::MakeRTF(QStringLiteral("last"), 0, box.font()));
    EXPECT_EQ(box.Text(), QStringLiteral("first line\r\nsecond and morelast\r\n"));
    EXPECT_EQ(box.SelStart(), 2);
    EXPECT_EQ(box.SelText(), QStringLiteral("rst"));
}

// A text added in a font and colour.
struct Styled {
    const char* text;
    long color;
    QFont font;
};

// Each text keeps the font and colour it was given, whatever came before it:
// the same again, another, and the first again.
TEST_F(RichTextBoxTest, AddTextMessageKeepsEachTextsFontAndColour) {
    const QFont arial(QStringLiteral("Arial"), 8);
    const QFont courier(QStringLiteral("Courier New"), 12);
    // The steps from one case to the next are: same format, new colour, new font, and back to the
    // first. A format carried over from the text before would show in one of them.
    const Styled cases[] = {{"a", 255, arial},
                            {"b", 255, arial},
                            {"c", 65280, arial},
                            {"d", 65280, courier},
                            {"e", 255, arial}};
    for (const Styled& c : cases)
        box.AddTextMessage(QString::fromLatin1(c.text), c.color, c.font, false);
    ASSERT_EQ(box.Text(), QStringLiteral("abcde"));
    // No line ends were added, so the letter at position i belongs to case i.
    for (int i = 0; i < 5; ++i) {
        box.SetSelStart(i);
        box.SetSelLength(1);
        EXPECT_EQ(box.SelColor(), cases[i].color) << i;
        EXPECT_EQ(box.SelFontName(), cases[i].font.family()) << i;
        EXPECT_EQ(box.SelFontSize(), cases[i].font.pointSizeF()) << i;
    }
}

TEST_F(RichTextBoxTest, TextRtfRoundTripAndSelRtfInsertsAtCaret) {
    box.SetTextRTF(TeskUtility::MakeRTF(QStringLiteral("one two"), 255, box.font()));
    EXPECT_EQ(box.Text(), QStringLiteral("one two"));
    TeskRichTextBox other;
    other.SetTextRTF(box.TextRTF());
    EXPECT_EQ(other.Text(), QStringLiteral("one two"));
    box.SetSelStart(4);
    box.SetSelLength(3);
    other.SetSelStart(0);
    // The selected "two" is inserted at the caret, ahead of the text already there, and brings its
    // colour along.
    other.SetSelRTF(box.SelRTF());
    EXPECT_EQ(other.Text(), QStringLiteral("twoone two"));
    other.SetSelStart(0);
    other.SetSelLength(3);
    EXPECT_EQ(other.SelColor(), 255L);
    // Plain text given as RTF shows as text.
    other.SetTextRTF(QStringLiteral("just text"));
    EXPECT_EQ(other.Text(), QStringLiteral("just text"));
    // A text ending in an empty line keeps it, however often it goes round.
    box.SetText(QStringLiteral("last line\r\n"));
    // Several rounds are made because a line end lost or added in one conversion would add up and
    // show in the final text.
    for (int cycle = 0; cycle < 3; ++cycle) {
        other.SetTextRTF(box.TextRTF());
        box.SetTextRTF(other.TextRTF());
    }
    EXPECT_EQ(box.Text(), QStringLiteral("last line\r\n"));
}

TEST_F(RichTextBoxTest, RemoveMessageAndSetProperties) {
    for (const char* line : {" 1.)  Ann", " 2.)  Bob", " 3.)  Cy"})
        box.AddTextMessage(QString::fromLatin1(line), 0);
    // The whole line that contains the text goes, together with its line end. A text that is not
    // found leaves the box as it was.
    box.RemoveMessage(QStringLiteral("Bob"), true);
    EXPECT_EQ(box.Text(), QStringLiteral(" 1.)  Ann\r\n 3.)  Cy\r\n"));
    box.RemoveMessage(QStringLiteral("Nobody"), true);
    EXPECT_EQ(box.Text(), QStringLiteral(" 1.)  Ann\r\n 3.)  Cy\r\n"));
    box.SetProperties(QStringLiteral("Cy"), 255, true);
    // Text() writes line breaks as CR LF and positions count them as two, so an index found in the
    // text can be used as SelStart directly.
    box.SetSelStart(static_cast<int>(box.Text().indexOf(QStringLiteral("Cy"))));
    box.SetSelLength(2);
    EXPECT_EQ(box.SelColor(), 255L);
    EXPECT_EQ(box.SelBold(), true);
    // SetProperties must format the found text alone, so the start of the first line is still not
    // bold.
    box.SetSelStart(0);
    box.SetSelLength(3);
    EXPECT_EQ(box.SelBold(), false);
}

TEST_F(RichTextBoxTest, SelectAtCursorTakesTheClickedLine) {
    for (const char* line : {" 1.)  Ann", " 2.)  Bob", " 3.)  Cy"})
        box.AddTextMessage(QString::fromLatin1(line), 0);
    box.show();
    QTextCursor second(box.document()->findBlockByNumber(1));
    // The caret rectangle at the start of a block is very thin, so the point is moved two pixels
    // to the right, into the text of the line.
    const QPoint where = box.cursorRect(second).center() + QPoint(2, 0);
    QSignalSpy mouseUp(&box, &TeskRichTextBox::MouseUp);
    QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, where);
    ASSERT_EQ(mouseUp.count(), 1);
    EXPECT_EQ(mouseUp.at(0).at(0).toInt(), 1);
    // Takes the text around the clicked place up to the line break on either side, without the
    // break itself.
    box.SelectAtCursor(QStringLiteral("\n"), false, true);
    EXPECT_EQ(box.SelText(), QStringLiteral(" 2.)  Bob"));
    // Shortening the selection keeps its start, so the first two characters of the line remain.
    box.SetSelLength(2);
    EXPECT_EQ(box.SelText(), QStringLiteral(" 2"));
}

TEST_F(RichTextBoxTest, KeyUpGivesWindowsKeyCodes) {
    QSignalSpy keyUp(&box, &TeskRichTextBox::KeyUp);
    box.setFocus();
    // Sends a release without a press. 114 is the Windows virtual-key code of F3, and the 1 in the
    // second argument stands for Shift.
    QTest::keyRelease(&box, Qt::Key_F3, Qt::ShiftModifier);
    ASSERT_GE(keyUp.count(), 1); // the Shift key's own release may follow
    EXPECT_EQ(keyUp.at(0).at(0).toInt(), 114);
    EXPECT_EQ(keyUp.at(0).at(1).toInt(), 1);
}

// Text added to a box with a log file also goes into that file. The second box knows nothing of
// the first one's text, so finding both lines in the viewer shows that it added to the file
// instead of replacing it. The last progress report has to be 100.
TEST_F(RichTextBoxTest, ConversationLogWrittenAndLoadedBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("2024-05-01_Veldmoran.VM2"));
    box.SetLogFile(path);
    box.AddTextMessage(QStringLiteral("Bob: "), 255, std::nullopt, false);
    box.AppendRTF(TeskUtility::MakeRTF(QStringLiteral("hi there"), 0, box.font()));
    TeskRichTextBox second; // another window of the same day
    second.SetLogFile(path);
    second.AddTextMessage(QStringLiteral("<Player Ann Has Left Veldmoran>"), 0);

    TeskRichTextBox viewer;
    EXPECT_TRUE(viewer.IsLogFile(path));
    QSignalSpy progress(&viewer, &TeskRichTextBox::LogFileLoadPercent);
    EXPECT_TRUE(viewer.LoadLogFile(path));
    EXPECT_EQ(viewer.Text(),
              QStringLiteral("Bob: hi there\r\n<Player Ann Has Left Veldmoran>\r\n"));
    ASSERT_GT(progress.count(), 0);
    EXPECT_EQ(progress.last().at(0).toInt(), 100);
    viewer.SetSelStart(0);
    viewer.SetSelLength(3);
    EXPECT_EQ(viewer.SelColor(), 255L);
}

// The daily log keeps each speaker's name in the font and colour it was shown
// in, whoever spoke before: the same name again, another name in the same
// format, the first name in other formats.
TEST_F(RichTextBoxTest, ConversationLogKeepsEachNamesFontAndColour) {
    // Each pair of calls, a name without line end and then RTF, makes one line in the log. The
    // cases repeat a format, change the name, the colour and the font in turn, and then return to
    // the first format.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("2024-05-02_Veldmoran.VM2"));
    box.SetLogFile(path);
    const QFont arial(QStringLiteral("Arial"), 8);
    const QFont courier(QStringLiteral("Courier New"), 12);
    const Styled cases[] = {{"Ann", 255, arial},   {"Ann", 255, arial},     {"Bob", 255, arial},
                            {"Ann", 65280, arial}, {"Ann", 65280, courier}, {"Bob", 255, arial}};
    for (const Styled& c : cases) {
        box.AddTextMessage(QString::fromLatin1(c.text), c.color, c.font, false);
        box.AppendRTF(TeskUtility::MakeRTF(QStringLiteral(" says"), 0, box.font()));
    }
    TeskRichTextBox viewer;
    ASSERT_TRUE(viewer.LoadLogFile(path));
    const QStringList lines = viewer.Text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Stops the test if the number of lines is wrong, since the loop below indexes them by case.
    ASSERT_EQ(lines.size(), static_cast<qsizetype>(std::size(cases)));
    int at = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(lines[static_cast<qsizetype>(i)], QString::fromLatin1(cases[i].text) + " says");
        viewer.SetSelStart(at);
        viewer.SetSelLength(1);
        EXPECT_EQ(viewer.SelColor(), cases[i].color) << i;
        EXPECT_EQ(viewer.SelFontName(), cases[i].font.family()) << i;
        EXPECT_EQ(viewer.SelFontSize(), cases[i].font.pointSizeF()) << i;
        // Moves on to the next line: its length plus two for CR LF. "Ann says" has 8 characters,
        // so the second line starts at 10.
        at += static_cast<int>(lines[static_cast<qsizetype>(i)].size()) + 2;
    }
}

// Speakers taking turns, more of them than the box keeps the log's rich text
// of, and the same texts as whole lines between them: every record in the
// log reads as the text shown, with or without its line end as shown.
TEST_F(RichTextBoxTest, ConversationLogHasEveryTextOfSpeakersTakingTurns) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("2024-05-03_Veldmoran.VM2"));
    box.SetLogFile(path);
    const QFont arial(QStringLiteral("Arial"), 8);
    QStringList expected;
    for (int i = 0; i < 300; ++i) {
        const QString name = QStringLiteral("P%1: ").arg(i * 7 % 70);
        // For every fifth number the name is first written as a line of its own, with the same
        // font and colour as the open one that follows. The 300 rounds thus give 360 expected
        // lines, and the log must not mix up the two forms.
        if (i % 5 == 0) {
            box.AddTextMessage(name, 255, arial, true);
            expected << name.trimmed();
        }
        box.AddTextMessage(name, 255, arial, false);
        box.AppendRTF(TeskUtility::MakeRTF(QStringLiteral("line %1").arg(i), 0, box.font()));
        expected << name + QStringLiteral("line %1").arg(i);
    }
    TeskRichTextBox viewer;
    ASSERT_TRUE(viewer.LoadLogFile(path));
    QStringList lines;
    // Compares block by block and skips empty ones. Trimming drops the blank after the colon in
    // lines that hold a name alone, as was done for the expected texts.
    for (QTextBlock b = viewer.document()->begin(); b.isValid(); b = b.next())
        if (!b.text().isEmpty())
            lines << b.text().trimmed();
    EXPECT_EQ(lines, expected);
}

// A saved RTF file is no conversation log but loads back as formatted text. LoadFile answers a
// missing file with false.
TEST_F(RichTextBoxTest, SaveFileAndLoadFile) {
    QTemporaryDir dir;
    box.SetTextRTF(TeskUtility::MakeRTF(QStringLiteral("saved"), 255, box.font()));
    const QString rtfPath = dir.filePath(QStringLiteral("log.RTF"));
    ASSERT_TRUE(box.SaveFile(rtfPath));
    TeskRichTextBox other;
    EXPECT_FALSE(other.IsLogFile(rtfPath));
    ASSERT_TRUE(other.LoadFile(rtfPath));
    EXPECT_EQ(other.Text(), QStringLiteral("saved"));
    const QString txtPath = dir.filePath(QStringLiteral("VerChg.txt"));
    QFile f(txtPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Braces are part of RTF's syntax, so their survival shows that a plain text file is not read
    // as RTF.
    f.write("line {1}\r\nline 2");
    f.close();
    ASSERT_TRUE(other.LoadFile(txtPath));
    EXPECT_EQ(other.Text(), QStringLiteral("line {1}\r\nline 2"));
    EXPECT_FALSE(other.LoadFile(dir.filePath(QStringLiteral("missing.txt"))));
}

// With this property set, the click itself selects the line, with no call to SelectAtCursor. The
// second line has no line end, so the selection is exactly its text.
TEST_F(RichTextBoxTest, ClickHighlightsEntireLine) {
    box.SetClickHighlightsEntireLine(true);
    box.AddTextMessage(QStringLiteral("first = one"), 0);
    box.AddTextMessage(QStringLiteral("second = two"), 0, std::nullopt, false);
    box.show();
    QSignalSpy click(&box, &TeskRichTextBox::Click);
    QTextCursor second(box.document()->findBlockByNumber(1));
    QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, box.cursorRect(second).center());
    EXPECT_EQ(click.count(), 1);
    EXPECT_EQ(box.SelText(), QStringLiteral("second = two"));
}

} // namespace
