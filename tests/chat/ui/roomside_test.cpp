// The right-hand side of a chat room: the emote panel, the participant and
// invitation lists opening a private conversation, the player-to-character
// chart, and the Char buttons of the room and the message window.
#include "chat/ui/frmmessage.h"
#include "chat/ui/roomhandshake.h"
#include "chat/ui/viewcharacter.h"
#include "core/openwindows.h"
#include "core/windowinterfaces.h"
#include "emotes_macros/clsemotes.h"
#include "network/chathooks.h"
#include "platform/richtext/boxpositions.h"
#include "platform/widgets/tesklistcontrol.h"
#include "tests/chat/ui/chatroomfixture.h"

#include <QLabel>
#include <QTextCursor>
#include <QWidget>

namespace {

// A window that code opens by name and that records what it was asked.
class RecordingSheet : public QWidget, public veld::CharacterSheetSelect {
public:
    // The object name has to be the one the creator was registered under, because Made() finds the
    // window by comparing it.
    explicit RecordingSheet(const QString& name) {
        setObjectName(name);
        veld::WindowRegistry::Instance().Add(this);
    }
    // Appends instead of overwriting, so a test can count the selections as well as read them.
    void SelectCharacter(const QString& sGUID) override { selected << sGUID; }
    QStringList selected;
};

// Room fixture in which three windows that code opens by name are replaced by recording sheets.
// The sheets come into being only when the room asks for them, so a null answer from Made() means
// that the window was not opened.
class RoomSide : public ChatRoomTest {
protected:
    // The creators capture the fixture itself and a pointer to a string literal; the literal
    // outlives the loop, the fixture does not outlive the test, which is why TearDown() has to
    // replace them.
    void SetUp() override {
        ChatRoomTest::SetUp();
        veld::InstallChatRoomHooks();
        MeetZedAndBran();
        for (const char* name : {"frmPlayerToCharMap", "frmCharacter_3_37_0", "frmMinions_3_27_0"})
            veld::WindowRegistry::Instance().SetCreator(QLatin1StringView(name), [this, name] {
                auto* w = new RecordingSheet(QLatin1StringView(name));
                made << w;
                return static_cast<QObject*>(w);
            });
    }
    // Message windows go first and the base's state last. The creators are emptied in between,
    // since one left behind would call into a destroyed fixture when a later test opens that name.
    void TearDown() override {
        for (auto* w : veld::OpenWindows<frmMessage_3_2_0>(veld::kFrmMessage))
            delete w;
        for (const char* name : {"frmPlayerToCharMap", "frmCharacter_3_37_0", "frmMinions_3_27_0"})
            veld::WindowRegistry::Instance().SetCreator(QLatin1StringView(name), {});
        qDeleteAll(made);
        // The emote table is a global, so without this a later test that never calls
        // ShippedEmotes() would still find it.
        g_oEmotes.reset();
        veld::Chat() = {};
        ChatRoomTest::TearDown();
    }

    // The shipped emote table in this program folder.
    void ShippedEmotes() {
        // Paths are joined by plain concatenation, so this macro, g_sAppPath and g_sEmotesPath
        // must each end in a separator.
        const QString from = QStringLiteral(VELD_SOURCE_APPDATA);
        // QFile::copy creates no folders, so the target has to exist before the pictures are
        // copied.
        QDir().mkpath(g_sEmotesPath);
        QFile::copy(from + QStringLiteral("Emotes.ini"), g_sAppPath + QStringLiteral("Emotes.ini"));
        for (const QString& f :
             QDir(from + QStringLiteral("Graphics/Emotes")).entryList(QDir::Files))
            QFile::copy(from + QStringLiteral("Graphics/Emotes/") + f, g_sEmotesPath + f);
        // Comes after the copying, so that the files are in place whenever the table reads them.
        CreateGlobalEmotes(g_sAppPath, g_sEmotesPath);
    }
    // The panel fills some time after Open() returns, so this runs the event loop until the box
    // appears, for at most three seconds. A failed ASSERT leaves only this helper; the calling
    // test is marked as failed but goes on.
    static void WaitForPanel(frmChatRoom_3_0_0& room) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !room.rtbEmotes->isHidden(); }, 3000));
    }
    // A mouse button released over the line of the box that holds the text.
    static void ClickLine(TeskRichTextBox& box, const QString& text, Qt::MouseButton button) {
        // The window is shown first so that the text is laid out and the cursor rectangle below is
        // a place that can be clicked.
        box.parentWidget()->window()->show();
        const QTextCursor hit = box.document()->find(text);
        ASSERT_FALSE(hit.isNull()) << text.toStdString();
        QTextCursor at(box.document());
        // One character past the start lies inside the found text. In a line made of a picture and
        // " = Smile", the picture is at 0, the match starts at 1 and the click lands at 2, clear
        // of the picture.
        at.setPosition(hit.selectionStart() + 1);
        // cursorRect() answers in viewport coordinates, so the click must go to the viewport and
        // not to the box around it.
        QTest::mouseClick(box.viewport(), button, {}, box.cursorRect(at).center());
    }
    static QList<frmMessage_3_2_0*> Windows() {
        return veld::OpenWindows<frmMessage_3_2_0>(veld::kFrmMessage);
    }
    // Returns the first sheet made under that name, or null when none was; callers assert on that
    // before using it.
    RecordingSheet* Made(const QString& name) {
        for (RecordingSheet* w : made)
            if (w->objectName() == name)
                return w;
        return nullptr;
    }

    // Owned by the fixture: the creators append here and TearDown() deletes what is in it.
    QList<RecordingSheet*> made;
};

