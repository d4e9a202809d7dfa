#include "platform/richtext/rtfpicture.h"

#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

namespace veld::rtf {

void InsertPicture(QTextCursor& cursor, const QImage& image, const QByteArray& bytes,
                   const QString& type, int displayWidth, int displayHeight) {
    QTextDocument* doc = cursor.document();
    // One resource per image: an image's cache key names it for good, so the same
    // picture shown again (a decoded picture is kept) takes no new resource.
    const QString name = QStringLiteral("veldpicture:%1").arg(image.cacheKey());
    const QUrl url(name);
    if (!doc->resource(QTextDocument::ImageResource, url).isValid())
        doc->addResource(QTextDocument::ImageResource, url, image);
    QTextImageFormat format;
    format.setName(name);
    format.setWidth(displayWidth > 0 ? displayWidth : image.width());
    format.setHeight(displayHeight > 0 ? displayHeight : image.height());
    format.setProperty(kPictureBytesProperty, bytes);
    format.setProperty(kPictureTypeProperty, type);
    cursor.insertImage(format);
}

} // namespace veld::rtf
