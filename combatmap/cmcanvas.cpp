#include "combatmap/cmcanvas.h"

#include "core/globals.h"
#include "platform/basic.h"
#include "platform/colors.h"
#include "platform/trap.h"

#include <QFontMetrics>
#include <QPainter>
#include <QScopeGuard>
#include <algorithm>

#include <cmath>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <vector>

namespace veld::cm {
namespace {

std::int32_t Round(double value) {
    return static_cast<std::int32_t>(vb::BankersRound(value));
}

// The hidden source box keeps its design size (12465 x 9972 twips) while it
// holds no picture.
const QSize kNoPictureSize(kPinnedWorldWidth, kPinnedWorldHeight);

struct StatusLook {
    const char* picture;
    bool under;
};
// Index: the status code 0..10.
constexpr StatusLook kStatusLooks[] = {
    {"", false},
    {"CM_State_Melee.bmp", false},
    {"CM_State_Ranged.bmp", false},
    {"CM_State_Parrying.bmp", false},
    {"CM_State_Running.bmp", true},
    {"CM_State_Flying.bmp", true},
    {"CM_State_Lying.bmp", false},
    {"CM_State_Sleeping.bmp", true},
    {"CM_State_Uncons.bmp", false},
    {"CM_State_Dead.bmp", false},
    {"CM_State_Frozen.bmp", true},
};

// Copies the pixels of `tile`, whose top left lies at `at` in `target`, inside
// `area` (within both) as they are.
void CopyRect(const QImage& tile, QPoint at, QImage& target, const QRect& area) {
    // The lines are reached through the bits, taken once (each scanLine call
    // checks whether the picture must be copied first).
    uchar* const bits = target.bits();
    const qsizetype stride = target.bytesPerLine();
    const auto bytes = static_cast<size_t>(area.width()) * 4;
    for (int y = area.top(); y <= area.bottom(); ++y)
        std::memcpy(bits + y * stride + static_cast<qsizetype>(area.left()) * 4,
                    tile.constScanLine(y - at.y()) +
                        static_cast<qsizetype>(area.left() - at.x()) * 4,
                    bytes);
}

// Copies the opaque pixels of `tile` (every other one is clear, 0) placed as
// for CopyRect: what drawing it over the target leaves.
void CopyOpaque(const QImage& tile, QPoint at, QImage& target, const QRect& area) {
    uchar* const bits = target.bits();
    const qsizetype stride = target.bytesPerLine();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* in = reinterpret_cast<const quint32*>(tile.constScanLine(y - at.y())) +
                         (area.left() - at.x());
        auto* out = reinterpret_cast<quint32*>(bits + y * stride) + area.left();
        int x = 0;
#ifdef __SSE2__
        // Four pixels at a time: each clear one keeps the target's.
        const __m128i clear = _mm_setzero_si128();
        for (; x + 4 <= area.width(); x += 4) {
            const __m128i fog = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
            const __m128i map = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + x));
            const __m128i keep = _mm_cmpeq_epi32(fog, clear);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                             _mm_or_si128(_mm_and_si128(keep, map), _mm_andnot_si128(keep, fog)));
        }
#endif
        for (; x < area.width(); ++x)
            if (in[x] != 0)
                out[x] = in[x];
    }
}

