// A chat room running 10 macro buttons at once: the time of one interpreter
// slice (the room's 50 ms timer tick, Run(10)) with every macro asking the room
// for game data and dice on each step, beside the floor of the bare
// interpreter's Run(10) over the same 10 instances with their requests answered
// at once. A slice far below the timer's 50 ms keeps the window responsive.
#include "characters/clscharacter.h"
#include "characters/clsplayer.h"
#include "chat/ui/frmchatroom.h"
#include "core/registry.h"
#include "platform/interpreter/teskinterpreter.h"
#include "platform/widgets/unloadform.h"

#include <QPushButton>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr int kMacros = 10;

const QString kRoomMacro = QStringLiteral(
    "for(i = 0, True, i = i + 1, x = CurrentChar.HP + RollDice(1, 6) + FirstUp(CurrentChar.Name))");

// The floor: the bare interpreter running the same 10 instances of the same
// macro, its requests answered at once with fixed values.
struct BareInstances {
    TeskInterpreter inter;
    BareInstances() {
        QObject::connect(&inter, &TeskInterpreter::RequestingData,
                         [](const QString& name, QString& value, const QString&) {
                             if (name.compare(u"CurrentChar.HP", Qt::CaseInsensitive) == 0)
                                 value = QStringLiteral("12");
                             else if (name.compare(u"CurrentChar.Name", Qt::CaseInsensitive) == 0)
                                 value = QStringLiteral("\"Kara\"");
                         });
        QObject::connect(&inter, &TeskInterpreter::RequestingFunction,
                         [](const QString& name, const QStringList& params, int, QString& value,
                            const QString&) {
                             if (name.compare(u"RollDice", Qt::CaseInsensitive) == 0)
                                 value = QStringLiteral("4");
                             else if (name.compare(u"FirstUp", Qt::CaseInsensitive) == 0)
                                 value = u'"' + params.value(0) + u'"';
                         });
        for (int i = 0; i < kMacros; ++i)
            inter.StartInstance(kRoomMacro);
    }
};

// One room slice and one bare slice in every iteration; x_floor is the room's
// time divided by the bare interpreter's. Both keep all 10 instances running
// (a failing macro would end).
void BM_RoomSliceWith10ButtonMacros(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    auto kara = std::make_shared<clsCharacter>();
    kara->sName = QStringLiteral("Kara");
    kara->nHP = 12;
    for (int i = 0; i < kMacros; ++i) {
        auto m = std::make_shared<clsMacro>();
        m->m_sMacroName = QStringLiteral("Loop %1").arg(i);
        m->m_sMacroCode = kRoomMacro;
        kara->m_oMacros.Add(m);
    }
    GlobalFunctions::GetPlayer(0)->AddCharacter(kara);
    auto* room = new frmChatRoom_3_0_0;
    room->SetChatRoomName(QStringLiteral("Tavern"));
    room->tmrInterpeter->stop(); // the benchmark gives the slices itself
    for (QPushButton* button : room->chkQuery)
        if (!button->isHidden())
            button->click();
    if (room->m_oInter->RunningCount() != kMacros)
        state.SkipWithError("the macros did not start");
    BareInstances bare;
    double roomSeconds = 0;
    double bareSeconds = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        room->tmrInterpeter_Timer();
        roomSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        start = Clock::now();
        bare.inter.Run(10);
        bareSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    if (room->m_oInter->RunningCount() != kMacros || bare.inter.RunningCount() != kMacros)
        state.SkipWithError("a macro ended");
    const double n = static_cast<double>(state.iterations());
    state.counters["path_ms"] = roomSeconds / n * 1000;
    state.counters["floor_ms"] = bareSeconds / n * 1000;
    state.counters["x_floor"] = roomSeconds / bareSeconds;
    veld::UnloadForm(room);
}

BENCHMARK(BM_RoomSliceWith10ButtonMacros)->Unit(benchmark::kMicrosecond);

} // namespace
