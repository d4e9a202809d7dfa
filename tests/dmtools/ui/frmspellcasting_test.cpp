// The spell casting window bound to a real chat room of a copy that hosts a
// session another copy has joined: the room's Cast button, the lists, casting
// with the room's own interpreter, and what is sent and stored.
#include "dmtools/ui/frmspellcasting.h"

#include "core/playerdbschema.h"
#include "network/messagecodes.h"
#include "platform/database.h"
#include "platform/textfile.h"
#include "refdata/clsspell.h"
#include "refdata/clstables.h"
#include "tests/chat/ui/chatroomfixture.h"
#include "tests/dmtools/spellbookfixture.h"
#include "tests/support/clippedtext.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSqlRecord>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Placed unescaped between the quotes of a macro's string, this name would end the literal after
// Bob and turn Send("x") into a statement of its own.
const QString kTarget = QStringLiteral("Bob\" : Send(\"x\") : \"");

class SpellCastingTest : public ChatRoomTest {
protected:
    // The order matters: the base fixture and the database come first, the character is filled and
    // saved next, and the room is opened last, on a character whose spells are already stored.
    void SetUp() override {
        ChatRoomTest::SetUp();
        OpenPlayerDatabase();
        veldtest::UseShippedSpellTables();
        veld::chat::Services().OpenSpellCasting = &veld::OpenSpellCasting;
        // These settings are globals that a window changes when it closes, so they are put back to
        // their first-start values here; otherwise one test's filter or sort column would carry
        // over into the next.
        g_nCast_Filter = 1;
        g_sCast_Level = QStringLiteral("All");
        g_bCast_Mage = g_bCast_Priest = g_bCast_AutoSend = g_bCast_MarkOff = true;
        g_nCast_SortColumn = 3;
        kara->nSP = 10;
        kara->nMaxSP = 12;
        // The last argument is the stored quantity, which is one more than the memorised count
        // shown in the list: 3 for Magic Missile lists as 2, and 1 for Shield means it is in the
        // book with nothing memorised.
        Learn(1, "Mage", "Magic Missile", 3);
        Learn(1, "Mage", "Shield", 1);
        Learn(3, "Mage", "Fireball", 2);
        Learn(1, "Priest", "Cure Light Wounds", 2);
        ASSERT_TRUE(kara->Save(g_oDB));
        room = Open(QStringLiteral("Main"));
        // The tests read points and spells from kara, so their checks mean something only while
        // the room speaks for that same character.
        ASSERT_EQ(room->TalkingCharacter(), kara);
    }
    void TearDown() override {
        // Windows still open are unloaded before the service hook, the spell tables and the
        // database are taken away, so that none of them closes after its data is gone.
        for (QObject* w : veld::WindowRegistry::Instance().FindAll(veld::kFrmSpellCasting))
            veld::UnloadForm(qobject_cast<QWidget*>(w));
        veld::chat::Services().OpenSpellCasting = nullptr;
        g_oTables.Reset();
        g_oDB.reset();
        ChatRoomTest::TearDown();
    }
    void Learn(int level, const char* type, const char* name, int quantity) {
        veldtest::Learn(*kara, level, type, name, quantity);
    }

