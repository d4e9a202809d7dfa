// The DM's item pool window and the "Give Item Away" window offscreen on a new
// player database with the shipped reference tables, the real dispatcher
// behind the local echo: editing the pool, the notes, giving items and
// experience to the own characters, and giving an item away from the sheet.
#include "characters/clscharacter.h"
#include "characters/clsplayer.h"
#include "charsheet/ui/frmcharacter.h"
#include "core/messagesender.h"
#include "core/registry.h"
#include "core/sessionglobals.h"
#include "core/settings.h"
#include "dmtools/ui/dmtoolshooks.h"
#include "dmtools/ui/frmdmitems.h"
#include "dmtools/ui/frmgiveitemtoplayer.h"
#include "mainwindow/menustates.h"
#include "mainwindow/ui/frmmain.h"
#include "network/messagecodes.h"
#include "network/msghandling.h"
#include "platform/dialogs.h"
#include "platform/widgets/teskcombobox.h"
#include "platform/widgets/tesklistcontrol.h"
#include "platform/widgets/teskrichtextbox.h"
#include "platform/windowregistry.h"
#include "refdata/clsclasses.h"
#include "refdata/clsitem.h"
#include "refdata/clstables.h"
#include "tests/core/playerdbfolder.h"
#include "tests/support/clippedtext.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

// One message as it was handed to the sender, kept so that a test can check both what was sent and
// what came of it.
struct Sent {
    QString code;
    QStringList values;
};

// Runs the item windows against a real player database with player 1 as both the user and the DM.
// Messages are recorded in sent and then handled at once as if they had arrived from the network,
// so a test can read the database, the registry and the window right after a click.
class DMItems : public PlayerDbFolder {
protected:
    void SetUp() override {
        PlayerDbFolder::SetUp();
        // The path is set before the tables and classes are emptied, so that nothing kept from an
        // earlier test is used in place of the shipped data.
        g_sDataPath = QStringLiteral(VELD_SOURCE_APPDATA) + QStringLiteral("Data/");
        g_oTables.Reset();
        g_oClasses = clsClasses{};
        g_bStartWithHiddenCharSheet = true;
        g_bDMItems_AutomaticallyUpdate = true;
        g_colPlayers.Clear();
        g_colMinions.Clear();
        // Equal numbers make this user the DM. A test for an ordinary player changes only the DM's
        // number.
        g_nMyPlayerNumber = 1;
        g_nDMPlayerNumber = 1;
        veld::InstallDMToolsHooks();
        // Each message is recorded before it is handled, so sent keeps the sending order even if
        // the handling sends another one. The function holds a pointer to the fixture and must be
        // taken out again in TearDown.
        veld::SetMessageSender([this](const QString& code, const QStringList& values) {
            sent.push_back({code, values});
            MsgHandling::ProcessSingleMessage(NetMessage(code, values, g_nMyPlayerNumber), true);
        });
        // Must come before the two characters, because Own registers them with this player.
        player = GlobalFunctions::GetPlayer(1);
        ann = Own(QStringLiteral("Ann"));
        bo = Own(QStringLiteral("Bo"));
    }
    void TearDown() override {
        // Windows opened through the registry are still alive here. They go first, while the
        // sender, the players and the database they work with still exist.
        for (QObject* window : veld::WindowRegistry::Instance().Forms())
            delete window;
        // The creators are global too. Without this a later test could open these windows without
        // having installed them.
        for (const QString& name :
             {veld::kFrmDMItems, veld::kFrmGiveItemToPlayer, veld::kFrmCharacter})
            veld::WindowRegistry::Instance().SetCreator(name, {});
        veld::SetMessageSender({});
        g_colPlayers.Clear();
        g_colMinions.Clear();
        g_nMyPlayerNumber = 0;
        g_nDMPlayerNumber = -1;
        g_bStartWithHiddenCharSheet = false;
        g_oClasses = clsClasses{};
        g_oTables.Reset();
        PlayerDbFolder::TearDown();
    }

