#pragma once
// The 16 prepared pictures of a combat map window: token, status and fog
// pictures, each loaded once with its white (the transparent colour) turned
// into alpha and its mask built, and reused by key (folder and file name).

#include <QImage>
#include <QString>
#include <array>
#include <functional>

namespace veld::cm {

struct Sprite {
    QImage original; // the picture as loaded (the solid fog is copied as it is)
    QImage picture;  // pure white made transparent (the "mask paint")
    QImage mask;     // black where the picture is not pure white, transparent elsewhere
};

class CMSpriteCache {
public:
    static constexpr int kSlots = 16;
    using Loader = std::function<QImage(const QString& folder, const QString& file)>;

    explicit CMSpriteCache(Loader loader);

    // The slot's sprite for folder & file, loaded into the slot chosen for it
    // when that slot does not hold it yet.
    const Sprite& Get(const QString& folder, const QString& file);

    // The slot for a key: the slot already holding it, else the first free one
    // or the oldest (age 15).
    int GetPicArrayIndexToUse(const QString& sFile) const;
    // Slot nSlot now holds sFile: it becomes the youngest, every other slot in use ages.
    void UsePicArray(int nSlot, const QString& sFile);

    const QString& m_sPicArrayFile(int slot) const { return m_files.at(slot); }
    int m_nPicArrayAge(int slot) const { return m_ages.at(slot); }
    // How many pictures were read so far (each read is a cache miss).
    int Loads() const { return m_loads; }

    static Sprite Prepare(const QImage& image);

private:
    Loader m_loader;
    std::array<QString, kSlots> m_files;
    std::array<int, kSlots> m_ages;
    std::array<Sprite, kSlots> m_sprites;
    int m_loads = 0;
};

} // namespace veld::cm
