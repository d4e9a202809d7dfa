// Files sent between copies over 127.0.0.1: a host and three clients in this
// process, each with its own network control and real sockets.
#include "hostileclient.h"
#include "network/filechecksum.h"
#include "network/tesknetwork.h"
#include "platform/dialogs.h"
#include "tests/network/joinlocal.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include <csignal>
#include <sys/resource.h>

namespace {

constexpr int kWaitMs = 60000;

// What one receiving copy does with offers: answers them as told, saving into
// its own folder under the offered name.
struct Receiver {
    TeskNetwork net;
    QTemporaryDir folder;
    bool accept = true;
    QStringList offered;
    QList<NetFileTransfer> done, canceled;
    int progressEvents = 0;
    QSet<QString> progressed; // transfers that made progress here

    Receiver() {
        QObject::connect(&net, &TeskNetwork::FileTransferRequest,
                         [this](const NetFileTransfer& t, const QString& name) {
                             offered << name;
                             NetFileTransfer transfer = t;
                             transfer.SetSavePath(folder.filePath(name));
                             net.RespondToFileTransfer(accept, t.TransferID(), name);
                         });
        QObject::connect(&net, &TeskNetwork::FileTransferDone,
                         [this](const NetFileTransfer& t) { done << t; });
        QObject::connect(&net, &TeskNetwork::FileTransferCanceled,
                         [this](const NetFileTransfer& t, int) { canceled << t; });
        QObject::connect(&net, &TeskNetwork::FileTransferProgress,
                         [this](const NetFileTransfer& t, int) {
                             ++progressEvents;
                             progressed.insert(t.TransferID());
                         });
    }
    QStringList Files() const { return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden); }
};

class FileTransfer : public ::testing::Test {
protected:
    void SetUp() override {
        host.Port = 0;
        host.Listen();
        ASSERT_EQ(host.State(), TeskNetwork::StateListening);
        for (TeskNetwork* client : {&sender, &b.net, &c.net})
            Join(*client);
        // The sender starts once every recipient answered and one accepted.
        QObject::connect(&sender, &TeskNetwork::FileTransferResponse,
                         [this](const NetFileTransfer& t, const NetPlayer&, bool) {
                             if (t.PendingAnswers() <= 0 && t.AnyAccepted())
                                 sender.StartFileTransfer();
                         });
        QObject::connect(&sender, &TeskNetwork::FileTransferDone,
                         [this](const NetFileTransfer& t) { senderDone << t; });
        QObject::connect(&sender, &TeskNetwork::FileTransferCanceled,
                         [this](const NetFileTransfer& t, int) { senderCanceled << t; });
        QObject::connect(&host, &TeskNetwork::FileTransferRequest,
                         [this](const NetFileTransfer&, const QString&) { ++hostOffers; });
    }

    void Join(TeskNetwork& client) {
        veldtest::NameIfNameless(client);
        client.Port = host.ListeningPort();
        client.RemoteHost = QStringLiteral("127.0.0.1");
        QSignalSpy joined(&client, &TeskNetwork::PlayerAdded);
        client.Connect();
        ASSERT_TRUE(QTest::qWaitFor([&] { return client.MyNumber() != 0; }, 5000));
        // Every copy knows every player before anything is offered.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return host.Players().Items.size() >= client.Players().Items.size(); }, 5000));
    }
    void WaitUntilEveryoneKnowsEveryone() {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (TeskNetwork* n : {&host, &sender, &b.net, &c.net})
                    if (n->Players().Items.size() != 4)
                        return false;
                return true;
            },
            5000));
    }

    // A file of that many pseudo-random bytes in the sender's folder.
    QString MakeFile(const QString& name, qint64 size) {
        const QString path = source.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        QRandomGenerator random(42);
        QByteArray block(1 << 20, Qt::Uninitialized);
        for (qint64 left = size; left > 0; left -= block.size()) {
            random.fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
            file.write(block.constData(), std::min<qint64>(left, block.size()));
        }
        return path;
    }
    static QByteArray Sum(const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(&file);
        return hash.result();
    }
    QString Offer(const QString& path, const QList<Receiver*>& to) {
        const QString id = sender.CreateFileTransfer(path, false, false);
        for (Receiver* r : to)
            sender.AddFileRecipient(QString::number(r->net.MyNumber()));
        return id;
    }

    TeskNetwork host, sender;
    Receiver b, c;
    QTemporaryDir source;
    QList<NetFileTransfer> senderDone, senderCanceled;
    int hostOffers = 0;
};

