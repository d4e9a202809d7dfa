// The macro manager: browsing and editing, the override warning, storing new
// macros at once and edits on closing, the characters' check marks and their
// assignment rows, and the rebuild of every open chat room's buttons.
#include "characters/clscharacter.h"
#include "characters/clsplayer.h"
#include "core/playerdbschema.h"
#include "core/registry.h"
#include "core/sessionglobals.h"
#include "emotes_macros/clsmacros.h"
#include "emotes_macros/ui/frmmanagemacros.h"
#include "platform/database.h"
#include "platform/dialogs.h"
#include "platform/widgets/teskcombobox.h"
#include "platform/widgets/tesklistcontrol.h"
#include "platform/widgets/teskrichtextbox.h"
#include "platform/widgets/unloadform.h"
#include "platform/windowregistry.h"
#include "tests/core/programfolder.h"
#include "tests/support/clippedtext.h"
#include "tests/support/fakemacroroom.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

// Each test starts with a new player database, one player, Ann, and her stored character Kara.
// Tests add macros with Stored(), open the real window with Open(), and then compare the window,
// the global macro collection and the rows in the tables, which do not all change at the same
// moment.
class ManageMacros : public ProgramFolder {
protected:
    void SetUp() override {
        ProgramFolder::SetUp();
        veld::Connection::SetDurableWrites(false);
        const QString dbPath = path(QStringLiteral("Players/t.PL2"));
        // The folder is made first, since creating a file does not create the folders above it.
        QDir().mkpath(QFileInfo(dbPath).path());
        PlayerDatabase::CreateNewDatabase(dbPath);
        g_oDB = veld::Connection::Open(dbPath);
        // These collections are global and outlive a test, so they are emptied before use here and
        // again in TearDown.
        g_oMacros.Col().Clear();
        g_colPlayers.Clear();
        // The same number 1 is given to Ann and to Kara's owner field below. That ties both to
        // this copy's player.
        g_nMyPlayerNumber = 1;
        me = std::make_shared<clsPlayer>();
        me->nNumber = 1;
        me->sName = QStringLiteral("Ann");
        me->sUnique = QStringLiteral("#1");
        kara = std::make_shared<clsCharacter>();
        kara->sName = QStringLiteral("Kara");
        kara->nOwnerNumber = 1;
        ASSERT_TRUE(kara->Save(g_oDB));
        me->AddCharacter(kara);
        GlobalFunctions::AddPlayerToCollection(me);
    }
    // The window has to go first: closing it can still store edits and assignments, which needs
    // g_oDB open and the collections filled.
    void TearDown() override {
        if (window)
            veld::UnloadForm(window);
        g_oMacros.Col().Clear();
        g_colPlayers.Clear();
        g_nMyPlayerNumber = 0;
        g_oDB.reset();
        ProgramFolder::TearDown();
    }
    // Puts the macro both in the Macros table and in g_oMacros, as if it had been loaded. An empty
    // event means a macro tied to none. For Hello the code is Send("Hello"). A failed ASSERT_TRUE
    // leaves this helper only, and the test itself goes on.
    void Stored(const QString& name, const QString& event = {}) {
        auto m = std::make_shared<clsMacro>();
        m->m_sMacroName = name;
        m->m_sMacroEvent = event;
        m->m_sMacroCode = QStringLiteral("Send(\"") + name + QStringLiteral("\")");
        ASSERT_TRUE(m->SaveMacro(g_oDB));
        g_oMacros.Add(m);
    }
    // The window is looked up by name in the registry after the show call. The result is null when
    // none is registered or it has another type.
    frmManageMacros_3_33_0* Open() {
        veld::ShowManageMacros();
        window = qobject_cast<frmManageMacros_3_33_0*>(
            veld::WindowRegistry::Instance().Find(QStringLiteral("frmManageMacros_3_33_0")));
        return window;
    }
    // Takes the first column of the first row, so the query must return a row, as SELECT COUNT(*)
    // does even for an empty table.
    int Count(const QString& sql) { return g_oDB->Select(sql).at(0).value(0).toInt(); }
    // Picks the override warnings out of all dialogs since the test began, in order, so questions
    // such as the delete prompt do not disturb the comparison.
    QStringList Warnings() {
        QStringList out;
        for (const auto& asked : dialogs->asked())
            if (asked.title == QStringLiteral("Warning!  Basic Function Override"))
                out << asked.prompt;
        return out;
    }

