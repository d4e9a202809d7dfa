// The emote editor: its list lines, live edits, the slots, Save writing
// Emotes.ini and reloading the table everywhere on this copy.
#include "emotes_macros/clsemotes.h"
#include "emotes_macros/emotefile.h"
#include "emotes_macros/ui/frmeditemotes.h"
#include "network/messagecodes.h"
#include "platform/widgets/tesklistcontrol.h"
#include "tests/chat/ui/chatroomfixture.h"

#include <QLabel>
#include <QLineEdit>

#include <random>

namespace {

using veld::emotes::EmoteEntry;
using veld::emotes::ReadEmoteEntries;

// One blank column of a list line. Each line is comment, search and replace text, each padded to
// 25 characters, so an empty field shows as this run of blanks.
const QString kBlanks25(25, u' ');

// Every test gets its own editor and works on the Emotes.ini that path(), read() and write()
// reach. A test drives the editor's widgets and then checks the list lines, the slots behind them,
// the recorded dialogs or the bytes of the file.
class EditEmotes : public ChatRoomTest {
protected:
    void SetUp() override {
        ChatRoomTest::SetUp();
        QDir().mkpath(g_sEmotesPath);
        // This comes after the base set-up and mkpath, because it is handed the global paths and
        // the emotes folder has to exist by then.
        CreateGlobalEmotes(g_sAppPath, g_sEmotesPath);
    }
    // The editor is unloaded first, while the emote table and the base fixture still exist. When
    // Save or Cancel has already destroyed the window, the pointer is null and the step is
    // skipped.
    void TearDown() override {
        if (editor)
            veld::UnloadForm(editor);
        g_oEmotes.reset();
        ChatRoomTest::TearDown();
    }

    // Keeps the window in the member as well, so that TearDown can unload it. A second call moves
    // the member to the window returned then, which is why tests call this again after a Save.
    frmEditEmotes* OpenEditor() {
        editor = veld::OpenEmoteEditor();
        return editor;
    }
    static QStringList ListLines(const frmEditEmotes& e) {
        QStringList out;
        for (int i = 0; i < e.lstEmotes->ListCount(); ++i)
            out << e.lstEmotes->List(i);
        return out;
    }
    // Goes through the program's own parser, so tests can compare fields without caring about
    // quotes, spaces or line ends in the file.
    std::vector<EmoteEntry> Saved() const {
        return ReadEmoteEntries(read(QStringLiteral("Emotes.ini")));
    }
    // Builds records in the file's field order, which is search, replace, comment. Records(2)
    // gives "e0","r0","c0" and "e1","r1","c1", each ended by CR LF. Save writes the same form, so
    // a test can compare the whole file with this text.
    static QString Records(int count) {
        QString text;
        for (int i = 0; i < count; ++i)
            text += QStringLiteral("\"e%1\",\"r%1\",\"c%1\"\r\n").arg(i);
        return text;
    }