TEST_F(FileTransfer, TwentyMegabytesReachBothRecipientsWhileChatLinesKeepFlowing) {
    WaitUntilEveryoneKnowsEveryone();
    const QString path = MakeFile(QStringLiteral("map pack.bin"), 20 * 1024 * 1024);
    QStringList chat;
    bool chatBeforeDone = false;
    QObject::connect(&b.net, &TeskNetwork::MessageReceived, [&](const NetMessage& m, int) {
        chat << m.Code();
        if (chat.size() == 5)
            chatBeforeDone = b.done.isEmpty();
    });
    // Once the file is flowing, the sender talks.
    bool talked = false;
    QObject::connect(&b.net, &TeskNetwork::FileTransferProgress, [&](const NetFileTransfer&, int) {
        if (talked)
            return;
        talked = true;
        for (int i = 1; i <= 5; ++i) {
            NetMessage line(QStringLiteral("line %1").arg(i), {});
            sender.SendMessage(line);
        }
    });
    Offer(path, {&b, &c});
    ASSERT_TRUE(QTest::qWaitFor([&] { return b.done.size() == 1 && c.done.size() == 1; }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return senderDone.size() == 1; }, kWaitMs));
    for (Receiver* r : {&b, &c}) {
        EXPECT_EQ(r->offered, QStringList{QStringLiteral("map pack.bin")});
        EXPECT_EQ(r->Files(), QStringList{QStringLiteral("map pack.bin")}) << "no temporary left";
        EXPECT_EQ(Sum(r->folder.filePath(QStringLiteral("map pack.bin"))), Sum(path));
        EXPECT_TRUE(r->canceled.isEmpty());
    }
    EXPECT_EQ(chat, (QStringList{"line 1", "line 2", "line 3", "line 4", "line 5"}));
    EXPECT_TRUE(chatBeforeDone) << "chat waited for the file";
    EXPECT_EQ(senderDone.first().BytesDone(), 20 * 1024 * 1024);
    EXPECT_EQ(hostOffers, 0) << "the host relays, it is not a recipient";
}

// Small files are what a night sends most: none may wait on the network's
// delayed acknowledgements (a short write held back until the peer confirms
// the one before), and every size around a piece arrives whole.
TEST_F(FileTransfer, FilesOfEverySmallSizeArriveWholeOverSocketsThatDoNotHoldBackShortWrites) {
    WaitUntilEveryoneKnowsEveryone();
    for (TeskNetwork* copy : {&host, &sender, &b.net, &c.net}) {
        const auto sockets = copy->findChildren<QTcpSocket*>();
        ASSERT_FALSE(sockets.isEmpty());
        for (QTcpSocket* socket : sockets)
            EXPECT_EQ(socket->socketOption(QAbstractSocket::LowDelayOption).toInt(), 1);
    }
    const qint64 piece = 128 * 1024;
    int files = 0;
    for (const qint64 size : {qint64(0), qint64(1), qint64(4095), qint64(4096), piece - 1, piece,
                              piece + 1, 3 * piece + 7}) {
        SCOPED_TRACE(size);
        const QString name = QStringLiteral("small%1.bin").arg(size);
        const QString path = MakeFile(name, size);
        Offer(path, {&b});
        ++files;
        ASSERT_TRUE(QTest::qWaitFor([&] { return b.done.size() == files; }, kWaitMs));
        EXPECT_EQ(Sum(b.folder.filePath(name)), Sum(path));
        ASSERT_TRUE(QTest::qWaitFor([&] { return senderDone.size() == files; }, kWaitMs));
    }
    EXPECT_TRUE(b.canceled.isEmpty());
    EXPECT_TRUE(senderCanceled.isEmpty());
}

