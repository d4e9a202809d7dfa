/*
 * Computes an XXH3 checksum over bytes added piece by piece, or all at once through Of. One failed
 * step, a failed allocation included, keeps m_ok false from then on, so Result returns an empty
 * array.
 */
#include "network/filechecksum.h"

#include <xxhash.h>

namespace veld::net {

void FileChecksum::Free::operator()(XXH3_state_s* state) const {
    XXH3_freeState(state);
}

FileChecksum::FileChecksum() : m_state(XXH3_createState()) {
    m_ok = m_state && XXH3_128bits_reset(m_state.get()) == XXH_OK;
}

FileChecksum::~FileChecksum() = default;

void FileChecksum::Add(QByteArrayView bytes) {
    if (m_ok && !bytes.isEmpty())
        m_ok = XXH3_128bits_update(m_state.get(), bytes.data(), size_t(bytes.size())) == XXH_OK;
}

QByteArray FileChecksum::Result() {
    if (!m_ok)
        return {};
    XXH128_canonical_t canonical;
    // The canonical form fixes the byte order, so both ends compare equal bytes whatever their
    // processors.
    XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(m_state.get()));
    return QByteArray(reinterpret_cast<const char*>(canonical.digest), sizeof canonical.digest);
}

QByteArray FileChecksum::Of(QByteArrayView bytes) {
    FileChecksum checksum;
    checksum.Add(bytes);
    return checksum.Result();
}

} // namespace veld::net