    // Makes a character of the local player that exists both as a database row and in the
    // registry. The tests need both, since they read items and experience back by nCharID and find
    // recipients by registered character.
    std::shared_ptr<clsCharacter> Own(const QString& name) {
        auto c = std::make_shared<clsCharacter>();
        c->sName = name;
        c->nOwnerNumber = 1;
        c->nClassID1 = 4;
        c->Save(g_oDB);
        GlobalFunctions::AddCharacter(player, c);
        return c;
    }
    // Stores an item and returns the ID of its row. An owner of -1 means the pool; another value
    // puts the item with that character. Each item is a "Long Sword" weapon, which the tests for
    // adding and editing rely on.
    static std::int32_t PoolItem(const QString& name, std::int32_t weight = 0,
                                 std::int32_t bulk = 0, std::int32_t owner = -1) {
        clsItem item;
        item.m_sIdentifiedName = name;
        item.m_sUnIdentifiedName = QStringLiteral("Something");
        item.m_nWeight = weight;
        item.m_nBulk = bulk;
        item.m_nCharID = owner;
        item.IsWeapon(true);
        item.m_sWeapProfType = QStringLiteral("Long Sword");
        item.Save(g_oDB);
        return item.m_nItemID;
    }
    frmDMItems_3_22_0& Open() {
        veld::ShowDMItems();
        auto* w = qobject_cast<frmDMItems_3_22_0*>(
            veld::WindowRegistry::Instance().Find(veld::kFrmDMItems));
        // An ASSERT cannot be used in a function that returns a value, so a missing window is
        // reported here but does not stop the test.
        EXPECT_NE(w, nullptr);
        return *w;
    }
    // Makes the entry with exactly this text current. The text must occur once in the list: both a
    // missing and a duplicate name fail the check. The ASSERT leaves only this helper, and the
    // test itself goes on.
    static void Select(frmDMItems_3_22_0& w, const QString& text) {
        const auto found = w.lstItems->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        w.lstItems->setCurrentItem(found.first());
    }
    // Sets the state of each row, so rows that are not named lose their highlight. A name that is
    // not in the list is passed over without a failure.
    static void Highlight(TeskListControl* list, const QStringList& names) {
        for (int i = 0; i < list->ListCount(); ++i)
            list->SetSelected(i, names.contains(list->List(i)));
    }
    // Stored rows of a character: "name" each.
    QStringList Rows(std::int32_t characterID) const {
        QStringList out;
        // Reads the table directly and not through the character objects, so it shows what was
        // really stored. Passing -1 lists the pool.
        for (const QVariant& v :
             Column(QStringLiteral("SELECT IdentifiedName FROM CharacterItems WHERE "
                                   "CharacterID = ? ORDER BY ItemID"),
                    {characterID}))
            out << v.toString().trimmed();
        return out;
    }
    // Keeps the sending order, so with two recipients index 0 is the first one served.
    std::vector<Sent> SentWith(const QString& code) const {
        std::vector<Sent> out;
        for (const Sent& m : sent)
            if (m.code == code)
                out.push_back(m);
        return out;
    }
    // Joins title and prompt into one string, such as "Finished: Item has been distributed.", so
    // that a test can look for a whole box at once.
    QStringList Asked() {
        QStringList out;
        for (const auto& a : dialogs->asked())
            out << a.title + QStringLiteral(": ") + a.prompt;
        return out;
    }

    // Answers the boxes from a queue and records them, so no modal box stops the test waiting for
    // a user.
    veld::ScopedScriptedDialogs dialogs;
    std::vector<Sent> sent;
    std::shared_ptr<clsPlayer> player;
    std::shared_ptr<clsCharacter> ann, bo;
};

