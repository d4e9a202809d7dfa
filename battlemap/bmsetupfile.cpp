/*
 * Turns a battle-map setup into quoted, comma-separated text and back. A file is a three-item
 * header followed by one serialized drawing per line. Reading hands the drawings back as undecoded
 * records, so the caller decodes them and one with a fault does not stop the file from being read.
 */
#include "battlemap/bmsetupfile.h"

#include "battlemap/bmrules.h"
#include "platform/basic.h"
#include "platform/errors.h"
#include "platform/textfile.h"
#include "platform/writefailure.h"

namespace veld::bm {
namespace {
// No field of the file may hold a double quote: it would end the field.
QString Quoted(QString text) {
    return u'"' + text.remove(u'"') + u'"';
}
} // namespace

bool WriteSetupFile(const QString& path, const QString& background, std::int32_t scale,
                    const clsBMShapes& shapes) {
    QString text = Quoted(kSetupHeader) + u',' + Quoted(background) + u',' +
                   QString::number(scale) + QStringLiteral("\r\n");
    for (const clsBMShapes::Shape& shape : shapes.Col())
        text += Quoted(shape->Serialize()) + QStringLiteral("\r\n");
    // The whole text is built in memory first, so the save gets it in a single call.
    return SaveFileWhole(path, text.toUtf8(), WriteKind::Save);
}

SetupFile ReadSetupFile(const QString& path) {
    bool ok = false;
    const QString text = ReadTextFile(path, &ok);
    if (!ok)
        throw VeldError(53, QStringLiteral("File not found"),
                        QStringLiteral("Veldmoran.frmBattleMap.Load"));
    ItemReader items(text);
    QStringList header;
    for (int i = 0; i < 3; ++i) {
        if (items.AtEnd())
            throw VeldError(62, QStringLiteral("Input past end of file"),
                            QStringLiteral("Veldmoran.frmBattleMap.Load"));
        header << items.Next();
    }
    SetupFile file;
    file.background = BareFileName(header[1]);
    // A scale that ScaleFromBox refuses leaves file.scale empty, and the caller then keeps its
    // present scale.
    if (const auto scale = ScaleFromBox(header[2]))
        file.scale = vb::CLng(*scale);
    while (!items.AtEnd()) {
        const QString record = items.Next();
        if (!record.isEmpty())
            file.shapeRecords << record;
    }
    return file;
}

} // namespace veld::bm