    // Clicks the room's own button, then looks the window up by room name. The result is the same
    // whether the click opened a window or found one already open, and it is null when there is
    // none, which is why the tests assert on it first.
    frmSpellCasting* Cast() {
        EXPECT_TRUE(room->cmdCast->isEnabled());
        room->cmdCast->click();
        return Window(room->ChatRoomName());
    }
    // Finds the window by the room name it is bound to, not by order of opening, so it still works
    // with several rooms; null means that no window belongs to that room.
    static frmSpellCasting* Window(const QString& roomName) {
        for (QObject* w : veld::WindowRegistry::Instance().FindAll(veld::kFrmSpellCasting))
            if (auto* casting = qobject_cast<frmSpellCasting*>(w);
                casting && casting->ChatRoomNameBound() == roomName)
                return casting;
        return nullptr;
    }
    static int Count() {
        return static_cast<int>(
            veld::WindowRegistry::Instance().FindAll(veld::kFrmSpellCasting).size());
    }
    // "Lvl|Typ|#|Name|Macro" of each entry, in list order.
    static QStringList Entries(const frmSpellCasting& w) {
        QStringList out;
        for (int i = 0; i < w.lvwSpells->topLevelItemCount(); ++i) {
            QStringList cells;
            // An empty cell still adds its separator, so a spell without a macro ends in a bar, as
            // in "1|M|0|Shield|".
            for (int c = 0; c < 5; ++c)
                cells << w.lvwSpells->topLevelItem(i)->text(c);
            out << cells.join(u'|');
        }
        return out;
    }
    // Replaces the whole selection. A name that the current filter does not list is passed over in
    // silence, so a test has to bring the spell into the list first.
    static void Select(frmSpellCasting& w, const QStringList& names) {
        w.lvwSpells->clearSelection();
        for (int i = 0; i < w.lvwSpells->topLevelItemCount(); ++i)
            if (names.contains(w.lvwSpells->topLevelItem(i)->text(frmSpellCasting::kName)))
                w.lvwSpells->topLevelItem(i)->setSelected(true);
    }
    QList<NetMessage> Chats() { return HeardWithCode(veld::codes::kSendChatMsg); }
    // Reads the database rather than the character object, to show that a change was written. The
    // result -1 stands for a missing row, which keeps it apart from a stored 0.
    int StoredQuantity(const QString& name) {
        const auto rows = g_oDB->Select(
            QStringLiteral("SELECT SpellQuantity FROM Spells WHERE CharacterID = ? AND "
                           "SpellName = ?"),
            {kara->nCharID, name});
        return rows.empty() ? -1 : rows.front().value(0).toInt();
    }
    int StoredSP() {
        const auto rows = g_oDB->Select(
            QStringLiteral("SELECT SP FROM CharacterInfo WHERE CharacterID = ?"), {kara->nCharID});
        return rows.empty() ? -1 : rows.front().value(0).toInt();
    }

    frmChatRoom_3_0_0* room = nullptr;
};

TEST_F(SpellCastingTest, CastButtonOpensOneWindowPerRoomAndTheRoomClosesIt) {
    frmSpellCasting* first = Cast();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Spell Casting"));
    EXPECT_EQ(veldtest::ClippedTexts(first), QStringList{});
    // A second click in the same room has to give back the first window, not a new one.
    EXPECT_EQ(Cast(), first);
    EXPECT_EQ(Count(), 1);
    frmChatRoom_3_0_0* other = Open(QStringLiteral("Side"));
    other->cmdCast->click();
    EXPECT_EQ(Count(), 2);
    ASSERT_NE(Window(QStringLiteral("Side")), nullptr);
    // Unloading the Side room must take its casting window along and leave the one of Main alone,
    // so the count goes from 2 to 1.
    veld::UnloadForm(other);
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(Window(QStringLiteral("Main")), first);
}

TEST_F(SpellCastingTest, ListsTheBookFilteredByLevelAndTheTablesByNamePrefix) {
    frmSpellCasting* w = Cast();
    ASSERT_NE(w, nullptr);
    // At first start: the memorised spells of every level, sorted by name.
    EXPECT_EQ(Entries(*w), (QStringList{"1|P|1|Cure Light Wounds|Tar", "3|M|1|Fireball|Tar",
                                        "1|M|2|Magic Missile|Tar"}));
    EXPECT_TRUE(w->chkRemoveFromMemory->isChecked());
    EXPECT_TRUE(w->chkAutoSend->isChecked());
    // This filter entry lists the book rather than what is memorised: Shield now appears with 0.
    // The level key 1 in turn drops Fireball, which is level 3.
    w->cboFilters->SetListIndex(2);
    w->cboSpellLevel->SelItemByKey(QStringLiteral("1"));
    w->cmdSearch->click();
    EXPECT_EQ(Entries(*w), (QStringList{"1|P|1|Cure Light Wounds|Tar", "1|M|2|Magic Missile|Tar",
                                        "1|M|0|Shield|"}));
    // A typed name prefix lists the tables' spells of that level.
    w->cboFilters->SetText(QStringLiteral("ma"));
    w->cmdSearch->click();
    EXPECT_EQ(Entries(*w), (QStringList{"1|M|2|Magic Missile|Tar", "1|P||Magical Stone|Tar"}));
    // Sorting by another column holds for the next window once it closed.
    w->lvwSpells->header()->sectionClicked(0);
    EXPECT_EQ(w->SortKey(), 0);
    w->close();
    // The typed text is not an entry of the filter box, so -1 is what remains as its index, while
    // the level is kept by its key.
    EXPECT_EQ(g_nCast_Filter, -1);
    EXPECT_EQ(g_sCast_Level, QStringLiteral("1"));
    EXPECT_TRUE(veld::ReadTextFile(g_sAppPath + QStringLiteral("Veldmoran.INI"))
                    .contains(QStringLiteral("Cast_SortColumn=0")));
}

