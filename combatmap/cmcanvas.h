#pragma once
// Everything a combat map window draws, into images that the window only
// shows: the map box (background from the view, movement circles, minion
// tokens, fog, player tokens, names) and the overview with the view's outline.
// The whole map box is painted again on each ReDrawAllOfMap, in a fixed order;
// what does not change between two redraws (the map under the player tokens,
// the stretched fog blocks, the overview) is kept and reused.

#include "combatmap/clscm_map.h"
#include "combatmap/cmspritecache.h"
#include "combatmap/cmview.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <tuple>

class QPainter;

namespace veld::cm {

// What the drawing needs to know of a token's character.
struct TokenCharacter {
    bool found = false;
    bool isMinion = false;
    QString name;
    QString picture; // file name in the portraits folder; blank for none
};

// The mouse states the drawing looks at.
inline constexpr int kMouseDragging = 1;
inline constexpr int kMousePlacingCharacter = 4;

struct DrawState {
    bool isDM = false;
    bool showNames = true;
    int mouseState = 0;
    QString selectedGUID; // the dragged token (state 1) or the placed character (state 4)
};

// Picture file names the drawing uses, in the graphics folder.
inline const QString kTokenNormalPicture = QStringLiteral("CM_Token_Normal.bmp");
inline const QString kFogTransparentPicture = QStringLiteral("CM_FOW_Transparent.BMP");
inline const QString kFogSolidPicture = QStringLiteral("CM_FOW_Solid.BMP");
inline const QString kDeadPicture = QStringLiteral("CM_State_Dead.bmp");
// The status picture of a status code ("" for none) and whether it lies under the token.
QString StatusPicture(std::int32_t status);
bool StatusUnderToken(std::int32_t status);

class CMCanvas {
public:
    using PictureLoader = std::function<QImage(const QString& folder, const QString& file)>;
    using CharacterLookup = std::function<TokenCharacter(const QString& guid)>;

    // The folders come from the program folder's paths unless given.
    CMCanvas(PictureLoader loader, CharacterLookup lookup);

    void SetFolders(const QString& graphics, const QString& portraits, const QString& maps);
    void SetFont(const QFont& font);

    // The whole repaint, in the order: background, movement circles, minion
    // tokens, fog, player tokens, names with their tokens, overview. box and
    // overview are the sizes in pixels of the map box and the overview box.
    // Answers true when a background with a new name was loaded (the view was
    // then reset to the whole picture).
    bool ReDrawAllOfMap(const clsCM_Map& map, CMView& view, const DrawState& state, QSize box,
                        QSize overview);

    const QImage& MapImage() const { return m_map; }
    const QImage& OverviewImage() const { return m_overview; }
    const std::optional<QRect>& OverviewOutlineRect() const { return m_outline; }
    // The background's size in world pixels (831 x 665 while there is none).
    QSize PictureSize() const;
    bool HasBackground() const { return !m_background.isNull(); }
    // The loaded background at its own size (none before the first redraw).
    const QImage& Background() const { return m_background; }
    const QString& LoadedBackground() const { return m_sLoadedBackground; }
    CMExtent Extent() const { return {PictureSize(), m_map.size()}; }
    CMSpriteCache& Sprites() { return m_sprites; }