// The `source` part of `picture` stretched over all of `target` (both 32-bit),
// drawn within `area` only: nearest pixels in 16.16 fixed steps from the first
// pixel's centre, as the painter stretches a picture unclipped, so that any
// area shows what the whole stretch shows there.
void Stretch(const QImage& picture, const QRect& source, QImage& target, const QRect& area) {
    const double sx = source.width() / double(target.width());
    const double sy = source.height() / double(target.height());
    const auto ix = static_cast<quint32>(static_cast<int>(0x10000 * sx));
    const auto iy = static_cast<quint32>(static_cast<int>(0x10000 * sy));
    const quint32 basex = static_cast<quint32>(source.left() * 0x10000) +
                          static_cast<quint32>(static_cast<int>(std::ceil(0.5 * sx * 0x10000)) - 1);
    const quint32 basey = static_cast<quint32>(source.top() * 0x10000) +
                          static_cast<quint32>(static_cast<int>(std::ceil(0.5 * sy * 0x10000)) - 1);
    // A last row or column whose centre rounds past the picture is left black.
    int w = target.width(), h = target.height();
    if (((basey + iy * static_cast<quint32>(h - 1)) >> 16) >=
        static_cast<quint32>(picture.height()))
        --h;
    if (((basex + ix * static_cast<quint32>(w - 1)) >> 16) >=
        static_cast<quint32>(picture.bytesPerLine() / 4))
        --w;
    const QRect drawn = area & QRect(0, 0, w, h);
    if (drawn != area) {
        QPainter painter(&target);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(area, Qt::black);
    }
    if (drawn.isEmpty())
        return;
    // The picture column of each pixel of a line, the same on every line.
    std::vector<quint32> columns(static_cast<size_t>(drawn.width()));
    quint32 x = basex + ix * static_cast<quint32>(drawn.left());
    for (quint32& column : columns) {
        column = x >> 16;
        x += ix;
    }
    // Columns that follow one another (a stretch of one to one) are copied whole.
    const bool contiguous = columns.back() - columns.front() + 1 == columns.size();
    uchar* const bits = target.bits();
    const qsizetype stride = target.bytesPerLine();
    const qsizetype left = static_cast<qsizetype>(drawn.left()) * 4;
    const auto bytes = static_cast<size_t>(drawn.width()) * 4;
    quint32 lastRow = ~0u;
    for (int y = drawn.top(); y <= drawn.bottom(); ++y) {
        const quint32 row = (basey + iy * static_cast<quint32>(y)) >> 16;
        uchar* const line = bits + y * stride + left;
        if (row == lastRow) { // a picture row shown again: the line above
            std::memcpy(line, line - stride, bytes);
            continue;
        }
        lastRow = row;
        const auto* in =
            reinterpret_cast<const quint32*>(picture.constScanLine(static_cast<int>(row)));
        if (contiguous) {
            std::memcpy(line, in + columns.front(), bytes);
            continue;
        }
        auto* out = reinterpret_cast<quint32*>(line);
        for (size_t i = 0; i < columns.size(); ++i)
            out[i] = in[columns[i]];
    }
}

} // namespace

QString StatusPicture(std::int32_t status) {
    if (status < 0 || status > 10 || status == kStatusDead)
        return {};
    return QString::fromLatin1(kStatusLooks[status].picture);
}

bool StatusUnderToken(std::int32_t status) {
    return status >= 0 && status <= 10 && kStatusLooks[status].under;
}

CMCanvas::CMCanvas(PictureLoader loader, CharacterLookup lookup)
    : m_loader(std::move(loader)), m_lookup(std::move(lookup)), m_sprites(m_loader),
      m_graphics(g_sGraphicsPath), m_portraits(g_sPortraitsPath), m_maps(g_sMapsPath),
      m_fontKey(m_font.key()) {}

void CMCanvas::SetFolders(const QString& graphics, const QString& portraits, const QString& maps) {
    m_graphics = graphics;
    m_portraits = portraits;
    m_maps = maps;
}

void CMCanvas::SetFont(const QFont& font) {
    // The window sets its font before every redraw; the names' pictures are
    // drawn again only when it changed.
    if (font == m_font)
        return;
    m_font = font;
    m_fontKey = font.key();
    m_nameImages.clear();
}

QSize CMCanvas::PictureSize() const {
    return m_background.isNull() ? kNoPictureSize : m_background.size();
}

