#include "network/netframe.h"

#include <QIODevice>
#include <QStringEncoder>
#include <QtEndian>
#include <cstring>

namespace veld::net {
namespace {

// The smallest payload: version and kind.
constexpr qint64 kMinPayload = 2;

void putInt(QByteArray& out, std::int32_t value) {
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

// The text's UTF-8 written straight behind its byte count (no copy of its own);
// out has room for three bytes per UTF-16 unit reserved.
void putText(QByteArray& out, const QString& text) {
    const qsizetype countAt = out.size();
    out.resize(countAt + 4 + text.size() * 3);
    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    char* const start = out.data() + countAt + 4;
    const char* const end = utf8.appendToBuffer(start, text);
    const auto length = static_cast<std::int32_t>(end - start);
    qToBigEndian(length, out.data() + countAt);
    out.resize(countAt + 4 + length);
}

// Room for a frame carrying these texts and a few numbers, encoded.
qsizetype EncodedBound(const Frame& frame) {
    qsizetype bound = 32 + frame.data.size();
    for (const QString* text : {&frame.name, &frame.version, &frame.code})
        bound += 4 + text->size() * 3;
    for (const QString& value : frame.values)
        bound += 4 + value.size() * 3;
    return bound;
}

// True when every byte is below 0x80: such bytes are their own UTF-8 text.
bool IsAscii(const char* data, qsizetype size) {
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        memcpy(&word, data + i, 8);
        if (word & 0x8080808080808080ull)
            return false;
    }
    for (; i < size; ++i)
        if (static_cast<unsigned char>(data[i]) >= 0x80)
            return false;
    return true;
}

// Reads the payload front to back; any read past its end marks it bad.
class PayloadCursor {
public:
    explicit PayloadCursor(const QByteArray& data) : m_data(data) {}
    bool ok() const { return m_ok; }
    bool atEnd() const { return m_pos == m_data.size(); }

