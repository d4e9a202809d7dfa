// The overland map's full repaint as the window does it (the party marker and
// every place's picture asked of the files, the view's part of the picture
// stretched smoothly, marker and 20 places drawn) beside the floor of that one
// smooth drawImage of the same picture onto a buffer of the same size, in the
// same run. The repaint is checked against one drawn from pictures read afresh.
// x_floor is the repaint's time divided by the floor's.
#include "core/dialogutils.h"
#include "overland/maprender.h"
#include "overland/picturefiles.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <chrono>

namespace {

const QString kMaps = QStringLiteral(VELD_SOURCE_APPDATA) + QStringLiteral("Graphics/Maps/");

QImage Read(const QString& folder, const QString& name) {
    return GlobalFunctions::LoadAPicture(folder, name, true);
}

void BM_OverlandFullRepaint(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    clsMap map;
    for (int i = 0; i < 20; ++i) {
        auto item = std::make_unique<clsMapItem>();
        item->m_nX = 300 + 400 * i;
        item->m_nY = 200 + 300 * (i % 10);
        item->m_nWidth = item->m_nHeight = 450;
        item->m_sPicture = QStringLiteral("City.BMP");
        map.Add(std::move(item));
    }
    const QImage picture = Read(kMaps, QStringLiteral("Overland_Sample.bmp"));
    overland::PictureFiles files(Read);
    QImage target(497, 273, QImage::Format_RGB32);
    QImage floorTarget(497, 273, QImage::Format_RGB32);
    overland::View view;
    view.Wc = 497 * 15.0;
    view.Hc = 273 * 15.0;
    view.Ws = picture.width() * 15.0;
    view.Hs = picture.height() * 15.0;
    double repaint = 0;
    double floor = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        overland::Pictures pictures;
        pictures.map = picture;
        pictures.party = files.Get(kMaps, QStringLiteral("PartyX.BMP"));
        pictures.placePicture = [&](const QString& name) { return files.Get(kMaps, name); };
        overland::RenderMap(target, map, view, pictures);
        benchmark::DoNotOptimize(target.constBits());
        repaint += std::chrono::duration<double>(Clock::now() - start).count();

        start = Clock::now();
        QPainter p(&floorTarget);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(
            QRectF(0, 0, floorTarget.width(), floorTarget.height()), picture,
            QRectF(view.nViewX / 15.0, view.nViewY / 15.0, view.nViewW / 15.0, view.nViewH / 15.0));
        p.end();
        benchmark::DoNotOptimize(floorTarget.constBits());
        floor += std::chrono::duration<double>(Clock::now() - start).count();
    }
    // The same repaint from pictures read afresh.
    overland::Pictures fresh;
    fresh.map = picture;
    fresh.party = overland::WhiteToAlpha(Read(kMaps, QStringLiteral("PartyX.BMP")));
    fresh.placePicture = [](const QString& name) {
        return overland::WhiteToAlpha(Read(kMaps, name));
    };
    QImage expected(target.size(), QImage::Format_RGB32);
    overland::RenderMap(expected, map, view, fresh);
    if (expected != target)
        state.SkipWithError("the repaint differs from one with pictures read afresh");
    state.counters["repaint_us"] = repaint / state.iterations() * 1e6;
    state.counters["floor_us"] = floor / state.iterations() * 1e6;
    state.counters["x_floor"] = repaint / floor;
}
BENCHMARK(BM_OverlandFullRepaint)->Unit(benchmark::kMicrosecond);

} // namespace