TEST_F(FileTransfer, OneRecipientDecliningStillLetsTheOtherReceive) {
    WaitUntilEveryoneKnowsEveryone();
    const QString path = MakeFile(QStringLiteral("notes.txt"), 300 * 1024);
    b.accept = false;
    Offer(path, {&b, &c});
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.done.size() == 1; }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return senderDone.size() == 1; }, kWaitMs));
    EXPECT_EQ(Sum(c.folder.filePath(QStringLiteral("notes.txt"))), Sum(path));
    EXPECT_TRUE(b.Files().isEmpty());
    EXPECT_TRUE(b.done.isEmpty());
    EXPECT_TRUE(b.canceled.isEmpty());
}

TEST_F(FileTransfer, EveryoneDecliningStartsNothing) {
    WaitUntilEveryoneKnowsEveryone();
    const QString path = MakeFile(QStringLiteral("notes.txt"), 1000);
    b.accept = c.accept = false;
    QSignalSpy answers(&sender, &TeskNetwork::FileTransferResponse);
    Offer(path, {&b, &c});
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.size() == 2; }, kWaitMs));
    QTest::qWait(200);
    EXPECT_TRUE(senderDone.isEmpty());
    EXPECT_EQ(b.progressEvents + c.progressEvents, 0);
}

// Cancelled halfway by either side, or the sender gone: no partial file anywhere.
TEST_F(FileTransfer, AnInterruptedTransferLeavesNoPartialFile) {
    WaitUntilEveryoneKnowsEveryone();
    enum How { SenderCancels, ReceiverCancels, SenderLeaves };
    for (How how : {SenderCancels, ReceiverCancels, SenderLeaves}) {
        SCOPED_TRACE(how);
        const QString path = MakeFile(QStringLiteral("big%1.bin").arg(how), 20 * 1024 * 1024);
        b.canceled.clear();
        senderCanceled.clear();
        const QString id = Offer(path, {&b});
        // Progress of this very transfer: the last one's may still come in.
        // (The receiver knows it by the sender's number and the sender's id.)
        const QString received = QString::number(sender.MyNumber()) + u'/' + id;
        ASSERT_TRUE(QTest::qWaitFor([&] { return b.progressed.contains(received); }, kWaitMs));
        if (how == SenderCancels) {
            sender.CancelFileTransfer(id);
            ASSERT_TRUE(QTest::qWaitFor([&] { return b.canceled.size() == 1; }, kWaitMs));
        } else if (how == ReceiverCancels) {
            b.net.CancelFileTransfer(received);
            ASSERT_TRUE(QTest::qWaitFor([&] { return senderCanceled.size() == 1; }, kWaitMs));
        } else {
            sender.Disconnect();
            ASSERT_TRUE(QTest::qWaitFor([&] { return b.canceled.size() == 1; }, kWaitMs));
        }
        EXPECT_TRUE(b.Files().isEmpty()) << b.Files().join(u',').toStdString();
        EXPECT_TRUE(b.done.isEmpty());
    }
}

// Every box asked, for a failure's message.
std::string AskedPrompts(const veld::ScriptedDialogs& dialogs) {
    std::string all;
    for (const auto& asked : dialogs.asked())
        all += asked.title.toStdString() + ": " + asked.prompt.toStdString() + "\n";
    return all;
}

