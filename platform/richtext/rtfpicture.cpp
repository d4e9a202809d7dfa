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
    // Resource names only need to be unique inside one document.
    QString name;
    for (int n = doc->property("veldPictureCount").toInt() + 1;; ++n) {
        name = QStringLiteral("veldpicture:%1").arg(n);
        if (!doc->resource(QTextDocument::ImageResource, QUrl(name)).isValid()) {
            doc->setProperty("veldPictureCount", n);
            break;
        }
    }
    doc->addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat format;
    format.setName(name);
    format.setWidth(displayWidth > 0 ? displayWidth : image.width());
    format.setHeight(displayHeight > 0 ? displayHeight : image.height());
    format.setProperty(kPictureBytesProperty, bytes);
    format.setProperty(kPictureTypeProperty, type);
    cursor.insertImage(format);
}

} // namespace veld::rtf
