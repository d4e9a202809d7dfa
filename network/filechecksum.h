#pragma once
// The checksum a file transfer's closing frame carries: SHA-256, computed
// through OpenSSL, which uses the processor's SHA instructions. It is the
// digest QCryptographicHash::Sha256 gives, several times faster than Qt's
// own and about twice as fast as BLAKE2b here.

#include <QByteArray>
#include <QByteArrayView>
#include <memory>

struct evp_md_ctx_st;

namespace veld::net {

class FileChecksum {
public:
    FileChecksum();
    ~FileChecksum();
    FileChecksum(const FileChecksum&) = delete;
    FileChecksum& operator=(const FileChecksum&) = delete;

    void Add(QByteArrayView bytes);
    // The 32 bytes of the digest of everything added (nothing more may be
    // added after); empty when the digest could not be computed.
    QByteArray Result();

private:
    struct Free {
        void operator()(evp_md_ctx_st* context) const;
    };
    std::unique_ptr<evp_md_ctx_st, Free> m_context;
    bool m_ok = false;
};

} // namespace veld::net
