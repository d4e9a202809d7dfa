#pragma once
// The pictures a map's redraw shows (the party marker, every place's picture),
// read once and kept with their white made transparent while the file keeps
// its modification time and size: a redraw looks at the files, it does not
// read and convert them again.

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QString>
#include <functional>

namespace overland {

class PictureFiles {
public:
    // Reads a picture the way the program does (a missing one may read as the
    // "not found" picture).
    using Loader = std::function<QImage(const QString& folder, const QString& name)>;

    explicit PictureFiles(Loader loader) : m_loader(std::move(loader)) {}

    // The picture `name` of `folder`, its pure white transparent.
    QImage Get(const QString& folder, const QString& name);

private:
    struct Kept {
        bool exists = false;
        QDateTime modified;
        qint64 size = 0;
        QImage picture;
    };
    Loader m_loader;
    QHash<QString, Kept> m_kept; // by folder + name as asked
};

} // namespace overland