TEST_F(DMItems, OpensWithThePoolTheRecipientsAndTheDesignStates) {
    PoolItem(QStringLiteral("Sword"));
    PoolItem(QStringLiteral("Axe"));
    PoolItem(QStringLiteral("Not in pool"), 0, 0, ann->nCharID);
    frmDMItems_3_22_0& w = Open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Manage Unasigned Items"));
    // Three items are stored, but the one owned by Ann is not part of the pool.
    ASSERT_EQ(w.lstItems->count(), 2);
    // "Axe" was stored after "Sword" and still comes first: the pool is listed by name when the
    // window opens.
    EXPECT_EQ(w.lstItems->item(0)->text(), QStringLiteral("Axe"));
    // No entry is chosen on opening, which is why editing starts switched off while adding a new
    // item is possible.
    EXPECT_EQ(w.lstItems->currentRow(), -1);
    EXPECT_EQ(w.SSTab1->tabText(0), QStringLiteral("Edit Items"));
    EXPECT_EQ(w.SSTab1->tabText(1), QStringLiteral("Give Items"));
    EXPECT_FALSE(w.cmdEdit->isEnabled());
    EXPECT_FALSE(w.cmdSave->isEnabled());
    EXPECT_TRUE(w.cmdAddNew->isEnabled());
    EXPECT_FALSE(w.txtIdentifiedName->isEnabled());
    EXPECT_FALSE(w.cmdGiveItem->isEnabled());
    EXPECT_FALSE(w.cmdGiveExp->isEnabled());
    EXPECT_TRUE(w.chkAutomaticallyUpdate->isChecked());
    ASSERT_EQ(w.lstCharacterList->ListCount(), 2);
    EXPECT_EQ(w.lstCharacterList->List(0), QStringLiteral("Ann"));
    // The key of a recipient is its GUID, the same value that a gift message carries.
    EXPECT_EQ(w.lstCharacterList->ItemKey(1), bo->sGUID);
    EXPECT_GE(w.cboWeapProf->IndexOfKey(QStringLiteral("Single Weapon Proficiency")), 0);
    EXPECT_EQ(veldtest::ClippedTexts(&w), QStringList{});
    // A tab widget shows one page at a time, so each page is brought to the front before its texts
    // are measured.
    w.SSTab1->setCurrentIndex(1);
    EXPECT_EQ(veldtest::ClippedTexts(&w), QStringList{});
    w.SSTab1->setCurrentIndex(0);
    for (int tab = 1; tab < w.SSTab2->count(); ++tab) {
        w.SSTab2->setCurrentIndex(tab);
        EXPECT_EQ(veldtest::ClippedTexts(&w), QStringList{}) << tab;
    }
}

TEST_F(DMItems, ManageItemsIsEnabledOnlineAndShowsTheSingleWindow) {
    frmMain main;
    QAction* command = main.Menu(QStringLiteral("mnuADND_DMItems"));
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->text(), QStringLiteral("Manage Items..."));
    EXPECT_FALSE(command->isEnabled());
    // The command is off until the program is online; listening for players is enough to switch it
    // on.
    main.NetworkStateChanged(veld::kNetStateListening, false);
    EXPECT_TRUE(command->isEnabled());
    // The second trigger must bring back the window of the first one, so the registry still holds
    // exactly one.
    command->trigger();
    command->trigger();
    const auto open = veld::WindowRegistry::Instance().FindAll(veld::kFrmDMItems);
    ASSERT_EQ(open.size(), 1);
    EXPECT_TRUE(qobject_cast<QWidget*>(open.first())->isVisible());
}

