#include "combatmap/cmspritecache.h"

namespace veld::cm {

CMSpriteCache::CMSpriteCache(Loader loader) : m_loader(std::move(loader)) {
    m_ages.fill(-1);
}

int CMSpriteCache::GetPicArrayIndexToUse(const QString& sFile) const {
    // A slot that holds the key already is used before a free or old one, so a
    // cached picture is never loaded a second time into another slot.
    for (int i = 0; i < kSlots; ++i)
        if (m_ages[i] >= 0 && m_files[i] == sFile)
            return i;
    for (int i = 0; i < kSlots; ++i)
        if (m_ages[i] == -1 || m_ages[i] == kSlots - 1)
            return i;
    return 0; // unreachable while the ages keep their invariant
}

void CMSpriteCache::UsePicArray(int nSlot, const QString& sFile) {
    if (m_ages[nSlot] >= 0 && m_files[nSlot] == sFile)
        return;
    for (int i = 0; i < kSlots; ++i)
        if (i != nSlot && m_ages[i] >= 0)
            ++m_ages[i];
    m_ages[nSlot] = 0;
    m_files[nSlot] = sFile;
}

const Sprite& CMSpriteCache::Get(const QString& folder, const QString& file) {
    const QString key = folder + file;
    const int slot = GetPicArrayIndexToUse(key);
    if (m_ages[slot] < 0 || m_files[slot] != key) {
        UsePicArray(slot, key);
        ++m_loads;
        m_sprites[slot] = Prepare(m_loader ? m_loader(folder, file) : QImage());
    }
    return m_sprites[slot];
}

Sprite CMSpriteCache::Prepare(const QImage& image) {
    Sprite sprite;
    if (image.isNull())
        return sprite;
    sprite.original = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    sprite.picture = sprite.original;
    sprite.mask = QImage(image.size(), QImage::Format_ARGB32_Premultiplied);
    const QImage source = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        auto* picture = reinterpret_cast<QRgb*>(sprite.picture.scanLine(y));
        auto* mask = reinterpret_cast<QRgb*>(sprite.mask.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            // Only pure white is see-through; near-white is drawn.
            const bool white = (in[x] & 0x00FFFFFF) == 0x00FFFFFF;
            if (white)
                picture[x] = 0;
            mask[x] = white ? 0 : 0xFF000000;
        }
    }
    return sprite;
}

} // namespace veld::cm
