// Drawing a combat map offscreen into images and reading pixels back: fog for
// the DM and the players, the layer order of tokens, statuses and names, the
// view, and the sprite cache.
#include "combatmap/cmcanvas.h"
#include "platform/basic.h"
#include "platform/textfile.h"

#include <QMap>
#include <QPainter>
#include <gtest/gtest.h>

#include <functional>

using namespace veld::cm;

namespace {

const QString kGraphics = QStringLiteral(VELD_SOURCE_APPDATA "Graphics/");
const QString kPortraits = kGraphics + QStringLiteral("Portraits/");
const QString kMaps = kGraphics + QStringLiteral("Maps/");
const QRgb kTerrain = qRgb(0, 128, 0);
const QSize kWorld(831, 665);

class Canvas : public ::testing::Test {
public:
    Canvas()
        : canvas(
              [this](const QString& folder, const QString& file) {
                  ++reads[file];
                  if (served.contains(file))
                      return served.value(file);
                  if (file == QStringLiteral("Map_Green.bmp")) {
                      QImage green(kWorld, QImage::Format_RGB32);
                      green.fill(kTerrain);
                      return green;
                  }
                  return QImage(veld::ResolvePath(folder + file));
              },
              [this](const QString& guid) { return characters.value(guid); }) {
        canvas.SetFolders(kGraphics, kPortraits, kMaps);
        map.SetMapSize(kWorld.width(), kWorld.height());
        map.SetMapBitMapName(QStringLiteral("Map_Green.bmp"));
        characters["P"] = {true, false, QStringLiteral("Paladin"), QString()};
        characters["M"] = {true, true, QStringLiteral("Goblin"), QString()};
    }

    QImage Draw(bool dm, QSize box = kWorld) {
        DrawState state;
        state.isDM = dm;
        state.showNames = showNames;
        state.mouseState = mouseState;
        state.selectedGUID = selected;
        canvas.ReDrawAllOfMap(map, view, state, box, QSize(177, 161));
        return canvas.MapImage();
    }

    // The pixels of a world block (1:1 view) as a list.
    static QList<QRgb> Block(const QImage& image, int x, int y, int size = 30) {
        QList<QRgb> out;
        for (int j = y; j < y + size; ++j)
            for (int i = x; i < x + size; ++i)
                out << (image.pixel(i, j) | 0xFF000000);
        return out;
    }
    static int Count(const QList<QRgb>& pixels, QRgb colour) {
        return static_cast<int>(std::count(pixels.begin(), pixels.end(), colour | 0xFF000000));
    }

    // The first pixel where two pictures differ, (-1, -1) when none.
    static QPoint FirstDifference(const QImage& a, const QImage& b) {
        for (int j = 0; j < a.height(); ++j)
            for (int i = 0; i < a.width(); ++i)
                if (a.pixel(i, j) != b.pixel(i, j))
                    return QPoint(i, j);
        return QPoint(-1, -1);
    }

    clsCM_Map map;
    CMView view;
    QMap<QString, TokenCharacter> characters;
    QMap<QString, int> reads;
    QMap<QString, QImage> served; // pictures the loader gives instead of the files
    bool showNames = false;
    int mouseState = 0;
    QString selected;
    CMCanvas canvas;
};

} // namespace

TEST_F(Canvas, AFoggedBlockIsSolidForAPlayerAndShowsTheTerrainToTheDM) {
    map.SetFOW(2, 3, false);
    const QImage player = Draw(false);
    EXPECT_EQ(Count(Block(player, 0, 0), kTerrain), 900) << "a clear block shows the terrain";
    const QList<QRgb> solid = Block(player, 60, 90);
    EXPECT_EQ(Count(solid, kTerrain), 0);
    const QImage fog(kGraphics + kFogSolidPicture);
    EXPECT_EQ(solid.first(), fog.pixel(0, 0) | 0xFF000000);

    const QList<QRgb> dm = Block(Draw(true), 60, 90);
    EXPECT_EQ(Count(dm, kTerrain), 450) << "the white half of the see-through fog";
    EXPECT_EQ(Count(dm, kTerrain) + Count(dm, qRgb(0, 0, 0)), 900);
}