TEST_F(DMItems, AddNewStartsClearWithoutTheLastProficiencyAndSavesAPoolRow) {
    PoolItem(QStringLiteral("Sword"));
    frmDMItems_3_22_0& w = Open();
    // Loading an existing weapon first puts "Long Sword" in the box, so that a value left over
    // after Add New would show.
    Select(w, QStringLiteral("Sword"));
    EXPECT_EQ(w.cboWeapProf->Text(), QStringLiteral("Long Sword"));
    EXPECT_TRUE(w.optItem_Type[frmDMItems_3_22_0::kWeapon]->isChecked());

    w.cmdAddNew->click();
    EXPECT_EQ(w.cboWeapProf->Text(), QString());
    // A new item starts as type Other. That type has no use for a proficiency, so its box is
    // locked while the name box is open.
    EXPECT_TRUE(w.optItem_Type[frmDMItems_3_22_0::kOther]->isChecked());
    EXPECT_TRUE(w.txtIdentifiedName->isEnabled());
    EXPECT_FALSE(w.txtMagicType->isEnabled());
    EXPECT_FALSE(w.cboWeapProf->isEnabled());
    EXPECT_EQ(w.txtValue->text(), QStringLiteral("0 GP"));
    EXPECT_EQ(w.txtIdentifiedName->text(), QString());
    // Holds both kinds of quote, which must come through saving and loading as ordinary text.
    w.txtIdentifiedName->setText(QStringLiteral("Ring of \"Quotes\"'"));
    // Not a number: the item is still saved, with 0 charges.
    w.txtCharges->setText(QStringLiteral("abc"));
    w.cmdSave->click();

    ASSERT_EQ(w.lstItems->count(), 2);
    // The new entry is added at the end. By name "Ring" would come before "Sword", so saving does
    // not sort the list again as opening does.
    EXPECT_EQ(w.lstItems->item(1)->text(), QStringLiteral("Ring of \"Quotes\"'"));
    clsItem stored;
    // The entry carries the row's item ID as user data, which links the list to the database.
    stored.Load(g_oDB, w.lstItems->item(1)->data(Qt::UserRole).toInt());
    EXPECT_EQ(stored.m_sIdentifiedName, QStringLiteral("Ring of \"Quotes\"'"));
    // A new item has no owner and so belongs to the pool.
    EXPECT_EQ(stored.m_nCharID, -1);
    EXPECT_EQ(stored.m_sWeapProfType, QString());
    EXPECT_EQ(stored.m_sValue, QStringLiteral("0 GP"));
    EXPECT_EQ(stored.m_nCharges, 0);
    EXPECT_TRUE(stored.IsOther());
    EXPECT_TRUE(stored.m_bIdentified);
    EXPECT_EQ(stored.m_sMacros, QStringLiteral("<IM ö><IM ö><IM ö>"));
    EXPECT_FALSE(w.txtIdentifiedName->isEnabled()); // locked again after the save
}

TEST_F(DMItems, SavingAnEditedItemKeepsItsWeightAndBulk) {
    // Weight 12 and bulk 3 differ from the helper's defaults of 0, so losing either of them in the
    // save would be noticed.
    const auto id = PoolItem(QStringLiteral("Shield"), 12, 3);
    frmDMItems_3_22_0& w = Open();
    Select(w, QStringLiteral("Shield"));
    w.cmdEdit->click();
    EXPECT_TRUE(w.cboWeapProf->isEnabled());
    w.txtIdentifiedName->setText(QStringLiteral("Tower Shield"));
    // Changing the type alone locks the proficiency box, before anything is saved.
    w.optItem_Type[frmDMItems_3_22_0::kArmor]->setChecked(true);
    EXPECT_FALSE(w.cboWeapProf->isEnabled());
    w.cmdSave->click();
    clsItem stored;
    stored.Load(g_oDB, id);
    EXPECT_EQ(stored.m_sIdentifiedName, QStringLiteral("Tower Shield"));
    EXPECT_TRUE(stored.IsArmor());
    EXPECT_EQ(stored.m_nWeight, 12);
    EXPECT_EQ(stored.m_nBulk, 3);
    EXPECT_EQ(stored.m_nCharID, -1);
    // Locking the box does not empty it: the armor keeps the proficiency text it had as a weapon.
    EXPECT_EQ(stored.m_sWeapProfType, QStringLiteral("Long Sword"));
    // The entry takes the new name at once, without the window being opened again.
    EXPECT_EQ(w.lstItems->item(0)->text(), QStringLiteral("Tower Shield"));
}