    std::shared_ptr<clsPlayer> me;
    std::shared_ptr<clsCharacter> kara;
    QPointer<frmManageMacros_3_33_0> window;
    veld::ScopedScriptedDialogs dialogs;
};

TEST_F(ManageMacros, OpensBrowsingTheFirstMacroOnceAndWithNothingClipped) {
    Stored(QStringLiteral("Attack!"), QStringLiteral("Event_RollAttack(sAttackText)"));
    Stored(QStringLiteral("Hello"));
    frmManageMacros_3_33_0* w = Open();
    ASSERT_NE(w, nullptr);
    veld::ShowManageMacros(); // a second command opens no second window
    EXPECT_EQ(
        veld::WindowRegistry::Instance().FindAll(QStringLiteral("frmManageMacros_3_33_0")).size(),
        1);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Manage Macros"));
    // Ten events in all, so index 9 below is the last one.
    EXPECT_EQ(w->cboEvent->ListCount(), 10);
    EXPECT_EQ(w->cboEvent->List(9),
              QStringLiteral("Pressed Roll Stat Button (sStatName,nStatScore,sStatRollText)"));
    EXPECT_EQ(w->lstMacros->ListIndex(), 0);
    EXPECT_EQ(w->txtMacroName->text(), QStringLiteral("Attack!"));
    // An entry's key is the event text as stored in the macro, while the list shows a readable
    // description. Lookups and comparisons go by the key.
    EXPECT_EQ(w->cboEvent->GetCurrentSelectedItemsKey(),
              QStringLiteral("Event_RollAttack(sAttackText)"));
    EXPECT_TRUE(Warnings().isEmpty()) << "showing a macro while browsing never warns";
    EXPECT_TRUE(w->cmdEdit->isEnabled());
    EXPECT_FALSE(w->cmdSave->isEnabled());
    EXPECT_FALSE(w->txtMacroName->isEnabled());
    // Sizes are settled only once the window is really on screen, so measuring for clipped text
    // has to wait for that.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    for (int tab = 0; tab < 2; ++tab) {
        // Each page is brought to the front and its pending layout events are handled before its
        // texts are measured.
        w->SSTab1->setCurrentIndex(tab);
        QCoreApplication::processEvents();
        EXPECT_EQ(veldtest::ClippedTexts(w), QStringList()) << "tab " << tab;
    }
}

TEST_F(ManageMacros, AnEmptyListOffersOnlyAddNew) {
    frmManageMacros_3_33_0* w = Open();
    EXPECT_FALSE(w->cmdEdit->isEnabled());
    EXPECT_FALSE(w->cmdDelete->isEnabled());
    EXPECT_TRUE(w->cmdAddNew->isEnabled());
    EXPECT_TRUE(w->txtMacroName->text().isEmpty());
}

TEST_F(ManageMacros, ANewMacroIsStoredAtOnceAndTheRollOverrideWarns) {
    Stored(QStringLiteral("Hello"));
    frmManageMacros_3_33_0* w = Open();
    w->cmdAddNew->click();
    EXPECT_TRUE(w->cboEvent->isEnabled());
    EXPECT_FALSE(w->lstMacros->isEnabled());
    EXPECT_EQ(w->txtMacroName->text(), QStringLiteral("Hello")) << "starts from the macro shown";
    w->txtMacroName->setText(QStringLiteral("Roll it"));
    w->rtbQuery->setPlainText(QStringLiteral("Send(sAttackText)\nSend(\"again\")"));
    // The same event raised no warning while browsing in the first test. Here the fields are open
    // for editing, so choosing it warns, and exactly once.
    w->cboEvent->SelItemByKey(QStringLiteral("Event_RollAttack(sAttackText)"));
    EXPECT_EQ(Warnings(),
              QStringList{"Warning!  This event overides the basic Veldmoran "
                          "functionality.  Only the actions of your macro will occur."});
    w->cmdSave->click();
    // Counted while the window is still open, which shows that a new macro does not wait for
    // closing: Hello and Roll it make 2.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Macros")), 2);
    ASSERT_EQ(w->lstMacros->ListCount(), 2);
    EXPECT_EQ(w->lstMacros->List(1), QStringLiteral("Roll it"));
    EXPECT_EQ(w->lstMacros->ListIndex(), 0) << "the entry current before stays current";
    // The list entry's key holds the macro's ID, which leads back to the object in the global
    // collection.
    const auto saved = g_oMacros.GetMacroByID(w->lstMacros->ItemKey(1).toInt());
    ASSERT_TRUE(saved);
    // The editor's single line feeds are stored as CR LF.
    EXPECT_EQ(saved->m_sMacroCode, QStringLiteral("Send(sAttackText)\r\nSend(\"again\")"));
    EXPECT_EQ(saved->m_sMacroEvent, QStringLiteral("Event_RollAttack(sAttackText)"));

    // An edit is stored only when the window closes.
    w->cmdEdit->click();
    w->txtMacroName->setText(QStringLiteral("Hello there"));
    w->cmdSave->click();
    // The changed name is looked for in the table before and after Done. Save on an edit leaves
    // the table alone, so the count goes from 0 to 1 only on closing.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Macros WHERE sMacroName = 'Hello there'")),
              0);
    w->cmdDone->click();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Macros WHERE sMacroName = 'Hello there'")),
              1);
}

