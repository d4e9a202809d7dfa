#pragma once
// The fog of war editor's painting, free of widgets: the size of one fog block
// in the editor's view, and the round brush that fogs or clears the blocks
// around a view point in a map's fog grid.

#include <QPoint>
#include <cstdint>
#include <vector>

class clsCM_Map;

namespace veld::cm {

// One block's extent in view pixels: 30 picture pixels scaled from the
// picture's extent to the view's, to the nearest whole pixel (halves to even).
std::int32_t FogBlockSize(std::int32_t nPicturePixels, std::int32_t nViewPixels);

// Sets every block of the grid (0..Width, 0..Height) whose centre lies closer
// to the view point (x, y) than brush * (bw + bh) / 3 to bValue and answers
// those blocks. The search reaches as far as the brush does, so no brush is
// cut square. A block size of 0 (a view too small for the picture) paints
// nothing and raises an error.
std::vector<QPoint> PaintFogBrush(clsCM_Map& map, std::int32_t x, std::int32_t y,
                                  std::int32_t nBrush, std::int32_t bw, std::int32_t bh,
                                  bool bValue);

// Copies the fog of every cell that both grids hold, within the target's own
// bounds, from source into target.
void CopyFogGrid(const clsCM_Map& source, clsCM_Map& target);

// Sets every cell of the grid (0..Width, 0..Height) to bValue.
void SetAllFog(clsCM_Map& map, bool bValue);

} // namespace veld::cm