TEST_F(DMItems, DeleteRemovesTheRowAndTheEntry) {
    PoolItem(QStringLiteral("Sword"));
    PoolItem(QStringLiteral("Axe"));
    frmDMItems_3_22_0& w = Open();
    Select(w, QStringLiteral("Sword"));
    w.cmdDelete->click();
    ASSERT_EQ(w.lstItems->count(), 1);
    // Read from the table, so the item is gone from the database as well as from the list.
    EXPECT_EQ(Rows(-1), QStringList{QStringLiteral("Axe")});
    // With the deleted entry the selection is gone, and there is nothing left to edit.
    EXPECT_FALSE(w.cmdEdit->isEnabled());
}

TEST_F(DMItems, NotesAndTheOptionAreKeptOnClosingAndShownAgain) {
    frmDMItems_3_22_0& w = Open();
    // The quotes, the bracket and the comment marks would cut a statement short if the text were
    // pasted into SQL. The note has to come back character for character.
    const QString notes = QStringLiteral("Bob's \"cut\"'); DROP TABLE PlayerInfo; --");
    w.rtbItemNotes->SetText(notes);
    w.chkAutomaticallyUpdate->setChecked(false);
    // Closing is the step that stores the notes and copies the check box into the global option.
    // From here on the old window is not used again; the next one is fetched anew.
    w.close();
    EXPECT_FALSE(g_bDMItems_AutomaticallyUpdate);
    frmDMItems_3_22_0& again = Open();
    EXPECT_NE(&again, nullptr);
    EXPECT_EQ(again.rtbItemNotes->Text(), notes);
    EXPECT_FALSE(again.chkAutomaticallyUpdate->isChecked());
}

TEST_F(DMItems, GiveItemCopiesThePoolItemToEachHighlightedRecipient) {
    PoolItem(QStringLiteral("Sword"), 5, 2);
    frmDMItems_3_22_0& w = Open();
    Select(w, QStringLiteral("Sword"));
    // Typed without saving. The gift is made from the stored item, so the recipients still get
    // "Sword".
    w.txtIdentifiedName->setText(QStringLiteral("Edited but not saved"));
    Highlight(w.lstCharacterList, {QStringLiteral("Ann"), QStringLiteral("Bo")});
    ASSERT_TRUE(w.cmdGiveItem->isEnabled());
    ASSERT_TRUE(w.cmdGiveExp->isEnabled());
    w.cmdGiveItem->click();

    const auto gifts = SentWith(veld::codes::kGiveItem);
    // One message goes out for each recipient, in list order.
    ASSERT_EQ(gifts.size(), 2u);
    // The values are the giver's name, the recipient's GUID and the GUID of the new item. A gift
    // from the pool names the DM as the giver and not a character.
    EXPECT_EQ(gifts[0].values.value(0), QStringLiteral("The DM"));
    EXPECT_EQ(gifts[0].values.value(1), ann->sGUID);
    EXPECT_EQ(gifts[1].values.value(1), bo->sGUID);
    EXPECT_NE(gifts[0].values.value(2), gifts[1].values.value(2)); // a GUID each
    // Both recipients belong to this user, so handling the echo already stored their copies.
    EXPECT_EQ(Rows(ann->nCharID), QStringList{QStringLiteral("Sword")});
    EXPECT_EQ(Rows(bo->nCharID), QStringList{QStringLiteral("Sword")});
    // Giving from the pool makes copies: the original keeps its row and its list entry, and can be
    // given again.
    EXPECT_EQ(Rows(-1), QStringList{QStringLiteral("Sword")});
    EXPECT_EQ(w.lstItems->count(), 1);
    // Only the end of the note is compared; what stands before the colon is left open.
    EXPECT_TRUE(w.rtbItemNotes->Text().endsWith(QStringLiteral(": Sword given to Ann, Bo")))
        << w.rtbItemNotes->Text().toStdString();
    EXPECT_TRUE(Asked().contains(QStringLiteral("Finished: Item has been distributed.")));
    // The note is written to the database with the gift itself and does not wait for the window to
    // close.
    EXPECT_TRUE(Column(QStringLiteral("SELECT sDistributionNotes FROM PlayerInfo"))
                    .value(0)
                    .toString()
                    .contains(QStringLiteral("given to Ann, Bo")));
}