// A redraw after fog blocks changed draws again only where they lie; the map
// it shows is the one drawn whole, zoomed or not, for the DM and the players,
// with minion tokens and a dragged token's circles over the blocks.
TEST_F(Canvas, AfterAFogChangeTheMapIsTheOneDrawnWhole) {
    map.Update(QStringLiteral("M"), 50, 80, 30, 30);
    map.Update(QStringLiteral("P"), 100, 80, 30, 30);
    for (int x = 0; x <= map.Width(); ++x)
        for (int y = 0; y <= map.Height(); ++y)
            map.SetFOW(x, y, (x + y) % 3 != 0);
    const struct {
        bool dm;
        CMView view;
        int dragging;
    } cases[] = {
        {false, CMView{}, 0},
        {true, CMView{}, 0},
        {false, CMView{15, 7, 400, 320}, 0},
        {true, CMView{15, 7, 400, 320}, kMouseDragging},
    };
    // A picture of many colours shows where a stretch picks another pixel.
    map.SetMapBitMapName(QStringLiteral("Map_Dungeon.bmp"));
    for (const auto& c : cases) {
        view = c.view;
        mouseState = c.dragging;
        selected = QStringLiteral("P");
        Draw(c.dm);
        for (const auto& [x, y] : {std::pair{2, 3}, {3, 3}, {1, 2}, {0, 0}}) {
            map.SetFOW(x, y, !map.FOW(x, y));
            const QImage changed = Draw(c.dm);
            // A box of another size and back makes the canvas draw everything anew.
            Draw(c.dm, kWorld + QSize(1, 1));
            const QImage whole = Draw(c.dm);
            EXPECT_EQ(FirstDifference(changed, whole), QPoint(-1, -1))
                << c.dm << " block " << x << "," << y;
        }
    }
}

// A redraw after player tokens moved, changed or went puts back what they
// covered and draws them again, and after minions did, draws the map again
// where each was and is; the map it shows is the one drawn whole, and
// the picture shown before stays as it was. A picture drawn over the map
// between redraws is gone at the next one.
TEST_F(Canvas, AfterPlayerTokensChangeTheMapIsTheOneDrawnWhole) {
    map.SetMapBitMapName(QStringLiteral("Map_Dungeon.bmp"));
    characters["Q"] = {true, false, QStringLiteral("Quinn the Tall"), QStringLiteral("Mage.bmp")};
    characters["N"] = {true, true, QStringLiteral("Kobold"), QString()};
    map.Update("M", 100, 100, 30, 30);
    map.Update("P", 110, 120, 30, 30);
    map.Update("Q", 200, 120, 30, 30);
    for (int x = 0; x <= map.Width(); ++x)
        for (int y = 0; y <= map.Height(); ++y)
            map.SetFOW(x, y, (x + y) % 2 == 0);
    showNames = true;
    const std::function<void()> steps[] = {
        [&] { map.Update("P", 125, 121, 30, 30); },
        [&] { map.Update("P", 200, 130, 30, 30); }, // over Quinn
        [&] { map.Find("P")->SetStatus(4); },
        [&] { map.Find("Q")->SetStatus(1); },
        [&] { map.Find("Q")->SetStatus(9); },
        [&] { map.Update("Q", 815, 650, 30, 30); }, // past the box's corner
        [&] { map.Remove("P"); },
        [&] { map.Update("P", 5, 300, 30, 30); },
        [&] { canvas.MaskPaint(300, 300, 80, 80, kGraphics, kDeadPicture); },
        // Minions: drawn again where each was and where each is, under the
        // players and the fog.
        [&] { map.Update("M", 130, 100, 30, 30); },
        [&] { map.Update("M", 600, 500, 30, 30); },
        [&] { map.Find("M")->SetStatus(4); },
        [&] { map.Update("M", 205, 125, 30, 30); }, // under Quinn
        [&] {
            map.Update("N", 10, 10, 30, 30); // a second one comes
            map.Update("M", 230, 130, 30, 30);
        },
        [&] { map.Update("N", 12, 640, 30, 30); }, // by the edge, its name kept inside
        [&] { map.Remove("M"); },
        [&] { map.Update("M", 820, 660, 30, 30); }, // past the box's corner
        [&] { characters["N"].name = QStringLiteral("Goblin Chieftain of the Hills"); },
        [&] { map.Update("P", 6, 300, 40, 40); },
    };
    for (const bool dm : {false, true})
        for (const CMView& at : {CMView{}, CMView{15, 7, 400, 320}}) {
            view = at;
            Draw(dm);
            int i = 0;
            for (const auto& step : steps) {
                const QImage before = canvas.MapImage();
                const QImage beforeCopy = before.copy();
                step();
                const QImage changed = Draw(dm);
                EXPECT_EQ(before, beforeCopy) << "the picture shown before, step " << i;
                Draw(dm, kWorld + QSize(1, 1));
                const QImage whole = Draw(dm);
                EXPECT_EQ(FirstDifference(changed, whole), QPoint(-1, -1))
                    << dm << " view " << view.nZoomWidth << " step " << i;
                ++i;
            }
        }
}

