// A full repaint of the battle map's view, 1600 x 1200 pixels with 30 tokens
// and 50 drawings, at another zoom and scroll each time, beside the floor of a
// bare drawImage of the same background onto the same size in the same run. The
// repaint with token pictures also turns and overlays every token's picture
// again, as a redraw of the window does for every token on the map.
#include "battlemap/bmrender.h"
#include "battlemap/bmrules.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include "bench/floorratio.h"

#include <chrono>
#include <limits>

namespace {

using namespace veld::bm;

constexpr int kW = 1600;
constexpr int kH = 1200;

QImage Background() {
    QImage image(kW * 2, kH * 2, QImage::Format_RGB32);
    QPainter p(&image);
    for (int y = 0; y < image.height(); y += 40)
        for (int x = 0; x < image.width(); x += 40)
            p.fillRect(x, y, 40, 40,
                       ((x + y) / 40) % 2 ? QColor(200, 190, 170) : QColor(150, 140, 125));
    return image;
}

struct Scene {
    QImage background = Background();
    QImage token = Background().scaled(32, 32);
    QImage overlay = QImage(32, 32, QImage::Format_RGB32);
    clsBMShapes shapes;
    ViewState view;

    Scene() {
        overlay.fill(Qt::red);
        view.viewW = kW * kTwipsPerPixel;
        view.viewH = kH * kTwipsPerPixel;
        view.worldW = background.width() * kTwipsPerPixel;
        view.worldH = background.height() * kTwipsPerPixel;
        view.slider = 15;
        view.SetScrollRanges();
        view.hValue = view.hMax / 3;
        view.vValue = view.vMax / 3;
        for (int i = 0; i < 50; ++i) {
            auto s = std::make_shared<clsBMShape>();
            s->m_nType = i % 7;
            s->m_nX1 = 1000 + (i * 997) % 30000;
            s->m_nY1 = 1000 + (i * 1543) % 22000;
            s->m_nX2 = s->m_nType == kLine ? s->m_nX1 + 4000 : 3000;
            s->m_nY2 = s->m_nType == kLine ? s->m_nY1 + 2500 : 2000;
            s->m_nFillColor = 0x404000 + i;
            s->m_nWidth = 1 + i % 5;
            shapes.Add(s);
        }
    }

    // The view at the i-th repaint of a night: zoomed to one of ten levels
    // (from well out to well in) and scrolled elsewhere each time (no view
    // comes again within thousands of repaints).
    ViewState ViewAt(int i) const {
        static constexpr int kSliders[] = {8, 12, 15, 18, 22, 26, 11, 14, 20, 24};
        ViewState v = view;
        v.slider = kSliders[i % 10];
        v.SetScrollRanges();
        v.hValue = v.hMax * ((i * 37) % 101) / 100;
        v.vValue = v.vMax * ((i * 53) % 89) / 88;
        return v;
    }

