/*
 * Answers pictures from a cache keyed by folder and name, and loads one again only when its file
 * appears, vanishes or changes date or size.
 */
#include "overland/picturefiles.h"

#include "overland/maprender.h"
#include "platform/textfile.h"

#include <QFileInfo>

namespace overland {

QImage PictureFiles::Get(const QString& folder, const QString& name) {
    const QString bare = veld::BareFileName(name);
    const QFileInfo file(bare.isEmpty() ? QString() : veld::ResolvePath(folder + bare));
    const bool exists = file.isFile();
    const QDateTime modified = exists ? file.lastModified() : QDateTime();
    const qint64 size = exists ? file.size() : 0;
    const QString key = folder + u'\n' + name;
    const auto it = m_kept.constFind(key);
    // A missing file has an entry too, so the loader is not asked again at each redraw until the
    // file turns up.
    if (it != m_kept.cend() && it->exists == exists && it->modified == modified && it->size == size)
        return it->picture;
    Kept kept{exists, modified, size, WhiteToAlpha(m_loader ? m_loader(folder, name) : QImage())};
    m_kept.insert(key, kept);
    return kept.picture;
}

} // namespace overland
