// Every file the program replaces, each written the way its window or routine
// writes it, with the one writer made to fail at each of its steps: the old
// file stays as it was, the writer answers that it failed, and the user is
// told once, in a box naming the file and the reason. The same table runs
// again on a real, full, tiny file system where the test may mount one.
#include "battlemap/bmsetupfile.h"
#include "battlemap/clsbmshape.h"
#include "characters/clscharacter.h"
#include "characters/clsplayer.h"
#include "combatmap/clscm_map.h"
#include "core/oldmacrofile.h"
#include "core/registry.h"
#include "core/sessionglobals.h"
#include "core/settings.h"
#include "dmtools/minionfile.h"
#include "emotes_macros/clsemotes.h"
#include "emotes_macros/ui/frmeditemotes.h"
#include "network/addressbook.h"
#include "platform/dialogs.h"
#include "platform/wholefile.h"
#include "platform/widgets/teskrichtextbox.h"
#include "platform/widgets/unloadform.h"
#include "platform/writefailure.h"
#include "tests/core/programfolder.h"
#include "tests/support/ownnamespace.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <functional>

namespace {

using veld::ReplaceFault;
using veld::ReplaceStage;

// One writer: the file it replaces (in the program folder), what the file
// holds before, and the write as its caller makes it; true when the caller
// was told it worked.
struct Writer {
    const char* name;
    QString file;
    QString old;
    std::function<bool()> write;
};

class EveryWriter : public ProgramFolder {
protected:
    void SetUp() override {
        ProgramFolder::SetUp();
        veld::ForgetWriteFailuresForTests();
        g_colPlayers.Clear();
        auto me = std::make_shared<clsPlayer>();
        me->nNumber = g_nMyPlayerNumber = 1;
        me->sName = QStringLiteral("Ann");
        GlobalFunctions::AddPlayerToCollection(me);
        g_colMinions.Clear();
        auto minion = std::make_shared<clsCharacter>();
        minion->sGUID = QStringLiteral("<MINION:1>");
        minion->sName = QStringLiteral("Orc");
        g_colMinions.Add(minion, u'#' + minion->sGUID);
        QDir().mkpath(g_sEmotesPath);
        write(QStringLiteral("Emotes.ini"), QStringLiteral("\"lol\",\"laughs\",\"Laugh\"\r\n"));
        CreateGlobalEmotes(g_sAppPath, g_sEmotesPath);
    }
    void TearDown() override {
        veld::SetReplaceFaultForTests({});
        veld::ForgetWriteFailuresForTests();
        g_oEmotes.reset();
        g_colPlayers.Clear();
        g_colMinions.Clear();
        ProgramFolder::TearDown();
    }

    // The file's bytes as they are ("" when there is none).
    QByteArray bytes(const QString& name) const {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void lay(const QString& name, const QString& text) const {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(text.toUtf8()), text.toUtf8().size());
    }

    std::vector<Writer> writers() {
        std::vector<Writer> out;
        out.push_back({"settings", QStringLiteral("Veldmoran.INI"),
                       QStringLiteral("[Veldmoran]\r\nOtherKey=kept\r\n"), [] {
                           GlobalFunctions::SaveOptions();
                           return false; // the routine answers nothing; the file tells
                       }});
        out.push_back({"address book, add", QStringLiteral("Address.BOK"),
                       QStringLiteral("\"Home\",\"10.0.0.1\",\"N\"\r\n"), [] {
                           return veld::addressbook::Append(veld::addressbook::NewEntry(
                               QStringLiteral("Inn"), {"10", "0", "0", "2"}, true));
                       }});
        out.push_back(
            {"address book, delete", QStringLiteral("Address.BOK"),
             QStringLiteral("\"Home\",\"10.0.0.1\",\"N\"\r\n\"Inn\",\"10.0.0.2\",\"Y\"\r\n"), [] {
                 return veld::addressbook::Rewrite({veld::addressbook::AssembleString(
                     QStringLiteral("Home"), QStringLiteral("10.0.0.1"), QStringLiteral("N"))});
             }});
        out.push_back(
            {"emotes", QStringLiteral("Emotes.ini"),
             QStringLiteral("\"lol\",\"laughs\",\"Laugh\"\r\n\"hi\",\"waves\",\"Wave\"\r\n"), [] {
                 QPointer<frmEditEmotes> editor = veld::OpenEmoteEditor();
                 editor->cmdAdd->click();
                 editor->txtSearch->setText(QStringLiteral("bow"));
                 editor->cmdSave->click();
                 // Save closes the window only when the file was written.
                 QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                 const bool closed = !editor || !editor->isVisible();
                 const bool written = !editor;
                 if (editor)
                     veld::UnloadForm(editor);
                 QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                 return closed && written;
             }});
        out.push_back({"old macro file", OldMacroFile::kFileName,
                       QStringLiteral("an old line of the user's\r\n"), [] {
                           try {
                               OldMacroFile::AppendSampleLines();
                               return true;
                           } catch (const veld::VeldError&) {
                               return false;
                           }
                       }});
        out.push_back(
            {"minion file", QStringLiteral("Minions.MNS"), QStringLiteral("\"an old minion\"\r\n"),
             [this] { return veld::dm::SaveMinionFile(path(QStringLiteral("Minions.MNS"))); }});
        out.push_back({"battle map setup", QStringLiteral("BattleMapSetup.BMS"),
                       QStringLiteral("\"BattleMapSetup File\",\"old.jpg\",300\r\n"), [this] {
                           clsBMShapes shapes;
                           return veld::bm::WriteSetupFile(
                               path(QStringLiteral("BattleMapSetup.BMS")),
                               QStringLiteral("new.jpg"), 200, shapes);
                       }});
        out.push_back(
            {"combat map", QStringLiteral("Cave.CMF"), QStringLiteral("an old map\r\n"), [] {
                 clsCM_Map map;
                 map.SetMapName(QStringLiteral("Cave"));
                 return map.Save(QStringLiteral("Cave.CMF"));
             }});
        out.push_back(
            {"rich text save", QStringLiteral("Log.RTF"), QStringLiteral("{\\rtf1 old}"), [this] {
                 TeskRichTextBox box;
                 box.SetText(QStringLiteral("new words"));
                 return box.SaveFile(path(QStringLiteral("Log.RTF")));
             }});
        return out;
    }

