#pragma once
// The wire form of the network control. Every frame is a 4-byte big-endian
// length followed by that many payload bytes. A payload starts with the protocol
// version and the frame kind; texts are a 4-byte big-endian byte count and
// UTF-8, numbers 4-byte big-endian signed integers.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>

class QIODevice;

namespace veld::net {

// Raised whenever copies of the two versions could not work together: 2 since
// files are checked with XXH3-128 rather than SHA-256.
inline constexpr std::uint8_t kProtocolVersion = 2;
// The version this copy writes and expects: kProtocolVersion, unless a test
// plays a copy of another version.
std::uint8_t ProtocolVersion();
// Tests: this copy writes and expects `version` from now on (0: kProtocolVersion).
void SetProtocolVersionForTests(std::uint8_t version);
// The version a payload was written in, when it is not this copy's.
std::optional<std::uint8_t> OtherProtocolVersion(QByteArrayView payload);
// What a copy says when the other side speaks another version.
QString OtherVersionText(std::uint8_t theirs);
// A message carries at most ten values; a frame above this size is refused as
// soon as its length prefix arrives.
inline constexpr int kMaxValues = 10;
inline constexpr qint64 kDefaultMaxFrameSize = 8 * 1024 * 1024;
// A player's name, a version and a message code are short; a frame carrying a
// longer one does not parse.
inline constexpr qsizetype kMaxNameLength = 64;
inline constexpr qsizetype kMaxVersionLength = 64;
inline constexpr qsizetype kMaxCodeLength = 64;

enum class FrameKind : std::uint8_t {
    Hello = 1,        // client -> host: name, version, rejoin token (may be empty)
    Welcome = 2,      // host -> client: the client's player number, its rejoin token
    PlayerJoined = 3, // host -> client: number, name, version
    PlayerLeft = 4,   // host -> client: number
    Message = 5,      // either way: sender number, code, values
    File = 6,         // either way: sender, target player, operation, values, bytes
    Refused = 7,      // host -> client, instead of Welcome: why (a NameRefusal number)
    // host -> client, instead of Welcome: the client's frames were of another
    // protocol version (its number); this frame, in the host's version, lets
    // the client say so too.
    OtherVersion = 8,
};

struct Frame {
    FrameKind kind = FrameKind::Message;
    std::int32_t number = 0; // player number (Welcome, PlayerJoined/Left) or sender
    QString name;            // Hello, PlayerJoined
    QString version;         // Hello, PlayerJoined
    QString code;            // Message; File: the operation; Hello, Welcome: the rejoin
                             // token (rejointoken.h), never logged
    QStringList values;      // Message, File
    std::int32_t target = 0; // File: the one player the frame is for
    QByteArray data;         // File: a piece of the file
};

// Short texts one connection sent lately, kept as decoded: a connection sends
// few message codes, and few short values (a room, a flag), over and over, and
// one found here is not decoded again. Holds a handful of short texts, in place.
class RecentTexts {
public:
    // A text of more bytes is never kept.
    static constexpr qsizetype kMaxBytes = 64;
    // The text of these UTF-8 bytes when they are held, else nothing.
    const QString* Find(QByteArrayView utf8) const;
    // Keeps the text of these bytes (valid UTF-8, not empty), in place of the oldest.
    void Keep(QByteArrayView utf8, const QString& text);

private:
    struct Entry {
        QString text;
        qsizetype size = 0; // 0: unused
        char utf8[kMaxBytes];
    };
    std::array<Entry, 8> m_entries;
    std::size_t m_next = 0;
};

// What a connection sent lately: its message codes (kept as the protocol's own
// constants where they are one) and its short values, apart so that varying
// values do not push out the codes.
struct SentTexts {
    RecentTexts codes;
    RecentTexts values;
};

// The whole frame, length prefix included.
QByteArray EncodeFrame(const Frame& frame);
// Appends to out what EncodeFrame gives for a message frame with these texts.
void AppendMessageFrame(QByteArray& out, std::int32_t sender, const QString& code,
                        const QStringList& values);
// Parses one payload; nothing when it is malformed (error says why). A short
// text found in recent is taken from there, and one decoded is kept there.
std::optional<Frame> DecodePayload(QByteArrayView payload, QString& error,
                                   SentTexts* recent = nullptr);
// The same into a frame decoded before: its texts' buffers are written over
// where nobody else holds them (a copy kept elsewhere stays as it is).
bool DecodePayload(QByteArrayView payload, Frame& frame, QString& error,
                   SentTexts* recent = nullptr);
// Puts the sender number into a message or file payload that DecodePayload
// took, in place: length prefix and payload are then what EncodeFrame gives
// for the decoded frame with that number (a payload that decodes is written
// exactly as EncodeFrame writes it), without encoding its texts again.
inline constexpr qsizetype kSenderOffset = 2; // after the version and the kind
void StampSender(char* payload, std::int32_t sender);

// Takes frames off a socket one at a time. The length is checked the moment
// its prefix is read, before any of the body is buffered.
class FrameReader {
public:
    explicit FrameReader(qint64 maxFrameSize = kDefaultMaxFrameSize) : m_max(maxFrameSize) {}
    enum class Result { NeedMore, Frame, Bad };
    Result Next(QIODevice& device, QByteArray& payload, QString& error);
    // The same on bytes already taken off the device: the frame starts at pos,
    // which moves past a whole frame once it is there; payload is a view into
    // bytes, right behind its length prefix.
    Result Next(QByteArrayView bytes, qsizetype& pos, QByteArrayView& payload, QString& error);
    void SetMaxFrameSize(qint64 size) { m_max = size; }
    // A length prefix was read and its body has not fully arrived.
    bool MidFrame() const { return m_expected >= 0; }

private:
    // Takes the length a prefix announced, or says why it is refused.
    bool takeLength(std::int32_t length, QString& error);
    qint64 m_max;
    qint64 m_expected = -1; // body length once the prefix is read
};

// The bytes of a file frame before its file bytes, length prefix included:
// this head followed by frame.data is what EncodeFrame gives. A large chunk is
// written as the two, so that its bytes are shared with the socket's queue
// instead of copied into the frame.
QByteArray EncodeFileHead(const Frame& frame);

} // namespace veld::net