QRect CMCanvas::ViewRectOf(CMView& view, std::int32_t x, std::int32_t y, std::int32_t w,
                           std::int32_t h) {
    const CMExtent extent = Extent();
    const QPoint a = WorldToMap(view, extent, {x, y});
    const QPoint b = WorldToMap(view, extent, {x + w, y + h});
    return QRect(a.x(), a.y(), b.x() - a.x(), b.y() - a.y());
}

bool CMCanvas::ReDrawAllOfMap(const clsCM_Map& map, CMView& view, const DrawState& state, QSize box,
                              QSize overview) {
    bool reset = false;
    // What lies under the player tokens stays known only when the redraw ends.
    const bool kept = m_underKept;
    m_underKept = false;
    Trap(QStringLiteral("frmCombatMap.ReDrawAllOfMap"), [&] {
        const QSize size = box.expandedTo(QSize(1, 1));
        bool fresh = !kept;
        if (m_map.size() != size) {
            m_map = QImage(size, QImage::Format_RGB32);
            fresh = true;
        }
        LoadBackground(map, view, reset);
        FillViewSize(view, PictureSize());
        const int fogBefore = m_fogGeneration;
        const QRect fogChanged = DrawFog(map, view, state.isDM);
        // Everything under the player characters' tokens (background, circles,
        // minions, fog) is kept in the map while none of it changes, with the
        // pixels that the players' tokens and names covered: a redraw after a
        // player's token moved puts those back and draws the players; after
        // some fog blocks changed, the map is drawn again where they lie.
        const QString under = UnderKey(map, view, state);
        std::map<QString, QString> minions = MinionKeys(map);
        bool whole =
            fresh || under != m_underKey || fogBefore != m_underFog || fogChanged == m_map.rect();
        // Minions that moved or changed: the map is drawn again where each was
        // and where each is now, not whole.
        std::vector<QRect> areas;
        if (!fogChanged.isEmpty())
            areas.push_back(fogChanged);
        if (!whole && minions != m_minionKeys) {
            for (const auto& [guid, key] : m_minionKeys)
                if (const auto now = minions.find(guid); now == minions.end() || now->second != key)
                    areas.push_back(m_minionAreas[guid]);
            for (const auto& [guid, key] : minions)
                if (const auto was = m_minionKeys.find(guid);
                    was == m_minionKeys.end() || was->second != key)
                    areas.push_back(m_minionAreas[guid] = MinionArea(map, view, state, guid));
            areas = Merged(std::move(areas));
            // Places that cover much of the map are drawn as one whole.
            qint64 pixels = 0;
            for (const QRect& r : areas)
                pixels += qint64(r.width()) * r.height();
            whole = pixels * 3 > qint64(m_map.width()) * m_map.height();
        }
        if (!whole)
            for (auto patch = m_covered.rbegin(); patch != m_covered.rend(); ++patch)
                CopyRect(patch->second, patch->first, m_map,
                         QRect(patch->first, patch->second.size()));
        m_covered.clear();
        if (whole) {
            areas = {m_map.rect()};
            m_minionAreas.clear();
        }
        for (const QRect& area : areas) {
            DrawBackground(view, m_map, area);
            QPainter painter(&m_map);
            painter.setClipRect(area);
            m_painter = &painter;
            m_clip = area;
            const auto done = qScopeGuard([this] { m_painter = nullptr; });
            painter.setFont(m_font);
            if (state.mouseState == kMouseDragging) {
                if (const clsCM_Item* token = map.Find(state.selectedGUID)) {
                    DrawMovementCircle(view, *token, 100, QStringLiteral("Walking Distance"),
                                       NumberFromColor(QColor(0, 0, 255)), true);
                    DrawMovementCircle(view, *token, 300, QStringLiteral("Running Distance"),
                                       NumberFromColor(QColor(0, 155, 155)), false);
                    DrawMovementCircle(view, *token, 500, QStringLiteral("Flying Distance"),
                                       NumberFromColor(QColor(255, 0, 0)), false);
                }
            }
            DrawTokens(map, view, state, true, whole ? nullptr : &area);
            painter.end();
            PaintFog(view, state.isDM, m_map, area);
        }
        if (!areas.empty()) {
            m_underKey = under;
            m_underFog = m_fogGeneration;
            m_minionKeys = std::move(minions);
            std::erase_if(m_minionAreas,
                          [&](const auto& a) { return !m_minionKeys.count(a.first); });
        }
        {
            QPainter painter(&m_map);
            m_painter = &painter;
            m_clip = m_map.rect();
            m_keepCovered = true;
            const auto done = qScopeGuard([this] {
                m_painter = nullptr;
                m_keepCovered = false;
            });
            painter.setFont(m_font);
            DrawTokens(map, view, state, false);
        }
        DrawOverview(overview, view);
        m_outline = HasBackground() ? OverviewOutline(view, PictureSize(), overview) : std::nullopt;
        m_underKept = true;
    });
    return reset;
}

