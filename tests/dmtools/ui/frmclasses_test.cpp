// The class editor offscreen on a new player database with the shipped
// reference tables: listing, adding, editing, the checks before a save,
// deleting, and the character sheet's class choosers kept in step.
#include "charsheet/ui/frmcharacter.h"
#include "core/registry.h"
#include "core/sessionglobals.h"
#include "dmtools/ui/frmclasses.h"
#include "mainwindow/ui/frmmain.h"
#include "platform/dialogs.h"
#include "platform/widgets/teskcombobox.h"
#include "platform/windowregistry.h"
#include "refdata/clsclasses.h"
#include "refdata/clstables.h"
#include "tests/core/playerdbfolder.h"
#include "tests/support/clippedtext.h"
#include "tests/support/qtprinters.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <memory>

namespace {

// Runs the class editor against a new player database and the process-wide class list, tables and
// player number. Because those globals outlive a test, TearDown has to put back what SetUp
// changed.
class ClassEditor : public PlayerDbFolder {
protected:
    void SetUp() override {
        PlayerDbFolder::SetUp();
        // The tables are read straight from the source tree. The path is set before the reset so
        // that nothing loaded from another folder is used.
        g_sDataPath = QStringLiteral(VELD_SOURCE_APPDATA) + QStringLiteral("Data/");
        g_oTables.Reset();
        // A fresh list drops classes left by an earlier test. Init then reads from g_oDB, which is
        // why the base SetUp has to run first.
        g_oClasses = clsClasses{};
        g_oClasses.Init(g_oDB);
        g_nMyPlayerNumber = 1;
        dmtools::InstallClassEditor();
    }
    void TearDown() override {
        // Windows are deleted first, while the class list, players and tables they were filled
        // from still exist.
        for (QObject* window : veld::WindowRegistry::Instance().Forms())
            delete window;
        // An empty creator undoes InstallClassEditor, so the registration doesn't leak into other
        // tests.
        veld::WindowRegistry::Instance().SetCreator(veld::kFrmClasses, {});
        g_colPlayers.Clear();
        g_nMyPlayerNumber = 0;
        g_oClasses = clsClasses{};
        g_oTables.Reset();
        PlayerDbFolder::TearDown();
    }

    // Goes through the registry, so the creator installed in SetUp builds the window, and a
    // further call returns the one already registered.
    frmClasses_3_20_1& Open() {
        auto* window = qobject_cast<frmClasses_3_20_1*>(
            veld::WindowRegistry::Instance().FindOrCreate(veld::kFrmClasses));
        EXPECT_NE(window, nullptr);
        window->show();
        return *window;
    }
    // A character sheet showing the player's (empty) character list.
    frmCharacter_3_37_0& Sheet() {
        // Created directly, because SetUp installs a creator for the class editor only.
        auto* sheet = new frmCharacter_3_37_0;
        sheet->DisplayMe(GlobalFunctions::GetPlayer(g_nMyPlayerNumber));
        return *sheet;
    }
    // A failed ASSERT leaves only this helper, not the calling test, which then runs on without
    // the selection.
    static void Select(frmClasses_3_20_1& w, const QString& name) {
        const auto found = w.lstItems->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        w.lstItems->setCurrentItem(found.first());
    }
    // The editor filled with a valid class.
    static void FillValid(frmClasses_3_20_1& w, const QString& name) {
        w.txtName->setText(name);
        w.cboLevels->SelItemByKey(QStringLiteral("MageLevels.DAT"));
        w.cboSaves->SelItemByKey(QStringLiteral("MageSaves.DAT"));
        w.cboTHACO->SelItemByKey(QStringLiteral("Wizard"));
        // A fraction passes as numeric; the save test expects the stored value to read back as 2.
        w.txtCritOn->setText(QStringLiteral("2.5"));
        w.chkCanCastMageSpells->setChecked(true);
        w.chkCanCastPriestSpells->setChecked(false);
        for (int i = 0; i < w.lstProficiencies->count(); ++i) {
            QListWidgetItem* entry = w.lstProficiencies->item(i);
            const bool on = entry->text() == QStringLiteral("General") ||
                            entry->text() == QStringLiteral("Warrior");
            entry->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        }
    }
    // Renders each chooser entry as "text=key", so one comparison covers both the label and the
    // class id behind it.
    static QStringList Entries(const TeskComboBox& chooser) {
        QStringList out;
        for (int i = 0; i < chooser.ListCount(); ++i)
            out << chooser.List(i) + QStringLiteral("=") + chooser.ItemKey(i);
        return out;
    }
    // Collects all dialogs since the test began, not just the latest, so an empty result means
    // that no box was shown at all.
    QStringList Messages() {
        QStringList out;
        for (const auto& asked : m_dialogs->asked())
            out << asked.title + QStringLiteral(": ") + asked.prompt;
        return out;
    }
    int ClassRows() const {
        return Column(QStringLiteral("SELECT COUNT(*) FROM Classes")).first().toInt();
    }

