/*
 * Tests the dialog helpers in GlobalFunctions with the user's answers queued beforehand. A test
 * queues answers, calls the helper, then reads asked() to see which dialogs were requested and
 * with what text, buttons and path. The picture tests instead write small one-colour bitmaps to
 * disk and tell from a pixel's colour which file was loaded.
 */
#include "core/dialogutils.h"
#include "platform/dialogs.h"
#include "programfolder.h"

#include <QFile>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

class GetFileTest : public ProgramFolder {
protected:
    veld::ScopedScriptedDialogs dialogs;
    const QString filter = QStringLiteral("BitMaps (*.BMP)|*.BMP|All Files (*.*)|*.*");
};

// The second argument chooses between open and save, the last one turns on the restriction.
// Without it, a pick from a folder other than the default's comes back whole.
TEST_F(GetFileTest, UnrestrictedAnswersTheFullPath) {
    dialogs->QueueFile(QStringLiteral("/elsewhere/map.bmp"));
    EXPECT_EQ(GlobalFunctions::GetFile(QStringLiteral("/maps/default.bmp"), false, filter, false),
              QStringLiteral("/elsewhere/map.bmp"));
    ASSERT_EQ(dialogs->asked().size(), 1u);
    EXPECT_EQ(dialogs->asked()[0].kind, QStringLiteral("File"));
    EXPECT_EQ(dialogs->asked()[0].prompt, filter);
    EXPECT_EQ(dialogs->asked()[0].buttons, 0); // open, not save
}

// With the restriction on, the pick must lie in the default path's folder and comes back without
// it. A default that is only a folder works too.
TEST_F(GetFileTest, RestrictedAnswersTheBareNameInTheDefaultFolder) {
    dialogs->QueueFile(QStringLiteral("/maps/cave.bmp"));
    EXPECT_EQ(GlobalFunctions::GetFile(QStringLiteral("/maps/"), true, filter, true),
              QStringLiteral("cave.bmp"));
    EXPECT_EQ(dialogs->asked()[0].buttons, 1); // save
}

TEST_F(GetFileTest, RestrictedRefusesOtherFoldersUntilOneFitsOrCancel) {
    struct Case {
        QString firstPick;
    };
    // The wrong picks are another folder, a subfolder of the right one, and the right folder in
    // different letter case, so the comparison must be exact, case included.
    for (const QString& wrong :
         {QStringLiteral("/other/cave.bmp"), QStringLiteral("/maps/sub/cave.bmp"),
          QStringLiteral("/Maps/cave.bmp")}) {
        // A script for each pass keeps the asked() counts separate. Its queue follows the retry in
        // GetFile: a refused pick, OK on the error message, then a pick that fits, three requests
        // in all.
        veld::ScopedScriptedDialogs script;
        script->QueueFile(wrong);
        script->QueueMsgBox(veld::vbOK);
        script->QueueFile(QStringLiteral("/maps/cave.bmp"));
        EXPECT_EQ(GlobalFunctions::GetFile(QStringLiteral("/maps/old.bmp"), false, filter, true),
                  QStringLiteral("cave.bmp"))
            << wrong.toStdString();
        ASSERT_EQ(script->asked().size(), 3u);
        EXPECT_EQ(script->asked()[1].kind, QStringLiteral("MsgBox"));
        EXPECT_EQ(script->asked()[1].prompt,
                  QStringLiteral("Only files in the selected directory can be choosen"));
        EXPECT_EQ(script->asked()[1].title, QStringLiteral("File Error"));
        EXPECT_EQ(script->asked()[1].buttons, veld::vbCritical);
    }
}

TEST_F(GetFileTest, CancelAnswersEmptyInBothModes) {
    for (const bool restricted : {false, true}) {
        veld::ScopedScriptedDialogs script;
        // An empty optional stands for Cancel. The single request checked below shows that
        // restricted mode neither reports an error nor asks again.
        script->QueueFile(std::nullopt);
        EXPECT_EQ(GlobalFunctions::GetFile(QStringLiteral("/maps/"), false, filter, restricted),
                  QString());
        EXPECT_EQ(script->asked().size(), 1u);
    }
}

class ValidateTxtNumTest : public ProgramFolder {
protected:
    veld::ScopedScriptedDialogs dialogs;
};

