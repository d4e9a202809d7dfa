// The main window's "Create Chat Room..." command: rooms named after the
// player and the count of this run, each offering the automatic invitation.
#include "chatroomfixture.h"
#include "mainwindow/ui/frmmain.h"
#include "network/roomdoors.h"

#include <QAction>
#include <QCheckBox>

namespace {

using CreateChatRoom = ChatRoomTest;

TEST_F(CreateChatRoom, EachClickOpensANewRoomNamedByThePlayerAndTheCountOfThisRun) {
    frmMain main;
    main.Menu(QStringLiteral("mnuCreateChat"))->setEnabled(true);
    main.Menu(QStringLiteral("mnuCreateChat"))->trigger();
    main.Menu(QStringLiteral("mnuCreateChat"))->trigger();
    auto open = veld::WindowRegistry::Instance().FindAll(veld::kFrmChatRoom);
    ASSERT_EQ(open.size(), 2);
    QStringList names;
    for (QObject* window : open) {
        auto* room = qobject_cast<frmChatRoom_3_0_0*>(window);
        rooms << room;
        names << room->ChatRoomName();
        EXPECT_TRUE(room->isVisible());
        EXPECT_TRUE(room->chkAutoInviteIn->isChecked());
        EXPECT_FALSE(room->chkAutoInviteIn->isHidden());
        EXPECT_TRUE(room->AutoInviteNewPlayers());
    }
    EXPECT_EQ(names, (QStringList{"Ann1", "Ann2"}));

    veld::UnloadForm(qobject_cast<QWidget*>(open.last()));
    main.mnuCreateChat_Click();
    open = veld::WindowRegistry::Instance().FindAll(veld::kFrmChatRoom);
    ASSERT_EQ(open.size(), 2);
    rooms << qobject_cast<frmChatRoom_3_0_0*>(open.last());
    EXPECT_EQ(rooms.last()->ChatRoomName(), QStringLiteral("Ann3"))
        << "a closed room's count stays used";
}

// Every peer refuses a player in more rooms than the session allows anyone;
// the room past that opens nowhere, and its opener is told at once.
TEST_F(CreateChatRoom, TheRoomPastTheMostAPlayerMayBeInDoesNotOpenAndSaysSo) {
    frmMain main;
    main.Menu(QStringLiteral("mnuCreateChat"))->setEnabled(true);
    const int most = veld::net::RoomDoors::kMaxRoomsPerPlayer;
    for (int i = 0; i < most; ++i)
        main.Menu(QStringLiteral("mnuCreateChat"))->trigger();
    for (QObject* window : veld::WindowRegistry::Instance().FindAll(veld::kFrmChatRoom))
        rooms << qobject_cast<frmChatRoom_3_0_0*>(window);
    ASSERT_EQ(rooms.size(), most);
    EXPECT_TRUE(dialogs->asked().empty());

    main.Menu(QStringLiteral("mnuCreateChat"))->trigger();
    EXPECT_EQ(veld::WindowRegistry::Instance().FindAll(veld::kFrmChatRoom).size(), most);
    ASSERT_EQ(dialogs->asked().size(), 1u);
    EXPECT_EQ(dialogs->asked().back().title, QStringLiteral("Chat Room Not Opened"));
    EXPECT_TRUE(dialogs->asked().back().prompt.contains(QString::number(most)));
    EXPECT_EQ(veld::OpenChatRoom(QStringLiteral("one more")), nullptr);
    EXPECT_EQ(dialogs->asked().size(), 2u) << "an accepted invitation is told the same";

    // Once one is left (and gone), another opens.
    ASSERT_TRUE(veld::UnloadForm(rooms.first()));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(veld::WindowRegistry::Instance().FindAll(veld::kFrmChatRoom).size(), most - 1);
    main.Menu(QStringLiteral("mnuCreateChat"))->trigger();
    const auto open = veld::WindowRegistry::Instance().FindAll(veld::kFrmChatRoom);
    EXPECT_EQ(open.size(), most);
    EXPECT_EQ(dialogs->asked().size(), 2u) << "nothing more to say";
    // No room is left behind for the next test.
    for (QObject* window : open)
        veld::UnloadForm(qobject_cast<QWidget*>(window));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