// A recipient whose chosen folder cannot take the file finds out before he
// answers: his answer is No, which the sender records as a refusal (never a
// Yes taken back by a cancel), and he is told which file and why.
TEST_F(FileTransfer, ARecipientThatCannotMakeTheFileAnswersNo) {
    WaitUntilEveryoneKnowsEveryone();
    veld::ScopedScriptedDialogs dialogs;
    const QString gone = c.folder.path();
    ASSERT_TRUE(c.folder.remove());
    const QString path = MakeFile(QStringLiteral("small.bin"), 5000);
    QList<std::pair<std::int32_t, bool>> answers;
    QObject::connect(&sender, &TeskNetwork::FileTransferResponse,
                     [&](const NetFileTransfer&, const NetPlayer& p, bool accepted) {
                         answers.append({p.Number, accepted});
                     });
    Offer(path, {&b, &c});
    ASSERT_TRUE(QTest::qWaitFor([&] { return senderDone.size() == 1; }, kWaitMs));
    EXPECT_EQ(Sum(b.folder.filePath(QStringLiteral("small.bin"))), Sum(path));
    EXPECT_TRUE(c.done.isEmpty());
    EXPECT_TRUE(senderCanceled.isEmpty());
    EXPECT_TRUE(answers.contains(std::pair{c.net.MyNumber(), false}));
    EXPECT_FALSE(answers.contains(std::pair{c.net.MyNumber(), true}));
    ASSERT_EQ(dialogs->asked().size(), 1u) << AskedPrompts(*dialogs);
    EXPECT_TRUE(dialogs->asked().front().prompt.contains(QDir(gone).filePath("small.bin")))
        << dialogs->asked().front().prompt.toStdString();

    // Offered to him alone: a refusal, so nothing starts and nothing is cancelled.
    answers.clear();
    Offer(path, {&c});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.isEmpty(); }, kWaitMs));
    EXPECT_EQ(answers, (QList<std::pair<std::int32_t, bool>>{{c.net.MyNumber(), false}}));
    QTest::qWait(100);
    EXPECT_TRUE(senderCanceled.isEmpty());
    EXPECT_TRUE(c.canceled.isEmpty());
    EXPECT_EQ(senderDone.size(), 1);
}

// A received file whose writes fail on the way (refused past a size limit,
// the disk full as far as this file goes) leaves the file that was there
// before untouched and no other file beside it; the receiver is told which
// file and why, the sender gets a cancel. Both ways a file is written: on the
// connection's thread (a small file) and on a thread of its own (a large one).
TEST_F(FileTransfer, AFailedReceiveLeavesTheOldFileAndSaysWhy) {
    WaitUntilEveryoneKnowsEveryone();
    ::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead of ending the test
    for (const qint64 size : {qint64(3) << 20, qint64(6) << 20}) {
        SCOPED_TRACE(size);
        veld::ScopedScriptedDialogs dialogs;
        b.canceled.clear();
        senderCanceled.clear();
        const QString name = QStringLiteral("map%1.bin").arg(size);
        const QString kept = b.folder.filePath(name);
        {
            QFile old(kept);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("the map as it was");
        }
        const QString path = MakeFile(name, size);
        rlimit before{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
        rlimit limited = before;
        limited.rlim_cur = 1024 * 1024;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
        Offer(path, {&b});
        const bool ended = QTest::qWaitFor(
            [&] { return b.canceled.size() == 1 && senderCanceled.size() == 1; }, kWaitMs);
        ::setrlimit(RLIMIT_FSIZE, &before);
        ASSERT_TRUE(ended);
        QFile old(kept);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), QByteArray("the map as it was"));
        EXPECT_EQ(b.Files(), QStringList{name});
        EXPECT_TRUE(b.done.isEmpty());
        const QString opening =
            QStringLiteral("The file ") + kept + QStringLiteral(" could not be written: ");
        ASSERT_EQ(dialogs->asked().size(), 1u) << AskedPrompts(*dialogs);
        const QString said = dialogs->asked().front().prompt;
        EXPECT_TRUE(said.startsWith(opening)) << said.toStdString();
        EXPECT_GT(said.size(), opening.size()) << "a reason";
        QFile::remove(kept);
    }
}

