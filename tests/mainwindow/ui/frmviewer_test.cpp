// The log viewer offscreen: an older text log turned into rich text, our daily
// log, the version notes, a picture, and Save As RTF with its proposed name.
#include "core/globals.h"
#include "emotes_macros/clsemotes.h"
#include "mainwindow/ui/frmviewer.h"
#include "platform/dialogs.h"
#include "platform/richtext/conversationlog.h"
#include "platform/richtext/makertf.h"
#include "platform/richtext/rtfreader.h"
#include "platform/widgets/teskrichtextbox.h"
#include "platform/widgets/unloadform.h"
#include "tests/core/programfolder.h"
#include "tests/support/clippedtext.h"

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Writes logs, notes or a picture into the program folder, loads them into the one viewer window,
// and compares the paragraphs, pictures and buttons it shows. The Save As RTF button is the thread
// between the tests: a loaded log reveals it, the version notes alone do not, and the name it
// proposes comes from the log loaded last. Failed loads are seen in the error trap's count, since
// they do not reach the test as exceptions. The viewer is held by a QPointer because Done may
// delete it.
class Viewer : public ProgramFolder {
protected:
    void SetUp() override {
        ProgramFolder::SetUp();
        // writeBytes() opens files in this folder, and opening a file for writing does not create
        // its folder.
        QDir().mkpath(g_sLogsPath);
        viewer = frmViewer::Instance();
    }
    void TearDown() override {
        if (viewer)
            delete viewer.data();
        ProgramFolder::TearDown();
    }
    // Takes a name inside the logs folder and returns the full path. Without the Text flag the
    // bytes go out unchanged, so \r\n stays as written on every platform. The file closes when the
    // function returns, before the viewer reads it. The open is checked with EXPECT, as ASSERT
    // needs a function returning void.
    QString writeBytes(const QString& name, const QByteArray& bytes) {
        QFile file(g_sLogsPath + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    // The paragraphs the viewer shows.
    QStringList paragraphs() const {
        // toPlainText() puts a line feed between paragraphs, so the split gives one entry for
        // each, empty ones included.
        return viewer->rtbLog->document()->toPlainText().split(u'\n');
    }

    veld::ScopedScriptedDialogs dialogs;
    QPointer<frmViewer> viewer;
};

// The pictures a document shows, in order.
QList<QImage> Pictures(const QTextDocument& doc) {
    QList<QImage> out;
    // An inline picture is a text fragment with an image format, and the format's name is the key
    // under which the document keeps the image. Walking blocks and fragments in turn keeps the
    // order on screen.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (const QTextCharFormat f = it.fragment().charFormat(); f.isImageFormat())
                out << doc.resource(QTextDocument::ImageResource, QUrl(f.toImageFormat().name()))
                           .value<QImage>();
    return out;
}

TEST_F(Viewer, ALegacyTextLogBecomesRichTextWithAParagraphPerColonLine) {
    // Only a line with a colon begins a paragraph. "there" has none, so it is joined to the line
    // before with nothing between, giving "hellothere".
    const QString log = writeBytes(QStringLiteral("2004-05-01_Veldmoran.VM1"),
                                   "Ann: hello\r\nthere\r\nBob: {\\b hi}\r\n");
    viewer->LoadInLogFile(log);

    EXPECT_TRUE(viewer->isVisible());
    EXPECT_TRUE(viewer->rtbLog->isVisible());
    EXPECT_TRUE(viewer->cmdSaveAsRTF->isVisible());
    // The blank before each paragraph mark stays with the paragraph it ends.
    EXPECT_EQ(paragraphs(), (QStringList{" ", "Ann: hellothere ", "Bob: hi"}))
        << "the first colon line begins with an empty paragraph; braces act as rich text";
    // The first "hi" in the text is the one inside the braces, as neither "hello" nor "there"
    // contains it.
    const QTextCursor bold = viewer->rtbLog->document()->find(QStringLiteral("hi"));
    ASSERT_FALSE(bold.isNull());
    EXPECT_EQ(bold.charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(TeskErrorHandler::HandledCount(), 0);
}

TEST_F(Viewer, AnEmptyFileShowsAnEmptyDocumentAndTheSaveButton) {
    viewer->LoadInLogFile(writeBytes(QStringLiteral("empty.VM1"), QByteArray()));
    EXPECT_TRUE(viewer->rtbLog->Text().isEmpty());
    EXPECT_TRUE(viewer->cmdSaveAsRTF->isVisible());
}

TEST_F(Viewer, OurDailyLogLoadsThroughTheBoxAndReportsItsProgress) {
    // The name ends in VM2 and the content is appended one RTF message at a time, so this covers
    // the format the program itself writes.
    const QString log = g_sLogsPath + QStringLiteral("2026-12-17_Veldmoran.VM2");
    ASSERT_TRUE(veld::ConversationLog::Append(
        log, TeskUtility::MakeRTF(QStringLiteral("Ann: first"), 0, QFont())));
    ASSERT_TRUE(veld::ConversationLog::Append(
        log, TeskUtility::MakeRTF(QStringLiteral("Bob: second"), 0, QFont())));
    viewer->LoadInLogFile(log);
    EXPECT_TRUE(viewer->rtbLog->Text().contains(QStringLiteral("Ann: first")));
    EXPECT_TRUE(viewer->rtbLog->Text().contains(QStringLiteral("Bob: second")));
    // The progress label keeps its last text after loading, so the final percentage can still be
    // read.
    EXPECT_EQ(viewer->lblComplete->text(), QStringLiteral("Loading... (100%)"));
    EXPECT_TRUE(viewer->cmdSaveAsRTF->isVisible());
}

TEST_F(Viewer, ALineWithEmotePicturesReadsBackAsTheBoxShowedIt) {
    // The shipped emotes: each picture's RTF breaks its lines right after control words.
    const clsEmotes emotes(QStringLiteral(VELD_SOURCE_APPDATA),
                           QStringLiteral(VELD_SOURCE_APPDATA "Graphics/Emotes/"));
    const QString log = g_sLogsPath + QStringLiteral("2026-12-17_Veldmoran.VM2");
    TeskRichTextBox shown;
    // The log is set before the first message, so the box writes down each line as it shows it,
    // and the viewer can be compared with the box.
    shown.SetLogFile(log);
    for (const QString& line :
         {QStringLiteral("waves :) and grins :D"), QStringLiteral("bye ;)")}) {
        shown.AddTextMessage(QStringLiteral("Kara: "), 0, QFont(), false);
        shown.AppendRTF(emotes.ConvertEmotes(TeskUtility::MakeRTF(line, 0, QFont())));
    }
    // Two pictures from the first line and one from the second. Without this check, emotes left as
    // plain text would make both sides equal with no pictures at all.
    ASSERT_EQ(Pictures(*shown.document()).size(), 3);

    viewer->LoadInLogFile(log);
    EXPECT_EQ(viewer->rtbLog->document()->toPlainText(), shown.document()->toPlainText());
    // QImage compares contents, so the pictures must match in their pixels as well as in number
    // and order.
    EXPECT_EQ(Pictures(*viewer->rtbLog->document()), Pictures(*shown.document()));
    EXPECT_EQ(TeskErrorHandler::HandledCount(), 0);
}

TEST_F(Viewer, AMissingLogEndsInTheTrapAndLeavesTheWindowOpen) {
    viewer->LoadInLogFile(g_sLogsPath + QStringLiteral("gone.VM2"));
    // The count of one shows that the load failed inside the trap. The save button stays hidden,
    // as there is no log to save.
    EXPECT_EQ(TeskErrorHandler::HandledCount(), 1);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_FALSE(viewer->cmdSaveAsRTF->isVisible());
}

TEST_F(Viewer, SaveAsRtfProposesTheLogsNameAndWritesAFileOurReaderReadsBack) {
    const QString log =
        writeBytes(QStringLiteral("2004-05-01_Veldmoran.VM2"), "Ann: hello\r\nBob: bye\r\n");
    // Despite its VM2 name this log holds plain text, and its lines are still shown and saved.
    viewer->LoadInLogFile(log);
    const QString target = g_sLogsPath + QStringLiteral("2004-05-01_Veldmoran.RTF");
    dialogs->QueueFile(target);
    viewer->cmdSaveAsRTF->click();

    // One answer was queued but two dialogs are recorded: the file dialog and then the message
    // that the file was saved.
    ASSERT_EQ(dialogs->asked().size(), 2u);
    const auto& asked = dialogs->asked()[0];
    EXPECT_EQ(asked.kind, QStringLiteral("File"));
    EXPECT_EQ(asked.path, target) << "the log's name with RTF, in its folder";
    EXPECT_EQ(asked.prompt, QStringLiteral("Rich Text File (*.RTF)|*.RTF|All Files (*.*)|*.*"));
    // The same field is 0 for the open dialog of the log menu.
    EXPECT_EQ(asked.buttons, 1) << "a save dialog";
    EXPECT_EQ(dialogs->asked()[1].prompt,
              QStringLiteral("Log File Saved As '") + target + QStringLiteral("'"));
    EXPECT_EQ(dialogs->asked()[1].title, QStringLiteral("File Saved"));
    EXPECT_EQ(dialogs->asked()[1].buttons, veld::vbInformation);

    QTextDocument back;
    // The file is read back through the RTF reader and compared as text, so the test does not
    // depend on how the RTF is laid out.
    ASSERT_TRUE(veld::rtf::SetDocumentRtf(back, veld::ReadTextFile(target)));
    EXPECT_EQ(back.toPlainText(), viewer->rtbLog->document()->toPlainText());
    EXPECT_TRUE(back.toPlainText().contains(QStringLiteral("Bob: bye")));
}

TEST_F(Viewer, ACancelledSaveWritesNothingAndSaysNothing) {
    viewer->LoadInLogFile(writeBytes(QStringLiteral("a.VM1"), "A: b\r\n"));
    dialogs->QueueFile(std::nullopt);
    viewer->cmdSaveAsRTF->click();
    // Only the file dialog was asked; a message about a saved file would make it two.
    EXPECT_EQ(dialogs->asked().size(), 1u);
    EXPECT_FALSE(QFile::exists(g_sLogsPath + QStringLiteral("a.RTF")));
}

TEST_F(Viewer, TheVersionNotesShowWithoutTheSaveButtonUntilALogIsShown) {
    write(QStringLiteral("VerChg.txt"), QStringLiteral("What changed in 4.0.18."));
    viewer->LoadInVersionChangesFile();
    EXPECT_TRUE(viewer->rtbLog->isVisible());
    EXPECT_EQ(viewer->rtbLog->Text(), QStringLiteral("What changed in 4.0.18."));
    EXPECT_FALSE(viewer->cmdSaveAsRTF->isVisible());
    EXPECT_EQ(veldtest::ClippedTexts(viewer), QStringList{});

    // Loading a log reveals the button, and going back to the notes does not hide it again.
    viewer->LoadInLogFile(writeBytes(QStringLiteral("b.VM2"), "A: b\r\n"));
    viewer->LoadInVersionChangesFile();
    EXPECT_TRUE(viewer->cmdSaveAsRTF->isVisible()) << "once shown it stays";
    dialogs->QueueFile(g_sLogsPath + QStringLiteral("b.RTF"));
    viewer->cmdSaveAsRTF->click();
    // The proposed name still comes from b.VM2, though the box now shows the notes. What is
    // written is the text on show, as the next check finds.
    EXPECT_EQ(dialogs->asked()[0].path, g_sLogsPath + QStringLiteral("b.RTF"));
    EXPECT_TRUE(veld::ReadTextFile(g_sLogsPath + QStringLiteral("b.RTF"))
                    .contains(QStringLiteral("What changed")));
}

TEST_F(Viewer, APictureSizesTheWindowToItself) {
    QImage picture(200, 120, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString file = g_sAppPath + QStringLiteral("pic.png");
    ASSERT_TRUE(picture.save(file));
    viewer->LoadInPictureFile(file);
    EXPECT_TRUE(viewer->picToShow->isVisible());
    EXPECT_EQ(viewer->picToShow->size(), QSize(200, 120));
    // The window is the picture plus a fixed surround of 22 by 74, here 222 by 194.
    EXPECT_EQ(viewer->size(), QSize(200 + 22, 120 + 74));
    EXPECT_FALSE(viewer->rtbLog->isVisible());
}

TEST_F(Viewer, DoneUnloadsTheWindow) {
    viewer->LoadInVersionChangesFile();
    viewer->cmdDone->click();
    // Either outcome of Done counts, a deleted window or a hidden one.
    EXPECT_TRUE(viewer.isNull() || !viewer->isVisible());
}

} // namespace
