#include "platform/fonttext.h"

#include "platform/basic.h"
#include "platform/errors.h"
#include "platform/teskutility.h"

#include <QStringList>

namespace TeskUtility {

QString FontToText(const QFont& font) {
    const double size = font.pointSizeF() > 0 ? font.pointSizeF() : 10.0;
    return QStringList{font.family(),
                       vb::CStr(vb::BankersRound(size * 10000.0) / 10000.0),
                       vb::CStr(font.bold()),
                       vb::CStr(font.italic()),
                       vb::CStr(font.underline()),
                       vb::CStr(font.strikeOut())}
        .join(u',');
}

QFont TextToFont(const QString& text) {
    // The face name may hold a comma, so the five fixed values are taken from the right.
    QStringList parts = text.split(u',');
    if (parts.size() < 6)
        veld::RaiseTypeMismatch(QStringLiteral("TeskUtility.TextToFont"));
    const QStringList values = parts.mid(parts.size() - 5);
    parts.resize(parts.size() - 5);
    const QString face = parts.join(u',').trimmed();
    const double size = vb::CDbl(values[0]);
    if (size <= 0)
        veld::RaiseTypeMismatch(QStringLiteral("TeskUtility.TextToFont"));
    // An empty face (a font never given one) stays the platform's default face.
    return MakeFont(face, size, vb::CBool(values[1]), vb::CBool(values[2]), vb::CBool(values[4]),
                    vb::CBool(values[3]));
}

} // namespace TeskUtility