TEST_F(DMItems, GiveExpSendsTheTypedAmountPlainAndTheOwnerSavesIt) {
    frmDMItems_3_22_0& w = Open();
    Highlight(w.lstCharacterList, {QStringLiteral("Ann")});
    // The answer must be queued before the click, because the input box opens and returns within
    // it.
    dialogs->QueueInput(QStringLiteral("5,000"));
    w.cmdGiveExp->click();
    const auto gifts = SentWith(veld::codes::kGiveExp);
    ASSERT_EQ(gifts.size(), 1u);
    // Read as the DM writes numbers, sent in the plain form every copy reads.
    EXPECT_EQ(gifts[0].values, (QStringList{ann->sGUID, QStringLiteral("5000")}));
    // The character in memory and its row must agree, so both are checked for 5000.
    EXPECT_EQ(ann->nExperience1, 5000);
    EXPECT_EQ(Column(QStringLiteral("SELECT Experience1 FROM CharacterInfo WHERE CharacterID = ?"),
                     {ann->nCharID}),
              QVariantList{QVariant(5000)});
    // The message and the note keep the number as it was typed; only the network message has it
    // without the comma.
    EXPECT_TRUE(Asked().contains(QStringLiteral("Finished: 5,000 Exp has been distributed.")));
    EXPECT_TRUE(w.rtbItemNotes->Text().endsWith(QStringLiteral(": 5,000 EXP given to Ann")));

    // Letters: the DM is told, nothing is sent. An empty answer and Cancel:
    // nothing sent, noted or shown.
    const auto asked = dialogs->asked().size();
    // An empty string is a box confirmed without text, and a missing value is Cancel. Both end the
    // action silently, while letters bring a message.
    for (const std::optional<QString>& answer :
         {std::optional<QString>(QStringLiteral("lots")), std::optional<QString>(QString()),
          std::optional<QString>()}) {
        dialogs->QueueInput(answer);
        w.cmdGiveExp->click();
    }
    EXPECT_EQ(SentWith(veld::codes::kGiveExp).size(), 1u);
    // The first new entry is the input box answered with "lots", and the one after it, at asked +
    // 1, is the message about it. The other two answers add one input box each: 3 + 1 = 4.
    ASSERT_EQ(dialogs->asked().size(), asked + 4); // three input boxes, one message
    EXPECT_EQ(dialogs->asked()[asked + 1].kind, QStringLiteral("MsgBox"));
    EXPECT_EQ(dialogs->asked()[asked + 1].title, QStringLiteral("Distribute Exp"));
    EXPECT_TRUE(dialogs->asked()[asked + 1].prompt.startsWith(QStringLiteral("\"lots\"")));
}

TEST_F(DMItems, APlayerWhoIsNotTheDMIsToldAndGivesNothing) {
    // The user stays player 1, so the two numbers no longer match and the rights of the DM are
    // gone.
    g_nDMPlayerNumber = 2;
    PoolItem(QStringLiteral("Sword"));
    frmDMItems_3_22_0& w = Open();
    Select(w, QStringLiteral("Sword"));
    Highlight(w.lstCharacterList, {QStringLiteral("Ann")});
    w.cmdGiveItem->click();
    w.cmdGiveExp->click();
    // The refusal comes before anything is sent, so no other copy of the program hears of the
    // attempt.
    EXPECT_TRUE(sent.empty());
    // One message for each of the two buttons.
    EXPECT_EQ(Asked().count(QStringLiteral(
                  "Error: Only the DM can give items and experience from the item pool.")),
              2);
    EXPECT_EQ(Rows(ann->nCharID), QStringList{});
}

