// Two copies of the program over one program folder: while one is logged in
// to a player's file, the other is refused with a clear message; once the
// first has ended, the file is free again.
#include "peerprocess.h"
#include "tests/support/qtprinters.h"

#include <QDir>
#include <QTemporaryDir>
#include <memory>

using veldtest::PeerProcess;

namespace {

TEST(PlayerFileLock, ASecondCopyCannotLogInToAPlayerFileInUse) {
    QTemporaryDir folder;
    QDir(folder.path()).mkpath(QStringLiteral("Players"));
    auto first = std::make_unique<PeerProcess>();
    PeerProcess second;
    for (PeerProcess* p : {first.get(), &second})
        p->Send({"folder", folder.path()});
    first->Send({"create", "Ann", "pw"});
    ASSERT_FALSE(first->WaitForLine("loggedin").isEmpty());

    second.Send({"logon", "Ann", "pw"});
    const QStringList refused = second.WaitForLine("refused");
    EXPECT_TRUE(refused.value(1).contains("already logged in by another copy"))
        << refused.join(u' ').toStdString();

    first.reset(); // that copy ends
    const int from = static_cast<int>(second.Lines().size());
    second.Send({"logon", "Ann", "pw"});
    EXPECT_FALSE(second.WaitForLine({"loggedin"}, from).isEmpty());
}

} // namespace
