// Files sent between copies over 127.0.0.1: a host and three clients in this
// process, each with its own network control and real sockets.
#include "hostileclient.h"
#include "network/tesknetwork.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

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
        ASSERT_TRUE(QTest::qWaitFor([&] { return b.progressed.contains(id); }, kWaitMs));
        if (how == SenderCancels) {
            sender.CancelFileTransfer(id);
            ASSERT_TRUE(QTest::qWaitFor([&] { return b.canceled.size() == 1; }, kWaitMs));
        } else if (how == ReceiverCancels) {
            b.net.CancelFileTransfer(id);
            ASSERT_TRUE(QTest::qWaitFor([&] { return senderCanceled.size() == 1; }, kWaitMs));
        } else {
            sender.Disconnect();
            ASSERT_TRUE(QTest::qWaitFor([&] { return b.canceled.size() == 1; }, kWaitMs));
        }
        EXPECT_TRUE(b.Files().isEmpty()) << b.Files().join(u',').toStdString();
        EXPECT_TRUE(b.done.isEmpty());
    }
}

// A raw client offers a name with folders in it, then sends more than it offered.
TEST_F(FileTransfer, AnOfferedPathIsSavedUnderItsBareNameInTheChosenFolder) {
    WaitUntilEveryoneKnowsEveryone();
    veldtest::HostileClient mallory;
    ASSERT_TRUE(mallory.Join(host.ListeningPort()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return b.net.GetPlayer(mallory.number).has_value(); }, 5000));
    auto frame = [&](const QString& op, const QStringList& values, const QByteArray& data = {}) {
        veld::net::Frame f;
        f.kind = veld::net::FrameKind::File;
        f.number = mallory.number;
        f.target = b.net.MyNumber();
        f.code = op;
        f.values = values;
        f.data = data;
        mallory.SendFrame(f);
    };
    const QByteArray body("abc");
    const QString sum = QString::fromLatin1(
        QCryptographicHash::hash(body, veld::net::FileTransfers::kChecksum).toHex());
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

} // namespace
