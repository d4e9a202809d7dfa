// The wire form: frames round-trip, malformed payloads are refused with a
// reason, and a length above the limit is refused as soon as its prefix is read.
#include "network/netframe.h"
#include "tests/support/qtprinters.h"

#include <QBuffer>
#include <QtEndian>
#include <gtest/gtest.h>

using veld::net::DecodePayload;
using veld::net::EncodeFrame;
using veld::net::Frame;
using veld::net::FrameKind;
using veld::net::FrameReader;
using veld::net::kProtocolVersion;

namespace {

QByteArray PayloadOf(const Frame& frame) {
    return EncodeFrame(frame).mid(4);
}

// The host relays a message or file frame as received with the sender's number
// put in: byte for byte what encoding the decoded frame with that number gives.
TEST(Frames, ARelayedFrameIsTheEncodedFrameWithTheSendersNumber) {
    Frame file{FrameKind::File, 4, {}, {}, QStringLiteral("chunk"), {"id", "0"}};
    file.target = 3;
    file.data = QByteArray("\x00\xff\x80 bytes", 9);
    const Frame frames[] = {
        {FrameKind::Message,
         9,
         {},
         {},
         QStringLiteral("<SendChatMsgCode ±>"),
         {QString(), QStringLiteral("Tavern"), QStringLiteral("Zoë says \u20ac\r\n")}},
        {FrameKind::Message, 0, {}, {}, QStringLiteral("Ping"), {}},
        file,
    };
    for (Frame frame : frames) {
        QString error;
        ASSERT_TRUE(DecodePayload(PayloadOf(frame), error)) << error.toStdString();
        QByteArray relayed = EncodeFrame(frame); // as it arrived
        veld::net::StampSender(relayed.data() + 4, 6);
        frame.number = 6;
        EXPECT_EQ(relayed, EncodeFrame(frame)) << frame.code.toStdString();
    }
}

TEST(Frames, EveryKindRoundTripsWithTextsUnchanged) {
    const Frame frames[] = {
        {FrameKind::Hello, 0, QStringLiteral("Ann"), QStringLiteral("4.0.18.40"), {}, {}},
        {FrameKind::Welcome, 7, {}, {}, {}, {}},
        {FrameKind::PlayerJoined, 3, QStringLiteral("Zoë"), QStringLiteral("1.2.3.40"), {}, {}},
        {FrameKind::PlayerLeft, 2, {}, {}, {}, {}},
        {FrameKind::Refused, 1, {}, {}, {}, {}},
        {FrameKind::Message,
         5,
         {},
         {},
         QStringLiteral("<SendChatMsgCode ±>"),
         {QString(), QStringLiteral("  "), QStringLiteral("{\\rtf1 line\r\n}")}},
        {FrameKind::Message, 1, {}, {}, QStringLiteral("<CloseBMCode ç>"), {}},
        // A text is a text of its own: a leading byte order mark is one of its
        // characters, kept as any other.
        {FrameKind::Hello, 0, QStringLiteral("\uFEFFAnn"), QStringLiteral("\uFEFF"), {}, {}},
        {FrameKind::Message,
         4,
         {},
         {},
         QStringLiteral("<HasTypedCode Å>"),
         {QStringLiteral("\uFEFF\uFEFF4"), QStringLiteral("\uFEFFTavern"), QStringLiteral("\uFFFE"),
          QString::fromUcs4(U"\U0010FFFF\uFEFF")}},
    };
    for (const Frame& frame : frames) {
        QString error;
        const auto back = DecodePayload(PayloadOf(frame), error);
        ASSERT_TRUE(back) << error.toStdString();
        EXPECT_EQ(back->kind, frame.kind);
        EXPECT_EQ(back->number, frame.number);
        EXPECT_EQ(back->name, frame.name);
        EXPECT_EQ(back->version, frame.version);
        EXPECT_EQ(back->code, frame.code);
        EXPECT_EQ(back->values, frame.values);
        EXPECT_EQ(PayloadOf(*back), PayloadOf(frame)) << "byte for byte";
    }
}

TEST(Frames, MalformedPayloadsAreRefused) {
    const QByteArray message =
        PayloadOf({FrameKind::Message, 2, {}, {}, QStringLiteral("<NextRoundCode ù>"), {"x"}});
    // The value count follows version, kind, sender, the code's length and the code.
    const auto codeLength = qFromBigEndian<std::int32_t>(message.constData() + 6);
    QByteArray elevenValues = message;
    elevenValues[10 + codeLength] = 11;
    QByteArray badUtf8 = PayloadOf({FrameKind::Hello, 0, QStringLiteral("ab"), {}, {}, {}});
    badUtf8[2 + 4] = char(0xC3); // a lead byte followed by 'b'
    // A name of four bytes, replaced by these (in hex), which are no UTF-8.
    const auto named = [](const char* hex) {
        QByteArray payload = PayloadOf({FrameKind::Hello, 0, QStringLiteral("abcd"), {}, {}, {}});
        payload.replace(2 + 4, 4, QByteArray::fromHex(hex));
        return payload;
    };
    const struct {
        const char* what;
        QByteArray payload;
    } cases[] = {
        {"another protocol version", char(kProtocolVersion + 1) + message.mid(1)},
        {"an unknown kind", QByteArray(1, char(kProtocolVersion)) + char(9)},
        {"a text longer than the frame", message.left(message.size() - 1)},
        {"bytes after the frame", message + 'x'},
        {"more than ten values", elevenValues},
        {"a text that is no UTF-8", badUtf8},
        {"an overlong form", named("c0af6162")},
        {"a surrogate", named("eda08061")},
        {"a character past U+10FFFF", named("f4908080")},
        {"a byte order mark cut short", named("efbb6162")},
        {"a negative text length",
         char(kProtocolVersion) + QByteArray::fromHex("01ffffffff00000000")},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(DecodePayload(c.payload, error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
    }
}

// A connection's recent codes and short values are reused: texts coming back
// after many others, texts of the same length, and texts that are not codes
// all decode to what was sent, however the texts a connection sends follow
// each other.
TEST(Frames, CodesAndValuesComingAgainDecodeToTheirOwnTextWhateverCameBetween) {
    const QString codes[] = {
        QStringLiteral("<SendChatMsgCode ±>"),
        QStringLiteral("<CharInitCode ä>"),
        QStringLiteral("<EndCombatCode ä>"),
        QStringLiteral("<GiveItemCode É>"),
        QStringLiteral("<GiveItemCode Ê>"),
        QStringLiteral("<HasTypedCode Å>"),
        QStringLiteral("Ping"),
        QStringLiteral(""),
        QStringLiteral("<CloseBMCode ç>"),
        QStringLiteral("<LoadBMCode ö>"),
        QStringLiteral("<NextRoundCode ù>"),
        QStringLiteral("<KillMinionCode Ç>"),
    };
    veld::net::SentTexts recent;
    // Every code after every other, so that each leaves the few kept and comes back.
    for (int round = 0; round < 3; ++round)
        for (const QString& first : codes)
            for (const QString& second : codes)
                for (const QString& code : {first, second}) {
                    const Frame sent{
                        FrameKind::Message, 2, {}, {}, code, {code + u'!', QStringLiteral("Zoë")}};
                    QString error;
                    const auto back = DecodePayload(PayloadOf(sent), error, &recent);
                    ASSERT_TRUE(back) << error.toStdString();
                    ASSERT_EQ(back->code, code);
                    ASSERT_EQ(back->values, sent.values);
                }
    // A code that is no UTF-8 is refused, also after a valid one of the same length.
    QByteArray bad = PayloadOf({FrameKind::Message, 2, {}, {}, QStringLiteral("<ab>"), {}});
    QString error;
    ASSERT_TRUE(DecodePayload(bad, error, &recent));
    bad[2 + 4 + 4 + 1] = char(0xC3); // 'a' becomes a lead byte followed by 'b'
    EXPECT_FALSE(DecodePayload(bad, error, &recent));
    EXPECT_FALSE(DecodePayload(bad, error, &recent));
}

// Frames decoded one after another into the same frame write over the texts
// of the one before: messages of every number and length of values, ASCII or
// not, interleaved with other kinds, each decode to what was sent, and copies
// kept of earlier ones (the list, one value, the code) stay as they were.
TEST(Frames, DecodingIntoTheFrameBeforeLeavesKeptCopiesUnchanged) {
    const QString line = QStringLiteral("{\\rtf1 The orc swings its axe and misses.\\par}");
    QList<Frame> sent;
    for (int n = 0; n < 60; ++n) {
        QStringList values;
        for (int v = 0; v < n % 11; ++v) {
            const qsizetype length = (n * 7 + v * 13) % 5 == 0 ? 3000 + n : (n + v) % 40;
            QString text = n % 4 == 3 ? QString(length, QChar(u'\u00e9'))
                                      : line.repeated(1 + length / 40).left(length);
            if (!text.isEmpty())
                text[0] = QChar(u'0' + v);
            values << (v == 1 ? QStringLiteral("Tavern") : text);
        }
        sent << Frame{
            FrameKind::Message, n, {}, {}, QStringLiteral("<SendChatMsgCode \u00b1>"), values};
        if (n % 9 == 4)
            sent << Frame{FrameKind::PlayerJoined, n,  QStringLiteral("Zo\u00eb"),
                          QStringLiteral("1.2"),   {}, {}};
    }
    veld::net::SentTexts recent;
    Frame into;
    QList<std::pair<Frame, Frame>> kept; // a copy of a decoded frame, and what was sent
    QList<QString> keptValue;
    QList<QString> keptValueSent;
    for (const Frame& frame : sent) {
        QString error;
        ASSERT_TRUE(DecodePayload(PayloadOf(frame), into, error, &recent)) << error.toStdString();
        ASSERT_EQ(into.kind, frame.kind);
        ASSERT_EQ(into.number, frame.number);
        ASSERT_EQ(into.name, frame.name);
        ASSERT_EQ(into.code, frame.code);
        ASSERT_EQ(into.values, frame.values) << frame.number;
        if (frame.number % 3 == 0)
            kept.append({into, frame});
        if (frame.number % 5 == 1 && !into.values.isEmpty()) {
            keptValue << into.values.last();
            keptValueSent << frame.values.last();
        }
    }
    for (const auto& [copy, original] : kept) {
        EXPECT_EQ(copy.code, original.code) << original.number;
        EXPECT_EQ(copy.values, original.values) << original.number;
    }
    EXPECT_EQ(keptValue, keptValueSent);
    // A long value that is no UTF-8 is refused where the value before it was
    // written over, and the next frame decodes whole again.
    const Frame longOne{FrameKind::Message, 2, {}, {}, QStringLiteral("x"), {line.repeated(8)}};
    QByteArray badLong = PayloadOf(longOne);
    badLong[badLong.size() - 40] = char(0xC3);
    badLong[badLong.size() - 39] = char(0x28);
    QString error;
    ASSERT_TRUE(DecodePayload(PayloadOf(longOne), into, error, &recent));
    const Frame copy = into;
    EXPECT_FALSE(DecodePayload(badLong, into, error, &recent));
    EXPECT_EQ(copy.values, longOne.values);
    ASSERT_TRUE(DecodePayload(PayloadOf(longOne), into, error, &recent));
    EXPECT_EQ(into.values, longOne.values);
}

// Texts of every length around the sixteen bytes read at a time, ASCII or
// with one other character first, last or nowhere, decode to themselves into
// a frame that held another text of that length before.
TEST(Frames, TextsOfEveryLengthDecodeWholeWhereverTheirOneNonAsciiCharacterIs) {
    veld::net::SentTexts recent;
    Frame into;
    for (qsizetype length = 1; length <= 70; ++length)
        for (const qsizetype at : {qsizetype(-1), qsizetype(0), length - 1})
            for (const QChar other : {QChar(u'\u00e9'), QChar(u'\u20ac')}) {
                QString text(length, Qt::Uninitialized);
                for (qsizetype i = 0; i < length; ++i)
                    text[i] = QChar(char16_t(u'a' + i % 26));
                if (at >= 0)
                    text[at] = other;
                const Frame sent{FrameKind::Message, 2, {}, {}, QStringLiteral("x"), {text, text}};
                QString error;
                ASSERT_TRUE(DecodePayload(PayloadOf(sent), into, error, &recent));
                ASSERT_EQ(into.values, sent.values) << length << " " << at;
            }
}

// The host reads frames in place in what it took off a socket, as the bytes
// come in pieces of any size, and writes a relayed frame from there: each
// payload is the frame's own, right behind its length prefix.
TEST(FrameReader, TakesFramesInPlaceFromBytesArrivingInPiecesOfAnySize) {
    QList<QByteArray> frames;
    QByteArray stream;
    for (int i = 0; i < 6; ++i) {
        frames << EncodeFrame({FrameKind::Message,
                               i,
                               {},
                               {},
                               QStringLiteral("<SendChatMsgCode ±>"),
                               {QString(), QStringLiteral("Tavern"), QString(i * 7, u'x')}});
        stream += frames.last();
    }
    for (qsizetype piece = 1; piece <= stream.size(); ++piece) {
        FrameReader reader;
        QByteArray pending; // as the network control keeps it
        qsizetype pos = 0;
        qsizetype fed = 0;
        QList<QByteArray> taken;
        while (taken.size() < frames.size()) {
            QByteArrayView payload;
            QString error;
            const auto result = reader.Next(pending, pos, payload, error);
            ASSERT_NE(result, FrameReader::Result::Bad) << error.toStdString();
            if (result == FrameReader::Result::Frame) {
                taken << QByteArrayView(payload.data() - 4, payload.size() + 4).toByteArray();
                continue;
            }
            ASSERT_LT(fed, stream.size()) << "piece " << piece;
            pending.remove(0, pos);
            pos = 0;
            pending += stream.mid(fed, piece);
            fed += piece;
        }
        EXPECT_EQ(taken, frames) << "piece " << piece;
    }
}

TEST(FrameReader, TakesFramesOneByOneAndWaitsForWholeOnes) {
    const QByteArray one = EncodeFrame({FrameKind::Welcome, 2, {}, {}, {}, {}});
    const QByteArray two = EncodeFrame({FrameKind::PlayerLeft, 3, {}, {}, {}, {}});
    QBuffer device;
    device.open(QIODevice::ReadWrite);
    device.write(one + two.left(5));
    device.seek(0);
    FrameReader reader;
    QByteArray payload;
    QString error;
    EXPECT_EQ(reader.Next(device, payload, error), FrameReader::Result::Frame);
    EXPECT_EQ(payload, one.mid(4));
    EXPECT_EQ(reader.Next(device, payload, error), FrameReader::Result::NeedMore);
    const qint64 at = device.pos();
    device.seek(device.size());
    device.write(two.mid(5));
    device.seek(at);
    EXPECT_EQ(reader.Next(device, payload, error), FrameReader::Result::Frame);
    EXPECT_EQ(payload, two.mid(4));
}

TEST(FrameReader, RefusesALengthOutsideTheLimitsFromThePrefixAlone) {
    for (const std::int32_t length : {1025, 1, 0, -5}) {
        char prefix[4];
        qToBigEndian(length, prefix);
        QBuffer device;
        device.setData(QByteArray(prefix, 4)); // no body at all
        device.open(QIODevice::ReadOnly);
        FrameReader reader(1024);
        QByteArray payload;
        QString error;
        EXPECT_EQ(reader.Next(device, payload, error), FrameReader::Result::Bad) << length;
        EXPECT_TRUE(error.contains(QString::number(length))) << error.toStdString();
    }
}

} // namespace
