// A full repaint of the battle map's view, 1600 x 1200 pixels with 30 tokens
// and 50 drawings, beside the floor of a bare drawImage of the same background
// onto the same size in the same run. The repaint with token pictures also
// turns and overlays every token's picture again, as a redraw of the window
// does for every token on the map.
#include "battlemap/bmrender.h"
#include "battlemap/bmrules.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <chrono>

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

    ViewScene Paintable(bool composeTokens) const {
        ViewScene scene;
        scene.background = &background;
        scene.view = view;
        scene.shapes = &shapes;
        const double side = view.viewW / view.ViewSize().w * 2 * kDefaultScale;
        for (int i = 0; i < 30; ++i) {
            const PointF c = view.WorldToScreen(view.Origin().x + (i % 6) * 4000 + 2000,
                                                view.Origin().y + (i / 6) * 3500 + 2000);
            const QImage picture =
                composeTokens ? ComposeTokenPicture(token, i % 2 ? overlay : QImage(), i % 4,
                                                    static_cast<int>(side / kTwipsPerPixel))
                              : token;
            scene.tokens << PaintedToken{QRectF(c.x - side / 2, c.y - side / 2, side, side),
                                         picture, QStringLiteral("Token %1 7/12").arg(i), true};
        }
        return scene;
    }
};

// The floor: the same background stretched onto the same size, nothing else.
void BareDrawImage(const Scene& scene, QImage& target) {
    const SizeF size = scene.view.ViewSize();
    const PointF origin = scene.view.Origin();
    QPainter p(&target);
    p.drawImage(QRectF(0, 0, kW, kH), scene.background,
                QRectF(origin.x / kTwipsPerPixel, origin.y / kTwipsPerPixel,
                       size.w / kTwipsPerPixel, size.h / kTwipsPerPixel));
    p.end();
    benchmark::DoNotOptimize(target.constBits());
}

// The repaint and the floor in every iteration; x_floor is the repaint's time
// divided by the floor's. The repaint's result is checked: every token shows
// where the scene puts it (the repaint differs from the bare background there).
void RepaintBesideTheFloor(benchmark::State& state, bool composeTokens) {
    using Clock = std::chrono::steady_clock;
    const Scene scene;
    const ViewScene fixed = scene.Paintable(false);
    QImage target(kW, kH, QImage::Format_RGB32);
    QImage floorTarget(kW, kH, QImage::Format_RGB32);
    double repaint = 0;
    double floor = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        PaintView(target, composeTokens ? scene.Paintable(true) : fixed);
        benchmark::DoNotOptimize(target.constBits());
        repaint += std::chrono::duration<double>(Clock::now() - start).count();
        start = Clock::now();
        BareDrawImage(scene, floorTarget);
        floor += std::chrono::duration<double>(Clock::now() - start).count();
    }
    int shown = 0;
    int inView = 0;
    for (const PaintedToken& token : fixed.tokens) {
        // Token rectangles are in twips, the painter's units.
        const QRectF twips = token.rect;
        const QRect r =
            QRectF(twips.topLeft() / kTwipsPerPixel, twips.size() / kTwipsPerPixel).toRect() &
            target.rect();
        inView += r.isEmpty() ? 0 : 1;
        bool drawn = false;
        for (int y = r.top(); y <= r.bottom() && !drawn; ++y)
            for (int x = r.left(); x <= r.right() && !drawn; ++x)
                drawn = target.pixel(x, y) != floorTarget.pixel(x, y);
        shown += drawn ? 1 : 0;
    }
    state.counters["tokens_shown"] = shown;
    state.counters["tokens_in_view"] = inView;
    if (shown == 0 || shown != inView)
        state.SkipWithError("a token in view is missing from the repaint");
    state.counters["repaint_ms"] = repaint / state.iterations() * 1e3;
    state.counters["floor_ms"] = floor / state.iterations() * 1e3;
    state.counters["x_floor"] = repaint / floor;
}

void BM_FullRepaint(benchmark::State& state) {
    RepaintBesideTheFloor(state, false);
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond);

void BM_FullRepaintWithTokenPictures(benchmark::State& state) {
    RepaintBesideTheFloor(state, true);
}
BENCHMARK(BM_FullRepaintWithTokenPictures)->Unit(benchmark::kMillisecond);

} // namespace
