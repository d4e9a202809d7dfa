#pragma once
// The daily conversation log (Logs/yyyy-mm-dd_Veldmoran.VM2): what the rich
// text boxes show, appended as it is shown by every window of that day. Our
// layout: a header line, then one record a line: the time, a tab, and the
// appended piece as RTF without line breaks (RTF ignores them).

#include <QString>
#include <functional>

namespace veld::ConversationLog {

inline constexpr QStringView kHeader = u"Veldmoran Conversation Log 1";

// Opens, appends one record (a header first in a new file) and closes.
bool Append(const QString& path, const QString& rtf);
bool IsLogFile(const QString& path);
// Hands each record's RTF to onRecord in order, and the whole percentage read so
// far to onProgress. False when the file is no conversation log.
bool Read(const QString& path, const std::function<void(const QString&)>& onRecord,
          const std::function<void(int)>& onProgress = {});

} // namespace veld::ConversationLog
