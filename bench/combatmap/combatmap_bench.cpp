// The combat map's full repaint beside a bare drawImage of its background in
// the same run: an 831 x 665 map with 20 tokens (ten minions under the fog, ten
// player characters above it, several with statuses) and half its fog blocks set.
#include "bench/floorratio.h"
#include "combatmap/cmcanvas.h"
#include "platform/textfile.h"

#include <QPainter>
#include <benchmark/benchmark.h>

#include <chrono>
#include <limits>
#include <vector>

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

// Runs a batch of changes, each followed by its redraw, and the floor's draws
// of the same views, in every iteration, the two taking turns going first;
// x_floor is the fastest batch of redraws divided by the fastest of the floor's
// (the minimum of several, so that another process busy meanwhile does not set
// the figure). `change` makes the i-th change of the night. The redraw's result
// is checked against the scene drawn whole by a fresh canvas.
template <typename Change> void RedrawBesideTheFloor(benchmark::State& st, bool dm, Change change) {
    constexpr int kBatch = 8;
    Scene scene;
    scene.state.isDM = dm;
    scene.Draw();
    Floor floor;
    double redraw = std::numeric_limits<double>::infinity();
    double bare = std::numeric_limits<double>::infinity();
    int i = 0;
    bool redrawFirst = true;
    std::vector<CMView> views;
    const auto redraws = [&] {
        views.clear();
        return veld::bench::Seconds([&] {
            for (int k = 0; k < kBatch; ++k) {
                change(scene, ++i);
                scene.Draw();
                benchmark::DoNotOptimize(scene.canvas.MapImage().constBits());
                views.push_back(scene.view);
            }
        });
    };
    const auto floors = [&] {
        return veld::bench::Seconds([&] {
            for (const CMView& view : views)
                floor.Draw(view);
        });
    };
    for (auto _ : st) {
        if (redrawFirst) {
            redraw = std::min(redraw, redraws());
            bare = std::min(bare, floors());
        } else {
            const double f = floors(); // the views of the last batch
            const double r = redraws();
            redraw = std::min(redraw, r);
            bare = std::min(bare, f);
        }
        redrawFirst = !redrawFirst;
    }
    // The last redraw shows what a whole drawing shows (a box of another size
    // and back makes the canvas draw everything anew).
    const QImage shown = scene.canvas.MapImage();
    scene.canvas.ReDrawAllOfMap(scene.map, scene.view, scene.state, kWorld + QSize(1, 1),
                                QSize(177, 161));
    scene.Draw();
    if (shown != scene.canvas.MapImage())
        st.SkipWithError("the redraw differs from a whole drawing");
    st.counters["path_ms"] = redraw / kBatch * 1e3;
    st.counters["floor_ms"] = bare / kBatch * 1e3;
    st.counters["x_floor"] = redraw / bare;
}

// The tokens: players P0, P2, .. P18, minions M1, M3, .. M19.
QString TokenGuid(int n) {
    return (n % 2 ? QStringLiteral("M%1") : QStringLiteral("P%1")).arg(n);
}

// A token moved: a player's (a player or the DM drags it) or a minion's (the
// DM drags it), another token each time, to another place each time.
void BM_ReDrawAfterATokenMoved(benchmark::State& st) {
    const bool dm = st.range(0) != 0;
    const bool minion = st.range(1) != 0;
    RedrawBesideTheFloor(st, dm, [minion](Scene& scene, int i) {
        const int n = (i * 3 % 10) * 2 + (minion ? 1 : 0);
        scene.map.Update(TokenGuid(n), 30 + (i * 37) % 700, 40 + (i * 53) % 560, 30, 30);
    });
}
BENCHMARK(BM_ReDrawAfterATokenMoved)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"dm", "minion"})
    ->Unit(benchmark::kMicrosecond);

// The DM moves every token at once (the whole party and its foes advance).
void BM_ReDrawAfterAllTokensMoved(benchmark::State& st) {
    RedrawBesideTheFloor(st, st.range(0) != 0, [](Scene& scene, int i) {
        for (int n = 0; n < 20; ++n)
            scene.map.Update(TokenGuid(n), 30 + (n % 5) * 150 + (i * 7 + n) % 40,
                             40 + (n / 5) * 150 + (i * 11 + n) % 40, 30, 30);
    });
}
BENCHMARK(BM_ReDrawAfterAllTokensMoved)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("dm")
    ->Unit(benchmark::kMicrosecond);

// The DM lifts or lays the fog on another block each time.
void BM_ReDrawAfterAFogChange(benchmark::State& st) {
    RedrawBesideTheFloor(st, st.range(0) != 0, [](Scene& scene, int i) {
        const int x = (i * 7) % (scene.map.Width() + 1);
        const int y = (i * 3) % (scene.map.Height() + 1);
        scene.map.SetFOW(x, y, !scene.map.FOW(x, y));
    });
}
BENCHMARK(BM_ReDrawAfterAFogChange)->Arg(0)->Arg(1)->ArgName("dm")->Unit(benchmark::kMicrosecond);

// The view zoomed or moved to another part and size each time (background and
// fog stretched anew).
void BM_ReDrawAfterAZoom(benchmark::State& st) {
    RedrawBesideTheFloor(st, st.range(0) != 0, [](Scene& scene, int i) {
        const int w = 200 + (i * 61) % 600;
        const int h = w * 4 / 5;
        scene.view =
            CMView{(i * 17) % (kWorld.width() - w), (i * 29) % (kWorld.height() - h), w, h};
    });
}
BENCHMARK(BM_ReDrawAfterAZoom)->Arg(0)->Arg(1)->ArgName("dm")->Unit(benchmark::kMicrosecond);

} // namespace
