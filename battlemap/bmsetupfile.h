#pragma once
// Battle-map setup files (*.BMS): a header record ("BattleMapSetup File", the
// background's name, the scale) and one quoted ShapeRecord a line.

#include "battlemap/clsbmshape.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace veld::bm {

inline const QString kSetupHeader = QStringLiteral("BattleMapSetup File");
inline const QString kDefaultSetupFile = QStringLiteral("BattleMapSetup.BMS");
inline const QString kSetupFilter =
    QStringLiteral("BattleMap Files (*.BMS)|*.BMS|All Files (*.*)|*.*");

// Writes the file whole or not at all; false when it could not be written,
// the user told in a box naming the file and the reason.
bool WriteSetupFile(const QString& path, const QString& background, std::int32_t scale,
                    const clsBMShapes& shapes);

struct SetupFile {
    QString background;
    std::optional<std::int32_t> scale; // nothing when not a scale of 10..10000
    QStringList shapeRecords;
};
// Reads the file; raises an error when it cannot be read or ends inside its header.
SetupFile ReadSetupFile(const QString& path);

} // namespace veld::bm
