#pragma once
// Plain-text conversation logs of the older kind, turned into rich text for the
// log viewer: a line holding a colon starts a new paragraph, a line without one
// continues the paragraph before it; each line is taken as rich-text source.

#include <QByteArray>
#include <QString>
#include <functional>

namespace veld::LegacyLog {

// The body built from the file's bytes (UTF-8, or Windows-1252 for older files).
// onLine, when given, is called after each line with the percentage read so far
// (the position in whole 128-byte blocks over the length) and may run window
// events; when it answers false the reading stops there.
QString Body(const QByteArray& bytes, const std::function<bool(int percent)>& onLine = {});

// The whole document: the fixed header, the body and the closing paragraph.
QString Document(const QString& body);

// The name Save As RTF proposes for a log: its last three characters made "RTF".
QString ProposedRtfName(const QString& logFileName);

} // namespace veld::LegacyLog