TEST_F(SpellCastingTest, MagicMissileAtAHostileNameRunsWithTheWholeNameAsOneLiteral) {
    frmSpellCasting* w = Cast();
    ASSERT_NE(w, nullptr);
    Select(*w, {QStringLiteral("Magic Missile")});
    EXPECT_TRUE(w->cmdCast->isEnabled());
    EXPECT_TRUE(w->txtTarget->isEnabled());
    // The label gives the outcome before anything is spent: 10 points less the spell's cost of 2
    // leaves 8, out of a maximum of 12.
    EXPECT_EQ(w->lblAfterCastingSpellPoints->text(),
              QStringLiteral("Spell Points After Casting: 8 / 12"));
    w->txtTarget->setText(kTarget);
    w->cmdCast->click();

    // Memory and points dropped here, once, before the macro's first step.
    EXPECT_EQ(kara->m_oSpells.FindSpell(QStringLiteral("Magic Missile"), QStringLiteral("Mage"))
                  ->nSpellQuantity,
              2);
    EXPECT_EQ(kara->nSP, 8);
    // The stored quantity went from 3 to 2, so the list, which shows one less, now reads 1.
    EXPECT_EQ(
        w->EntryByKey(QStringLiteral("1;Mage;Magic Missile"))->text(frmSpellCasting::kMemorised),
        QStringLiteral("1"));
    EXPECT_EQ(w->lblCurrentSpellPoints->text(), QStringLiteral("Current Spell Points: 8 / 12"));
    // Both values are already in the database when the click returns, before the wait for the
    // macro's message below.
    EXPECT_EQ(StoredQuantity(QStringLiteral("Magic Missile")), 2);
    EXPECT_EQ(StoredSP(), 8);

    // The macro's one Send names the whole target; its fragment never ran.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Chats().isEmpty(); }, 10000));
    const QList<NetMessage> chats = Chats();
    // The count is the real check on the hostile name: had its Send("x") run as code, a second
    // chat message could have been heard.
    ASSERT_EQ(chats.size(), 1);
    const QString line = chats.front().Value(3);
    EXPECT_TRUE(line.contains(QStringLiteral("[Points at ") + kTarget + QStringLiteral(" and")))
        << line.toStdString();
    const auto stats = HeardWithCode(veld::codes::kPlayerAllStats);
    // Points and memory both changed, yet a single stats message carries the news to the other
    // copy.
    ASSERT_EQ(stats.size(), 1);
    EXPECT_EQ(stats.front().Value(2), kara->sGUID);
    EXPECT_EQ(stats.front().Value(4), QStringLiteral("True"));
}