    // As a member it is in place before SetUp and lasts until after TearDown, so message boxes are
    // recorded instead of waiting for a user.
    veld::ScopedScriptedDialogs m_dialogs;
};

TEST_F(ClassEditor, OpensWithTheClassesAndTheReferenceChoosersAndNothingSelected) {
    frmClasses_3_20_1& w = Open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Veldmoran Classes"));
    ASSERT_EQ(w.lstItems->count(), g_oClasses.Count());
    EXPECT_EQ(w.lstItems->item(0)->text(), QStringLiteral("Mage"));
    // Entries carry their class id in the user role. Rows count from 0 and the seeded ids from 1,
    // so row 3 holds class 4.
    EXPECT_EQ(w.lstItems->item(3)->data(Qt::UserRole).toInt(), 4);
    EXPECT_EQ(w.lstItems->currentRow(), -1);
    // A negative index means the key is absent. The pair of checks shows that the levels chooser
    // offers level tables and no saving throw tables.
    EXPECT_GE(w.cboLevels->IndexOfKey(QStringLiteral("WorriorLevels.DAT")), 0);
    EXPECT_LT(w.cboLevels->IndexOfKey(QStringLiteral("WorriorSaves.DAT")), 0);
    EXPECT_GE(w.cboSaves->IndexOfKey(QStringLiteral("ClericSaves.DAT")), 0);
    EXPECT_GE(w.cboTHACO->IndexOfKey(QStringLiteral("Warrior")), 0);
    EXPECT_FALSE(w.txtName->isEnabled()); // locked until Add New or Edit
    EXPECT_EQ(veldtest::ClippedTexts(&w), QStringList{});
}

TEST_F(ClassEditor, MainMenuCommandShowsTheSingleWindow) {
    frmMain main;
    QAction* command = main.Menu(QStringLiteral("mnuADND_EditClasses"));
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->text(), QStringLiteral("Manage Classes..."));
    // A disabled action ignores trigger(), so the command is enabled by hand first.
    command->setEnabled(true);
    command->trigger();
    // The second trigger must reuse the open window, so the registry still holds exactly one.
    command->trigger();
    const auto open = veld::WindowRegistry::Instance().FindAll(veld::kFrmClasses);
    ASSERT_EQ(open.size(), 1);
    EXPECT_TRUE(qobject_cast<QWidget*>(open.first())->isVisible());
}

