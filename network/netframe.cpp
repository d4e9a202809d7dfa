#include "network/netframe.h"

#include "network/messagecodes.h"

#include <QIODevice>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace veld::net {
namespace {

// The smallest payload: version and kind.
constexpr qint64 kMinPayload = 2;

// Writes a frame front to back into a buffer with room for it (EncodedBound).
class PayloadWriter {
public:
    explicit PayloadWriter(char* at) : m_at(at) {}
    char* at() const { return m_at; }

    void byte(std::uint8_t value) { *m_at++ = static_cast<char>(value); }
    void int32(std::int32_t value) {
        qToBigEndian(value, m_at);
        m_at += 4;
    }
    void bytes(const QByteArray& data) {
        int32(static_cast<std::int32_t>(data.size()));
        memcpy(m_at, data.constData(), data.size());
        m_at += data.size();
    }
    // The text's UTF-8 written straight behind its byte count.
    void text(const QString& text) {
        char* const start = m_at + 4;
        m_at = m_utf8.appendToBuffer(start, text);
        qToBigEndian(static_cast<std::int32_t>(m_at - start), start - 4);
    }
    void texts(const QStringList& values) {
        byte(static_cast<std::uint8_t>(values.size()));
        for (const QString& value : values)
            text(value);
    }

private:
    char* m_at;
    QStringEncoder m_utf8{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
};

// Room for these values encoded: a byte count and at most three bytes a character.
qsizetype ValuesBound(const QStringList& values) {
    qsizetype bound = 0;
    for (const QString& value : values)
        bound += 4 + value.size() * 3;
    return bound;
}

// Room for a frame carrying these texts and a few numbers, encoded.
qsizetype EncodedBound(const Frame& frame) {
    qsizetype bound = 32 + frame.data.size() + ValuesBound(frame.values);
    for (const QString* text : {&frame.name, &frame.version, &frame.code})
        bound += 4 + text->size() * 3;
    return bound;
}

// Widens bytes below 0x80 into the characters they are; false as soon as the
// bytes hold one at or above it (what was written then is of no use). Most
// texts are such bytes, so they are read and written sixteen at a time.
bool WidenAscii(const char* bytes, qsizetype size, char16_t* out) {
    qsizetype i = 0;
#if defined(__SSE2__)
    if (size >= 16) {
        const __m128i zero = _mm_setzero_si128();
        const auto widen16 = [&](qsizetype at) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), _mm_unpacklo_epi8(chunk, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at + 8),
                             _mm_unpackhi_epi8(chunk, zero));
            return _mm_movemask_epi8(chunk) == 0;
        };
        for (; i + 16 <= size; i += 16)
            if (!widen16(i))
                return false;
        // The last few bytes as the sixteen that end the text, some widened again.
        return i == size || widen16(size - 16);
    }
#endif
    unsigned char high = 0;
    for (; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        high |= byte;
        out[i] = byte;
    }
    return high < 0x80;
}

// A text held before keeps its buffer for the next one when nobody else holds
// it and it is about the right size; otherwise it gets one of its own.
constexpr qsizetype kSlack = 1024;
char16_t* ReuseFor(QString& text, qsizetype size) {
    const qsizetype room = text.capacity();
    if (text.isDetached() && room >= size && room <= 2 * size + kSlack) {
        if (text.size() != size)
            text.resize(size);
    } else
        text = QString(size, Qt::Uninitialized);
    return reinterpret_cast<char16_t*>(text.data());
}