TEST_F(RoomSide, ThePanelListsPictureEmotesOnlyAndAClickInsertsEveryPictureOfThatName) {
    ShippedEmotes();
    frmChatRoom_3_0_0* room = Open(QStringLiteral("Tavern"));
    // Read before any event is processed, while the filling is still pending.
    EXPECT_FALSE(room->lblEmotesLoading->isHidden()) << "\"Loading....\" until the list fills";
    WaitForPanel(*room);
    EXPECT_TRUE(room->lblEmotesLoading->isHidden());
    EXPECT_TRUE(room->sstDisplay->isTabEnabled(0));

    // The expected lines are worked out from the table itself, by the file name's ending
    // regardless of case, so a change to the shipped emotes does not break the test.
    QStringList names;
    // The table counts its items from 1, so the last one is Count() itself.
    for (long n = 1; n <= g_oEmotes->Count(); ++n)
        if (g_oEmotes->GetItemEmoteFileName(n).trimmed().toUpper().endsWith(u"RTF"))
            names << QStringLiteral(" = ") + g_oEmotes->GetItemEmoteName(n);
    const QStringList lines = room->rtbEmotes->Text().split(QStringLiteral("\r\n"));
    // A break after the last picture adds an empty piece to the split: two names would give "a",
    // "b" and "", three pieces.
    ASSERT_EQ(lines.size(), names.size() + 1) << "the table ends with text emotes: a break follows";
    // U+FFFC is the character Qt's documents hold in place of an embedded object, here the emote's
    // picture.
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(lines[i], QStringLiteral(u"\uFFFC") + names[i]);
    EXPECT_FALSE(room->rtbEmotes->Text().contains(QStringLiteral("Laugh out loud")));

    // ":)" and ":-)" are both "Smile": one click puts both pictures in.
    room->rtbSendString->SetText(QStringLiteral("hi "));
    // Puts the caret behind the three characters of "hi ", where the pictures are expected.
    room->rtbSendString->SetSelStart(3);
    ClickLine(*room->rtbEmotes, QStringLiteral(" = Smile"), Qt::LeftButton);
    EXPECT_EQ(veld::rtf::BoxText(*room->rtbSendString->document()),
              QStringLiteral(u"hi \uFFFC\uFFFC"));
}

TEST_F(RoomSide, AReloadRefillsTheVisiblePanel) {
    ShippedEmotes();
    frmChatRoom_3_0_0* room = Open(QStringLiteral("Tavern"));
    WaitForPanel(*room);
    write(QStringLiteral("Emotes.ini"), QStringLiteral("\":)\",\"Smile.RTF\",\"Grin\"\r\n"));
    // The table is read again before the room is told, because the room fills its panel from the
    // table. With the panel already visible the refill is done when the call returns, so no wait
    // follows.
    g_oEmotes->LoadEmotes();
    room->LoadEmotes();
    EXPECT_EQ(room->rtbEmotes->Text(), QStringLiteral(u"\uFFFC = Grin"))
        << "no break after the table's last emote";
}

