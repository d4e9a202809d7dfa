#include "network/filechecksum.h"

#include <openssl/evp.h>

namespace veld::net {

void FileChecksum::Free::operator()(evp_md_ctx_st* context) const {
    EVP_MD_CTX_free(context);
}

FileChecksum::FileChecksum() : m_context(EVP_MD_CTX_new()) {
    m_ok = m_context && EVP_DigestInit_ex(m_context.get(), EVP_sha256(), nullptr) == 1;
}

FileChecksum::~FileChecksum() = default;

void FileChecksum::Add(QByteArrayView bytes) {
    if (m_ok && !bytes.isEmpty())
        m_ok = EVP_DigestUpdate(m_context.get(), bytes.data(), size_t(bytes.size())) == 1;
}

QByteArray FileChecksum::Result() {
    QByteArray digest(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int size = 0;
    m_ok = m_ok && EVP_DigestFinal_ex(m_context.get(),
                                      reinterpret_cast<unsigned char*>(digest.data()), &size) == 1;
    if (!m_ok)
        return {};
    digest.resize(size);
    return digest;
}

} // namespace veld::net