const QImage& CMCanvas::Stretched(const QImage& picture, QSize size) {
    // A view shows a few sizes of a few pictures; zooming through many
    // leaves no pile behind.
    if (m_stretched.size() > 64)
        m_stretched.clear();
    const auto key = std::make_tuple(picture.cacheKey(), size.width(), size.height());
    auto it = m_stretched.find(key);
    if (it == m_stretched.end()) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.drawImage(QRect(QPoint(0, 0), size), picture);
        painter.end();
        it = m_stretched.emplace(key, std::move(image)).first;
    }
    return it->second;
}

void CMCanvas::KeepCovered(const QRect& rect) {
    const QRect r = rect.normalized() & m_map.rect();
    if (m_drawnArea)
        *m_drawnArea |= r;
    if (m_keepCovered && !r.isEmpty())
        m_covered.emplace_back(r.topLeft(), m_map.copy(r));
}

QString CMCanvas::UnderKey(const clsCM_Map& map, const CMView& view, const DrawState& state) {
    // The fog is not in it: m_underFog tells which fog the picture holds.
    QString key = QStringLiteral("%1|%2,%3,%4,%5|%6|%7|%8|")
                      .arg(m_background.isNull() ? 0 : m_background.cacheKey())
                      .arg(view.nZoomX)
                      .arg(view.nZoomY)
                      .arg(view.nZoomWidth)
                      .arg(view.nZoomHeight)
                      .arg(state.showNames)
                      .arg(state.mouseState)
                      .arg(m_fontKey);
    key += state.selectedGUID + u'|';
    if (state.mouseState == kMouseDragging)
        if (const clsCM_Item* token = map.Find(state.selectedGUID))
            key += token->Serialize();
    return key;
}

// Overlapping places joined into one, so that no pixel is drawn twice.
std::vector<QRect> CMCanvas::Merged(std::vector<QRect> areas) {
    std::erase_if(areas, [](const QRect& r) { return r.isEmpty(); });
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t a = 0; a < areas.size() && !joined; ++a)
            for (size_t b = a + 1; b < areas.size() && !joined; ++b)
                if (areas[a].intersects(areas[b])) {
                    areas[a] |= areas[b];
                    areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(b));
                    joined = true;
                }
    }
    return areas;
}

std::map<QString, QString> CMCanvas::MinionKeys(const clsCM_Map& map) const {
    std::map<QString, QString> keys;
    for (const auto& [guid, token] : map.Col()) {
        const TokenCharacter character = m_lookup ? m_lookup(token->GUID()) : TokenCharacter{};
        if (character.found && character.isMinion)
            keys[token->GUID()] =
                token->Serialize() + character.name + u'|' + character.picture + u'|';
    }
    return keys;
}