TEST_F(ClassEditor, ShowingASeededClassChecksItsCommaSeparatedGroups) {
    frmClasses_3_20_1& w = Open();
    Select(w, QStringLiteral("Druid"));
    EXPECT_EQ(w.txtName->text(), QStringLiteral("Druid"));
    EXPECT_EQ(w.cboLevels->GetCurrentSelectedItemsKey(), QStringLiteral("DruidLevels.DAT"));
    EXPECT_EQ(w.cboSaves->GetCurrentSelectedItemsKey(), QStringLiteral("ClericSaves.DAT"));
    EXPECT_EQ(w.cboTHACO->GetCurrentSelectedItemsKey(), QStringLiteral("Priest"));
    EXPECT_TRUE(w.chkCanCastPriestSpells->isChecked());
    EXPECT_EQ(w.txtCritOn->text(), QStringLiteral("20"));
    QStringList checked;
    for (int i = 0; i < w.lstProficiencies->count(); ++i)
        if (w.lstProficiencies->item(i)->checkState() == Qt::Checked)
            checked << w.lstProficiencies->item(i)->text();
    // The loop walks the list from the top, so the names come in the list's order, whatever order
    // the class stores them in.
    EXPECT_EQ(checked, (QStringList{"General", "Priest", "Warrior"}));
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(ClassEditor, AClassWithAnUnknownTableIsShownWithAnInformationBox) {
    // Changes only the object in memory, not the database row. The message can name Gone.DAT only
    // if the editor shows the shared class list.
    g_oClasses.GetClassByID(2)->m_sLevels = QStringLiteral("Gone.DAT");
    frmClasses_3_20_1& w = Open();
    Select(w, QStringLiteral("Theif"));
    ASSERT_EQ(m_dialogs->asked().size(), 1u);
    EXPECT_EQ(m_dialogs->asked()[0].title, QStringLiteral("Error"));
    // Only the start is compared, since the rest names whichever table is chosen as the default.
    EXPECT_TRUE(m_dialogs->asked()[0].prompt.startsWith(
        QStringLiteral("Unable to find Levels for <Gone.DAT> in the Levels online reference "
                       "table.  Defaulting to <")));
}

TEST_F(ClassEditor, ANewClassIsStoredListedAndOfferedByTheSheet) {
    // The sheet is filled before the class exists, so its choosers can offer the new entry only if
    // the save updates open sheets.
    frmCharacter_3_37_0& sheet = Sheet();
    frmClasses_3_20_1& w = Open();
    const int before = w.lstItems->count();
    w.cmdAddNew->click();
    EXPECT_TRUE(w.txtName->isEnabled());
    // The leading spaces must survive: the name is stored, listed and offered untrimmed.
    FillValid(w, QStringLiteral("  Witch"));
    w.cmdSave->click();
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();

    ASSERT_EQ(w.lstItems->count(), before + 1);
    // New classes are appended, so the old count is the zero-based row of the new one.
    QListWidgetItem* added = w.lstItems->item(before);
    EXPECT_EQ(added->text(), QStringLiteral("  Witch"));
    const int id = added->data(Qt::UserRole).toInt();
    const auto row = g_oDB->Select(
        QStringLiteral("SELECT sClassName, sTHACO, sSaves, sLevels, bMageSpells, bPriestSpells, "
                       "sProficiencies, nCritOn FROM Classes WHERE nClassID = ?"),
        {id});
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0].value(0).toString(), QStringLiteral("  Witch"));
    EXPECT_EQ(row[0].value(1).toString(), QStringLiteral("Wizard"));
    EXPECT_EQ(row[0].value(2).toString(), QStringLiteral("MageSaves.DAT"));
    EXPECT_EQ(row[0].value(3).toString(), QStringLiteral("MageLevels.DAT"));
    EXPECT_TRUE(row[0].value(4).toBool());
    EXPECT_FALSE(row[0].value(5).toBool());
    // Each group is followed by its own <S>, the last one too, so two groups give two markers.
    EXPECT_EQ(row[0].value(6).toString(), QStringLiteral("General<S>Warrior<S>"));
    EXPECT_EQ(row[0].value(7).toInt(), 2);
    ASSERT_NE(g_oClasses.GetClassByID(id), nullptr);
    // At() counts from 1, so Count() addresses the last class.
    EXPECT_EQ(g_oClasses.At(g_oClasses.Count())->m_nClassID, id);

    const QString entry = QStringLiteral("  Witch=") + QString::number(id);
    EXPECT_EQ(Entries(*sheet.cboClass1).last(), entry);
    EXPECT_EQ(Entries(*sheet.cboClass2).last(), entry);
}

TEST_F(ClassEditor, EachInvalidInputIsRefusedWithItsMessageAndNothingStored) {
    struct Case {
        // Spoils one field of a form that is otherwise valid, so the message that follows belongs
        // to that field alone.
        std::function<void(frmClasses_3_20_1&)> breakIt;
        QString message;
    };
    // A name or crit value of blanks only counts as missing. 0 and 21 lie just outside the
    // accepted range of 1 to 20 and probe both limits.
    const std::vector<Case> cases{
        {[](auto& w) { w.txtName->setText(QStringLiteral("   ")); },
         QStringLiteral("Please specify a class name.")},
        {[](auto& w) { w.cboLevels->SetListIndex(-1); },
         QStringLiteral("Please specify a level progression.")},
        {[](auto& w) { w.cboSaves->SetListIndex(-1); },
         QStringLiteral("Please specify a saving throw chart.")},
        {[](auto& w) { w.cboTHACO->SetListIndex(-1); },
         QStringLiteral("Please specify a THACO progression.")},
        {[](auto& w) { w.txtCritOn->setText(QStringLiteral(" ")); },
         QStringLiteral("Please specify a crit on.")},
        {[](auto& w) { w.txtCritOn->setText(QStringLiteral("x")); },
         QStringLiteral("Please specify a numeric crit on.")},
        {[](auto& w) { w.txtCritOn->setText(QStringLiteral("21")); },
         QStringLiteral("Please specify a crit on value between 1 and 20.")},
        {[](auto& w) { w.txtCritOn->setText(QStringLiteral("0")); },
         QStringLiteral("Please specify a crit on value between 1 and 20.")},
    };
    frmClasses_3_20_1& w = Open();
    const int rows = ClassRows();
    // One click serves all cases, because a refused save leaves the editor unlocked; the last
    // check in the loop confirms it.
    w.cmdAddNew->click();
    for (const Case& c : cases) {
        FillValid(w, QStringLiteral("Witch"));
        c.breakIt(w);
        // The record of dialogs grows from case to case, so each save is measured against the
        // count just before it and must add exactly one.
        const size_t asked = m_dialogs->asked().size();
        w.cmdSave->click();
        ASSERT_EQ(m_dialogs->asked().size(), asked + 1) << c.message.toStdString();
        EXPECT_EQ(m_dialogs->asked().back().prompt, c.message);
        EXPECT_EQ(m_dialogs->asked().back().title, QStringLiteral("Error"));
        EXPECT_EQ(ClassRows(), rows);
        EXPECT_TRUE(w.txtName->isEnabled()) << "the editor stays open";
    }
}