TEST_F(DMItems, TheThreeBoxesChooseCharactersShownAndHiddenMinions) {
    auto shown = std::make_shared<clsCharacter>();
    shown->sName = QStringLiteral("Orc");
    shown->nOwnerNumber = 1;
    GlobalFunctions::AddMinion(shown, true);
    auto hidden = std::make_shared<clsCharacter>();
    hidden->sName = QStringLiteral("Trap");
    // This flag alone sets the minion apart from the first one and puts it under the third box.
    hidden->bShowToUsers = false;
    GlobalFunctions::AddMinion(hidden, true);
    frmDMItems_3_22_0& w = Open();
    // Reads the list anew on each call, so it shows the effect of the click just before.
    const auto names = [&] {
        QStringList out;
        for (int i = 0; i < w.lstCharacterList->ListCount(); ++i)
            out << w.lstCharacterList->List(i);
        return out;
    };
    // On opening, characters and shown minions are listed, and hidden minions have to be asked
    // for.
    EXPECT_EQ(names(), (QStringList{"Ann", "Bo", "Orc"}));
    w.chkGiveTo_CMItems->click();
    EXPECT_EQ(names(), (QStringList{"Ann", "Bo", "Orc", "Trap"}));
    // With characters and shown minions taken out, only the hidden minion remains, so the boxes
    // work independently of each other.
    w.chkGiveTo_Chars->click();
    w.chkGiveTo_Minions->click();
    EXPECT_EQ(names(), QStringList{"Trap"});
    // A character registered while the window is open joins the list.
    Own(QStringLiteral("Cid"));
    EXPECT_EQ(names(), (QStringList{"Trap", "Cid"}));
}

// ---- "Give Item Away" from the character sheet ------------------------------

class GiveAway : public DMItems {
protected:
    // Builds on the pool fixture: Ann gets a dagger before the sheet is opened, so the sheet lists
    // it from the start.
    void SetUp() override {
        DMItems::SetUp();
        veld::InstallCharacterSheetCreator();
        dagger = std::make_shared<clsItem>();
        dagger->m_sIdentifiedName = QStringLiteral("Dagger");
        dagger->m_nCharID = ann->nCharID;
        // The dagger is put both into Ann's items in memory and into the table, because giving it
        // away has to clear both places.
        ann->m_oItems.Add(dagger);
        dagger->Save(g_oDB);
        sheet = qobject_cast<frmCharacter_3_37_0*>(
            veld::WindowRegistry::Instance().FindOrCreate(veld::kFrmCharacter));
        ASSERT_NE(sheet, nullptr);
        sheet->DisplayMe(player);
        sheet->SelectCharacter(ann->sGUID);
        // Compares addresses: the sheet works on the same object as the test, so changes made
        // through it can be read from ann.
        ASSERT_EQ(sheet->m_oChar(), ann.get());
    }
    // Finds the row by the item's GUID and not by its text. Without a match the selection stays as
    // it was.
    void SelectDagger() {
        for (int i = 0; i < sheet->lvwItems->topLevelItemCount(); ++i)
            if (sheet->lvwItems->topLevelItem(i)->data(0, Qt::UserRole) == dagger->m_sGUID)
                sheet->lvwItems->setCurrentItem(sheet->lvwItems->topLevelItem(i));
    }
    // Looks the window up anew on each call, so a test never holds a pointer to a closed one. The
    // result is nullptr once the window is gone, which is how the tests check that it closed.
    frmGiveItemToPlayer* Window() {
        // A closed window is gone once the deferred deletions ran.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return qobject_cast<frmGiveItemToPlayer*>(
            veld::WindowRegistry::Instance().Find(veld::kFrmGiveItemToPlayer));
    }

    frmCharacter_3_37_0* sheet = nullptr;
    std::shared_ptr<clsItem> dagger;
};