TEST_F(RoomSide, ALeftClickOnAParticipantOpensTheConversationWithHisLastSpeaker) {
    frmChatRoom_3_0_0* room = Open(QStringLiteral("Tavern"));
    MsgHandling::ReceivedChatJoin(QStringLiteral("Tavern"),
                                  static_cast<std::int16_t>(zed->nNumber));
    room->rtbSendString->SetText(QStringLiteral("draft"));
    ClickLine(*room->rtbPlayers, zed->PlayerName(false), Qt::LeftButton);
    ASSERT_EQ(Windows().size(), 1);
    // The room's talking character becomes the From side and the clicked player's character the To
    // side.
    EXPECT_EQ(Windows()[0]->cboMyChars().GetCurrentSelectedItemsKey(), kara->sGUID);
    EXPECT_EQ(Windows()[0]->cboTheirCharacters().GetCurrentSelectedItemsKey(), bran->sGUID);
    ClickLine(*room->rtbPlayers, zed->PlayerName(false), Qt::LeftButton);
    EXPECT_EQ(Windows().size(), 1) << "the pair's window is found again";
    // "draft" has five characters, so 5 is the position behind the last one.
    EXPECT_EQ(room->rtbSendString->SelStart(), 5) << "the caret goes to the input's end";
}

TEST_F(RoomSide, ARightClickOpensTheChartAndNoIMWindow) {
    frmChatRoom_3_0_0* room = Open(QStringLiteral("Tavern"));
    MsgHandling::ReceivedChatJoin(QStringLiteral("Tavern"),
                                  static_cast<std::int16_t>(zed->nNumber));
    ClickLine(*room->rtbPlayers, zed->PlayerName(false), Qt::RightButton);
    EXPECT_TRUE(Windows().isEmpty());
    ASSERT_NE(Made(veld::kFrmPlayerToCharMap), nullptr);
    EXPECT_TRUE(Made(veld::kFrmPlayerToCharMap)->isVisible());
}

TEST_F(RoomSide, ADoubleClickOnAnInvitationEntryOpensTheConversation) {
    frmChatRoom_3_0_0* room = Open(QStringLiteral("Tavern"));
    room->show();
    // Invitation entries are keyed by the player's number written as text; -1 would mean no such
    // entry.
    const int index = room->lstInviteList->IndexOfKey(QString::number(zed->nNumber));
    ASSERT_GE(index, 0);
    QListWidgetItem* item = room->lstInviteList->item(index);
    const QPoint at = room->lstInviteList->visualItemRect(item).center();
    // As a user's double click arrives: a click, then the double click.
    QTest::mouseClick(room->lstInviteList->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(room->lstInviteList->viewport(), Qt::LeftButton, {}, at);
    // The single click and the double click together leave exactly one window.
    ASSERT_EQ(Windows().size(), 1);
    EXPECT_EQ(Windows()[0]->cboTheirCharacters().GetCurrentSelectedItemsKey(), bran->sGUID);
}

TEST_F(RoomSide, CharShowsTheTalkingCharactersSheetOrTheMinionsWindow) {
    frmChatRoom_3_0_0* room = Open(QStringLiteral("Tavern"));
    // Kara stands at index 0 and Bors at 1, so the sheet must follow the choice and not the
    // default.
    room->cboCharacterList->SetListIndex(1);
    room->cmdViewChar->click();
    RecordingSheet* sheet = Made(veld::kFrmCharacter);
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->selected, QStringList{bors->sGUID});

    // The message window's Char shows the From character's sheet, not selecting it.
    sheet->hide();
    frmMessage_3_2_0* im = veld::OpenMessageWindow();
    im->cmdViewChar->click();
    EXPECT_TRUE(sheet->isVisible());
    // Still the one selection made by the room's button: the sheet was shown again without being
    // told whom to select.
    EXPECT_EQ(sheet->selected.size(), 1);

    auto goblin = std::make_shared<clsCharacter>();
    goblin->sName = QStringLiteral("Goblin");
    goblin->nOwnerNumber = g_nMyPlayerNumber;
    goblin->nCharID = -1; // a minion
    goblin->MakeNewGUID();
    g_colMinions.Add(goblin, goblin->sGUID);
    // The goblin is made after the room opened, so it is put into the list by hand.
    room->cboCharacterList->AddItemWithKey(goblin->sName, goblin->sGUID);
    room->cboCharacterList->SelItemByKey(goblin->sGUID);
    // These two are the premises of the click: the goblin is the chosen character, and no player
    // is found for it, as it is held only among the minions.
    ASSERT_EQ(room->cboCharacterList->GetCurrentSelectedItemsKey(), goblin->sGUID);
    ASSERT_EQ(GlobalFunctions::GetPlayerForCharacter(goblin->sGUID), nullptr);
    room->cmdViewChar->click();
    ASSERT_NE(Made(veld::kFrmMinions), nullptr);
    EXPECT_TRUE(Made(veld::kFrmMinions)->isVisible());
}

} // namespace
