// A chat room running 10 macro buttons at once: the time of one interpreter
// slice (the room's 50 ms timer tick, Run(10)) with every macro asking the room
// for game data and dice on each step, beside the floor of the bare
// interpreter's Run(10) over 10 instances that ask the host nothing. A slice
// far below the timer's 50 ms keeps the window responsive.
#include "characters/clscharacter.h"
#include "characters/clsplayer.h"
#include "chat/ui/frmchatroom.h"
#include "core/registry.h"
#include "platform/interpreter/teskinterpreter.h"
#include "platform/widgets/unloadform.h"

#include <QPushButton>
#include <QTimer>
#include <benchmark/benchmark.h>

namespace {

constexpr int kMacros = 10;

const QString kRoomMacro = QStringLiteral(
    "for(i = 0, True, i = i + 1, x = CurrentChar.HP + RollDice(1, 6) + FirstUp(CurrentChar.Name))");
const QString kBareMacro = QStringLiteral("for(i = 0, True, i = i + 1, x = i * 2 + 1)");

void BM_RoomSliceWith10ButtonMacros(benchmark::State& state) {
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
    for (auto _ : state)
        room->tmrInterpeter_Timer();
    state.counters["instances"] = room->m_oInter->RunningCount();
    state.SetItemsProcessed(state.iterations() * kMacros * 10); // steps
    veld::UnloadForm(room);
}

void BM_Floor_BareRun10Over10Instances(benchmark::State& state) {
    TeskInterpreter inter;
    for (int i = 0; i < kMacros; ++i)
        inter.StartInstance(kBareMacro);
    for (auto _ : state)
        inter.Run(10);
    state.counters["instances"] = inter.RunningCount();
    state.SetItemsProcessed(state.iterations() * kMacros * 10); // steps
}

BENCHMARK(BM_RoomSliceWith10ButtonMacros)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Floor_BareRun10Over10Instances)->Unit(benchmark::kMicrosecond);

} // namespace