TEST_F(SpellCastingTest, ANonNumberCostIsReportedBeforeAnythingIsSpent) {
    // The table is replaced by one whose point cost is the word "lots", which cannot be subtracted
    // from anything.
    ASSERT_TRUE(
        veld::WriteTextFile(g_sDataPath + QStringLiteral("MageSpells.DAT"),
                            QStringLiteral("4\r\n\"Level\",\"Spell\",\"Spl Pts\",\"Macro\"\r\n"
                                           "\"1\",\"Magic Missile\",\"lots\",\"\"\r\n")));
    // Tables held from before would hide the new file, so they are dropped before the window
    // opens.
    g_oTables.Reset();
    frmSpellCasting* w = Cast();
    ASSERT_NE(w, nullptr);
    Select(*w, {QStringLiteral("Magic Missile")});
    w->cmdCast->click();
    EXPECT_EQ(kara->m_oSpells.FindSpell(QStringLiteral("Magic Missile"), QStringLiteral("Mage"))
                  ->nSpellQuantity,
              3);
    EXPECT_EQ(kara->nSP, 10);
    EXPECT_EQ(StoredQuantity(QStringLiteral("Magic Missile")), 3);
    bool reported = false;
    // The prompt is looked for among the dialogs asked so far, by the quoted column name, so the
    // check does not depend on how many boxes came up or in which order.
    for (const auto& asked : dialogs->asked())
        reported = reported || asked.prompt.contains(QStringLiteral("\"Spl Pts\""));
    EXPECT_TRUE(reported);
    EXPECT_TRUE(HeardWithCode(veld::codes::kPlayerAllStats).isEmpty());
    EXPECT_TRUE(Chats().isEmpty()); // not cast, so no chant either
}

TEST_F(SpellCastingTest, ChantsWithoutMacroAndFiveSpellsAtMost) {
    frmSpellCasting* w = Cast();
    ASSERT_NE(w, nullptr);
    // Shield has nothing memorised, so it is missing from the starting list and has to be brought
    // in by listing the book.
    w->cboFilters->SetListIndex(2);
    w->cmdSearch->click();
    Select(*w, {QStringLiteral("Shield")});
    EXPECT_FALSE(w->txtTarget->isEnabled()); // Shield has no macro
    // Without auto-send the chant goes into the room's input box, on a new line after the text
    // already typed there, so a half-written message is not lost.
    w->chkAutoSend->setChecked(false);
    room->rtbSendString->SetText(QStringLiteral("Look out"));
    w->cmdCast->click();
    EXPECT_EQ(room->rtbSendString->Text(),
              QStringLiteral("Look out\r\n[Begins to chant and casts Shield]"));
    // Nothing memorised: it stays in the book and still costs its points.
    EXPECT_EQ(
        kara->m_oSpells.FindSpell(QStringLiteral("Shield"), QStringLiteral("Mage"))->nSpellQuantity,
        1);
    // Shield costs 2 points, so 10 becomes 8 even though its quantity stays at 1.
    EXPECT_EQ(kara->nSP, 8);

    // Six at once: refused, nothing cast.
    w->cboFilters->SetListIndex(0);
    w->cboSpellLevel->SelItemByKey(QStringLiteral("1"));
    w->cmdSearch->click();
    w->lvwSpells->clearSelection();
    // The loop takes the first six rows unchecked, so this filter and level must list at least six
    // spells.
    for (int i = 0; i < 6; ++i)
        w->lvwSpells->topLevelItem(i)->setSelected(true);
    EXPECT_EQ(w->SpellSelCount(), 6);
    w->cmdCast->click();
    ASSERT_FALSE(dialogs->asked().empty());
    EXPECT_EQ(dialogs->asked().back().prompt,
              QStringLiteral("I'm sorry but only five spells may be cast at one time."));
    EXPECT_EQ(dialogs->asked().back().title, QStringLiteral("Error"));
    // Still 8 from the Shield cast: the refusal comes before any points are taken.
    EXPECT_EQ(kara->nSP, 8);
    // Spending past zero shows red after casting, black for now.
    kara->nSP = 3;
    // The two spells cost 2 points each, so 3 less 4 gives -1; the label shows the negative number
    // instead of stopping at zero.
    Select(*w, {QStringLiteral("Magic Missile"), QStringLiteral("Shield")});
    EXPECT_EQ(w->lblAfterCastingSpellPoints->text(),
              QStringLiteral("Spell Points After Casting: -1 / 12"));
    EXPECT_EQ(w->lblAfterCastingSpellPoints->palette().color(QPalette::WindowText),
              QColor(Qt::red));
    EXPECT_EQ(w->lblCurrentSpellPoints->palette().color(QPalette::WindowText), QColor(Qt::black));
}

} // namespace
