// What a chat line costs as the room fills: three rooms on screen, holding 10,
// 1,000 and 10,000 lines, each shown a batch of new lines of another player's
// character as they come from the network (the message handler's checks, then
// the room's AddRTFMessage), every third line leaving its paragraph open as a
// peer's rich text may, with every option as shipped (the daily log on), the
// window given its turn to lay out and paint after each line. The rooms take
// turns; each room's figure is its fastest batch. A line's cost must not grow
// with what the room already holds: x_floor is the line cost at 10,000 lines
// held divided by that at 10 (and per_line_1000_ms shows the middle case).
// Every run shows other lines.
#include "bench/floorratio.h"
#include "characters/clscharacter.h"
#include "characters/clsplayer.h"
#include "chat/replaywriter.h"
#include "chat/ui/frmchatroom.h"
#include "core/globals.h"
#include "core/registry.h"
#include "network/messagecodes.h"
#include "network/msghandling.h"
#include "network/netmessage.h"
#include "platform/richtext/makertf.h"
#include "platform/widgets/teskrichtextbox.h"
#include "platform/widgets/unloadform.h"

#include <QApplication>
#include <QFile>
#include <QTextDocument>
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <stdexcept>

namespace {

using veld::bench::Check;
using veld::bench::Seconds;

constexpr int kBatch = 20;

// A line of some 200 characters with an emote, other for every number.
QString Line(int n) {
    static const QFont font(QStringLiteral("Times New Roman"), 10);
    QString text =
        QStringLiteral("Line %1: Kara waves :) and tells the tale of the dragon ").arg(n);
    while (text.size() < 200)
        text += QStringLiteral("that slept under the hill %1 for a hundred winters, ").arg(n % 97);
    QString rtf = TeskUtility::MakeRTF(text, 128 + n % 7, font);
    // Every third line leaves its paragraph open, as a peer's rich text may.
    if (n % 3 == 0)
        rtf.replace(QStringLiteral("\\par\r\n}"), QStringLiteral("}"));
    return rtf;
}

// Kara, another player's character (player 2): her lines come from the
// network and pass the message handler as any peer's line does.
const QString& Kara() {
    static const QString guid = [] {
        auto player = GlobalFunctions::GetPlayer(2);
        player->sName = QStringLiteral("Bob");
        auto kara = std::make_shared<clsCharacter>();
        kara->sName = QStringLiteral("Kara");
        kara->nOwnerNumber = 2;
        GlobalFunctions::AddCharacter(player, kara);
        return kara->sGUID;
    }();
    return guid;
}

struct Room {
    explicit Room(int held, int& next) {
        veld::chat::ReplayWriter::Instance().Wait();
        QFile::remove(g_sAppPath + QStringLiteral("Replay.DAT"));
        window = new frmChatRoom_3_0_0;
        window->SetChatRoomName(QStringLiteral("Room of %1").arg(held));
        window->show();
        for (int i = 0; i < held; ++i)
            Say(next++);
        QApplication::processEvents();
    }
    // A line of Kara's arriving in this room.
    void Say(int n) {
        MsgHandling::ProcessSingleMessage(
            NetMessage(veld::codes::kSendChatMsg, {Kara(), window->ChatRoomName(), Line(n)}, 2),
            false);
    }
    ~Room() { veld::UnloadForm(window); }
    Room(const Room&) = delete;
    Room& operator=(const Room&) = delete;

    // One batch of new lines, each given its turn on screen; the time per line.
    double Batch(int& next) {
        const int blocks = window->rtbChat->document()->blockCount();
        const double seconds = Seconds([&] {
            for (int i = 0; i < kBatch; ++i) {
                Say(next++);
                QApplication::processEvents();
            }
        });
        Check(window->rtbChat->document()->blockCount() == blocks + kBatch,
              "a room did not show its lines");
        best = best > 0 ? std::min(best, seconds / kBatch) : seconds / kBatch;
        return seconds / kBatch;
    }

    frmChatRoom_3_0_0* window = nullptr;
    double best = 0;
};

void BM_ChatLineCostAsTheRoomFills(benchmark::State& state) {
    int next = 0;
    Room few(10, next);
    Room some(1000, next);
    Room many(10000, next);
    try {
        for (auto _ : state) {
            few.Batch(next);
            some.Batch(next);
            state.SetIterationTime(many.Batch(next));
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    state.counters["path_ms"] = many.best * 1000;
    state.counters["floor_ms"] = few.best * 1000;
    state.counters["per_line_1000_ms"] = some.best * 1000;
    state.counters["x_floor"] = many.best / few.best;
    state.SetLabel("a line's cost with 10,000 lines held against 10 held");
}
BENCHMARK(BM_ChatLineCostAsTheRoomFills)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

} // namespace