TEST_F(ManageMacros, CheckMarksAssignMacrosToCharactersAndClosingRebuildsEveryRoom) {
    Stored(QStringLiteral("Hello"));
    Stored(QStringLiteral("Bye"));
    FakeMacroRoom tavern, camp;
    frmManageMacros_3_33_0* w = Open();
    w->SSTab1->setCurrentIndex(1);
    EXPECT_FALSE(w->lstMacros->isEnabled()) << "no character chosen yet";
    w->lstCharacters->SetListIndex(0);
    w->lstCharacters->SetSelected(0, true);
    // The signal is sent by hand to act as the user's click on the character, after which the
    // macro list opens for check marks.
    emit w->lstCharacters->Click();
    ASSERT_TRUE(w->lstMacros->isEnabled());
    EXPECT_FALSE(w->lstMacros->Selected(0));
    // Checking Bye assigns it to Kara in memory at once, but CharacterMacros stays empty until the
    // window closes. The next two checks pin down that gap.
    w->lstMacros->SetSelected(1, true);
    EXPECT_EQ(kara->m_oMacros.Col().Count(), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM CharacterMacros")), 0);
    w->cmdDone->click();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM CharacterMacros")), 1);
    EXPECT_EQ(tavern.rebuilds, 1);
    EXPECT_EQ(camp.rebuilds, 1);
    ASSERT_EQ(kara->m_oMacros.Col().Count(), 1);
    // A positive ID shows that the assignment in memory now corresponds to its stored row.
    // Clearing the mark later needs such a row to delete.
    EXPECT_GT(kara->m_oMacros.Col().begin()->second->m_nCharMacroID, 0) << "reloaded after storing";

    // Clearing a stored mark deletes its row at once.
    w = Open();
    w->SSTab1->setCurrentIndex(1);
    w->lstCharacters->SetListIndex(0);
    emit w->lstCharacters->Click();
    // The mark is still there in a newly opened window, for Bye at index 1.
    ASSERT_TRUE(w->lstMacros->Selected(1));
    w->lstMacros->SetSelected(1, false);
    // Checked without closing the window: setting a mark waits for closing, clearing a stored one
    // does not.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM CharacterMacros")), 0);
}

TEST_F(ManageMacros, DeleteAsksFirstAndShowsTheFirstRemainingMacro) {
    Stored(QStringLiteral("Hello"));
    Stored(QStringLiteral("Bye"));
    frmManageMacros_3_33_0* w = Open();
    // A No must leave both rows in place. Each answer is queued just before the click that asks
    // for it.
    dialogs->QueueMsgBox(veld::vbNo);
    w->cmdDelete->click();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Macros")), 2);
    dialogs->QueueMsgBox(veld::vbYes);
    w->cmdDelete->click();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Macros")), 1);
    EXPECT_EQ(w->txtMacroName->text(), QStringLiteral("Bye"));
    // Deleting the last macro brings the window to the state of an empty list, with Edit and
    // Delete switched off.
    dialogs->QueueMsgBox(veld::vbYes);
    w->cmdDelete->click();
    EXPECT_FALSE(w->cmdEdit->isEnabled());
    EXPECT_FALSE(w->cmdDelete->isEnabled());
}

} // namespace
