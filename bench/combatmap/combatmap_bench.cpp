// The combat map's full repaint beside a bare drawImage of its background in
// the same run: an 831 x 665 map with 20 tokens (ten minions under the fog, ten
// player characters above it, several with statuses) and half its fog blocks set.
#include "combatmap/cmcanvas.h"
#include "platform/textfile.h"

#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

using namespace veld::cm;

const QString kGraphics = QStringLiteral(VELD_SOURCE_APPDATA "Graphics/");
const QSize kWorld(831, 665);

QImage Load(const QString& folder, const QString& file) {
    return QImage(veld::ResolvePath(folder + file));
}

struct Scene {
    clsCM_Map map;
    CMView view;
    DrawState state;
    CMCanvas canvas{Load, [](const QString& guid) {
                        return TokenCharacter{true, guid.startsWith(u'M'), guid, QString()};
                    }};

    Scene() {
        canvas.SetFolders(kGraphics, kGraphics + "Portraits/", kGraphics + "Maps/");
        map.SetMapSize(kWorld.width(), kWorld.height());
        map.SetMapBitMapName(QStringLiteral("Map_Dungeon.bmp"));
        for (int x = 0; x <= map.Width(); ++x)
            for (int y = 0; y <= map.Height(); ++y)
                map.SetFOW(x, y, (x + y) % 2 == 0);
        for (int i = 0; i < 20; ++i) {
            const QString guid = (i % 2 ? QStringLiteral("M%1") : QStringLiteral("P%1")).arg(i);
            map.Update(guid, 30 + (i % 5) * 150, 40 + (i / 5) * 150, 30, 30);
            map.Find(guid)->SetStatus(i % 11);
        }
        state.showNames = true;
        state.isDM = false;
    }
    void Draw() { canvas.ReDrawAllOfMap(map, view, state, kWorld, QSize(177, 161)); }
};

void BM_FloorDrawImageOfTheBackground(benchmark::State& st) {
    const QImage background =
        Load(kGraphics + "Maps/", "Map_Dungeon.bmp").convertToFormat(QImage::Format_RGB32);
    QImage target(kWorld, QImage::Format_RGB32);
    for (auto _ : st) {
        QPainter painter(&target);
        painter.drawImage(0, 0, background);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_FloorDrawImageOfTheBackground)->Unit(benchmark::kMicrosecond);

// A redraw as after a token moved: view and fog as before.
void BM_ReDrawAllOfMap(benchmark::State& st) {
    Scene scene;
    scene.state.isDM = st.range(0) != 0;
    scene.Draw();
    int i = 0;
    for (auto _ : st) {
        scene.map.Update(QStringLiteral("P0"), 30 + (++i % 50), 40, 30, 30);
        scene.Draw();
        benchmark::DoNotOptimize(scene.canvas.MapImage().constBits());
    }
}
BENCHMARK(BM_ReDrawAllOfMap)->Arg(0)->Arg(1)->ArgName("dm")->Unit(benchmark::kMicrosecond);

// A redraw after the fog changed (the fog layer is built again).
void BM_ReDrawAllOfMapAfterAFogChange(benchmark::State& st) {
    Scene scene;
    scene.Draw();
    bool value = false;
    for (auto _ : st) {
        scene.map.SetFOW(3, 3, value = !value);
        scene.Draw();
        benchmark::DoNotOptimize(scene.canvas.MapImage().constBits());
    }
}
BENCHMARK(BM_ReDrawAllOfMapAfterAFogChange)->Unit(benchmark::kMicrosecond);

// A redraw after the view changed (background and fog layer stretched again).
void BM_ReDrawAllOfMapAfterAZoom(benchmark::State& st) {
    Scene scene;
    scene.Draw();
    int i = 0;
    for (auto _ : st) {
        scene.view = CMView{(++i % 2) * 10, 0, 400, 320};
        scene.Draw();
        benchmark::DoNotOptimize(scene.canvas.MapImage().constBits());
    }
}
BENCHMARK(BM_ReDrawAllOfMapAfterAZoom)->Unit(benchmark::kMicrosecond);

} // namespace
