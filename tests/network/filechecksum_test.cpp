// The transfer checksum is SHA-256: the published digests, whatever the
// pieces the bytes come in, and the digest Qt computes for the same bytes.
#include "network/filechecksum.h"
#include "network/filetransfers.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>

namespace {

using veld::net::FileChecksum;

QByteArray Digest(const QList<QByteArray>& pieces) {
    FileChecksum checksum;
    for (const QByteArray& piece : pieces)
        checksum.Add(piece);
    return checksum.Result().toHex();
}

TEST(FileChecksum, IsSha256InWhateverPieces) {
    EXPECT_EQ(Digest({}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Digest({"abc"}), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Digest({"a", "", "bc"}), Digest({"abc"}));
    const QByteArray million(1000000, 'a');
    EXPECT_EQ(Digest({million.left(3), million.mid(3, 500000), million.mid(500003)}),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    EXPECT_EQ(Digest({million}),
              QCryptographicHash::hash(million, veld::net::FileTransfers::kChecksum).toHex());
}

} // namespace