// Where the minion's drawing (its picture, status and name) lies, found by
// drawing it with nothing let through.
QRect CMCanvas::MinionArea(const clsCM_Map& map, CMView& view, const DrawState& state,
                           const QString& guid) {
    const clsCM_Item* token = map.Find(guid);
    if (!token || !m_lookup)
        return {};
    QPainter painter(&m_map);
    painter.setClipRect(QRect(0, 0, 0, 0));
    m_painter = &painter;
    m_clip = QRect();
    QRect area;
    m_drawnArea = &area;
    const auto done = qScopeGuard([this] {
        m_painter = nullptr;
        m_drawnArea = nullptr;
    });
    painter.setFont(m_font);
    Trap(QStringLiteral("frmCombatMap.DrawItemOnMap"), kNoTrace,
         [&] { DrawItemOnMap(*token, m_lookup(guid), view, state); });
    return area;
}

void CMCanvas::LoadBackground(const clsCM_Map& map, CMView& view, bool& reset) {
    const QString name = map.MapBitMapName();
    const QString path = m_maps + name;
    if (name.isEmpty() || path == m_sLoadedBackground)
        return;
    m_sLoadedBackground = path;
    const QImage loaded = m_loader ? m_loader(m_maps, name) : QImage();
    m_background = loaded.isNull() ? QImage() : loaded.convertToFormat(QImage::Format_RGB32);
    view = CMView{};
    reset = true;
}

void CMCanvas::DrawBackground(const CMView& view, QImage& target, const QRect& area) {
    if (m_background.isNull()) {
        QPainter painter(&target);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(area, Qt::white);
        return;
    }
    const QRect source(view.nZoomX, view.nZoomY, view.nZoomWidth, view.nZoomHeight);
    if (m_background.rect().contains(source) && !source.isEmpty()) {
        // Only the area is drawn, each pixel as in a whole stretch.
        Stretch(m_background, source, target, area);
        return;
    }
    // The view reaches past the picture (black there): the painter stretches it
    // whole, as a clipped stretch may pick other pixels near the clip's edge.
    QImage whole(target.size(), QImage::Format_RGB32);
    whole.fill(Qt::black);
    QPainter stretching(&whole);
    stretching.setCompositionMode(QPainter::CompositionMode_Source);
    stretching.drawImage(whole.rect(), m_background, source);
    stretching.end();
    QPainter painter(&target);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(area.topLeft(), whole, area);
}

const CMCanvas::FogTileImage& CMCanvas::FogTile(const QImage& block, QSize size) {
    // A few sizes serve a view; zooming through many leaves no pile behind.
    if (block.cacheKey() != m_fogTilesKey || m_fogTiles.size() > 16) {
        m_fogTiles.clear();
        m_fogTilesKey = block.cacheKey();
    }
    const auto key = std::make_pair(size.width(), size.height());
    auto it = m_fogTiles.find(key);
    if (it == m_fogTiles.end()) {
        // Drawn as a painter draws a block of that size onto a clear layer.
        FogTileImage tile{Stretched(block, size), FogTileKind::Opaque};
        for (int y = 0; y < size.height() && tile.kind != FogTileKind::Blended; ++y) {
            const auto* line = reinterpret_cast<const quint32*>(tile.image.constScanLine(y));
            for (int x = 0; x < size.width(); ++x) {
                if (qAlpha(line[x]) == 255)
                    continue;
                tile.kind = line[x] == 0 ? FogTileKind::Holed : FogTileKind::Blended;
                if (tile.kind == FogTileKind::Blended)
                    break;
            }
        }
        it = m_fogTiles.emplace(key, std::move(tile)).first;
    }
    return it->second;
}