// A raw client offers a name with folders in it, then sends more than it offered.
TEST_F(FileTransfer, AnOfferedPathIsSavedUnderItsBareNameInTheChosenFolder) {
    WaitUntilEveryoneKnowsEveryone();
    veldtest::HostileClient mallory;
    ASSERT_TRUE(mallory.Join(host.ListeningPort()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return b.net.GetPlayer(mallory.number).has_value(); }, 5000));
    auto frame = [&](const QString& op, const QStringList& values, const QByteArray& data = {}) {
        mallory.SendFile(b.net.MyNumber(), op, values, data);
    };
    const QByteArray body("abc");
    const QString sum = QString::fromLatin1(veld::net::FileChecksum::Of(body).toHex());
    frame(QStringLiteral("offer"), {QStringLiteral("m:1"), QStringLiteral("../../x"), "3"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return b.offered.size() == 1; }, 5000));
    EXPECT_EQ(b.offered.first(), QStringLiteral("x"));
    frame(QStringLiteral("chunk"), {QStringLiteral("m:1"), "0"}, body);
    frame(QStringLiteral("done"), {QStringLiteral("m:1"), "3", sum});
    ASSERT_TRUE(QTest::qWaitFor([&] { return b.done.size() == 1; }, 5000));
    EXPECT_EQ(b.Files(), QStringList{QStringLiteral("x")});
    QFile saved(b.folder.filePath(QStringLiteral("x")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), body);

    // More bytes than offered: the receiver gives up and keeps nothing.
    frame(QStringLiteral("offer"), {QStringLiteral("m:2"), QStringLiteral("y"), "2"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return b.offered.size() == 2; }, 5000));
    frame(QStringLiteral("chunk"), {QStringLiteral("m:2"), "0"}, body);
    ASSERT_TRUE(QTest::qWaitFor([&] { return b.canceled.size() == 1; }, 5000));
    EXPECT_EQ(b.Files(), QStringList{QStringLiteral("x")});
    // Frames addressed to B never reached C.
    EXPECT_TRUE(c.offered.isEmpty());
}

// A raw client sends file frames at C outside any transfer C accepted from
// it: the host drops them on arrival, so C's queue never fills and C stays in
// the session; an honest transfer to C then goes through.
TEST_F(FileTransfer, FileFramesOutsideAnAcceptedTransferNeverReachTheirTarget) {
    WaitUntilEveryoneKnowsEveryone();
    TeskNetwork::Limits limits = host.GetLimits();
    limits.maxUnsent = 2 * 1024 * 1024;
    host.SetLimits(limits);
    veldtest::HostileClient mallory;
    ASSERT_TRUE(mallory.Join(host.ListeningPort()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.net.GetPlayer(mallory.number).has_value(); }, 5000));
    const std::int32_t target = c.net.MyNumber();
    const QByteArray flood(3 * 1024 * 1024, 'x'); // each frame alone above C's limit
    const QString honest = Offer(MakeFile(QStringLiteral("honest.bin"), 1000), {});

    struct Case {
        const char* what;
        QString op;
        QStringList values;
        QByteArray data;
    };
    const QList<Case> cases = {
        {"a chunk of a transfer never offered", "chunk", {"m:none", "0"}, flood},
        {"a chunk of the honest sender's transfer", "chunk", {honest, "0"}, flood},
        {"a finish of a transfer never offered", "done", {"m:none", "0", "00"}, {}},
        {"file bytes in an offer", "offer", {"m:big", "big.bin", "9"}, flood},
    };
    for (const Case& k : cases)
        for (int i = 0; i < 5; ++i)
            mallory.SendFile(target, k.op, k.values, k.data);
    // Mallory's offer without bytes, which C refuses: its chunks stay refused.
    c.accept = false;
    mallory.SendFile(target, QStringLiteral("offer"), {"m:declined", "d.bin", "3"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.offered.size() == 1; }, kWaitMs));
    mallory.SendFile(target, QStringLiteral("chunk"), {"m:declined", "0"}, flood);
    // A message Mallory sends last arrives after the host handled all of the above.
    QStringList heard;
    QObject::connect(&c.net, &TeskNetwork::MessageReceived,
                     [&](const NetMessage& m, int) { heard << m.Code(); });
    mallory.Send(QStringLiteral("after the flood"), {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard.contains("after the flood"); }, kWaitMs));
    EXPECT_TRUE(c.net.GetPlayer(mallory.number).has_value());
    EXPECT_EQ(c.net.State(), TeskNetwork::StateConnected) << "C is still in the session";
    EXPECT_EQ(c.offered, QStringList{QStringLiteral("d.bin")}) << "only the byte-less offer";
    EXPECT_TRUE(c.Files().isEmpty());
    EXPECT_EQ(c.progressEvents, 0);

    // The honest sender's own transfer to C still runs within its window.
    c.accept = true;
    const QString path = MakeFile(QStringLiteral("after.bin"), 3 * 1024 * 1024);
    Offer(path, {&c});
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.done.size() == 1; }, kWaitMs));
    EXPECT_EQ(Sum(c.folder.filePath(QStringLiteral("after.bin"))), Sum(path));
}

