// The main of the chat room benchmarks: a headless application, a scratch
// program folder (a room writes its replay file there) with saving off, the
// shipped emote table and the local player's name, then every registered
// benchmark.
#include "core/globals.h"
#include "core/registry.h"
#include "core/settings.h"
#include "emotes_macros/clsemotes.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    BuildFolderPaths(folder.path());
    g_bSave = false;
    g_nReplayXLines = 50;
    const QString appdata = QStringLiteral(VELD_SOURCE_APPDATA);
    CreateGlobalEmotes(appdata, appdata + QStringLiteral("Graphics/Emotes/"));
    GlobalFunctions::GetPlayer(0)->sName = QStringLiteral("Ann");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
