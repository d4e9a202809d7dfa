// The overland canvas's full repaint (picture, party marker, 20 places) beside
// a bare drawImage of the same picture onto a buffer of the same size.
#include "overland/maprender.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

const QString kMaps = QStringLiteral(VELD_SOURCE_APPDATA) + QStringLiteral("Graphics/Maps/");

QImage Load(const char* name) {
    return QImage(kMaps + QString::fromLatin1(name));
}

void BM_FloorDrawImage(benchmark::State& state) {
    const QImage picture = Load("Overland_Sample.bmp");
    QImage target(497, 273, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&target);
        p.drawImage(QRectF(0, 0, target.width(), target.height()), picture);
    }
}
BENCHMARK(BM_FloorDrawImage);

void BM_OverlandFullRepaint(benchmark::State& state) {
    clsMap map;
    for (int i = 0; i < 20; ++i) {
        auto item = std::make_unique<clsMapItem>();
        item->m_nX = 300 + 400 * i;
        item->m_nY = 200 + 300 * (i % 10);
        item->m_nWidth = item->m_nHeight = 450;
        item->m_sPicture = QStringLiteral("City.BMP");
        map.Add(std::move(item));
    }
    overland::Pictures pictures;
    pictures.map = Load("Overland_Sample.bmp");
    pictures.party = overland::WhiteToAlpha(Load("PartyX.BMP"));
    const QImage city = overland::WhiteToAlpha(Load("City.BMP"));
    pictures.placePicture = [&](const QString&) { return city; };
    QImage target(497, 273, QImage::Format_RGB32);
    overland::View view;
    view.Wc = 497 * 15.0;
    view.Hc = 273 * 15.0;
    view.Ws = pictures.map.width() * 15.0;
    view.Hs = pictures.map.height() * 15.0;
    for (auto _ : state)
        overland::RenderMap(target, map, view, pictures);
}
BENCHMARK(BM_OverlandFullRepaint);

} // namespace

BENCHMARK_MAIN();