QRect CMCanvas::DrawFog(const clsCM_Map& map, CMView& view, bool isDM) {
    const QImage& block = FogBlock(isDM);
    const std::int32_t columns = std::min(map.Width() + 1, map.GridColumns());
    const std::int32_t rows = std::min(map.Height() + 1, map.GridRows());
    std::vector<bool> cells;
    cells.reserve(static_cast<size_t>(std::max(0, columns * rows)) + 2);
    cells.push_back(columns & 1);
    cells.push_back(rows & 1);
    for (std::int32_t x = 0; x < columns; ++x)
        for (std::int32_t y = 0; y < rows; ++y)
            cells.push_back(map.FOW(x, y));
    const bool sameFog = view == m_fogView && isDM == m_fogForDM &&
                         block.cacheKey() == m_fogSpriteKey && m_fogSize == m_map.size() &&
                         cells.size() == m_fogCells.size() && m_fogColumns == columns &&
                         m_fogRows == rows;
    if (sameFog && cells == m_fogCells)
        return {};
    // Only some blocks changed: the map is drawn again where they lie.
    QRect dirty;
    if (sameFog) {
        for (std::int32_t x = 0; x < columns; ++x)
            for (std::int32_t y = 0; y < rows; ++y) {
                const size_t at = 2 + static_cast<size_t>(x) * rows + y;
                if (cells[at] != m_fogCells[at])
                    dirty |= FogCellRect(view, x, y);
            }
        dirty &= m_map.rect();
    } else {
        dirty = m_map.rect();
    }
    ++m_fogGeneration;
    m_fogCells = std::move(cells);
    m_fogColumns = columns;
    m_fogRows = rows;
    m_fogView = view;
    m_fogForDM = isDM;
    m_fogSpriteKey = block.cacheKey();
    m_fogSize = m_map.size();
    return dirty;
}

const QImage& CMCanvas::FogBlock(bool isDM) {
    const Sprite& sprite =
        m_sprites.Get(m_graphics, isDM ? kFogTransparentPicture : kFogSolidPicture);
    // The DM sees the map through the fog picture's mask; the others see the
    // solid picture itself.
    return isDM ? sprite.mask : sprite.original;
}

QRect CMCanvas::FogCellRect(CMView& view, std::int32_t x, std::int32_t y) {
    const std::int32_t size = clsCM_Map::FOWBlockSize();
    return ViewRectOf(view, x * size, y * size, size, size);
}

void CMCanvas::PaintFog(CMView& view, bool isDM, QImage& target, const QRect& area) {
    const QImage& block = FogBlock(isDM);
    if (block.isNull())
        return;
    // Blocks abut and never overlap, so each lands on the map as it would from
    // a layer of them drawn over it: a block is the stretched picture of its
    // size, drawn once, and copied where it is opaque; a painter draws the
    // others after.
    struct Drawing {
        QRect at;
        const QImage* image;
        QRect from;
    };
    std::vector<Drawing> drawings;
    const std::int32_t rows = m_fogRows;
    // A block's left and width follow from its column alone, its top and
    // height from its row: each is worked out once, and a column wholly
    // beside the area is passed over.
    std::vector<QRect> across(static_cast<size_t>(std::max(m_fogColumns, 0)));
    std::vector<QRect> down(static_cast<size_t>(std::max(rows, 0)));
    for (std::int32_t x = 0; x < m_fogColumns; ++x)
        across[static_cast<size_t>(x)] = FogCellRect(view, x, 0);
    for (std::int32_t y = 0; y < rows; ++y)
        down[static_cast<size_t>(y)] = FogCellRect(view, 0, y);
    for (std::int32_t x = 0; x < m_fogColumns; ++x) {
        const QRect& column = across[static_cast<size_t>(x)];
        if (column.width() > 0 && (column.right() < area.left() || column.left() > area.right()))
            continue;
        for (std::int32_t y = 0; y < rows; ++y) {
            if (m_fogCells[2 + static_cast<size_t>(x) * rows + y])
                continue;
            const QRect& row = down[static_cast<size_t>(y)];
            const QRect r(column.left(), row.top(), column.width(), row.height());
            if (r.width() <= 0 || r.height() <= 0) {
                drawings.push_back({r, &block, block.rect()});
                continue;
            }
            const QRect part = r & area;
            if (part.isEmpty())
                continue;
            const FogTileImage& tile = FogTile(block, r.size());
            if (tile.kind == FogTileKind::Opaque)
                CopyRect(tile.image, r.topLeft(), target, part);
            else if (tile.kind == FogTileKind::Holed)
                CopyOpaque(tile.image, r.topLeft(), target, part);
            else
                drawings.push_back({part, &tile.image, part.translated(-r.topLeft())});
        }
    }
    if (drawings.empty())
        return;
    QPainter painter(&target);
    painter.setClipRect(area);
    for (const Drawing& d : drawings)
        painter.drawImage(d.at, *d.image, d.from);
}

