// A chat room's display: 1,000 chat lines, each with two emote pictures, shown
// through the room's AddRTFMessage (name prefix, emote conversion, rich text
// reading, replay ring and its saves), beside the floor of a bare QTextDocument
// inserting the very same 1,000 rich lines (the same text, formats and
// pictures, the pictures as the document's resources) in the same run. Both
// results are checked: 1,000 lines, each with its two pictures, and the same
// text. x_floor is the room's time divided by the floor's.
#include "chat/replaywriter.h"
#include "chat/ui/frmchatroom.h"
#include "core/globals.h"
#include "platform/richtext/makertf.h"
#include "platform/widgets/teskrichtextbox.h"
#include "platform/widgets/unloadform.h"

#include <QFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <stdexcept>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLines = 1000;

QString PlainLine(int i) {
    return QStringLiteral("Kara waves :) at the innkeeper <3 and orders ale number %1 lol").arg(i);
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
        lines += b.text().startsWith(QStringLiteral("Kara: ")) ? 1 : 0;
    if (lines != kLines || Pictures(doc) != 2 * kLines)
        throw std::runtime_error(std::string(who) + " shows " + std::to_string(lines) +
                                 " lines with " + std::to_string(Pictures(doc)) + " pictures");
}

// The room's time for the 1,000 lines; its document is left in `shown`, its
// plain text in `text`.
double RoomSeconds(const QStringList& lines, std::vector<Line>* shown,
                   std::map<qint64, QImage>* pictures, QString* text = nullptr) {
    // A room replays the lines of the last one: this one starts empty.
    veld::chat::ReplayWriter::Instance().Wait();
    QFile::remove(g_sAppPath + QStringLiteral("Replay.DAT"));
    auto* room = new frmChatRoom_3_0_0;
    room->SetChatRoomName(QStringLiteral("Tavern"));
    const auto start = Clock::now();
    for (const QString& line : lines)
        room->AddRTFMessage(QStringLiteral("Kara: "), line);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const QTextDocument& doc = *room->rtbChat->document();
    Check(doc, "the room");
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
// resource of it.
double FloorSeconds(const std::vector<Line>& shown, const std::map<qint64, QImage>& pictures,
                    const QString& roomText) {
    QTextDocument doc;
    std::map<qint64, QString> resourceOf; // picture -> the floor's resource name
    const auto start = Clock::now();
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
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    Check(doc, "the floor");
    if (doc.toPlainText() != roomText)
        throw std::runtime_error("the floor's text differs from the room's");
    return seconds;
}

void BM_RoomShows1000LinesWithEmotes(benchmark::State& state) {
    const QFont font(QStringLiteral("Times New Roman"), 10);
    QStringList lines;
    for (int i = 0; i < kLines; ++i)
        lines << TeskUtility::MakeRTF(PlainLine(i), 128, font);
    std::vector<Line> shown;
    std::map<qint64, QImage> pictures;
    QString roomText;
    RoomSeconds(lines, &shown, &pictures, &roomText);
    double room = 0;
    double floor = 0;
    for (auto _ : state) {
        room += RoomSeconds(lines, nullptr, nullptr);
        floor += FloorSeconds(shown, pictures, roomText);
        state.SetIterationTime(room + floor);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["path_ms"] = room / n * 1000;
    state.counters["floor_ms"] = floor / n * 1000;
    state.counters["x_floor"] = room / floor;
    state.SetLabel("the room's 1,000 lines with pictures are x_floor times a bare document's");
}
BENCHMARK(BM_RoomShows1000LinesWithEmotes)->Unit(benchmark::kMillisecond)->Iterations(12);

} // namespace