// A valid number stays exactly as typed, so " -3.5 " keeps its spaces. Empty or non-numeric text
// becomes 0 whether or not showMessage is set; the flag only decides if the user is told.
TEST_F(ValidateTxtNumTest, NumbersPassOthersBecomeZero) {
    struct Case {
        QString text;
        bool showMessage;
        bool valid;
        QString after;
        int messages;
    };
    const Case cases[] = {
        {QStringLiteral("12"), true, true, QStringLiteral("12"), 0},
        {QStringLiteral(" -3.5 "), true, true, QStringLiteral(" -3.5 "), 0},
        {QString(), true, false, QStringLiteral("0"), 1},
        {QStringLiteral("abc"), true, false, QStringLiteral("0"), 1},
        {QStringLiteral("abc"), false, false, QStringLiteral("0"), 0},
    };
    for (const Case& c : cases) {
        veld::ScopedScriptedDialogs script;
        QLineEdit edit(c.text);
        int changed = 0;
        // Connected after the edit has its initial text, so only changes made by ValidateTxtNum
        // are counted.
        QObject::connect(&edit, &QLineEdit::textChanged, [&] { ++changed; });
        EXPECT_EQ(GlobalFunctions::ValidateTxtNum(&edit, c.showMessage), c.valid)
            << c.text.toStdString();
        EXPECT_EQ(edit.text(), c.after);
        EXPECT_EQ(changed, c.valid ? 0 : 1); // the change event follows a reset
        ASSERT_EQ(static_cast<int>(script->asked().size()), c.messages);
        if (c.messages) {
            EXPECT_EQ(script->asked()[0].prompt,
                      QStringLiteral("I'm sorry this field can only contain a number."));
            EXPECT_EQ(script->asked()[0].buttons, veld::vbInformation);
            EXPECT_EQ(script->asked()[0].title, QString());
        }
    }
}

class LoadAPictureTest : public ProgramFolder {
protected:
    void SetUp() override {
        ProgramFolder::SetUp();
        // QImage::save does not create missing folders, so this one must exist before a test
        // writes a picture there.
        QDir().mkpath(g_sPortraitsPath);
    }
    // A failed ASSERT_TRUE leaves only this helper; the calling test carries on without the file.
    static void WriteImage(const QString& path, Qt::GlobalColor color) {
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(color);
        ASSERT_TRUE(image.save(path, "BMP"));
    }
    void WriteNotFoundPicture() {
        WriteImage(g_sGraphicsPath + QStringLiteral("PictureNotFoundPicture.bmp"), Qt::red);
    }
};

// On a file system that tells letter case apart, this passes only if the loader matches Elf.bmp to
// ELF.BMP itself.
TEST_F(LoadAPictureTest, LoadsAnExistingFileWhateverItsLetterCase) {
    WriteImage(g_sPortraitsPath + QStringLiteral("Elf.bmp"), Qt::green);
    const QImage picture =
        GlobalFunctions::LoadAPicture(g_sPortraitsPath, QStringLiteral("ELF.BMP"), true);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.pixelColor(0, 0), QColor(Qt::green));
}