TEST_F(GiveAway, TheItemMovesToTheRecipientAndTheGiverKeepsNoCopy) {
    SelectDagger();
    ASSERT_TRUE(sheet->cmdItem_GiveItem->isEnabled());
    sheet->cmdItem_GiveItem->click();
    frmGiveItemToPlayer* w = Window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Give Item Away"));
    EXPECT_EQ(veldtest::ClippedTexts(w), QStringList{});
    // An item is chosen but no recipient yet, so there is nothing to carry out.
    EXPECT_FALSE(w->cmdGiveItem->isEnabled());
    Highlight(w->lstCharacterList, {QStringLiteral("Bo")});
    ASSERT_TRUE(w->cmdGiveItem->isEnabled());
    w->cmdGiveItem->click();

    const auto gifts = SentWith(veld::codes::kGiveItem);
    ASSERT_EQ(gifts.size(), 1u);
    // From the sheet the character is named as the giver, unlike a gift from the pool.
    EXPECT_EQ(gifts[0].values.value(0), QStringLiteral("Ann"));
    EXPECT_EQ(gifts[0].values.value(1), bo->sGUID);
    EXPECT_EQ(Rows(bo->nCharID), QStringList{QStringLiteral("Dagger")});
    // Unlike a pool gift this is a move: the row, the object in memory and the line on the sheet
    // must all disappear from Ann while Bo gains exactly one.
    EXPECT_EQ(Rows(ann->nCharID), QStringList{});
    EXPECT_EQ(Rows(-1), QStringList{}); // nothing left in the giver's pool either
    EXPECT_EQ(ann->m_oItems.Col().Count(), 0);
    EXPECT_EQ(bo->m_oItems.Col().Count(), 1);
    EXPECT_EQ(sheet->lvwItems->topLevelItemCount(), 0);
    EXPECT_TRUE(Asked().contains(QStringLiteral("Finished: Item has been distributed.")));
    EXPECT_EQ(Window(), nullptr); // closed
}

TEST_F(GiveAway, GivenBackToTheGiverItIsOneNewItem) {
    SelectDagger();
    sheet->cmdItem_GiveItem->click();
    // The giver is also the recipient, so removing the old item and adding the new one work on the
    // same list.
    Highlight(Window()->lstCharacterList, {QStringLiteral("Ann")});
    Window()->cmdGiveItem->click();
    EXPECT_EQ(Rows(ann->nCharID), QStringList{QStringLiteral("Dagger")});
    ASSERT_EQ(ann->m_oItems.Col().Count(), 1);
    // The remaining item has another ID, so it is the new one and the original was removed.
    // Without the removal there would be two daggers, and if the removal took the new item too,
    // none.
    EXPECT_NE(ann->m_oItems.Col().begin()->second->m_nItemID, dagger->m_nItemID);
}

TEST_F(GiveAway, WithoutASelectedItemOrSheetNothingMovesAndTheWindowCloses) {
    sheet->lvwItems->clearSelection();
    // Opened through the registry because the route by the sheet's button starts from a selected
    // item.
    veld::WindowRegistry::Instance().FindOrCreate(veld::kFrmGiveItemToPlayer);
    Highlight(Window()->lstCharacterList, {QStringLiteral("Bo")});
    Window()->cmdGiveItem->click();
    EXPECT_TRUE(Asked().contains(QStringLiteral("Error: No item is selected to distribute")));
    EXPECT_EQ(Window(), nullptr);

    // Deleting the sheet takes it out of the registry, so the second try fails one step earlier,
    // when the window looks for the sheet.
    delete sheet;
    veld::WindowRegistry::Instance().FindOrCreate(veld::kFrmGiveItemToPlayer);
    Highlight(Window()->lstCharacterList, {QStringLiteral("Bo")});
    Window()->cmdGiveItem->click();
    EXPECT_TRUE(Asked().contains(
        QStringLiteral("Error: Character sheet cannot be found.  Unable to distribute items.")));
    // Covers both tries: no message went out, and Ann still has her dagger.
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(Rows(ann->nCharID), QStringList{QStringLiteral("Dagger")});
}

} // namespace