    std::uint8_t byte() {
        if (!need(1))
            return 0;
        return static_cast<std::uint8_t>(m_data[m_pos++]);
    }
    std::int32_t int32() {
        if (!need(4))
            return 0;
        const auto value = qFromBigEndian<std::int32_t>(m_data.constData() + m_pos);
        m_pos += 4;
        return value;
    }
    QByteArray bytes() {
        const std::int32_t size = int32();
        if (size < 0 || !need(size)) {
            m_ok = false;
            return {};
        }
        const QByteArray out = m_data.mid(m_pos, size);
        m_pos += size;
        return out;
    }
    QString text() {
        const std::int32_t size = int32();
        if (size < 0 || !need(size)) {
            m_ok = false;
            return {};
        }
        const char* raw = m_data.constData() + m_pos;
        m_pos += size;
        if (IsAscii(raw, size))
            return QString::fromLatin1(raw, size);
        QString decoded = QString::fromUtf8(raw, size);
        if (decoded.toUtf8() != QByteArrayView(raw, size)) // not valid UTF-8
            m_ok = false;
        return decoded;
    }

private:
    bool need(qint64 count) {
        if (m_ok && m_data.size() - m_pos >= count)
            return true;
        m_ok = false;
        return false;
    }
    const QByteArray& m_data;
    qint64 m_pos = 0;
    bool m_ok = true;
};

} // namespace

QByteArray EncodeFrame(const Frame& frame) {
    // The length prefix first, filled in at the end: one buffer for the frame.
    QByteArray payload;
    payload.reserve(EncodedBound(frame));
    putInt(payload, 0);
    payload.append(static_cast<char>(kProtocolVersion));
    payload.append(static_cast<char>(frame.kind));
    switch (frame.kind) {
    case FrameKind::Hello:
        putText(payload, frame.name);
        putText(payload, frame.version);
        break;
    case FrameKind::Welcome:
    case FrameKind::PlayerLeft:
        putInt(payload, frame.number);
        break;
    case FrameKind::PlayerJoined:
        putInt(payload, frame.number);
        putText(payload, frame.name);
        putText(payload, frame.version);
        break;
    case FrameKind::Message:
        putInt(payload, frame.number);
        putText(payload, frame.code);
        payload.append(static_cast<char>(frame.values.size()));
        for (const QString& value : frame.values)
            putText(payload, value);
        break;
    case FrameKind::File:
        putInt(payload, frame.number);
        putInt(payload, frame.target);
        putText(payload, frame.code);
        payload.append(static_cast<char>(frame.values.size()));
        for (const QString& value : frame.values)
            putText(payload, value);
        putInt(payload, static_cast<std::int32_t>(frame.data.size()));
        payload.append(frame.data);
        break;
    }
    qToBigEndian(static_cast<std::int32_t>(payload.size() - 4), payload.data());
    return payload;
}

QByteArray WithSender(const QByteArray& payload, std::int32_t sender) {
    QByteArray frame;
    frame.reserve(payload.size() + 4);
    putInt(frame, static_cast<std::int32_t>(payload.size()));
    frame.append(payload);
    qToBigEndian(sender, frame.data() + 4 + kSenderOffset);
    return frame;
}

std::optional<Frame> DecodePayload(const QByteArray& payload, QString& error) {
    PayloadCursor in(payload);
    const std::uint8_t version = in.byte();
    if (in.ok() && version != kProtocolVersion) {
        error = QStringLiteral("protocol version %1 is not %2").arg(version).arg(kProtocolVersion);
        return std::nullopt;
    }
    Frame frame;
    const std::uint8_t kind = in.byte();
    frame.kind = static_cast<FrameKind>(kind);
    switch (frame.kind) {
    case FrameKind::Hello:
        frame.name = in.text();
        frame.version = in.text();
        break;
    case FrameKind::Welcome:
    case FrameKind::PlayerLeft:
        frame.number = in.int32();
        break;
    case FrameKind::PlayerJoined:
        frame.number = in.int32();
        frame.name = in.text();
        frame.version = in.text();
        break;
    case FrameKind::Message:
    case FrameKind::File: {
        frame.number = in.int32();
        if (frame.kind == FrameKind::File)
            frame.target = in.int32();
        frame.code = in.text();
        const int count = in.byte();
        if (count > kMaxValues) {
            error =
                QStringLiteral("a message with %1 values (at most %2)").arg(count).arg(kMaxValues);
            return std::nullopt;
        }
        frame.values.reserve(count);
        for (int i = 0; i < count && in.ok(); ++i)
            frame.values << in.text();
        if (frame.kind == FrameKind::File)
            frame.data = in.bytes();
        break;
    }
    default:
        if (in.ok()) {
            error = QStringLiteral("unknown frame kind %1").arg(kind);
            return std::nullopt;
        }
    }
    if (!in.ok()) {
        error = QStringLiteral("a frame that does not parse");
        return std::nullopt;
    }
    const struct {
        const QString& text;
        qsizetype max;
        const char* what;
    } bounded[] = {{frame.name, kMaxNameLength, "name"},
                   {frame.version, kMaxVersionLength, "version"},
                   {frame.code, kMaxCodeLength, "code"}};
    for (const auto& b : bounded)
        if (b.text.size() > b.max) {
            error = QStringLiteral("a %1 of %2 characters (at most %3)")
                        .arg(QLatin1String(b.what))
                        .arg(b.text.size())
                        .arg(b.max);
            return std::nullopt;
        }
    if (!in.atEnd()) {
        error = QStringLiteral("bytes left over after the frame");
        return std::nullopt;
    }
    return frame;
}

bool FrameReader::takeLength(std::int32_t length, QString& error) {
    if (length < kMinPayload || length > m_max) {
        error = QStringLiteral("a frame of %1 bytes (allowed %2 to %3)")
                    .arg(length)
                    .arg(kMinPayload)
                    .arg(m_max);
        return false;
    }
    m_expected = length;
    return true;
}

FrameReader::Result FrameReader::Next(QIODevice& device, QByteArray& payload, QString& error) {
    if (m_expected < 0) {
        if (device.bytesAvailable() < 4)
            return Result::NeedMore;
        char prefix[4];
        if (device.read(prefix, 4) != 4) {
            error = QStringLiteral("the length prefix could not be read");
            return Result::Bad;
        }
        if (!takeLength(qFromBigEndian<std::int32_t>(prefix), error))
            return Result::Bad;
    }
    if (device.bytesAvailable() < m_expected)
        return Result::NeedMore;
    payload.resize(m_expected); // one buffer of the frame's size, filled in one read
    if (device.read(payload.data(), m_expected) != m_expected) {
        error = QStringLiteral("the frame body could not be read");
        return Result::Bad;
    }
    m_expected = -1;
    return Result::Frame;
}

FrameReader::Result FrameReader::Next(const QByteArray& bytes, qsizetype& pos, QByteArray& payload,
                                      QString& error) {
    if (m_expected < 0) {
        if (bytes.size() - pos < 4)
            return Result::NeedMore;
        if (!takeLength(qFromBigEndian<std::int32_t>(bytes.constData() + pos), error))
            return Result::Bad;
        pos += 4;
    }
    if (bytes.size() - pos < m_expected)
        return Result::NeedMore;
    payload = bytes.mid(pos, m_expected);
    pos += m_expected;
    m_expected = -1;
    return Result::Frame;
}

QByteArray EncodeFileHead(const Frame& frame) {
    // A file frame ends with the byte count of its data and the data: encoded
    // without them, only the two counts change.
    Frame head = frame;
    head.data.clear();
    QByteArray bytes = EncodeFrame(head);
    const auto size = static_cast<std::int32_t>(frame.data.size());
    qToBigEndian(static_cast<std::int32_t>(bytes.size() - 4 + size), bytes.data());
    qToBigEndian(size, bytes.data() + bytes.size() - 4);
    return bytes;
}

} // namespace veld::net
