#pragma once
// A small program-wide cache of pictures made once and shown many times (a
// decoded emote, a composed token). Safe to use from more than one thread; when
// it is full it starts again, since what repeats is always a few pictures.

#include <QImage>

#include <cstddef>
#include <map>
#include <mutex>
#include <optional>

namespace veld {

template <typename Key, std::size_t Most> class ImageCache {
public:
    std::optional<QImage> Find(const Key& key) const {
        std::lock_guard lock(m_mutex);
        const auto it = m_images.find(key);
        if (it == m_images.end())
            return std::nullopt;
        return it->second;
    }
    void Keep(const Key& key, const QImage& image) {
        std::lock_guard lock(m_mutex);
        if (m_images.size() >= Most)
            m_images.clear();
        m_images.insert_or_assign(key, image);
    }

private:
    mutable std::mutex m_mutex;
    std::map<Key, QImage> m_images;
};

} // namespace veld