    // The boxes that name the file, from the n-th box on.
    std::vector<QString> boxesNaming(const QString& file, std::size_t from) {
        std::vector<QString> out;
        const auto& asked = (*dialogs).asked();
        for (std::size_t i = from; i < asked.size(); ++i)
            if (asked[i].prompt.contains(file))
                out.push_back(asked[i].prompt);
        return out;
    }

    // Runs every writer once with its writes failing as `fail` makes them,
    // and once more without: the old file kept and the failure told once,
    // then the new file.
    // logLands: whether the error log can take its line meanwhile (not on a
    // full disk).
    void runTable(const char* reason, const std::function<void()>& fail,
                  const std::function<void()>& mend, bool logLands) {
        for (const Writer& w : writers()) {
            SCOPED_TRACE(w.name);
            lay(w.file, w.old);
            const QByteArray before = bytes(w.file);
            const std::size_t asked = (*dialogs).asked().size();
            fail();
            const bool answered = w.write();
            mend();
            EXPECT_FALSE(answered) << "the caller is told it failed";
            EXPECT_EQ(bytes(w.file), before) << "the old file as it was";
            const auto told = boxesNaming(w.file, asked);
            ASSERT_EQ(told.size(), 1u) << "one box naming the file";
            EXPECT_TRUE(told.front().contains(QString::fromLatin1(reason)))
                << told.front().toStdString();
            if (logLands)
                EXPECT_TRUE(read(QStringLiteral("Error.OUT")).contains(w.file))
                    << "an Error.OUT line names it";
            const QStringList left =
                QDir(g_sAppPath)
                    .entryList({w.file + QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
            EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();

            veld::ForgetWriteFailuresForTests();
            const std::size_t again = (*dialogs).asked().size();
            w.write();
            EXPECT_NE(bytes(w.file), before) << "written once the fault is gone";
            EXPECT_TRUE(boxesNaming(w.file, again).empty());
        }
    }

    veld::ScopedScriptedDialogs dialogs;
};

TEST_F(EveryWriter, AFailureAtAnyStepKeepsTheOldFileAndIsToldOnce) {
    for (const ReplaceStage stage : veld::kReplaceStages) {
        SCOPED_TRACE(veld::ReplaceStageName(stage));
        const QString reason = QStringLiteral("cannot ") + veld::ReplaceStageName(stage);
        runTable(
            reason.toLatin1().constData(),
            [stage] {
                veld::SetReplaceFaultForTests([stage](ReplaceStage at) {
                    return at == stage ? ReplaceFault::Fail : ReplaceFault::None;
                });
            },
            [] { veld::SetReplaceFaultForTests({}); }, true);
        if (HasFatalFailure())
            return;
    }
}

TEST_F(EveryWriter, OnAFullFileSystemTheOldFileIsKeptAndTheFullDiskIsTold) {
    bool inner = false;
    veldtest::RerunInOwnNamespace(
        QStringLiteral("-rm"), "EveryWriter.OnAFullFileSystemTheOldFileIsKeptAndTheFullDiskIsTold",
        &inner);
    if (!inner || HasFatalFailure())
        return;
    // The program folder on a file system of its own, small enough to fill.
    QString output;
    ASSERT_TRUE(veldtest::RunTool(QStringLiteral("mount"),
                                  {"-t", "tmpfs", "-o", "size=512k", "tmpfs", g_sAppPath}, &output))
        << output.toStdString();
    QDir().mkpath(g_sEmotesPath);
    lay(QStringLiteral("Emotes.ini"), QStringLiteral("\"lol\",\"laughs\",\"Laugh\"\r\n"));
    const QString filler = path(QStringLiteral("filler"));
    const auto fill = [&] {
        QFile f(filler);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'f');
        while (f.write(block) == block.size()) {
        }
    };
    runTable(
        "No space left on device", fill, [&] { QFile::remove(filler); }, false);
    veldtest::RunTool(QStringLiteral("umount"), {g_sAppPath});
}

} // namespace
