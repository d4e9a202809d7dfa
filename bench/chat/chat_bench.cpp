// A chat room's display: 1,000 chat lines with emotes shown through the room's
// AddRTFMessage (name prefix, emote conversion, rich text append, replay ring
// and its saves), beside the floor of appending the same words as plain text to
// a bare QTextEdit in the same run.
#include "chat/ui/frmchatroom.h"
#include "platform/richtext/makertf.h"
#include "platform/widgets/teskrichtextbox.h"
#include "platform/widgets/unloadform.h"

#include <QTextCursor>
#include <QTextEdit>
#include <benchmark/benchmark.h>

namespace {

constexpr int kLines = 1000;

QString PlainLine(int i) {
    return QStringLiteral("Kara waves :) at the innkeeper <3 and orders ale number %1 lol").arg(i);
}

void BM_RoomShows1000LinesWithEmotes(benchmark::State& state) {
    const QFont font(QStringLiteral("Times New Roman"), 10);
    QStringList lines;
    for (int i = 0; i < kLines; ++i)
        lines << TeskUtility::MakeRTF(PlainLine(i), 128, font);
    for (auto _ : state) {
        state.PauseTiming();
        auto* room = new frmChatRoom_3_0_0;
        room->SetChatRoomName(QStringLiteral("Tavern"));
        state.ResumeTiming();
        for (const QString& line : lines)
            room->AddRTFMessage(QStringLiteral("Kara: "), line);
        state.PauseTiming();
        benchmark::DoNotOptimize(room->rtbChat->document()->blockCount());
        veld::UnloadForm(room);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_FloorBareQTextEditPlain1000Lines(benchmark::State& state) {
    QStringList lines;
    for (int i = 0; i < kLines; ++i)
        lines << QStringLiteral("Kara: ") + PlainLine(i);
    for (auto _ : state) {
        QTextEdit edit;
        for (const QString& line : lines) {
            QTextCursor cursor(edit.document());
            cursor.movePosition(QTextCursor::End);
            cursor.insertText(line + u'\n');
        }
        benchmark::DoNotOptimize(edit.document()->blockCount());
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

BENCHMARK(BM_RoomShows1000LinesWithEmotes)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FloorBareQTextEditPlain1000Lines)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
