// The transfer checksum is XXH3 with 128 bits: the published digest of
// nothing, and the same digest whatever the pieces the bytes come in.
#include "network/filechecksum.h"

#include <gtest/gtest.h>

#include <QList>

namespace {

using veld::net::FileChecksum;

QByteArray Digest(const QList<QByteArray>& pieces) {
    FileChecksum checksum;
    for (const QByteArray& piece : pieces)
        checksum.Add(piece);
    return checksum.Result().toHex();
}

TEST(FileChecksum, IsXxh3Of128BitsInWhateverPieces) {
    EXPECT_EQ(Digest({}), "99aa06d3014798d86001c324468d497f");
    EXPECT_EQ(Digest({"abc"}), "06b05ab6733a618578af5f94892f3950");
    EXPECT_EQ(Digest({"a", "", "bc"}), Digest({"abc"}));
    const QByteArray million(1000000, 'a');
    EXPECT_EQ(Digest({million.left(3), million.mid(3, 500000), million.mid(500003)}),
              "a545df8e384a9579b1fd6fae5285c4eb");
    EXPECT_EQ(Digest({million}), FileChecksum::Of(million).toHex());
    EXPECT_NE(Digest({million.left(999999)}), Digest({million}));
}

} // namespace