// Each fogged block is the fog picture stretched by a painter onto the block's
// own rectangle of a clear layer drawn over the map, zoomed or not, for the DM
// and the players, whatever size the blocks take in the view.
namespace {
void ExpectFogBlocksAsAPainterDrawsThem(Canvas& t) {
    for (int x = 0; x <= t.map.Width(); ++x)
        for (int y = 0; y <= t.map.Height(); ++y)
            t.map.SetFOW(x, y, (x * 7 + y * 3) % 5 < 2);
    CMSpriteCache sprites([&](const QString& folder, const QString& file) {
        return t.served.contains(file) ? t.served.value(file)
                                       : QImage(veld::ResolvePath(folder + file));
    });
    const struct {
        CMView view;
        QSize box;
    } views[] = {
        {CMView{}, kWorld},
        {CMView{15, 7, 400, 320}, kWorld},
        {CMView{33, 21, 250, 190}, QSize(500, 400)},
        {CMView{0, 0, 831, 665}, QSize(317, 251)},
    };
    for (const bool dm : {false, true}) {
        const Sprite& sprite =
            sprites.Get(kGraphics, dm ? kFogTransparentPicture : kFogSolidPicture);
        const QImage& block = dm ? sprite.mask : sprite.original;
        for (const auto& v : views) {
            t.view = v.view;
            const QImage shown = t.Draw(dm, v.box);
            QImage layer(v.box, QImage::Format_ARGB32_Premultiplied);
            layer.fill(Qt::transparent);
            QPainter painter(&layer);
            CMView at = t.view;
            const CMExtent extent{kWorld, v.box};
            const int size = clsCM_Map::FOWBlockSize();
            for (int x = 0; x < std::min(t.map.Width() + 1, t.map.GridColumns()); ++x)
                for (int y = 0; y < std::min(t.map.Height() + 1, t.map.GridRows()); ++y) {
                    if (t.map.FOW(x, y))
                        continue;
                    const QPoint a = WorldToMap(at, extent, {x * size, y * size});
                    const QPoint b = WorldToMap(at, extent, {(x + 1) * size, (y + 1) * size});
                    painter.drawImage(QRect(a, QSize(b.x() - a.x(), b.y() - a.y())), block);
                }
            painter.end();
            QImage expected(v.box, QImage::Format_RGB32);
            expected.fill(kTerrain);
            QPainter(&expected).drawImage(0, 0, layer);
            ASSERT_EQ(shown.size(), expected.size());
            EXPECT_EQ(Canvas::FirstDifference(shown, expected), QPoint(-1, -1))
                << dm << " view " << v.view.nZoomX << "," << v.view.nZoomWidth << " box "
                << v.box.width();
        }
    }
}

} // namespace

TEST_F(Canvas, EachFogBlockIsTheFogPictureStretchedOntoItsRectangle) {
    ExpectFogBlocksAsAPainterDrawsThem(*this);
}

