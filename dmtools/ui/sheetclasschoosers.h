#pragma once
// Keeps the character sheet's two class choosers in step with the class editor.

#include <QString>
#include <cstdint>

namespace dmtools {

// Appends the class to both choosers; the sheet is made (hidden) when it is not open.
void SheetClassAdded(std::int32_t nClassID, const QString& name);
// Renames the class's entry in both choosers of an open sheet.
void SheetClassRenamed(std::int32_t nClassID, const QString& name);
// Removes the class's entry from both choosers of an open sheet.
void SheetClassRemoved(std::int32_t nClassID);

} // namespace dmtools
