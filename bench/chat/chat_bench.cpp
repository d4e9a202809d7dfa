// A chat room's display: 1,000 chat lines of five speakers taking turns in an
// order that differs every run, each speaker in a font and colour of his own
// (other ones every run), each line with two emote pictures of eight, shown
// through the room's AddRTFMessage (name prefix, emote conversion, rich text
// reading, replay ring and its saves, the daily log), beside the floor of a bare
// QTextDocument inserting the very same 1,000 rich lines (the same text, formats
// and pictures, the pictures as the document's resources) and writing the very
// records the room wrote to the daily log, a line's in one write to a file
// held open, in the same run. Both results are checked: 1,000 lines, each with its
// two pictures, and the same text. x_floor is the room's time divided by the
// floor's; each side's figure is its fastest run.
#include "bench/floorratio.h"
#include "chat/replaywriter.h"
#include "chat/ui/frmchatroom.h"
#include "core/globals.h"
#include "platform/richtext/makertf.h"
#include "platform/widgets/teskrichtextbox.h"
#include "platform/widgets/unloadform.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>
#include <benchmark/benchmark.h>

#include <chrono>
#include <fcntl.h>
#include <map>
#include <stdexcept>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLines = 1000;

// The speakers, their prefixes as the room shows them.
const QStringList& Speakers() {
    static const QStringList names = {QStringLiteral("Kara: "), QStringLiteral("Bors: "),
                                      QStringLiteral("Mira: "), QStringLiteral("Tobin: "),
                                      QStringLiteral("Old Wenna: ")};
    return names;
}

// One speaker's font and colour in one run.
struct Voice {
    QFont font;
    long color;
};

std::vector<Voice> Voices(int run) {
    static const char* const families[] = {"Times New Roman", "Courier New", "Liberation Sans",
                                           "DejaVu Serif", "Liberation Mono"};
    std::vector<Voice> voices;
    for (int s = 0; s < Speakers().size(); ++s) {
        QFont font(QString::fromLatin1(families[(s + run) % 5]), 9 + (s * 3 + run) % 6);
        font.setBold((s + run) % 3 == 0);
        font.setItalic((s + run) % 4 == 1);
        voices.push_back(
            {font, (0x1F * (s + 1) + 0x2300 * ((run + s) % 7) + 0x410000 * ((run * 3 + s) % 4)) &
                       0xFFFFFF});
    }
    return voices;
}

// A line with two emote pictures, other for every number.
QString PlainLine(int i) {
    static const char* const pictures[] = {":)", ";)", ":(", ":D", ":O", "<3", "(d6)", "(skull)"};
    return QStringLiteral("waves %1 at the innkeeper %2 and orders ale number %3 lol")
        .arg(QLatin1StringView(pictures[i % 8]), QLatin1StringView(pictures[(i / 8 + 3) % 8]))
        .arg(i);
}

// One piece of a shown line: text in its format, or a picture (an image format).
struct Piece {
    QString text;
    QTextCharFormat format;
    qint64 picture = 0; // the picture's cache key
};
using Line = std::vector<Piece>;

int Pictures(const QTextDocument& doc) {
    int n = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            n += it.fragment().charFormat().isImageFormat() ? it.fragment().length() : 0;
    return n;
}

// The 1,000 lines with their two pictures each; throws otherwise.
void Check(const QTextDocument& doc, const char* who) {
    int lines = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (const QString& speaker : Speakers())
            lines += b.text().startsWith(speaker) ? 1 : 0;
    if (lines != kLines || Pictures(doc) != 2 * kLines)
        throw std::runtime_error(std::string(who) + " shows " + std::to_string(lines) +
                                 " lines with " + std::to_string(Pictures(doc)) + " pictures");
}

// The records a room wrote to its daily log, in order, each with its line end
// (the log's header too when the file was new).
std::vector<QByteArray> LogRecords(const QString& path, qint64 from) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(from))
        throw std::runtime_error("the room wrote no daily log");
    std::vector<QByteArray> records;
    const QByteArray bytes = file.readAll();
    for (qsizetype at = 0; at < bytes.size();) {
        qsizetype end = bytes.indexOf("\r\n", at);
        end = end < 0 ? bytes.size() : end + 2;
        records.push_back(bytes.mid(at, end - at));
        at = end;
    }
    return records;
}