// A fog picture with see-through and half see-through pixels (one that is not
// a plain bitmap) is blended over the map as the painter blends it.
TEST_F(Canvas, AFogPictureWithSeeThroughPixelsIsBlendedAsAPainterBlendsIt) {
    QImage fog(30, 30, QImage::Format_ARGB32);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            fog.setPixel(x, y, qRgba(40 + 7 * x, 200 - 5 * y, 90, (x * 37 + y * 11) % 256));
    served[kFogSolidPicture] = fog;
    ExpectFogBlocksAsAPainterDrawsThem(*this);
}

// The map after each of a run of zooms and pans is what a plain painter draws
// in the same order from the same pictures: the viewed part of the background
// stretched over the box, minion tokens, the fog blocks, player tokens, names.
// For the DM and the players, with status pictures, a dead token and tokens
// reaching past the box's edges.
TEST_F(Canvas, AfterEachZoomTheMapIsWhatAPlainPainterDraws) {
    map.SetMapBitMapName(QStringLiteral("Map_Dungeon.bmp"));
    characters["Q"] = {true, false, QStringLiteral("Quinn"), QStringLiteral("Mage.bmp")};
    characters["N"] = {true, true, QStringLiteral("Orc"), QString()};
    characters["E"] = {true, false, QStringLiteral("Edge"), QString()};
    map.Update("P", 60, 80, 30, 30);
    map.Update("M", 95, 95, 30, 30);
    map.Update("Q", 300, 220, 30, 30);
    map.Update("N", 330, 200, 40, 40);
    map.Update("E", 405, 310, 30, 30); // across the right and bottom of the zoomed views
    map.Find("P")->SetStatus(4);
    map.Find("M")->SetStatus(1);
    map.Find("Q")->SetStatus(9);
    map.Find("N")->SetStatus(7);
    for (int x = 0; x <= map.Width(); ++x)
        for (int y = 0; y <= map.Height(); ++y)
            map.SetFOW(x, y, (x + y) % 2 == 0);
    showNames = true;
    // A portrait with half see-through pixels is blended as the painter blends it.
    QImage mage =
        QImage(veld::ResolvePath(kPortraits + "Mage.bmp")).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < mage.height(); y += 2)
        for (int x = 0; x < mage.width(); ++x)
            mage.setPixel(x, y, (mage.pixel(x, y) & 0x00FFFFFF) | (((x * 9) % 256) << 24));
    served["Mage.bmp"] = mage;
    const auto load = [&](const QString& folder, const QString& file) {
        return served.contains(file) ? served.value(file)
                                     : QImage(veld::ResolvePath(folder + file));
    };
    CMSpriteCache sprites(load);
    QFont font;
    const QImage background = load(kMaps, "Map_Dungeon.bmp").convertToFormat(QImage::Format_RGB32);
    const auto plain = [&](bool dm, CMView at, QSize box) {
        const CMExtent extent{kWorld, box};
        const auto rect = [&](int x, int y, int w, int h) {
            const QPoint a = WorldToMap(at, extent, {x, y});
            const QPoint b = WorldToMap(at, extent, {x + w, y + h});
            return QRect(a, QSize(b.x() - a.x(), b.y() - a.y()));
        };
        QImage out(box, QImage::Format_RGB32);
        out.fill(Qt::black);
        QPainter painter(&out);
        painter.setFont(font);
        painter.drawImage(out.rect(), background,
                          QRect(at.nZoomX, at.nZoomY, at.nZoomWidth, at.nZoomHeight));
        const auto tokens = [&](bool minions) {
            for (const auto& [key, token] : map.Col()) {
                const TokenCharacter who = characters.value(token->GUID());
                if (who.isMinion != minions)
                    continue;
                const QRect r = rect(token->X(), token->Y(), token->Width(), token->Height());
                const auto draw = [&](const QRect& where, const QString& folder,
                                      const QString& file) {
                    painter.drawImage(where, sprites.Get(folder, file).picture);
                };
                const int status = token->Status();
                const auto round = [](double v) { return int(vb::BankersRound(v)); };
                const QRect twice(round(r.left() - r.width() / 2.0),
                                  round(r.top() - r.height() / 2.0), 2 * r.width(), 2 * r.height());
                if (StatusUnderToken(status))
                    draw(twice, kGraphics, StatusPicture(status));
                if (status == kStatusDead)
                    draw(r, kGraphics, kDeadPicture);
                else if (who.picture.isEmpty())
                    draw(r, kGraphics, kTokenNormalPicture);
                else
                    draw(r, kPortraits, who.picture);
                if (!StatusPicture(status).isEmpty() && !StatusUnderToken(status))
                    draw(twice, kGraphics, StatusPicture(status));
                if (status == kStatusDead)
                    continue;
                const QFontMetrics metrics(painter.font());
                const int width = std::max(1, metrics.horizontalAdvance(who.name));
                const int left = std::clamp(round(r.left() + r.width() / 2.0 - width / 2.0), 0,
                                            std::max(0, box.width() - width));
                // A name is written in black onto a clear picture of its size,
                // which is drawn under the token (the map's own way).
                QImage name(width, metrics.height(), QImage::Format_ARGB32_Premultiplied);
                name.fill(Qt::transparent);
                QPainter writing(&name);
                writing.setFont(font);
                writing.setPen(Qt::black);
                writing.drawText(0, metrics.ascent(), who.name);
                writing.end();
                painter.drawImage(left, r.bottom() + 1, name);
            }
        };
        tokens(true);
        QImage layer(box, QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        QPainter fog(&layer);
        const Sprite& sprite =
            sprites.Get(kGraphics, dm ? kFogTransparentPicture : kFogSolidPicture);
        const int size = clsCM_Map::FOWBlockSize();
        for (int x = 0; x < std::min(map.Width() + 1, map.GridColumns()); ++x)
            for (int y = 0; y < std::min(map.Height() + 1, map.GridRows()); ++y)
                if (!map.FOW(x, y))
                    fog.drawImage(rect(x * size, y * size, size, size),
                                  dm ? sprite.mask : sprite.original);
        fog.end();
        painter.drawImage(0, 0, layer);
        tokens(false);
        return out;
    };
    const struct {
        CMView view;
        QSize box;
    } steps[] = {
        {CMView{0, 0, 400, 320}, kWorld},  {CMView{10, 0, 400, 320}, kWorld},
        {CMView{15, 7, 400, 320}, kWorld}, {CMView{33, 21, 250, 190}, QSize(500, 400)},
        {CMView{0, 0, 831, 665}, kWorld},  {CMView{600, 500, 300, 250}, kWorld},
        {CMView{40, 60, 123, 97}, kWorld}, {CMView{0, 0, 831, 665}, QSize(317, 251)},
        {CMView{0, 0, 400, 320}, kWorld},
    };
    Draw(false); // loads the background, which resets the view
    for (const QFont& f : {QFont(), QFont(QStringLiteral("Liberation Serif"), 15, QFont::Bold)})
        for (const bool dm : {false, true})
            for (const auto& step : steps) {
                font = f;
                canvas.SetFont(f);
                view = step.view;
                const QImage shown = Draw(dm, step.box);
                const QImage expected = plain(dm, view, step.box);
                ASSERT_EQ(shown.size(), expected.size());
                EXPECT_EQ(FirstDifference(shown, expected), QPoint(-1, -1))
                    << dm << " view " << view.nZoomX << "," << view.nZoomY << " " << view.nZoomWidth
                    << "x" << view.nZoomHeight << " box " << step.box.width() << " "
                    << f.pointSize();
            }
}

