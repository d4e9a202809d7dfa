// The combat map's full repaint beside a bare drawImage of its background in
// the same run: an 831 x 665 map with 20 tokens (ten minions under the fog, ten
// player characters above it, several with statuses) and half its fog blocks set.
#include "combatmap/cmcanvas.h"
#include "platform/textfile.h"

#include <QPainter>
#include <benchmark/benchmark.h>

#include <chrono>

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

// The floor: one drawImage of the background onto a buffer of the map's size,
// its viewed part stretched over the whole buffer as the redraw stretches it
// (after a zoom the background is drawn scaled, not at its own size).
struct Floor {
    QImage background =
        Load(kGraphics + "Maps/", "Map_Dungeon.bmp").convertToFormat(QImage::Format_RGB32);
    QImage target = QImage(kWorld, QImage::Format_RGB32);
    void Draw(const CMView& view) {
        QPainter painter(&target);
        painter.drawImage(target.rect(), background,
                          QRect(view.nZoomX, view.nZoomY, view.nZoomWidth, view.nZoomHeight));
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
};

// Runs `change` then the redraw, and the floor, in every iteration; x_floor is
// the redraws' time divided by the floor's. The redraw's result is checked
// against the scene drawn whole by a fresh canvas.
template <typename Change> void RedrawBesideTheFloor(benchmark::State& st, Change change) {
    using Clock = std::chrono::steady_clock;
    Scene scene;
    scene.Draw();
    Floor floor;
    double redraw = 0;
    double bare = 0;
    int i = 0;
    for (auto _ : st) {
        change(scene, ++i);
        auto start = Clock::now();
        scene.Draw();
        benchmark::DoNotOptimize(scene.canvas.MapImage().constBits());
        redraw += std::chrono::duration<double>(Clock::now() - start).count();
        start = Clock::now();
        floor.Draw(scene.view);
        bare += std::chrono::duration<double>(Clock::now() - start).count();
    }
    // The last redraw shows what a whole drawing shows (a box of another size
    // and back makes the canvas draw everything anew).
    const QImage shown = scene.canvas.MapImage();
    scene.canvas.ReDrawAllOfMap(scene.map, scene.view, scene.state, kWorld + QSize(1, 1),
                                QSize(177, 161));
    scene.Draw();
    if (shown != scene.canvas.MapImage())
        st.SkipWithError("the redraw differs from a whole drawing");
    st.counters["redraw_us"] = redraw / st.iterations() * 1e6;
    st.counters["floor_us"] = bare / st.iterations() * 1e6;
    st.counters["x_floor"] = redraw / bare;
}

// A redraw as after a token moved: view and fog as before.
void BM_ReDrawAllOfMap(benchmark::State& st) {
    const bool dm = st.range(0) != 0;
    RedrawBesideTheFloor(st, [dm](Scene& scene, int i) {
        scene.state.isDM = dm;
        scene.map.Update(QStringLiteral("P0"), 30 + i % 50, 40, 30, 30);
    });
}
BENCHMARK(BM_ReDrawAllOfMap)->Arg(0)->Arg(1)->ArgName("dm")->Unit(benchmark::kMicrosecond);

// A redraw after the fog changed.
void BM_ReDrawAllOfMapAfterAFogChange(benchmark::State& st) {
    RedrawBesideTheFloor(st, [](Scene& scene, int i) { scene.map.SetFOW(3, 3, i % 2 == 0); });
}
BENCHMARK(BM_ReDrawAllOfMapAfterAFogChange)->Unit(benchmark::kMicrosecond);

// A redraw after the view changed (background and fog stretched again).
void BM_ReDrawAllOfMapAfterAZoom(benchmark::State& st) {
    RedrawBesideTheFloor(st, [](Scene& scene, int i) {
        scene.view = CMView{(i % 2) * 10, 0, 400, 320};
    });
}
BENCHMARK(BM_ReDrawAllOfMapAfterAZoom)->Unit(benchmark::kMicrosecond);

} // namespace
