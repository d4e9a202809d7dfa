// The sounds shipped for the options' sound choices: short, well-formed PCM
// wave files that a sound player reads.
#include <QDir>
#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// The defaults describe a rejected file: ok turns true only when a data chunk with content is
// accepted after a PCM fmt chunk.
struct WaveInfo {
    bool ok = false;
    int channels = 0;
    int rate = 0;
    int bits = 0;
    double seconds = 0;
};

// Reads the RIFF chunks of a wave file: its fmt chunk must be plain PCM and its
// data chunk must hold whole frames.
WaveInfo ReadWave(const QString& path) {
    WaveInfo info;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return info;
    const QByteArray bytes = file.readAll();
    // The fixed header takes 12 bytes: "RIFF", a four-byte size that is not checked here, and
    // "WAVE" at offset 8.
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return info;
    auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(bytes.constData() + at); };
    auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(bytes.constData() + at); };
    bool format = false;
    for (qsizetype at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(at, 4);
        const qsizetype size = u32(at + 4);
        // A chunk that claims more bytes than the file has left ends the reading, with info as it
        // stands by then.
        if (at + 8 + size > bytes.size())
            return info;
        if (id == "fmt ") {
            format = u16(at + 8) == 1; // PCM
            info.channels = u16(at + 10);
            info.rate = static_cast<int>(u32(at + 12));
            info.bits = u16(at + 22);
        } else if (id == "data" && format && info.channels > 0 && info.bits > 0) {
            // For 2 channels of 16 bits a frame is 4 bytes, so 88200 bytes at a rate of 44100 make
            // 22050 frames, or 0.5 seconds.
            const int frame = info.channels * info.bits / 8;
            info.ok = size > 0 && size % frame == 0;
            info.seconds = static_cast<double>(size) / frame / info.rate;
        }
        // Chunks are padded to an even length, and the pad byte is not counted in size: a chunk of
        // 5 bytes moves on by 14.
        at += 8 + size + (size % 2);
    }
    return info;
}

TEST(ShippedSounds, EveryEventHasAShortWellFormedSound) {
    const QDir sounds(QStringLiteral(VELD_SOURCE_APPDATA "Sounds"));
    for (const char* name : {"Send.wav", "Receive.wav", "Enter.wav", "Exit.wav"})
        EXPECT_TRUE(sounds.exists(QLatin1String(name))) << name;
    // Every wave file in the folder is examined, so one added beyond the four named events has to
    // meet the same limits.
    const QStringList all = sounds.entryList({QStringLiteral("*.wav")}, QDir::Files);
    EXPECT_GE(all.size(), 4);
    for (const QString& name : all) {
        const WaveInfo info = ReadWave(sounds.filePath(name));
        EXPECT_TRUE(info.ok) << name.toStdString();
        EXPECT_EQ(info.bits, 16) << name.toStdString();
        EXPECT_GT(info.seconds, 0.05) << name.toStdString();
        EXPECT_LT(info.seconds, 2.0) << name.toStdString();
    }
}

} // namespace