// Reads the payload front to back; any read past its end marks it bad.
class PayloadCursor {
public:
    explicit PayloadCursor(QByteArrayView data) : m_data(data) {}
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
    QByteArray bytes() { return sized().toByteArray(); }
    QString text() {
        QString out;
        decode(sized(), out);
        return out;
    }
    // A text that is often the same, into out (whose buffer is reused where
    // nobody else holds it): taken from recent when held there; kept there, as
    // the constant when the text is one of those given.
    void text(QString& out, RecentTexts* recent, std::span<const QString* const> constants = {}) {
        const QByteArrayView raw = sized();
        if (!m_ok)
            return;
        const bool keep = recent && !raw.isEmpty() && raw.size() <= RecentTexts::kMaxBytes;
        if (keep) {
            if (const QString* known = recent->Find(raw)) {
                if (!out.isSharedWith(*known)) // the frame before had it too
                    out = *known;
                return;
            }
        }
        decode(raw, out);
        if (!keep || !m_ok)
            return;
        const auto constant = std::find_if(constants.begin(), constants.end(),
                                           [&](const QString* c) { return *c == out; });
        if (constant != constants.end())
            out = **constant;
        recent->Keep(raw, out);
    }

private:
    // The bytes behind a byte count.
    QByteArrayView sized() {
        const std::int32_t size = int32();
        if (size < 0 || !need(size)) {
            m_ok = false;
            return {};
        }
        const QByteArrayView out = m_data.sliced(m_pos, size);
        m_pos += size;
        return out;
    }
    void decode(QByteArrayView raw, QString& out) {
        if (raw.isEmpty()) {
            if (out.isNull() || !out.isEmpty()) // else it is that empty text already
                out = QString::fromLatin1(raw);
            return;
        }
        if (WidenAscii(raw.data(), raw.size(), ReuseFor(out, raw.size())))
            return;
        // Decoded as it is, a leading U+FEFF included: a value is a text of
        // its own, whatever its first character, never the start of a file.
        out = m_utf8.decode(raw);
        if (m_utf8.hasError()) // not valid UTF-8
            m_ok = false;
    }

    bool need(qint64 count) {
        if (m_ok && m_data.size() - m_pos >= count)
            return true;
        m_ok = false;
        return false;
    }
    QByteArrayView m_data;
    qint64 m_pos = 0;
    bool m_ok = true;
    QStringDecoder m_utf8{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                    QStringDecoder::Flag::ConvertInitialBom};
};

} // namespace

namespace {
std::uint8_t g_protocolVersion = kProtocolVersion;
} // namespace

std::uint8_t ProtocolVersion() {
    return g_protocolVersion;
}

void SetProtocolVersionForTests(std::uint8_t version) {
    g_protocolVersion = version ? version : kProtocolVersion;
}

std::optional<std::uint8_t> OtherProtocolVersion(QByteArrayView payload) {
    if (payload.isEmpty() || std::uint8_t(payload.front()) == g_protocolVersion)
        return std::nullopt;
    return std::uint8_t(payload.front());
}

QString OtherVersionText(std::uint8_t theirs) {
    return QStringLiteral("The other copy speaks network protocol version %1, this copy "
                          "version %2: they cannot exchange messages or files. Both players "
                          "need the same version of the program.")
        .arg(theirs)
        .arg(g_protocolVersion);
}

void AppendMessageFrame(QByteArray& out, std::int32_t sender, const QString& code,
                        const QStringList& values) {
    const qsizetype start = out.size();
    out.resize(start + 32 + code.size() * 3 + ValuesBound(values));
    PayloadWriter payload(out.data() + start + 4);
    payload.byte(g_protocolVersion);
    payload.byte(static_cast<std::uint8_t>(FrameKind::Message));
    payload.int32(sender);
    payload.text(code);
    payload.texts(values);
    const qsizetype end = payload.at() - out.constData();
    qToBigEndian(static_cast<std::int32_t>(end - start - 4), out.data() + start);
    out.truncate(end);
}

QByteArray EncodeFrame(const Frame& frame) {
    // One buffer for the frame, its length prefix filled in at the end.
    QByteArray out(EncodedBound(frame), Qt::Uninitialized);
    PayloadWriter payload(out.data() + 4);
    payload.byte(g_protocolVersion);
    payload.byte(static_cast<std::uint8_t>(frame.kind));
    switch (frame.kind) {
    case FrameKind::Hello:
        payload.text(frame.name);
        payload.text(frame.version);
        payload.text(frame.code);
        break;
    case FrameKind::Welcome:
        payload.int32(frame.number);
        payload.text(frame.code);
        break;
    case FrameKind::PlayerLeft:
    case FrameKind::Refused:
    case FrameKind::OtherVersion:
        payload.int32(frame.number);
        break;
    case FrameKind::PlayerJoined:
        payload.int32(frame.number);
        payload.text(frame.name);
        payload.text(frame.version);
        break;
    case FrameKind::Message:
        payload.int32(frame.number);
        payload.text(frame.code);
        payload.texts(frame.values);
        break;
    case FrameKind::File:
        payload.int32(frame.number);
        payload.int32(frame.target);
        payload.text(frame.code);
        payload.texts(frame.values);
        payload.bytes(frame.data);
        break;
    }
    out.truncate(payload.at() - out.constData());
    qToBigEndian(static_cast<std::int32_t>(out.size() - 4), out.data());
    return out;
}

