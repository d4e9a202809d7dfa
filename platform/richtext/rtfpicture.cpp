#include "platform/richtext/rtfpicture.h"

#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

#include <map>
#include <tuple>

namespace veld::rtf {

namespace {

// The image format of a picture as shown, made once per image and size: a chat
// shows the same few emotes over and over, and making the format (its resource
// name above all) is much of what showing one costs. Per thread, as documents
// are; it starts again when full, since what repeats is always a few pictures.
struct MadeFormat {
    QTextImageFormat format;
    QUrl url;
};

const MadeFormat& FormatFor(const QImage& image, const QByteArray& bytes, const QString& type,
                            int width, int height) {
    using Key = std::tuple<qint64, int, int>;
    thread_local std::map<Key, MadeFormat> made;
    const Key key{image.cacheKey(), width, height};
    if (const auto it = made.find(key);
        it != made.end() && it->second.format.property(kPictureBytesProperty) == bytes &&
        it->second.format.property(kPictureTypeProperty) == type)
        return it->second;
    if (made.size() >= 256)
        made.clear();
    // One resource per image: an image's cache key names it for good, so the same
    // picture shown again (a decoded picture is kept) takes no new resource.
    const QString name = QStringLiteral("veldpicture:%1").arg(image.cacheKey());
    MadeFormat entry{QTextImageFormat(), QUrl(name)};
    entry.format.setName(name);
    entry.format.setWidth(width);
    entry.format.setHeight(height);
    entry.format.setProperty(kPictureBytesProperty, bytes);
    entry.format.setProperty(kPictureTypeProperty, type);
    return made.insert_or_assign(key, std::move(entry)).first->second;
}

} // namespace

void InsertPicture(QTextCursor& cursor, const QImage& image, const QByteArray& bytes,
                   const QString& type, int displayWidth, int displayHeight) {
    QTextDocument* doc = cursor.document();
    const MadeFormat& made =
        FormatFor(image, bytes, type, displayWidth > 0 ? displayWidth : image.width(),
                  displayHeight > 0 ? displayHeight : image.height());
    if (!doc->resource(QTextDocument::ImageResource, made.url).isValid())
        doc->addResource(QTextDocument::ImageResource, made.url, image);
    cursor.insertImage(made.format);
}

} // namespace veld::rtf