TEST_F(Canvas, APlayerTokenIsDrawnAboveTheFogAMinionTokenUnderIt) {
    map.SetFOW(2, 3, false);
    map.SetFOW(5, 5, false);
    const QImage before = Draw(false);
    map.Update("P", 60, 90, 30, 30);
    map.Update("M", 150, 150, 30, 30);
    const QImage after = Draw(false);
    EXPECT_NE(Block(after, 60, 90), Block(before, 60, 90)) << "the player's token shows";
    EXPECT_EQ(Block(after, 150, 150), Block(before, 150, 150)) << "the minion's token is hidden";
    // The DM sees the minion through the fog's see-through cells.
    const QImage dmBefore = [&] {
        map.Remove("M");
        return Draw(true);
    }();
    map.Update("M", 150, 150, 30, 30);
    EXPECT_NE(Block(Draw(true), 150, 150), Block(dmBefore, 150, 150));
}

TEST_F(Canvas, ATokenOfAnUnknownCharacterIsNotDrawn) {
    const QImage before = Draw(false);
    map.Update("nobody", 60, 60, 30, 30);
    EXPECT_EQ(Draw(false), before);
}

TEST_F(Canvas, StatusLayersLieUnderOrOverTheTokenAtTwiceItsSize) {
    map.Update("P", 300, 300, 30, 30);
    const QImage normal = Draw(false);
    // Around the token, outside its own square, only a status picture can draw.
    const auto ring = [&](const QImage& img) {
        QList<QRgb> out;
        for (int y = 285; y < 345; ++y)
            for (int x = 285; x < 345; ++x)
                if (x < 300 || x >= 330 || y < 300 || y >= 330)
                    out << img.pixel(x, y);
        return out;
    };
    struct Case {
        int status;
        bool changesRing;
    } cases[] = {{1, true}, {4, true}, {6, true}, {9, false}, {0, false}};
    for (const Case& c : cases) {
        map.Find("P")->SetStatus(c.status);
        const QImage img = Draw(false);
        EXPECT_EQ(ring(img) != ring(normal), c.changesRing) << c.status;
    }
    // Dead: the dead picture in place of the token.
    map.Find("P")->SetStatus(9);
    EXPECT_NE(Block(Draw(false), 300, 300), Block(normal, 300, 300));
}

