#pragma once
// The old macro file Macros.DAT in the program folder and the sample macros the
// schema upgrade gives it.

#include <QString>
#include <QStringList>

namespace OldMacroFile {

inline const QString kFileName = QStringLiteral("Macros.DAT");

// Start-up: loads Macros.DAT of the program folder into the global old macro
// store when the file is there. Answers whether a file was loaded.
bool LoadIfPresent();

// The path the program writes the file under (an existing file in any letter case).
QString Path();

// A sample macro: its name, identity and script (lines joined by "<CRLF>").
struct Sample {
    QString name;
    QString identity;
    QString script;
};
// The healing macro the step from 29 adds to the store (it gets a fresh identity).
Sample HealingSample();
// The three macros the step from 36 appends to the file, in order.
const std::vector<Sample>& AppendedSamples();

// Step from 29: adds the healing macro to the global store, unless the store
// holds it already, and writes its line to the old macro file, unless the file
// holds it already. Raises when the file cannot be written.
void AddHealingSampleToStore();
// Step from 36: appends the three sample lines, creating a missing file. A line
// whose identity the file already holds is not written again, so a repeated
// upgrade or a second player file never doubles them. Raises when the file
// cannot be written.
void AppendSampleLines();

} // namespace OldMacroFile