void CMCanvas::DrawTokens(const clsCM_Map& map, CMView& view, const DrawState& state, bool minions,
                          const QRect* within) {
    for (const auto& [key, token] : map.Col()) {
        // A minion whose drawing lies elsewhere leaves the place as it is.
        if (within) {
            const auto known = m_minionAreas.find(token->GUID());
            if (known != m_minionAreas.end() && !known->second.intersects(*within))
                continue;
        }
        const TokenCharacter character = m_lookup ? m_lookup(token->GUID()) : TokenCharacter{};
        if (!character.found || character.isMinion != minions)
            continue;
        // A minion's drawing is where it must be drawn again once it moves.
        QRect* area = minions ? &m_minionAreas[token->GUID()] : nullptr;
        if (area)
            *area = QRect();
        m_drawnArea = area;
        // One token that cannot be drawn does not stop the others.
        Trap(QStringLiteral("frmCombatMap.DrawItemOnMap"), kNoTrace,
             [&] { DrawItemOnMap(*token, character, view, state); });
        m_drawnArea = nullptr;
    }
}

void CMCanvas::DrawItemOnMap(const clsCM_Item& item, const TokenCharacter& character, CMView& view,
                             const DrawState& state) {
    const QRect r = ViewRectOf(view, item.X(), item.Y(), item.Width(), item.Height());
    if ((state.mouseState == kMouseDragging || state.mouseState == kMousePlacingCharacter) &&
        state.selectedGUID == item.GUID())
        return;
    const bool ownPicture = !character.picture.trimmed().isEmpty();
    const QString folder = ownPicture ? m_portraits : m_graphics;
    const QString picture = ownPicture ? character.picture : kTokenNormalPicture;
    const std::int32_t status = item.Status();
    const QString layer = StatusPicture(status);
    const int w = r.width(), h = r.height();
    const auto drawLayer = [&] {
        MaskPaint(Round(r.left() - w / 2.0), Round(r.top() - h / 2.0), 2 * w, 2 * h, m_graphics,
                  layer);
    };
    if (!layer.isEmpty() && StatusUnderToken(status))
        drawLayer();
    if (status == kStatusDead)
        MaskPaint(r.left(), r.top(), w, h, m_graphics, kDeadPicture);
    else
        MaskPaint(r.left(), r.top(), w, h, folder, picture);
    if (!layer.isEmpty() && !StatusUnderToken(status))
        drawLayer();
    if (state.showNames && status != kStatusDead && m_painter) {
        const QImage& name = NameImage(character.name);
        // Centred under the token, but kept inside the map box: a token near
        // its left or right edge keeps its whole name readable.
        const int right = std::max(0, m_painter->device()->width() - name.width());
        const int left = std::clamp(Round(r.left() + w / 2.0 - name.width() / 2.0), 0, right);
        KeepCovered(QRect(QPoint(left, r.top() + h), name.size()));
        m_painter->drawImage(left, r.top() + h, name);
    }
}

