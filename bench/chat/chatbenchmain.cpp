// The main of the chat room benchmarks: a headless application, a scratch
// program folder (a room writes its replay file and the daily log there) with
// every option as shipped, the shipped emote table and the local player's
// name, then every registered benchmark.
#include "core/globals.h"
#include "core/registry.h"
#include "core/settings.h"
#include "emotes_macros/clsemotes.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    BuildFolderPaths(folder.path());
    // Every option as shipped (the daily log on, sounds as they come).
    QDir().mkpath(g_sLogsPath);
    GlobalFunctions::LoadOptions();
    const QString appdata = QStringLiteral(VELD_SOURCE_APPDATA);
    CreateGlobalEmotes(appdata, appdata + QStringLiteral("Graphics/Emotes/"));
    GlobalFunctions::GetPlayer(0)->sName = QStringLiteral("Ann");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