TEST_F(Canvas, NamesStandUnderTokensUnlessDead) {
    map.Update("P", 300, 300, 30, 30);
    const auto below = [&] {
        const QImage img = Draw(false);
        return Count(Block(img, 280, 331, 60).mid(0, 60 * 20), kTerrain);
    };
    const int without = below();
    showNames = true;
    EXPECT_LT(below(), without);
    map.Find("P")->SetStatus(9);
    EXPECT_EQ(below(), without);
}

// A token placed in the view's corner keeps its whole name inside the map
// box: the name shows as many pixels there as under a token in the middle.
TEST_F(Canvas, ANameNearTheEdgeStaysWholeInsideTheMapBox) {
    characters["B"] = {true, false, QStringLiteral("Brynhild the Valiant"), QString()};
    showNames = true;
    const auto namePixels = [&](int x, int y) {
        map.Update("B", x, y, 30, 30);
        const QImage img = Draw(false);
        int drawn = 0;
        for (int j = y + 30; j < y + 50; ++j)
            for (int i = 0; i < img.width(); ++i)
                drawn += (img.pixel(i, j) | 0xFF000000) != (kTerrain | 0xFF000000) ? 1 : 0;
        return drawn;
    };
    const int whole = namePixels(400, 300);
    ASSERT_GT(whole, 0);
    EXPECT_EQ(namePixels(15, 15), whole) << "at the left edge";
    EXPECT_EQ(namePixels(kWorld.width() - 45, 300), whole) << "at the right edge";
}

TEST_F(Canvas, ADraggedTokenIsNotDrawnAndTheMovementCirclesAre) {
    map.Update("P", 300, 300, 30, 30);
    const QImage normal = Draw(false);
    mouseState = kMouseDragging;
    selected = "P";
    const QImage dragging = Draw(false);
    const QRgb tokenBlue = qRgb(90, 120, 190); // the default token picture's body
    EXPECT_GT(Count(Block(normal, 300, 300), tokenBlue), 0);
    EXPECT_EQ(Count(Block(dragging, 300, 300), tokenBlue), 0);
    // The walking circle's outline, 100 world pixels right of the token's centre.
    int blue = 0;
    for (int x = 410; x <= 420; ++x)
        blue += (dragging.pixel(x, 315) | 0xFF000000) == qRgb(0, 0, 255);
    EXPECT_GE(blue, 1);
    EXPECT_NE(dragging, normal);
}

