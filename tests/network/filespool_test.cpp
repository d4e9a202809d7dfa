// A transfer's file read or written on the spool's own thread (a small one on
// the caller's): the bytes come and go whole and in order, the checksum equals
// the one computed in place, more than may wait at once passes (each side
// waits for the other), a failed read or write shows, and a spool dropped
// midway stops and keeps nothing.
#include "network/filechecksum.h"
#include "network/filespool.h"
#include "network/filetransfers.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryDir>
#include <numeric>

namespace {

using veld::net::FileSpool;

QByteArray Noise(qsizetype size, quint32 seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(seed);
    for (char& c : bytes)
        c = static_cast<char>(random.generate());
    return bytes;
}

// Takes writes until `room` bytes are written, then fails every write.
class FullDisk : public QIODevice {
public:
    explicit FullDisk(qint64 room) : m_room(room) { open(QIODevice::WriteOnly); }
    qint64 written = 0;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 size) override {
        if (written + size > m_room)
            return -1;
        written += size;
        return size;
    }

private:
    qint64 m_room;
};

TEST(FileSpool, WritesEveryPieceInOrderAndHashesThemAll) {
    const struct {
        const char* what;
        QList<qsizetype> sizes;
    } cases[] = {
        {"nothing", {}},
        {"one byte", {1}},
        {"empty pieces among others", {0, 5, 0, 7}},
        {"uneven pieces", {1, 128 * 1024, 3, 65537, 200000}},
        // Far more than may wait at once: putting waits for the writer.
        {"many large pieces", QList<qsizetype>(40, 1024 * 1024)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 total = std::accumulate(c.sizes.begin(), c.sizes.end(), qint64(0));
        // The size unknown, and known (a small file is written in place).
        for (const qint64 announced : {qint64(-1), total}) {
            SCOPED_TRACE(announced);
            QBuffer file;
            file.open(QIODevice::WriteOnly);
            QByteArray whole;
            QByteArray checksum;
            {
                FileSpool spool(file, announced);
                quint32 seed = 1;
                for (const qsizetype size : c.sizes) {
                    const QByteArray piece = Noise(size, seed++);
                    EXPECT_TRUE(spool.Put(piece));
                    whole.append(piece.constData(), piece.size());
                }
                checksum = spool.Finish();
            }
            EXPECT_EQ(file.data(), whole);
            EXPECT_EQ(checksum.toHex(), veld::net::FileChecksum::Of(whole).toHex());
        }
    }
}

// A file saved as the receiver saves it, larger than the steps in which its
// pages are handed to the disk, and pieces of uneven sizes.
TEST(FileSpool, WritesASavedFileWholeWhileHandingItsPagesToTheDisk) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("received.bin"));
    QSaveFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray whole;
    QByteArray checksum;
    {
        FileSpool spool(file);
        for (int i = 0; whole.size() < 3 * FileSpool::kWriteBehind + 5; ++i) {
            const QByteArray piece = Noise(i % 3 == 0 ? 100 : 300 * 1024 + i, i);
            ASSERT_TRUE(spool.Put(piece));
            whole.append(piece.constData(), piece.size());
        }
        checksum = spool.Finish();
    }
    ASSERT_TRUE(file.commit());
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll() == whole);
    EXPECT_EQ(checksum.toHex(), veld::net::FileChecksum::Of(whole).toHex());
}

TEST(FileSpool, AFailedWriteShowsAtALaterPieceOrAtTheEnd) {
    for (const qint64 room : {qint64(0), qint64(3 * 1024 * 1024), qint64(8 * 1024 * 1024 - 1)}) {
        SCOPED_TRACE(room);
        FullDisk disk(room);
        FileSpool spool(disk);
        bool refused = false;
        for (int i = 0; i < 8 && !refused; ++i)
            refused = !spool.Put(Noise(1024 * 1024, i));
        EXPECT_TRUE(spool.Finish().isEmpty()) << "no checksum for a file written in part";
        EXPECT_LE(disk.written, room);
    }
    // A small file written in place: the failing piece is refused at once.
    FullDisk disk(5000);
    FileSpool spool(disk, 3 * 4096);
    EXPECT_TRUE(spool.Put(Noise(4096, 1)));
    EXPECT_FALSE(spool.Put(Noise(4096, 2)));
    EXPECT_FALSE(spool.Put(Noise(4096, 3)));
    EXPECT_TRUE(spool.Finish().isEmpty());
    EXPECT_EQ(disk.written, 4096);
}

TEST(FileSpool, ReadsTheFileAheadInPiecesAndHashesIt) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("source.bin"));
    const QByteArray content = Noise(9 * 1024 * 1024 + 12345, 5);
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
    }
    for (const qint64 piece : {qint64(1), qint64(4096), qint64(128 * 1024), qint64(1 << 20)}) {
        // One byte at a time only for the start of the file.
        const qint64 total = piece == 1 ? 5000 : content.size();
        SCOPED_TRACE(piece);
        QFile source(path);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        FileSpool spool(source, total, piece);
        QByteArray taken;
        while (taken.size() < total) {
            const QByteArray next = spool.Take();
            ASSERT_FALSE(next.isEmpty());
            ASSERT_LE(next.size(), piece);
            taken += next;
        }
        EXPECT_TRUE(spool.Take().isEmpty()) << "nothing after the last piece";
        EXPECT_EQ(taken, content.left(total));
        EXPECT_EQ(spool.Finish().toHex(), veld::net::FileChecksum::Of(content.left(total)).toHex());
    }
}

TEST(FileSpool, AFileShorterThanSaidEndsWithoutAChecksum) {
    QBuffer source;
    source.setData(Noise(1000, 9));
    source.open(QIODevice::ReadOnly);
    FileSpool spool(source, 5000, 300);
    qint64 taken = 0;
    for (QByteArray piece = spool.Take(); !piece.isEmpty(); piece = spool.Take())
        taken += piece.size();
    EXPECT_EQ(taken, 1000);
    EXPECT_TRUE(spool.Finish().isEmpty());
}

TEST(FileSpool, FinishedBeforeTheLastPieceWasTakenGivesNoChecksum) {
    // Read ahead on the spool's thread, and (a small file) in place.
    for (const qint64 size : {qint64(10 * 1024 * 1024), FileSpool::kInPlaceBytes}) {
        SCOPED_TRACE(size);
        QBuffer source;
        source.setData(Noise(size, 4));
        source.open(QIODevice::ReadOnly);
        FileSpool spool(source, source.size(), 64 * 1024);
        ASSERT_FALSE(spool.Take().isEmpty());
        EXPECT_TRUE(spool.Finish().isEmpty());
    }
}

// Dropped before its end (a cancelled transfer), either spool stops and lets
// go of every piece that waited.
TEST(FileSpool, EndsMidwayAndKeepsNoPiece) {
    const QByteArray piece = Noise(1024 * 1024, 3);
    for (int round = 0; round < 10; ++round) {
        {
            QBuffer target;
            target.open(QIODevice::WriteOnly);
            FileSpool spool(target);
            for (int i = 0; i < 6; ++i)
                spool.Put(piece);
        }
        EXPECT_TRUE(piece.isDetached()) << "round " << round;
        QBuffer source;
        source.setData(Noise(8 * 1024 * 1024, round));
        source.open(QIODevice::ReadOnly);
        FileSpool reader(source, source.size(), 128 * 1024);
        reader.Take();
    }
}

} // namespace