namespace {
// Whether two short runs of bytes are the same, read eight at a time.
bool SameShortBytes(const char* a, const char* b, qsizetype size) {
    const auto word = [](const char* at) {
        quint64 value;
        memcpy(&value, at, 8);
        return value;
    };
    if (size < 8)
        return memcmp(a, b, size) == 0;
    for (qsizetype i = 0; i + 8 < size; i += 8)
        if (word(a + i) != word(b + i))
            return false;
    return word(a + size - 8) == word(b + size - 8);
}
} // namespace

const QString* RecentTexts::Find(QByteArrayView utf8) const {
    for (const Entry& entry : m_entries)
        if (entry.size == utf8.size() && SameShortBytes(entry.utf8, utf8.data(), entry.size))
            return &entry.text;
    return nullptr;
}

void RecentTexts::Keep(QByteArrayView utf8, const QString& text) {
    if (utf8.isEmpty() || utf8.size() > kMaxBytes)
        return;
    Entry& entry = m_entries[m_next];
    entry.text = text;
    entry.size = utf8.size();
    memcpy(entry.utf8, utf8.data(), utf8.size());
    m_next = (m_next + 1) % m_entries.size();
}

void StampSender(char* payload, std::int32_t sender) {
    qToBigEndian(sender, payload + kSenderOffset);
}

bool DecodePayload(QByteArrayView payload, Frame& frame, QString& error, SentTexts* recent) {
    PayloadCursor in(payload);
    const std::uint8_t version = in.byte();
    if (in.ok() && version != g_protocolVersion) {
        error = QStringLiteral("protocol version %1 is not %2").arg(version).arg(g_protocolVersion);
        return false;
    }
    const std::uint8_t kind = in.byte();
    frame.kind = static_cast<FrameKind>(kind);
    // What this kind of frame does not carry is left empty.
    frame.number = 0;
    frame.target = 0;
    frame.name.clear();
    frame.version.clear();
    frame.data.clear();
    if (frame.kind != FrameKind::Message && frame.kind != FrameKind::File) {
        frame.code.clear();
        frame.values.clear();
    }
    switch (frame.kind) {
    case FrameKind::Hello:
        frame.name = in.text();
        frame.version = in.text();
        frame.code = in.text();
        break;
    case FrameKind::Welcome:
        frame.number = in.int32();
        frame.code = in.text();
        break;
    case FrameKind::PlayerLeft:
    case FrameKind::Refused:
    case FrameKind::OtherVersion:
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
        // A code of the protocol is kept as its constant, which costs nothing to copy.
        in.text(frame.code, recent ? &recent->codes : nullptr, codes::kAll);
        const int count = in.byte();
        if (count > kMaxValues) {
            error =
                QStringLiteral("a message with %1 values (at most %2)").arg(count).arg(kMaxValues);
            return false;
        }
        // The values are written over those of the frame before where nobody
        // else holds them, so that a steady stream of messages allocates nothing.
        if (!frame.values.isDetached())
            frame.values = QStringList();
        if (frame.values.size() != count) {
            frame.values.reserve(count);
            frame.values.resize(count);
        }
        RecentTexts* const values = recent ? &recent->values : nullptr;
        for (QString& value : frame.values)
            in.text(value, values);
        if (frame.kind == FrameKind::File)
            frame.data = in.bytes();
        break;
    }
    default:
        if (in.ok()) {
            error = QStringLiteral("unknown frame kind %1").arg(kind);
            return false;
        }
    }
    if (!in.ok()) {
        error = QStringLiteral("a frame that does not parse");
        return false;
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
            return false;
        }
    if (!in.atEnd()) {
        error = QStringLiteral("bytes left over after the frame");
        return false;
    }
    return true;
}

std::optional<Frame> DecodePayload(QByteArrayView payload, QString& error, SentTexts* recent) {
    std::optional<Frame> frame(std::in_place);
    if (!DecodePayload(payload, *frame, error, recent))
        return std::nullopt;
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

FrameReader::Result FrameReader::Next(QByteArrayView bytes, qsizetype& pos, QByteArrayView& payload,
                                      QString& error) {
    // pos stays on the length prefix until the whole frame is there, so that
    // prefix and payload stay side by side in bytes.
    if (bytes.size() - pos < 4)
        return Result::NeedMore;
    if (m_expected < 0 && !takeLength(qFromBigEndian<std::int32_t>(bytes.data() + pos), error))
        return Result::Bad;
    if (bytes.size() - pos - 4 < m_expected)
        return Result::NeedMore;
    payload = bytes.sliced(pos + 4, m_expected);
    pos += 4 + m_expected;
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