TEST_F(ClassEditor, ARenamedClassIsRenamedEverywhere) {
    // Opened before the rename, so the old name is already in both choosers and has to be replaced
    // there.
    frmCharacter_3_37_0& sheet = Sheet();
    frmClasses_3_20_1& w = Open();
    Select(w, QStringLiteral("Theif"));
    w.cmdEdit->click();
    w.txtName->setText(QStringLiteral("Thief"));
    w.cmdSave->click();
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
    EXPECT_EQ(w.lstItems->currentItem()->text(), QStringLiteral("Thief"));
    EXPECT_EQ(Column(QStringLiteral("SELECT sClassName FROM Classes WHERE nClassID = 2")),
              QVariantList{QStringLiteral("Thief")});
    EXPECT_EQ(g_oClasses.GetClassByID(2)->m_sClassName, QStringLiteral("Thief"));
    // The entry is looked up by class id 2, so the rename must change the label and keep the key.
    for (TeskComboBox* chooser : {sheet.cboClass1, sheet.cboClass2})
        EXPECT_EQ(chooser->List(chooser->IndexOfKey(QStringLiteral("2"))), QStringLiteral("Thief"));
}

TEST_F(ClassEditor, AClassUsedByACharacterIsNotDeleted) {
    // The character has class 4 as its first class and 7, Ranger, as its second. A check that
    // looked only at nClass1ID would let the deletion through.
    g_oDB->Execute(
        QStringLiteral("INSERT INTO CharacterInfo (nClass1ID, nClass2ID) VALUES (4, 7)"));
    frmClasses_3_20_1& w = Open();
    Select(w, QStringLiteral("Ranger"));
    w.cmdDelete->click();
    ASSERT_EQ(m_dialogs->asked().size(), 1u);
    EXPECT_EQ(m_dialogs->asked()[0].title, QStringLiteral("Delete Failed"));
    EXPECT_EQ(m_dialogs->asked()[0].prompt,
              QStringLiteral(
                  "Unable to delete this class because it is currently being used by a character"));
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM Classes WHERE nClassID = 7")),
              QVariantList{1});
    EXPECT_EQ(w.lstItems->findItems(QStringLiteral("Ranger"), Qt::MatchExactly).size(), 1);
}

TEST_F(ClassEditor, ADeletedClassIsOfferedNowhere) {
    // The sheet's choosers hold Bard, class 9, before the deletion, so its absence later shows
    // that they were updated.
    frmCharacter_3_37_0& sheet = Sheet();
    frmClasses_3_20_1& w = Open();
    Select(w, QStringLiteral("Bard"));
    w.cmdDelete->click();
    // Deleting an unused class shows no box at all, not even a question to confirm it.
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM Classes WHERE nClassID = 9")),
              QVariantList{0});
    EXPECT_TRUE(w.lstItems->findItems(QStringLiteral("Bard"), Qt::MatchExactly).isEmpty());
    EXPECT_EQ(g_oClasses.GetClassByID(9), nullptr);
    for (TeskComboBox* chooser : {sheet.cboClass1, sheet.cboClass2})
        EXPECT_LT(chooser->IndexOfKey(QStringLiteral("9")), 0);
    // After the deletion the button must be off again, so a second click can't delete another
    // class.
    EXPECT_FALSE(w.cmdDelete->isEnabled());
}

} // namespace
