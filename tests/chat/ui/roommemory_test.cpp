// An evening's talk in one room: what the copy holds stays bounded however
// many lines it shows, and the newest lines stay in view.
#include "tests/chat/ui/chatroomfixture.h"

#include <QScrollBar>
#include <malloc.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELD_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VELD_ASAN 1
#endif
#ifdef VELD_ASAN
// The sanitizer's own count (its header does not come with every compiler).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

using ChatRoom = ChatRoomTest;

// The bytes this process has allocated and not freed.
qint64 HeapInUse() {
#ifdef VELD_ASAN
    return static_cast<qint64>(__sanitizer_get_current_allocated_bytes());
#else
    return static_cast<qint64>(mallinfo2().uordblks) + static_cast<qint64>(mallinfo2().hblkhd);
#endif
}

TEST_F(ChatRoom, TenThousandLinesShownKeepTheCopysMemoryBoundedAndTheNewestInView) {
    constexpr int kLines = 10000;
    frmChatRoom_3_0_0* room = Open(QStringLiteral("Tavern"));
    // The other copy only listens; what it hears is not this copy's memory.
    QObject::disconnect(other.get(), &TeskNetwork::MessageReceived, nullptr, nullptr);
    const auto say = [&](int n) {
        Say(*room,
            QStringLiteral("Line %1: the goblin swings its rusty blade at Kara and misses").arg(n));
    };
    // Past the lines kept in view, the replay ring filled and saved many times.
    const int warm = frmChatRoom_3_0_0::kShownLines + frmChatRoom_3_0_0::kDroppedLines + 500;
    for (int n = 1; n <= warm; ++n)
        say(n);
    QCoreApplication::processEvents();
    const qint64 before = HeapInUse();
    for (int n = warm + 1; n <= kLines; ++n) {
        say(n);
        if (n % 500 == 0)
            QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    const qint64 grown = HeapInUse() - before;
    // Unbounded, the 7,000 further lines took 0.7 to 3 KB each (5 to 20 MB);
    // bounded, what is held rises and falls by the lines dropped at a time,
    // and the allocator keeps some of what was freed.
    EXPECT_LT(grown, 4 * 1024 * 1024) << "grew by " << grown << " bytes";

    const QStringList shown = Lines(*room);
    EXPECT_LE(shown.size(), frmChatRoom_3_0_0::kShownLines + frmChatRoom_3_0_0::kDroppedLines);
    EXPECT_GE(shown.size(), frmChatRoom_3_0_0::kShownLines - 1);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.last().startsWith(QStringLiteral("Kara: Line %1:").arg(kLines)))
        << shown.last().toStdString();
    QScrollBar& bar = *room->rtbChat->verticalScrollBar();
    EXPECT_EQ(bar.value(), bar.maximum());

    // A reader scrolled back to a line keeps it in view while old lines go.
    bar.setValue(bar.maximum() / 2);
    const QTextCursor read = room->rtbChat->cursorForPosition(QPoint(5, 5));
    const QString line = read.block().text();
    for (int n = kLines + 1; n <= kLines + frmChatRoom_3_0_0::kDroppedLines + 10; ++n)
        say(n);
    QCoreApplication::processEvents();
    EXPECT_EQ(room->rtbChat->cursorForPosition(QPoint(5, 5)).block().text(), line);
}

} // namespace
