#pragma once
// The checksum a file transfer's closing frame carries: XXH3, 128 bits. It
// guards the file against bytes lost, doubled, moved or changed on the way
// and on the disk, and costs far less than reading or writing the bytes, so
// neither end of a transfer waits on it. It is no signature: the sender names
// the checksum of what he sends, whatever that is.

#include <QByteArray>
#include <QByteArrayView>
#include <memory>

struct XXH3_state_s;

namespace veld::net {

class FileChecksum {
public:
    FileChecksum();
    ~FileChecksum();
    FileChecksum(const FileChecksum&) = delete;
    FileChecksum& operator=(const FileChecksum&) = delete;

    void Add(QByteArrayView bytes);
    // The 16 bytes of the checksum of everything added (big-endian, as XXH3
    // writes it); empty when it could not be computed.
    QByteArray Result();

    // The checksum of these bytes at once.
    static QByteArray Of(QByteArrayView bytes);

private:
    struct Free {
        void operator()(XXH3_state_s* state) const;
    };
    std::unique_ptr<XXH3_state_s, Free> m_state;
    bool m_ok = false;
};

} // namespace veld::net
