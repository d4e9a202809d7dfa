/*
 * Turns a point in the editor's view into changes of a map's fog grid. The block size from
 * FogBlockSize is what PaintFogBrush needs as bw and bh to convert between view pixels and cells.
 * Painting, copying and filling write straight into the given map and share InGrid, so cells
 * outside the grid are skipped without an error.
 */
#include "combatmap/cmfogbrush.h"

#include "combatmap/clscm_map.h"
#include "platform/basic.h"
#include "platform/errors.h"

#include <algorithm>
#include <cmath>

namespace veld::cm {

std::int32_t FogBlockSize(std::int32_t nPicturePixels, std::int32_t nViewPixels) {
    if (nPicturePixels <= 0)
        return 0;
    // With a 960 pixel picture in a 720 pixel view, 30 / 960 * 720 is 22.5, which gives 22.
    return static_cast<std::int32_t>(
        vb::BankersRound(static_cast<double>(kFOWBlockSize) / nPicturePixels * nViewPixels));
}

namespace {
bool InGrid(const clsCM_Map& map, std::int32_t x, std::int32_t y) {
    // Width and Height count as valid indexes here, so the column and row counts must be checked
    // too.
    return x >= 0 && y >= 0 && x <= map.Width() && y <= map.Height() && x < map.GridColumns() &&
           y < map.GridRows();
}
} // namespace

std::vector<QPoint> PaintFogBrush(clsCM_Map& map, std::int32_t x, std::int32_t y,
                                  std::int32_t nBrush, std::int32_t bw, std::int32_t bh,
                                  bool bValue) {
    if (bw <= 0 || bh <= 0)
        RaiseError(QStringLiteral("The fog blocks are too small to paint in this view; "
                                  "make the window larger."),
                   QStringLiteral("frmCombatMap_FogOfWar.PaintSquare"));
    const std::int32_t cx = x / bw;
    const std::int32_t cy = y / bh;
    const double radius = nBrush * (bw + bh) / 3.0;
    // The extra cell allows for a point off its block's centre. With 20 pixel blocks, brush 2 has
    // radius 26.7 and reach 3; from a block's centre it paints that block and its four side
    // neighbours (distance 20), not the diagonals (28.3).
    const std::int32_t reachX = static_cast<std::int32_t>(std::ceil(radius / bw)) + 1;
    const std::int32_t reachY = static_cast<std::int32_t>(std::ceil(radius / bh)) + 1;
    std::vector<QPoint> changed;
    for (std::int32_t dx = -reachX; dx <= reachX; ++dx) {
        for (std::int32_t dy = -reachY; dy <= reachY; ++dy) {
            const std::int32_t gx = cx + dx;
            const std::int32_t gy = cy + dy;
            if (!InGrid(map, gx, gy))
                continue;
            const double distance = std::hypot(x - (gx + 0.5) * bw, y - (gy + 0.5) * bh);
            if (!(radius > distance))
                continue;
            map.SetFOW(gx, gy, bValue);
            // Listed even if the block already held bValue.
            changed.emplace_back(gx, gy);
        }
    }
    return changed;
}

void CopyFogGrid(const clsCM_Map& source, clsCM_Map& target) {
    // Target cells that the source lacks keep their fog.
    for (std::int32_t x = 0; x <= target.Width(); ++x)
        for (std::int32_t y = 0; y <= target.Height(); ++y)
            if (InGrid(source, x, y) && InGrid(target, x, y))
                target.SetFOW(x, y, source.FOW(x, y));
}

void SetAllFog(clsCM_Map& map, bool bValue) {
    for (std::int32_t x = 0; x <= map.Width(); ++x)
        for (std::int32_t y = 0; y <= map.Height(); ++y)
            if (InGrid(map, x, y))
                map.SetFOW(x, y, bValue);
}

} // namespace veld::cm