TEST_F(Canvas, ZoomingIntoARectangleAndOutAgainRestoresTheView) {
    map.SetFOW(1, 1, false);
    map.Update("P", 100, 100, 30, 30);
    const QImage whole = Draw(false, QSize(400, 320));
    const CMExtent extent = canvas.Extent();
    ApplyZoomRectangle(view, extent, GetNewZoomCoordinates(view, extent, 20, 20, 120, 100, false));
    const QImage zoomed = Draw(false, QSize(400, 320));
    EXPECT_NE(zoomed, whole);
    EXPECT_TRUE(canvas.OverviewOutlineRect().has_value());
    view = CMView{};
    EXPECT_EQ(Draw(false, QSize(400, 320)), whole);
    EXPECT_FALSE(canvas.OverviewOutlineRect().has_value());
}

TEST_F(Canvas, ANewBackgroundResetsTheViewAndTheSameOneReadsNoFile) {
    Draw(false);
    view = CMView{10, 10, 100, 100};
    Draw(false);
    EXPECT_EQ(view, (CMView{10, 10, 100, 100}));
    EXPECT_EQ(reads["Map_Green.bmp"], 1);
    map.SetMapBitMapName("Map_Dungeon.bmp");
    Draw(false);
    EXPECT_EQ(view, (CMView{0, 0, 831, 665}));
    EXPECT_EQ(reads["Map_Dungeon.bmp"], 1);
}

TEST_F(Canvas, TwoTokensWithOnePictureShareASlotAndRedrawsReadNoFiles) {
    map.Update("P", 60, 60, 30, 30);
    characters["Q"] = {true, false, QStringLiteral("Quinn"), QString()};
    map.Update("Q", 120, 60, 30, 30);
    Draw(false);
    const int loads = canvas.Sprites().Loads();
    EXPECT_EQ(loads, 2); // the token picture and the fog picture
    Draw(false);
    EXPECT_EQ(canvas.Sprites().Loads(), loads);
}

TEST(SpriteCache, AHeldPictureIsReusedBeforeAFreeOrOldSlotAndTheSeventeenthTakesTheOldest) {
    int loads = 0;
    CMSpriteCache cache([&](const QString&, const QString&) {
        ++loads;
        QImage image(2, 2, QImage::Format_RGB32);
        image.fill(Qt::red);
        return image;
    });
    for (int i = 0; i < 16; ++i)
        cache.Get("G/", QStringLiteral("P%1").arg(i));
    EXPECT_EQ(loads, 16);
    EXPECT_EQ(cache.m_nPicArrayAge(0), 15);
    // P5 lies after the oldest slot; it is still found where it is.
    cache.Get("G/", "P5");
    EXPECT_EQ(loads, 16);
    EXPECT_EQ(cache.m_sPicArrayFile(0), "G/P0");
    cache.Get("G/", "P16");
    EXPECT_EQ(loads, 17);
    EXPECT_EQ(cache.m_sPicArrayFile(0), "G/P16");
    EXPECT_EQ(cache.m_nPicArrayAge(0), 0);
    EXPECT_EQ(cache.m_nPicArrayAge(1), 15);
    std::vector<int> ages;
    for (int i = 0; i < 16; ++i)
        ages.push_back(cache.m_nPicArrayAge(i));
    std::sort(ages.begin(), ages.end());
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(ages[i], i);
}

TEST(SpriteCache, OnlyPureWhiteIsSeeThrough) {
    QImage image(3, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(255, 255, 255));
    image.setPixel(1, 0, qRgb(254, 255, 255));
    image.setPixel(2, 0, qRgb(0, 0, 0));
    const Sprite sprite = CMSpriteCache::Prepare(image);
    EXPECT_EQ(qAlpha(sprite.picture.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(sprite.picture.pixel(1, 0)), 255);
    EXPECT_EQ(qAlpha(sprite.picture.pixel(2, 0)), 255);
    EXPECT_EQ(qAlpha(sprite.mask.pixel(0, 0)), 0);
    EXPECT_EQ(sprite.mask.pixel(2, 0), qRgba(0, 0, 0, 255));
}