// A raw client accepts a file and never acknowledges a byte: after the
// silence limit he is cancelled and the honest recipient still gets the file.
TEST_F(FileTransfer, ARecipientWhoNeverAcknowledgesIsCancelledAndTheOthersGoOn) {
    WaitUntilEveryoneKnowsEveryone();
    TeskNetwork::Limits limits = sender.GetLimits();
    limits.fileSilenceMs = 500;
    sender.SetLimits(limits);
    veldtest::HostileClient mallory;
    ASSERT_TRUE(mallory.Join(host.ListeningPort()));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return sender.GetPlayer(mallory.number).has_value(); }, 5000));
    const auto fileFrames = [&](const QString& op) {
        QList<veld::net::Frame> out;
        for (const veld::net::Frame& f : mallory.received)
            if (f.kind == veld::net::FrameKind::File && f.code == op)
                out << f;
        return out;
    };
    const QString path = MakeFile(QStringLiteral("silence.bin"), 3 * 1024 * 1024);
    const QString id = sender.CreateFileTransfer(path, false, false);
    sender.AddFileRecipient(QString::number(b.net.MyNumber()));
    sender.AddFileRecipient(QString::number(mallory.number));
    ASSERT_TRUE(mallory.WaitUntil([&] { return !fileFrames("offer").isEmpty(); }));
    mallory.SendFile(sender.MyNumber(), QStringLiteral("answer"), {id, "1"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return b.done.size() == 1; }, kWaitMs));
    EXPECT_EQ(Sum(b.folder.filePath(QStringLiteral("silence.bin"))), Sum(path));
    ASSERT_TRUE(QTest::qWaitFor([&] { return senderDone.size() == 1; }, kWaitMs));
    ASSERT_TRUE(mallory.WaitUntil([&] { return !fileFrames("cancel").isEmpty(); }));
    EXPECT_EQ(fileFrames("cancel").first().values.value(0), id);
}

// Transfer edges: a failed Create offers nothing (not the earlier file); a
// name's control and right-to-left marks are gone before it is shown; two
// senders may use the same id.
TEST_F(FileTransfer, EdgesOfOffersNamesAndIds) {
    WaitUntilEveryoneKnowsEveryone();
    Offer(MakeFile(QStringLiteral("first.txt"), 10), {});
    EXPECT_TRUE(sender.CreateFileTransfer(source.filePath(QStringLiteral("missing")), false, false)
                    .isEmpty());
    sender.AddFileRecipient(QString::number(b.net.MyNumber()));
    veldtest::HostileClient mallory;
    ASSERT_TRUE(mallory.Join(host.ListeningPort()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return b.net.GetPlayer(mallory.number).has_value(); }, 5000));
    b.accept = false;
    // U+202E turns the rest around on screen; the tab and the mark go.
    mallory.SendFile(b.net.MyNumber(), QStringLiteral("offer"),
                     {QStringLiteral("%1:1").arg(sender.MyNumber()),
                      QStringLiteral("report\u202Etxt.exe\t"), "3"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !b.offered.isEmpty(); }, 5000));
    EXPECT_EQ(b.offered, QStringList{QStringLiteral("reporttxt.exe")})
        << "nothing from the failed Create, the raw name cleaned";

    // The honest sender's own transfer with the id Mallory took still reaches B.
    b.accept = true;
    const QString path = MakeFile(QStringLiteral("second.txt"), 1000);
    Offer(path, {&b});
    ASSERT_TRUE(QTest::qWaitFor([&] { return b.done.size() == 1; }, kWaitMs));
    EXPECT_EQ(Sum(b.folder.filePath(QStringLiteral("second.txt"))), Sum(path));
}

} // namespace
