#pragma once
// The start-up sequence and its checks.

#include <QString>
#include <cstdint>

namespace GlobalFunctions {

// The whole start-up: folder paths, login, logs, settings, fonts, session
// objects, the wait for the login, the start-up checks, the version notes, the
// main window and the connect dialog. appPath is the program folder.
void Main(const QString& appPath);

// Hands every *.TTF, then every *.FON file of the Graphics folder to InstallFont.
void LoadInAnyNewFonts();
// Reports the installation files that are missing.
void MissingFilesCheck();
// Verifies that the error trap catches a raised error.
void DebuggingCheck();

} // namespace GlobalFunctions

namespace veld {

// Logs larger than this many bytes are deleted at start.
inline constexpr std::int64_t kLogTrimBytes = 5000000;
// Deletes the file when it is strictly larger than kLogTrimBytes.
void TrimLog(const QString& path);

// Set once the main window's stop sequence has ended the program. The user may
// exit while start-up still waits in its own event loop for the version notes
// to close (which ends that wait, but not the program's loop, not yet running):
// start-up then opens nothing further and the program does not start its loop.
void SetProgramEnded(bool ended);
bool ProgramEnded();

} // namespace veld