    // The scene of that view; tokens' pictures turned and overlaid from bases
    // (their own pictures) when composing, as the window's redraw does.
    ViewScene Paintable(const ViewState& at, const QImage* bases) const {
        ViewScene scene;
        scene.background = &background;
        scene.view = at;
        scene.shapes = &shapes;
        const double side = at.viewW / at.ViewSize().w * 2 * kDefaultScale;
        for (int i = 0; i < 30; ++i) {
            const PointF c = at.WorldToScreen(at.Origin().x + (i % 6) * 4000 + 2000,
                                              at.Origin().y + (i / 6) * 3500 + 2000);
            const QImage picture =
                bases ? ComposeTokenPicture(bases[i % 3], i % 2 ? overlay : QImage(), i % 4,
                                            static_cast<int>(side / kTwipsPerPixel))
                      : token;
            scene.tokens << PaintedToken{QRectF(c.x - side / 2, c.y - side / 2, side, side),
                                         picture, QStringLiteral("Token %1 7/12").arg(i), true};
        }
        return scene;
    }
};

// The floor: the same background stretched onto the same size, nothing else.
void BareDrawImage(const Scene& scene, const ViewState& view, QImage& target) {
    const SizeF size = view.ViewSize();
    const PointF origin = view.Origin();
    QPainter p(&target);
    p.drawImage(QRectF(0, 0, kW, kH), scene.background,
                QRectF(origin.x / kTwipsPerPixel, origin.y / kTwipsPerPixel,
                       size.w / kTwipsPerPixel, size.h / kTwipsPerPixel));
    p.end();
    benchmark::DoNotOptimize(target.constBits());
}

enum class Tokens { Plain, ComposedWarm, ComposedCold };

// A batch of repaints, each of another view, and the floor's draws of the same
// views, in every iteration, the two taking turns going first; x_floor is the
// fastest batch of repaints divided by the fastest of the floor's. Warm: the
// ten zoom levels come round again, and the pictures composed for one are
// composed already; cold: the tokens' pictures are new at each repaint (as
// after a zoom to a size not seen before), so each is composed. The last
// repaint is checked: every token in view shows where the scene puts it.
void RepaintBesideTheFloor(benchmark::State& state, Tokens tokens) {
    constexpr int kBatch = 4;
    const Scene scene;
    QImage target(kW, kH, QImage::Format_RGB32);
    QImage floorTarget(kW, kH, QImage::Format_RGB32);
    QImage bases[3] = {scene.token, scene.token.mirrored(true, false),
                       scene.token.mirrored(false, true)};
    double repaint = std::numeric_limits<double>::infinity();
    double floor = std::numeric_limits<double>::infinity();
    int i = 0;
    int last = 0;
    const auto repaints = [&] {
        last = i;
        return veld::bench::Seconds([&] {
            for (int k = 0; k < kBatch; ++k) {
                if (tokens == Tokens::ComposedCold)
                    for (QImage& base : bases)
                        base.setPixel(0, 0, base.pixel(0, 0)); // another picture, never composed
                PaintView(target, scene.Paintable(scene.ViewAt(i++),
                                                  tokens == Tokens::Plain ? nullptr : bases));
                benchmark::DoNotOptimize(target.constBits());
            }
        });
    };
    const auto floors = [&] {
        return veld::bench::Seconds([&] {
            for (int k = 0; k < kBatch; ++k)
                BareDrawImage(scene, scene.ViewAt(last + k), floorTarget);
        });
    };
    if (tokens == Tokens::ComposedWarm)
        for (int k = 0; k < 10; ++k) // a night has seen every level
            PaintView(target, scene.Paintable(scene.ViewAt(k), bases));
    bool repaintFirst = true;
    for (auto _ : state) {
        if (repaintFirst) {
            repaint = std::min(repaint, repaints());
            floor = std::min(floor, floors());
        } else {
            floor = std::min(floor, floors());
            repaint = std::min(repaint, repaints());
        }
        repaintFirst = !repaintFirst;
    }
    const ViewScene shown = scene.Paintable(scene.ViewAt(i - 1), nullptr);
    BareDrawImage(scene, shown.view, floorTarget);
    int drawn = 0;
    int inView = 0;
    for (const PaintedToken& token : shown.tokens) {
        // Token rectangles are in twips, the painter's units.
        const QRectF twips = token.rect;
        const QRect r =
            QRectF(twips.topLeft() / kTwipsPerPixel, twips.size() / kTwipsPerPixel).toRect() &
            target.rect();
        inView += r.isEmpty() ? 0 : 1;
        bool differs = false;
        for (int y = r.top(); y <= r.bottom() && !differs; ++y)
            for (int x = r.left(); x <= r.right() && !differs; ++x)
                differs = target.pixel(x, y) != floorTarget.pixel(x, y);
        drawn += differs ? 1 : 0;
    }
    state.counters["tokens_shown"] = drawn;
    state.counters["tokens_in_view"] = inView;
    if (drawn == 0 || drawn != inView)
        state.SkipWithError("a token in view is missing from the repaint");
    state.counters["path_ms"] = repaint / kBatch * 1e3;
    state.counters["floor_ms"] = floor / kBatch * 1e3;
    state.counters["x_floor"] = repaint / floor;
}

void BM_FullRepaint(benchmark::State& state) {
    RepaintBesideTheFloor(state, Tokens::Plain);
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond);

void BM_FullRepaintWithTokenPictures(benchmark::State& state) {
    RepaintBesideTheFloor(state, state.range(0) ? Tokens::ComposedCold : Tokens::ComposedWarm);
}
BENCHMARK(BM_FullRepaintWithTokenPictures)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("cold")
    ->Unit(benchmark::kMillisecond);

} // namespace
