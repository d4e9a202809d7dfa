// The main window's "Create Chat Room..." command: rooms named after the
// player and the count of this run, each offering the automatic invitation.
#include "chatroomfixture.h"
#include "mainwindow/ui/frmmain.h"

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

} // namespace