    // Becomes null by itself when the window is destroyed. Tests rely on that to see that the
    // editor closed, and TearDown to avoid unloading it twice.
    QPointer<frmEditEmotes> editor;
};

TEST_F(EditEmotes, AnEmotesIniOfRandomBytesIsNotReadAndNeverSavedOver) {
    QByteArray bytes(300, '\0');
    // The fixed seed gives the same 300 bytes on every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (char& b : bytes)
        b = static_cast<char>(random() & 0xFF);
    {
        // The inner block closes the file, which flushes the bytes to disk before the editor reads
        // them.
        QFile file(path(QStringLiteral("Emotes.ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // Counted before opening, so the check below proves that opening raised exactly one message.
    const std::size_t asked = dialogs->asked().size();
    frmEditEmotes* e = OpenEditor();
    EXPECT_EQ(e->lstEmotes->ListCount(), 0);
    ASSERT_EQ(dialogs->asked().size(), asked + 1);
    EXPECT_TRUE(dialogs->asked().back().prompt.contains(QStringLiteral("is not an emote table")))
        << dialogs->asked().back().prompt.toStdString();
    EXPECT_FALSE(e->cmdSave->isEnabled());
    e->cmdAdd->click();
    QTest::keyClicks(e->txtSearch, QStringLiteral("lol"));
    // Save is disabled at this point and click() on a disabled button does nothing. The comparison
    // of the raw bytes below confirms that neither this click nor the typing reached the file.
    e->cmdSave->click();
    QFile file(path(QStringLiteral("Emotes.ini")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes) << "the user's file as it was";
}

TEST_F(EditEmotes, AddThenTypingLolShowsThreeColumnsAndSaveCreatesTheFile) {
    ASSERT_FALSE(exists(QStringLiteral("Emotes.ini")));
    frmEditEmotes* e = OpenEditor();
    EXPECT_EQ(e->windowTitle(), QStringLiteral("Emote Editing"));
    EXPECT_EQ(e->lstEmotes->ListCount(), 0);
    // isVisibleTo asks whether the widget would show if the editor itself were shown, so the
    // answer does not depend on the window being on screen.
    EXPECT_TRUE(e->lstEmotes->isVisibleTo(e));
    EXPECT_FALSE(e->Label4->isVisibleTo(e));

    e->cmdAdd->click();
    // A new line carries the placeholder NewItem in the comment column: 7 letters and 18 blanks,
    // then two blank columns.
    EXPECT_EQ(ListLines(*e),
              QStringList{QStringLiteral("NewItem").leftJustified(25) + kBlanks25 + kBlanks25});
    // No line is selected by hand: Add has made the new line current, so the keys go to its slot.
    // The first edit rebuilds the line from the three fields, and since the comment is still
    // empty, NewItem gives way to blanks. The search column is then 3 letters and 22 blanks.
    QTest::keyClicks(e->txtSearch, QStringLiteral("lol"));
    EXPECT_EQ(ListLines(*e),
              QStringList{kBlanks25 + QStringLiteral("lol") + QString(22, u' ') + kBlanks25});
    EXPECT_EQ(e->Entry(0).sSearch, QStringLiteral("lol")) << "the slot holds it at once";
    // The columns are made with blanks alone, so they line up only in a fixed-width font.
    EXPECT_EQ(e->lstEmotes->font().family(), QStringLiteral("Courier New"));

    e->cmdSave->click();
    EXPECT_EQ(read(QStringLiteral("Emotes.ini")), QStringLiteral("\"lol\",\"\",\"\"\r\n"));
    // The closed window is destroyed by a deferred delete, which waits for the event loop. No loop
    // runs here, so the event is delivered by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(editor) << "Save closes the window";
    EXPECT_EQ(g_oEmotes->Count(), 1) << "the table was read again";
}

TEST_F(EditEmotes, WhatSaveWritesLoadsAgainTheSame) {
    // The input mixes the forms the parser has to accept: an empty record, blanks around quotes
    // and commas, a comma inside quotes, and a last record without a line end.
    write(
        QStringLiteral("Emotes.ini"),
        QStringLiteral("\"lol\",\"laughs out loud\",\"Laugh\"\r\n\"\",\"\",\"\"\r\n"
                       "\":)\",\"smile.rtf\",\"Smile\"\r\n  \"hi\" , \"Oh HI, there\",\"Hello\""));
    frmEditEmotes* e = OpenEditor();
    EXPECT_EQ(
        ListLines(*e),
        (QStringList{
            QStringLiteral("Laugh").leftJustified(25) + QStringLiteral("lol").leftJustified(25) +
                QStringLiteral("laughs out loud").leftJustified(25),
            QStringLiteral("Smile").leftJustified(25) + QStringLiteral(":)").leftJustified(25) +
                QStringLiteral("smile.rtf").leftJustified(25),
            QStringLiteral("Hello").leftJustified(25) + QStringLiteral("hi").leftJustified(25) +
                QStringLiteral("Oh HI, there").leftJustified(25)}))
        << "the deleted record has no line";
    // Read before Save replaces the file, so both sides of the comparison come from the same
    // parser.
    const std::vector<EmoteEntry> before = Saved();
    e->cmdSave->click();
    const std::vector<EmoteEntry> after = Saved();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].sSearch, before[i].sSearch);
        EXPECT_EQ(after[i].sReplace, before[i].sReplace);
        EXPECT_EQ(after[i].sComment, before[i].sComment);
    }
    frmEditEmotes* again = OpenEditor();
    EXPECT_EQ(ListLines(*again).size(), 3);
}

TEST_F(EditEmotes, EditsFollowTheSelectedLineAndDeleteWritesAnEmptyRecord) {
    write(QStringLiteral("Emotes.ini"), Records(3));
    frmEditEmotes* e = OpenEditor();
    e->lstEmotes->SetListIndex(1);
    EXPECT_EQ(e->txtSearch->text(), QStringLiteral("e1"));
    EXPECT_EQ(e->txtReplace->text(), QStringLiteral("r1"));
    EXPECT_EQ(e->txtComment->text(), QStringLiteral("c1"));
    const QString longComment(30, u'x');
    // setText counts as an edit just as typing does. Padding only fills up to 25 and cuts nothing,
    // so this line grows to 30 + 25 + 25 = 80 characters and its later columns shift right by 5.
    e->txtComment->setText(longComment);
    EXPECT_EQ(e->lstEmotes->List(1), longComment + QStringLiteral("e1").leftJustified(25) +
                                         QStringLiteral("r1").leftJustified(25))
        << "a text past the column is shown whole";

    e->cmdDelete->click();
    EXPECT_EQ(e->lstEmotes->ListCount(), 2);
    EXPECT_EQ(e->lstEmotes->ListIndex(), -1);
    // Delete has left no line selected, so this text must not land in a slot. The file compared
    // below shows that e0 and e2 stay untouched and the deleted record stays empty.
    e->txtSearch->setText(QStringLiteral("typed after"));
    EXPECT_EQ(e->EntryCount(), 3) << "the deleted slot stays counted";
    e->cmdSave->click();
    EXPECT_EQ(read(QStringLiteral("Emotes.ini")),
              QStringLiteral("\"e0\",\"r0\",\"c0\"\r\n\"\",\"\",\"\"\r\n\"e2\",\"r2\",\"c2\"\r\n"));
    // The empty record keeps its place in the file but gets no line on reading, so two of the
    // three records show.
    EXPECT_EQ(ListLines(*OpenEditor()).size(), 2);
}

TEST_F(EditEmotes, DeleteWithNoLineSelectedChangesNothing) {
    write(QStringLiteral("Emotes.ini"), Records(2));
    frmEditEmotes* e = OpenEditor();
    e->cmdDelete->click();
    EXPECT_EQ(e->lstEmotes->ListCount(), 2);
    EXPECT_EQ(e->Entry(0).sSearch, QStringLiteral("e0"));
}

TEST_F(EditEmotes, TheFileButtonTakesOnlyRtfAndTxtFilesOfTheEmotesFolder) {
    // An empty picked name stands for a cancelled file dialog, which must leave the field alone
    // without a warning. The mixed-case rows show that the extension is compared without regard to
    // case.
    struct Case {
        const char* picked;
        const char* expected;
        bool warned;
    } const cases[] = {
        {"smile.gif", "before", true},
        {"SMILE.rtf", "SMILE.rtf", false},
        {"wave.TxT", "wave.TxT", false},
        {"", "before", false},
    };
    frmEditEmotes* e = OpenEditor();
    e->cmdAdd->click();
    for (const Case& c : cases) {
        // Reset in each round, so a refused or cancelled pick can be told from a name left by the
        // round before.
        e->txtReplace->setText(QStringLiteral("before"));
        const size_t asked = dialogs->asked().size();
        // The first character of an empty name is the terminating zero, so that row queues no
        // file. The other rows queue a full path, of which the field must receive the bare file
        // name.
        dialogs->QueueFile(*c.picked
                               ? std::optional<QString>(g_sEmotesPath + QLatin1StringView(c.picked))
                               : std::nullopt);
        e->cmdOpen->click();
        EXPECT_EQ(e->txtReplace->text(), QLatin1StringView(c.expected)) << c.picked;
        EXPECT_EQ(e->Entry(0).sReplace, QLatin1StringView(c.expected)) << c.picked;
        // The count is compared first because the warning of the smile.gif round stays in the
        // record. Looking at the last title alone could take it for a new one in a later round.
        const bool warned =
            dialogs->asked().size() > asked && dialogs->asked().back().title == u"Warning";
        EXPECT_EQ(warned, c.warned) << c.picked;
        if (warned)
            EXPECT_EQ(dialogs->asked().back().prompt,
                      QStringLiteral("Warning!!  Emotes will only be loaded from files if they "
                                     "end in an RTF or TXT extension."));
    }
}

TEST_F(EditEmotes, CancelAnsweredNoKeepsTheEditsAndYesWritesNothing) {
    write(QStringLiteral("Emotes.ini"), Records(1));
    frmEditEmotes* e = OpenEditor();
    e->lstEmotes->SetListIndex(0);
    e->txtSearch->setText(QStringLiteral("changed"));
    // The answer has to be queued before the click, because the question is asked and answered
    // inside it.
    dialogs->QueueMsgBox(veld::vbNo);
    e->cmdCancel->click();
    ASSERT_TRUE(editor);
    EXPECT_EQ(dialogs->asked().back().title, QStringLiteral("Exiting"));
    EXPECT_EQ(dialogs->asked().back().prompt,
              QStringLiteral("Are you sure you wish to exit without saving?"));
    EXPECT_EQ(e->Entry(0).sSearch, QStringLiteral("changed"));
    dialogs->QueueMsgBox(veld::vbYes);
    e->cmdCancel->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(editor);
    EXPECT_EQ(read(QStringLiteral("Emotes.ini")), Records(1));
}

TEST_F(EditEmotes, AnEmoteWithoutSearchTextIsRefusedAndNothingIsWritten) {
    write(QStringLiteral("Emotes.ini"), Records(1));
    frmEditEmotes* e = OpenEditor();
    e->cmdAdd->click();
    QTest::keyClicks(e->txtComment, QStringLiteral("Grin"));
    QTest::keyClicks(e->txtReplace, QStringLiteral("{\\b grin}"));
    // Selecting the valid first emote makes the later check meaningful: index 1 can then only come
    // from Save moving the selection to the refused one.
    e->lstEmotes->SetListIndex(0);
    e->cmdSave->click();
    ASSERT_TRUE(editor) << "the window stays open";
    EXPECT_TRUE(e->isVisible());
    EXPECT_EQ(dialogs->asked().back().prompt,
              QStringLiteral("The emote \"Grin\" has no search text. Type the text it replaces, "
                             "or delete it, before saving."));
    EXPECT_EQ(e->lstEmotes->ListIndex(), 1) << "the refused emote is selected";
    EXPECT_EQ(read(QStringLiteral("Emotes.ini")), Records(1));
    // No line is selected here: the refusal left the second emote current, so the typed text
    // completes it and the next Save goes through with both records.
    QTest::keyClicks(e->txtSearch, QStringLiteral("grin"));
    e->cmdSave->click();
    EXPECT_EQ(Saved().size(), 2u);
}

TEST_F(EditEmotes, TheSlotsAreNeverExceededAndRecordsBeyondThemAreKept) {
    // Two records more than the 101 slots: e0 to e100 can be edited, while e101 and e102 have to
    // be carried through untouched.
    write(QStringLiteral("Emotes.ini"), Records(103));
    frmEditEmotes* e = OpenEditor();
    EXPECT_EQ(e->lstEmotes->ListCount(), 101);
    EXPECT_EQ(dialogs->asked().back().prompt,
              QStringLiteral("Emotes.ini holds 103 emotes; only the first 101 can be edited here. "
                             "The others are kept as they are when you save."));
    e->cmdAdd->click();
    EXPECT_EQ(e->lstEmotes->ListCount(), 101) << "no 102nd slot";
    EXPECT_EQ(e->EntryCount(), 101);
    EXPECT_TRUE(dialogs->asked().back().prompt.startsWith(
        QStringLiteral("All 101 emote slots are in use")));
    e->cmdSave->click();
    // An unedited Save must give back all 103 records in their order, with the two kept ones after
    // the slots.
    EXPECT_EQ(read(QStringLiteral("Emotes.ini")), Records(103));
}

TEST_F(EditEmotes, DeletedSlotsStayInUseUntilTheEditorOpensAgain) {
    write(QStringLiteral("Emotes.ini"), Records(101));
    frmEditEmotes* e = OpenEditor();
    e->lstEmotes->SetListIndex(0);
    e->cmdDelete->click();
    // Refused although the list shows 100 lines, because the deleted slot still counts towards the
    // 101.
    e->cmdAdd->click();
    EXPECT_EQ(e->lstEmotes->ListCount(), 100);
    e->cmdSave->click();
    // Save closed the old window, so the pointer is replaced before it is used again. The emptied
    // record takes up no slot on reading, which leaves room for one Add: 100 + 1 = 101.
    e = OpenEditor();
    e->cmdAdd->click();
    EXPECT_EQ(e->lstEmotes->ListCount(), 101);
}

TEST_F(EditEmotes, OneEditorAtATime) {
    frmEditEmotes* first = OpenEditor();
    EXPECT_EQ(veld::OpenEmoteEditor(), first);
}

TEST_F(EditEmotes, SaveAnnouncesTheReloadOncePerOpenRoomAndRefillsTheirPanels) {
    write(QStringLiteral("Graphics/Emotes/wave.rtf"),
          QStringLiteral("{\\rtf1{\\pict\\wmetafile8 0102}}"));
    frmChatRoom_3_0_0* tavern = Open(QStringLiteral("Tavern"));
    frmChatRoom_3_0_0* camp = Open(QStringLiteral("Camp"));
    camp->cboCharacterList->SetListIndex(1); // Bors speaks in the camp
    // Waits until the panel has been filled and shown once. The Wave entry found at the end must
    // then come from the refill after Save.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tavern->rtbEmotes->isHidden(); }, 2000));
    EXPECT_FALSE(tavern->rtbEmotes->Text().contains(QStringLiteral("Wave")));
    HeardWithCode(veld::codes::kSendChatMsg);
    // Drops what was heard while the rooms opened, so the two notices counted below come from
    // Save.
    heard.clear();

    frmEditEmotes* e = OpenEditor();
    e->cmdAdd->click();
    e->txtSearch->setText(QStringLiteral("wave"));
    e->txtReplace->setText(QStringLiteral("wave.rtf"));
    e->txtComment->setText(QStringLiteral("Wave"));
    e->cmdSave->click();

    const auto notices = HeardWithCode(veld::codes::kSendChatMsg);
    // One notice for each room, in the order the rooms were opened. Each names the character
    // speaking in that room and the room itself, so Kara's goes to the Tavern and Bors's to the
    // Camp.
    ASSERT_EQ(notices.size(), 2);
    EXPECT_EQ(notices[0].Value(1), kara->sGUID);
    EXPECT_EQ(notices[0].Value(2), QStringLiteral("Tavern"));
    EXPECT_EQ(notices[1].Value(1), bors->sGUID);
    EXPECT_EQ(notices[1].Value(2), QStringLiteral("Camp"));
    EXPECT_TRUE(notices[0].Value(3).contains(QStringLiteral("<Player Ann Has Re-Loaded Emotes>")));
    for (frmChatRoom_3_0_0* room : {tavern, camp})
        EXPECT_TRUE(room->rtbEmotes->Text().contains(QStringLiteral(" = Wave")));
}

} // namespace