const QImage& CMCanvas::NameImage(const QString& name) {
    // Names are drawn once into small pictures and reused, as writing text is
    // by far the slowest step of a redraw.
    auto it = m_nameImages.find(name);
    if (it != m_nameImages.end())
        return *it;
    if (m_nameImages.size() > 256)
        m_nameImages.clear();
    const QFontMetrics metrics(m_font);
    QImage image(QSize(std::max(1, metrics.horizontalAdvance(name)), metrics.height()),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(m_font);
    painter.setPen(Qt::black);
    painter.drawText(0, metrics.ascent(), name);
    painter.end();
    return *m_nameImages.insert(name, image);
}

void CMCanvas::MaskPaint(std::int32_t nTargetX1, std::int32_t nTargetY1, std::int32_t nTargetX2,
                         std::int32_t nTargetY2, const QString& sDir, const QString& sPicture) {
    Trap(QStringLiteral("frmCombatMap.MaskPaint"), kNoTrace, [&] {
        const Sprite& sprite = m_sprites.Get(sDir, sPicture);
        if (sprite.picture.isNull())
            return;
        const QRect target(nTargetX1, nTargetY1, nTargetX2, nTargetY2);
        if (m_painter) {
            KeepCovered(target);
            // A picture stretched whole inside the drawn area is drawn from its
            // stretched copy of that size: the same pixels, stretched once.
            if (target.width() > 0 && target.height() > 0 &&
                target.size() != sprite.picture.size() && m_clip.contains(target))
                m_painter->drawImage(target.topLeft(), Stretched(sprite.picture, target.size()));
            else
                m_painter->drawImage(target, sprite.picture);
        } else {
            m_underKept = false; // drawn over the kept map
            QPainter painter(&m_map);
            painter.drawImage(target, sprite.picture);
        }
    });
}

void CMCanvas::DrawMovementCircle(CMView& view, const clsCM_Item& token, std::int32_t nDistance,
                                  const QString& sLabel, long nColor, bool hatched) {
    Trap(QStringLiteral("frmCombatMap.DrawMovementCircle"), kNoTrace, [&] {
        const CMExtent extent = Extent();
        const QPoint a = WorldToMap(view, extent, {token.X(), token.Y()});
        const QPoint b = WorldToMap(view, extent, {token.X() + nDistance, token.Y() + nDistance});
        const int r = std::max(b.x() - a.x(), b.y() - a.y());
        const QPoint centre = WorldToMap(
            view, extent,
            {Round(token.X() + token.Width() / 2.0), Round(token.Y() + token.Height() / 2.0)});
        const double aspect =
            view.nZoomWidth != 0 ? double(view.nZoomHeight) / view.nZoomWidth : 1.0;
        const double rx = aspect <= 1 ? r : r / aspect;
        const double ry = aspect <= 1 ? r * aspect : r;
        std::optional<QPainter> own;
        QPainter* painter = m_painter;
        if (!painter) {
            m_underKept = false; // drawn over the kept map
            own.emplace(&m_map);
            painter = &*own;
        }
        const QColor colour = ColorFromNumber(nColor);
        painter->setPen(colour);
        painter->setBrush(hatched ? QBrush(colour, Qt::FDiagPattern) : QBrush(Qt::NoBrush));
        painter->drawEllipse(QPointF(centre), rx, ry);
        painter->setBrush(Qt::NoBrush);
        const QFontMetrics metrics(painter->font());
        painter->setPen(Qt::black);
        painter->drawText(Round(centre.x() - metrics.horizontalAdvance(sLabel) / 2.0),
                          Round(centre.y() + r * aspect) + metrics.ascent(), sLabel);
    });
}

void CMCanvas::DrawOverview(QSize overview, CMView& /*view*/) {
    const QSize size = overview.expandedTo(QSize(1, 1));
    const qint64 key = m_background.isNull() ? 0 : m_background.cacheKey();
    if (key == m_overviewKey && m_overview.size() == size)
        return;
    m_overview = QImage(size, QImage::Format_RGB32);
    m_overview.fill(Qt::white);
    if (!m_background.isNull()) {
        QPainter painter(&m_overview);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(QPoint(0, 0), size), m_background);
    }
    m_overviewKey = key;
}

} // namespace veld::cm
