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

#include "battlemap/bmview.h"
#include "bench/floorratio.h"

#include <chrono>
#include <limits>
#include <vector>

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
        return ViewAt(i, kSliders[i % 10]);
    }
    // The view at the i-th step of a zoom that goes through every level, in
    // and out again.
    ViewState ZoomStep(int i) const {
        const int step = i % (2 * kSliderMax);
        return ViewAt(i, step <= kSliderMax ? step : 2 * kSliderMax - step);
    }
    ViewState ViewAt(int i, int slider) const {
        ViewState v = view;
        v.slider = slider;
        v.SetScrollRanges();
        v.hValue = v.hMax * ((i * 37) % 101) / 100;
        v.vValue = v.vMax * ((i * 53) % 89) / 88;
        return v;
    }

    // The scene of that view; tokens' pictures turned and overlaid from bases
    // (their own pictures) when composing, as the window's redraw does.
    ViewScene Paintable(const ViewState& at, const QImage* bases, int kinds = 3) const {
        ViewScene scene;
        scene.background = &background;
        scene.view = at;
        scene.shapes = &shapes;
        const double side = at.viewW / at.ViewSize().w * 2 * kDefaultScale;
        for (int i = 0; i < 30; ++i) {
            const PointF c = at.WorldToScreen(at.Origin().x + (i % 6) * 4000 + 2000,
                                              at.Origin().y + (i / 6) * 3500 + 2000);
            const QImage picture =
                bases ? ComposeTokenPicture(bases[i % kinds], i % 2 ? overlay : QImage(), i % 4)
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

// 30 portraits of their own, 96 pixels square, each unlike the others.
std::vector<QImage> Portraits() {
    std::vector<QImage> portraits;
    for (int i = 0; i < 30; ++i) {
        QImage portrait(96, 96, QImage::Format_RGB32);
        portrait.fill(QColor::fromHsv(i * 12, 160, 200));
        QPainter p(&portrait);
        p.setBrush(QColor::fromHsv((i * 12 + 180) % 360, 200, 120));
        p.drawEllipse(8 + i % 9, 8 + i % 7, 60, 70);
        portraits.push_back(portrait);
    }
    return portraits;
}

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

// The zoom moved through every level, in and out, one step a repaint, each at
// another scroll, with 30 tokens each showing a portrait of its own (half with
// a condition); beside the floor of the same background with the same 30
// portraits drawn scaled into the tokens' squares.
void BM_RepaintWhileZooming(benchmark::State& state) {
    constexpr int kBatch = 4;
    const Scene scene;
    const std::vector<QImage> portraits = Portraits();
    const int kinds = static_cast<int>(portraits.size());
    QImage target(kW, kH, QImage::Format_RGB32);
    QImage floorTarget(kW, kH, QImage::Format_RGB32);
    int i = 0;
    int last = 0;
    const auto repaints = [&] {
        last = i;
        return veld::bench::Seconds([&] {
            for (int k = 0; k < kBatch; ++k) {
                PaintView(target, scene.Paintable(scene.ZoomStep(i++), portraits.data(), kinds));
                benchmark::DoNotOptimize(target.constBits());
            }
        });
    };
    const auto floors = [&] {
        std::vector<ViewScene> views;
        for (int k = 0; k < kBatch; ++k)
            views.push_back(scene.Paintable(scene.ZoomStep(last + k), nullptr));
        return veld::bench::Seconds([&] {
            for (const ViewScene& view : views) {
                BareDrawImage(scene, view.view, floorTarget);
                QPainter p(&floorTarget);
                p.scale(1.0 / kTwipsPerPixel, 1.0 / kTwipsPerPixel);
                for (int t = 0; t < view.tokens.size(); ++t)
                    p.drawImage(view.tokens[t].rect, portraits[size_t(t % kinds)]);
                p.end();
                benchmark::DoNotOptimize(floorTarget.constBits());
            }
        });
    };
    // Summed, not the fastest batch: the zoom's dear levels are part of the sweep.
    veld::bench::RatioToFloor(state, repaints, floors, kBatch);
    // The last repaint shows every token in view, its portrait in the middle.
    const ViewScene shown = scene.Paintable(scene.ZoomStep(i - 1), portraits.data(), kinds);
    int inView = 0;
    for (int t = 0; t < shown.tokens.size(); ++t) {
        const QRectF twips = shown.tokens[t].rect;
        const QRect r =
            QRectF(twips.topLeft() / kTwipsPerPixel, twips.size() / kTwipsPerPixel).toRect();
        // Tokens that overlap (zoomed well in) cover each other's corners.
        if (!target.rect().contains(r.center()) || r.width() < 8 || twips.width() >= 3500)
            continue;
        ++inView;
        if (target.pixel(r.left() + r.width() / 8, r.top() + r.height() / 8) !=
                portraits[size_t(t % kinds)].pixel(12, 12) &&
            !state.error_occurred())
            state.SkipWithError("a token in view does not show its portrait");
    }
    state.counters["tokens_in_view"] = inView;
}
BENCHMARK(BM_RepaintWhileZooming)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
