#pragma once
// The operations a file frame carries (its code), shared by the two ends of a
// transfer and by the host that relays between them.

#include <QString>

namespace veld::net::fileop {

inline const QString kOffer = QStringLiteral("offer");       // id, name, size
inline const QString kAnswer = QStringLiteral("answer");     // id, "1" or "0"
inline const QString kChunk = QStringLiteral("chunk");       // id, offset; the bytes
inline const QString kAck = QStringLiteral("ack");           // id, bytes written
inline const QString kDone = QStringLiteral("done");         // id, size, checksum in hex
inline const QString kFinished = QStringLiteral("finished"); // id
inline const QString kCancel = QStringLiteral("cancel");     // id

// A transfer id longer than this is none an honest copy makes.
inline constexpr qsizetype kMaxIdLength = 128;

} // namespace veld::net::fileop
