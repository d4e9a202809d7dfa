// A file frame written as its head and then its bytes is, byte for byte, the
// frame encoded whole, whatever its texts and however many bytes it carries.
#include "network/netframe.h"

#include <gtest/gtest.h>

namespace {

using veld::net::EncodeFileHead;
using veld::net::EncodeFrame;
using veld::net::Frame;
using veld::net::FrameKind;

TEST(FileHead, HeadAndBytesAreTheWholeFrame) {
    const struct {
        const char* what;
        QString code;
        QStringList values;
        QByteArray data;
    } cases[] = {
        {"a chunk", "chunk", {"2:abc", "131072"}, QByteArray(128 * 1024, '\x7f')},
        {"a chunk of one byte", "chunk", {"2:abc", "0"}, QByteArray(1, '\0')},
        {"texts beyond ASCII", "chunk", {"2:\u00e9t\u00e9", "5"}, QByteArray("\x00\xff\x80", 3)},
        {"no bytes", "done", {"2:abc", "10", "00ff"}, {}},
        {"a large chunk", "chunk", {"2:abc", "0"}, QByteArray(3 * 1024 * 1024, 'z')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Frame frame{FrameKind::File, 7, {}, {}, c.code, c.values};
        frame.target = 3;
        frame.data = c.data;
        EXPECT_EQ(EncodeFileHead(frame) + frame.data, EncodeFrame(frame));
    }
}

} // namespace