// The room's time for the 1,000 lines; its document is left in `shown`, its
// plain text in `text`, the records it wrote to the daily log in `logged`.
double RoomSeconds(const std::vector<std::pair<QString, QString>>& lines, std::vector<Line>* shown,
                   std::map<qint64, QImage>* pictures, QString* text = nullptr,
                   std::vector<QByteArray>* logged = nullptr) {
    // A room replays the lines of the last one: this one starts empty.
    veld::chat::ReplayWriter::Instance().Wait();
    QFile::remove(g_sAppPath + QStringLiteral("Replay.DAT"));
    auto* room = new frmChatRoom_3_0_0;
    room->SetChatRoomName(QStringLiteral("Tavern"));
    const QString log = room->rtbChat->LogFile();
    const qint64 logged0 = QFileInfo(log).size();
    const auto start = Clock::now();
    for (const auto& [speaker, line] : lines)
        room->AddRTFMessage(speaker, line);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const QTextDocument& doc = *room->rtbChat->document();
    Check(doc, "the room");
    const std::vector<QByteArray> records = LogRecords(log, logged0);
    if (records.size() < 2 * static_cast<size_t>(kLines))
        throw std::runtime_error("the room's daily log misses lines");
    if (logged)
        *logged = records;
    if (text)
        *text = doc.toPlainText();
    if (shown) {
        shown->clear();
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
            Line line;
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment f = it.fragment();
                Piece piece{f.text(), f.charFormat()};
                if (f.charFormat().isImageFormat()) {
                    const QString name = f.charFormat().toImageFormat().name();
                    const QImage image =
                        doc.resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>();
                    piece.picture = image.cacheKey();
                    (*pictures)[piece.picture] = image;
                }
                line.push_back(std::move(piece));
            }
            shown->push_back(std::move(line));
        }
    }
    veld::UnloadForm(room);
    return seconds;
}

// The floor: the same lines inserted into a bare document, each picture one
// resource of it, and the room's log records written each in one write to a
// file opened once.
double FloorSeconds(const std::vector<Line>& shown, const std::map<qint64, QImage>& pictures,
                    const QString& roomText, const std::vector<QByteArray>& logged,
                    const QString& logPath) {
    QTextDocument doc;
    std::map<qint64, QString> resourceOf; // picture -> the floor's resource name
    const auto start = Clock::now();
    const int log = ::open(QFile::encodeName(logPath).constData(),
                           O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (log < 0)
        throw std::runtime_error("the floor cannot open its log");
    // A line's records go with it in one write: the prefix's and the message's.
    size_t record = 0;
    const auto logNext = [&](size_t count) {
        iovec parts[2];
        int used = 0;
        ssize_t size = 0;
        for (; used < static_cast<int>(count) && record < logged.size(); ++used, ++record) {
            parts[used] = {const_cast<char*>(logged[record].constData()),
                           static_cast<size_t>(logged[record].size())};
            size += logged[record].size();
        }
        if (used > 0 && ::writev(log, parts, used) != size)
            throw std::runtime_error("the floor cannot write its log");
    };
    int n = 0;
    for (const auto& [key, image] : pictures) {
        const QString name = QStringLiteral("floor:%1").arg(++n);
        doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
        resourceOf[key] = name;
    }
    QTextCursor cursor(&doc);
    bool first = true;
    for (const Line& line : shown) {
        if (!first)
            cursor.insertBlock();
        first = false;
        logNext(2);
        for (const Piece& piece : line) {
            if (!piece.format.isImageFormat()) {
                cursor.insertText(piece.text, piece.format);
                continue;
            }
            QTextImageFormat image = piece.format.toImageFormat();
            image.setName(resourceOf.at(piece.picture));
            for (int i = 0; i < piece.text.size(); ++i)
                cursor.insertImage(image);
        }
    }
    while (record < logged.size())
        logNext(1);
    ::close(log);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    Check(doc, "the floor");
    if (doc.toPlainText() != roomText)
        throw std::runtime_error("the floor's text differs from the room's");
    return seconds;
}

void BM_RoomShows1000LinesWithEmotes(benchmark::State& state) {
    const QTemporaryDir floorFolder;
    const QString floorLog = floorFolder.filePath(QStringLiteral("floor.VM2"));
    int run = 0;
    // What the room showed and logged, for the floor to do the same.
    std::vector<Line> shown;
    std::map<qint64, QImage> pictures;
    QString roomText;
    std::vector<QByteArray> logged;
    veld::bench::RatioOfMinima(
        state,
        [&] {
            // Other lines, voices and order of speakers each run.
            const std::vector<Voice> voices = Voices(run);
            QRandomGenerator order(static_cast<quint32>(run));
            std::vector<std::pair<QString, QString>> lines;
            for (int i = 0; i < kLines; ++i) {
                const int s = static_cast<int>(order.bounded(Speakers().size()));
                lines.emplace_back(Speakers()[s],
                                   TeskUtility::MakeRTF(PlainLine(run * kLines + i),
                                                        voices[s].color, voices[s].font));
            }
            ++run;
            pictures.clear();
            return RoomSeconds(lines, &shown, &pictures, &roomText, &logged);
        },
        [&] { return FloorSeconds(shown, pictures, roomText, logged, floorLog); });
    state.SetLabel("the room's 1,000 lines of five speakers with pictures and daily log against a "
                   "bare document's");
}
BENCHMARK(BM_RoomShows1000LinesWithEmotes)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(12);

} // namespace