// The fallback wanted but not on disk gives a null image, wanted and present gives the red one,
// present but not wanted gives null again. None of these counts as a handled error.
TEST_F(LoadAPictureTest, MissingFileFallsBackOnlyWhenAskedAndPresent) {
    const QString missing = QStringLiteral("missing.bmp");
    EXPECT_TRUE(GlobalFunctions::LoadAPicture(g_sPortraitsPath, missing, true).isNull());
    WriteNotFoundPicture();
    const QImage fallback = GlobalFunctions::LoadAPicture(g_sPortraitsPath, missing, true);
    ASSERT_FALSE(fallback.isNull());
    EXPECT_EQ(fallback.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_TRUE(GlobalFunctions::LoadAPicture(g_sPortraitsPath, missing, false).isNull());
    EXPECT_EQ(TeskErrorHandler::HandledCount(), 0);
}

// The fallback is on disk here, so a null result shows that a blank name means no picture, not a
// missing one.
TEST_F(LoadAPictureTest, BlankNameGivesAnEmptyPictureEvenWithTheFallback) {
    WriteNotFoundPicture();
    EXPECT_TRUE(
        GlobalFunctions::LoadAPicture(g_sPortraitsPath, QStringLiteral("   "), true).isNull());
    EXPECT_TRUE(GlobalFunctions::LoadAPicture(g_sPortraitsPath, QString(), true).isNull());
}

TEST_F(LoadAPictureTest, NamesFromOutsideStayInsideTheFolder) {
    // A picture beside the portraits folder must not be reachable by "../".
    WriteImage(g_sGraphicsPath + QStringLiteral("secret.bmp"), Qt::blue);
    // Without the fallback the result would be null, with no pixel to compare. Blue would mean the
    // lookup had left the folder.
    WriteNotFoundPicture();
    const QImage picture =
        GlobalFunctions::LoadAPicture(g_sPortraitsPath, QStringLiteral("../secret.bmp"), true);
    EXPECT_EQ(picture.pixelColor(0, 0), QColor(Qt::red)); // not found inside: the fallback
}

TEST_F(LoadAPictureTest, AFileThatIsNoPictureIsAnErrorAndGivesNoPicture) {
    QFile file(g_sPortraitsPath + QStringLiteral("notes.bmp"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is not a picture");
    file.close();
    EXPECT_TRUE(GlobalFunctions::LoadAPicture(g_sPortraitsPath, QStringLiteral("notes.bmp"), true)
                    .isNull());
    // Unlike a missing file, one that exists but cannot be decoded is counted by the error handler
    // and logged in Error.OUT.
    EXPECT_EQ(TeskErrorHandler::HandledCount(), 1);
    EXPECT_TRUE(read(QStringLiteral("Error.OUT"))
                    .contains(QStringLiteral("GlobalFunctions.LoadAPicture.Invalid picture")));
}

class FontDialogTest : public ProgramFolder {
protected:
    veld::ScopedScriptedDialogs dialogs;
};

// The starting font is underlined and the picked one is not, which shows that effects are cleared
// as well as set. The font is changed in place.
TEST_F(FontDialogTest, TakesFaceSizeBoldItalicAndTheEffects) {
    QFont font(QStringLiteral("Courier New"), 10);
    font.setUnderline(true);
    QFont picked(QStringLiteral("Times New Roman"), 14);
    picked.setBold(true);
    picked.setItalic(true);
    picked.setStrikeOut(true);
    dialogs->QueueFont(veld::FontChoice{picked});
    GlobalFunctions::ComDlgForNewFont(font);
    EXPECT_EQ(font.family(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(font.pointSizeF(), 14.0);
    EXPECT_TRUE(font.bold());
    EXPECT_TRUE(font.italic());
    EXPECT_FALSE(font.underline()) << "the user took the underline away";
    EXPECT_TRUE(font.strikeOut());
    ASSERT_EQ(dialogs->asked().size(), 1u);
    EXPECT_EQ(dialogs->asked()[0].prompt, QStringLiteral("Courier New")); // shown with the font
}

TEST_F(FontDialogTest, CancelLeavesTheFontUnchanged) {
    QFont font(QStringLiteral("Courier New"), 10);
    font.setBold(true);
    const QFont before = font;
    dialogs->QueueFont(std::nullopt);
    GlobalFunctions::ComDlgForNewFont(font);
    EXPECT_EQ(font, before);
}

} // namespace

namespace {

// A file saved under a bare name (a received file) starts where the user keeps
// files, not in the program folder; a name in a folder starts in that folder.
TEST_F(GetFileTest, ABareNameToSaveStartsInTheUsersFolder) {
    // Both dialogs are cancelled because only the starting path each one was given matters.
    dialogs->QueueFile(std::nullopt);
    GlobalFunctions::GetFile(QStringLiteral("Tavern.txt"), true, filter, false);
    dialogs->QueueFile(std::nullopt);
    GlobalFunctions::GetFile(QStringLiteral("/maps/cave.bmp"), true, filter, false);
    ASSERT_EQ(dialogs->asked().size(), 2u);
    EXPECT_EQ(dialogs->asked()[0].path,
              GlobalFunctions::UserFilesFolder() + QStringLiteral("/Tavern.txt"));
    // The check above compares with UserFilesFolder() itself, so it would still pass if that
    // folder lay inside the program folder.
    EXPECT_FALSE(GlobalFunctions::UserFilesFolder().startsWith(g_sAppPath));
    EXPECT_TRUE(dialogs->asked()[1].path.startsWith(QStringLiteral("/maps")));
}

} // namespace
