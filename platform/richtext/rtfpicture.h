#pragma once
// How a picture read from RTF sits in a QTextDocument: an image resource plus
// its original bytes and type on the image format, so that writing the text
// back sends the very bytes that came in (an emote stays the same file).

#include <QByteArray>
#include <QString>
#include <QTextFormat>

class QTextCursor;
class QImage;

namespace veld::rtf {

inline constexpr int kPictureBytesProperty = QTextFormat::UserProperty + 0x5201; // QByteArray
inline constexpr int kPictureTypeProperty = QTextFormat::UserProperty + 0x5202;  // "png" / "jpeg"

// Adds the decoded image as a resource of the cursor's document and inserts it;
// displayWidth/Height in pixels (0: the image's own size).
void InsertPicture(QTextCursor& cursor, const QImage& image, const QByteArray& bytes,
                   const QString& type, int displayWidth = 0, int displayHeight = 0);

} // namespace veld::rtf
