// The checksum computed on its own thread equals the one computed in place,
// whatever the pieces, their order and their number (more than may wait at
// once); stopped midway it lets go of what waits.
#include "network/filetransfers.h"
#include "network/streamhash.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

namespace {

using veld::net::StreamHash;

QByteArray Noise(qsizetype size, quint32 seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(seed);
    for (char& c : bytes)
        c = static_cast<char>(random.generate());
    return bytes;
}

TEST(StreamHash, EqualsTheChecksumOfTheWholeInOrder) {
    constexpr auto kAlgorithm = veld::net::FileTransfers::kChecksum;
    const struct {
        const char* what;
        QList<qsizetype> sizes;
    } cases[] = {
        {"nothing", {}},
        {"one byte", {1}},
        {"empty pieces among others", {0, 5, 0, 7}},
        {"uneven pieces", {1, 128 * 1024, 3, 65537, 200000}},
        // Far more than may wait at once: adding waits for the hasher.
        {"many large pieces", QList<qsizetype>(40, 1024 * 1024)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StreamHash streamed(kAlgorithm);
        QCryptographicHash whole(kAlgorithm);
        quint32 seed = 1;
        for (const qsizetype size : c.sizes) {
            const QByteArray piece = Noise(size, seed++);
            streamed.Add(piece);
            whole.addData(piece);
        }
        EXPECT_EQ(streamed.Result().toHex(), whole.result().toHex());
    }
    // Order counts: the same pieces swapped give another checksum.
    const QByteArray a = Noise(1000, 7), b = Noise(1000, 8);
    StreamHash ab(kAlgorithm), ba(kAlgorithm);
    ab.Add(a);
    ab.Add(b);
    ba.Add(b);
    ba.Add(a);
    EXPECT_NE(ab.Result(), ba.Result());
}

// Dropped before its result (a cancelled transfer), it stops and lets go of
// every piece still waiting.
TEST(StreamHash, EndsWithoutItsResultAndKeepsNoPiece) {
    const QByteArray piece = Noise(1024 * 1024, 3);
    for (int round = 0; round < 20; ++round) {
        {
            StreamHash hash(QCryptographicHash::Blake2b_256);
            for (int i = 0; i < 10; ++i)
                hash.Add(piece);
        }
        EXPECT_TRUE(piece.isDetached()) << "round " << round;
    }
}

} // namespace