    // Draws into the map image around the token of that GUID (state 1).
    void DrawMovementCircle(CMView& view, const clsCM_Item& token, std::int32_t nDistance,
                            const QString& sLabel, long nColor, bool hatched);
    // Draws a picture with white see-through into the map image (view pixels).
    void MaskPaint(std::int32_t nTargetX1, std::int32_t nTargetY1, std::int32_t nTargetX2,
                   std::int32_t nTargetY2, const QString& sDir, const QString& sPicture);

private:
    void LoadBackground(const clsCM_Map& map, CMView& view, bool& reset);
    // The stretched background into target's area.
    void DrawBackground(const CMView& view, QImage& target, const QRect& area);
    QString UnderKey(const clsCM_Map& map, const CMView& view, const DrawState& state);
    // What each minion looks like (its place, size, status, name and picture), by GUID.
    std::map<QString, QString> MinionKeys(const clsCM_Map& map) const;
    QRect MinionArea(const clsCM_Map& map, CMView& view, const DrawState& state,
                     const QString& guid);
    // Notes the fog blocks to draw; answers where the fog changed (all of the
    // map, a few blocks' area, or nowhere).
    QRect DrawFog(const clsCM_Map& map, CMView& view, bool isDM);
    // Draws the noted fog blocks over target within area.
    void PaintFog(CMView& view, bool isDM, QImage& target, const QRect& area);
    const QImage& FogBlock(bool isDM);
    QRect FogCellRect(CMView& view, std::int32_t x, std::int32_t y);
    // How a stretched fog block lands on the map: copied whole, copied where
    // it is opaque (the rest clear), or blended by a painter.
    enum class FogTileKind { Opaque, Holed, Blended };
    struct FogTileImage {
        QImage image;
        FogTileKind kind;
    };
    const FogTileImage& FogTile(const QImage& block, QSize size);
    // within: only the minions whose known drawing meets that place.
    void DrawTokens(const clsCM_Map& map, CMView& view, const DrawState& state, bool minions,
                    const QRect* within = nullptr);
    static std::vector<QRect> Merged(std::vector<QRect> areas);
    void DrawItemOnMap(const clsCM_Item& item, const TokenCharacter& character, CMView& view,
                       const DrawState& state);
    void DrawOverview(QSize overview, CMView& view);
    const QImage& NameImage(const QString& name);
    // The picture stretched to size as a painter stretches it.
    const QImage& Stretched(const QImage& picture, QSize size);
    // Keeps the map's pixels in rect while the players are drawn.
    void KeepCovered(const QRect& rect);
    QRect ViewRectOf(CMView& view, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);

    PictureLoader m_loader;
    CharacterLookup m_lookup;
    CMSpriteCache m_sprites;
    QString m_graphics, m_portraits, m_maps;
    QFont m_font;
    QString m_fontKey;

    QString m_sLoadedBackground;
    QImage m_background;
    QImage m_map;
    QImage m_overview;
    std::optional<QRect> m_outline;

    // Kept between redraws while their inputs stay the same.
    QSize m_fogSize;
    CMView m_fogView;
    std::vector<bool> m_fogCells;
    std::int32_t m_fogColumns = -1;
    std::int32_t m_fogRows = -1;
    bool m_fogForDM = false;
    qint64 m_fogSpriteKey = -1;
    // The fog block stretched to each size a block takes in the view.
    std::map<std::pair<int, int>, FogTileImage> m_fogTiles;
    qint64 m_fogTilesKey = -1;
    qint64 m_overviewKey = -1;
    int m_fogGeneration = 0;
    // The map holds, under its player tokens and names, what m_underKey and
    // m_underFog describe (background, circles, minions and fog) while
    // m_underKept; m_covered keeps the pixels each player drawing covered.
    bool m_underKept = false;
    QString m_underKey;
    int m_underFog = -1;
    std::vector<std::pair<QPoint, QImage>> m_covered;
    // The minions the map holds (MinionKeys) and where each one's drawing lies.
    std::map<QString, QString> m_minionKeys;
    std::map<QString, QRect> m_minionAreas;
    QRect* m_drawnArea = nullptr; // gathers what the token being drawn covers
    bool m_keepCovered = false;   // drawing the players: keep what they cover
    QHash<QString, QImage> m_nameImages;

    QPainter* m_painter = nullptr; // open on m_map during a redraw
    QRect m_clip;                  // where m_painter draws
    // Token and status pictures stretched to the sizes they take in the view.
    std::map<std::tuple<qint64, int, int>, QImage> m_stretched;
};

} // namespace veld::cm
