// The view's repaint, which keeps drawings from one repaint to the next, gives
// the very pixels of a plain redraw that paints everything anew, also after a
// token moves, a picture or a label changes, a drawing changes and the view
// scrolls or zooms.
#include "battlemap/bmrender.h"
#include "battlemap/bmrules.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

using namespace veld::bm;

namespace {

// Both repaints use this view size in pixels. PlainRedraw's image and the test's view must match
// in size and format, since QImage's comparison takes pictures of different sizes as different.
constexpr int kW = 640;
constexpr int kH = 480;

// Fills the picture with 16-pixel squares. Since x and y are multiples of 16, (x + y) / 16 counts
// squares from the top left: at (0, 0) it is 0, giving b, and at (16, 0) it is 1, giving a. A 32
// by 32 picture thus has two squares of each colour.
QImage Checkers(int w, int h, QColor a, QColor b) {
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    for (int y = 0; y < h; y += 16)
        for (int x = 0; x < w; x += 16)
            p.fillRect(x, y, 16, 16, ((x + y) / 16) % 2 ? a : b);
    return image;
}

// Everything painted anew, drawing by drawing, token by token.
QImage PlainRedraw(const ViewScene& scene) {
    // QImage leaves its new pixels unset, so the background drawn below has to cover the whole
    // image before anything else is compared.
    QImage image(kW, kH, QImage::Format_RGB32);
    QPainter p(&image);
    const SizeF s = scene.view.ViewSize();
    const PointF o = scene.view.Origin();
    // Origin and view size are in twips, while drawImage wants the source in the background's own
    // pixels, hence the divisions. This comes before the painter is scaled because the target
    // rectangle is in pixels.
    p.drawImage(QRectF(0, 0, kW, kH), *scene.background,
                QRectF(o.x / kTwipsPerPixel, o.y / kTwipsPerPixel, s.w / kTwipsPerPixel,
                       s.h / kTwipsPerPixel));
    // From here on the painter takes twips, the unit of the token rectangles and of the drawings'
    // places in the view.
    p.scale(1 / kTwipsPerPixel, 1 / kTwipsPerPixel);
    QFont font = p.font();
    // The scale above would shrink the text by kTwipsPerPixel too, so the font grows by the same
    // factor and comes out at its usual size.
    font.setPointSizeF(font.pointSizeF() * kTwipsPerPixel);
    p.setFont(font);
    // Drawings go down in the collection's order, a later one covering an earlier one, and the
    // tokens follow on top. PaintView has to keep the same order to give equal pixels.
    for (const clsBMShapes::Shape& shape : scene.shapes->Col())
        PaintShape(p, *shape, scene.view, shape->m_sGUID == scene.blueShape);
    for (const PaintedToken& token : scene.tokens)
        PaintToken(p, token);
    return image;
}

// A scene with its background, drawings and tokens, shared by the steps of the repaint test. The
// scene points at the background and shapes members of this same object, so a Map must be passed
// by reference: the scene of a copy would still point into the first one.
struct Map {
    QImage background = Checkers(kW * 3, kH * 3, QColor(200, 190, 170), QColor(150, 140, 125));
    QImage picture = Checkers(32, 32, Qt::darkGreen, Qt::yellow);
    clsBMShapes shapes;
    ViewScene scene;

    Map() {
        ViewState& v = scene.view;
        v.viewW = kW * kTwipsPerPixel;
        v.viewH = kH * kTwipsPerPixel;
        v.worldW = background.width() * kTwipsPerPixel;
        v.worldH = background.height() * kTwipsPerPixel;
        v.slider = 15;
        // The ranges depend on the view, world and slider values set above, and hMax and vMax are
        // read right after, so this call has to stand between them.
        v.SetScrollRanges();
        v.hValue = v.hMax / 3;
        v.vValue = v.vMax / 3;
        // Drawings of every kind and width, some across the view's edges.
        const double worldPerView = v.ViewSize().w / v.viewW;
        // Sixty drawings cycle through types 0 to 6. The remainders scatter them without chance,
        // so each run sees the same map: number 1 lands at x = -1500 + 2311 + 0.37 = 811.37,
        // number 5 at -944.26, left of the view. The small fractions keep the edges off whole
        // twips.
        for (int i = 0; i < 60; ++i) {
            auto s = std::make_shared<clsBMShape>();
            s->m_nType = i % 7;
            const double x = -1500 + (i * 2311) % 11000 + (i % 3) * 0.37;
            const double y = -1200 + (i * 3517) % 8500 + (i % 5) * 0.21;
            const PointF corner = v.ScreenToWorld(x, y);
            // Only lines use this far end. The offsets shrink with i and turn negative, x from 26
            // on (2500 - 2522 = -22) and y from 22 on, so lines run in several directions.
            const PointF end = v.ScreenToWorld(x + 2500 - i * 97, y + 1800 - i * 83);
            s->m_nX1 = corner.x;
            s->m_nY1 = corner.y;
            // For a line X2 and Y2 are its other end, for the other types a width and a height. A
            // length has no origin to add, so it is only scaled by worldPerView instead of going
            // through ScreenToWorld.
            s->m_nX2 = s->m_nType == kLine ? end.x : (900 + (i * 131) % 3000) * worldPerView;
            s->m_nY2 = s->m_nType == kLine ? end.y : (700 + (i * 173) % 2500) * worldPerView;
            s->m_nBorderColor = 0x102030 * (i % 4);
            s->m_nFillColor = 0x404000 + i * 0x000305;
            s->m_nWidth = 1 + i % 8;
            shapes.Add(s);
        }
        scene.background = &background;
        scene.shapes = &shapes;
        // Twelve tokens in three rows, at y 2000, 3600 and 5200, sharing one picture. Changing one
        // token's picture later replaces that token's QImage and leaves the others as they are.
        for (int i = 0; i < 12; ++i)
            scene.tokens << PaintedToken{QRectF(1500 + i * 700, 2000 + (i % 3) * 1600, 480, 480),
                                         picture, QStringLiteral("Token %1 7/12").arg(i), true};
    }
};

// Every pixel of a picture differs from its neighbours, so a stretch that took
// a neighbour anywhere would show it.
QImage Noise(int w, int h, quint32 seed) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The unsigned product wraps at 32 bits by definition, so a seed gives the same
            // picture on each run. The colour comes from the upper 24 bits, because the lowest
            // bits of such a generator repeat after very few steps.
            seed = seed * 1664525u + 1013904223u;
            image.setPixel(x, y, 0xFF000000u | (seed >> 8));
        }
    return image;
}

// StretchPicture must match QPainter::drawImage to the pixel, rounding at fractional edges
// included. Eleven cases at eight zoom steps give 88 comparisons.
TEST(BattleMapRepaint, APictureStretchesToThePixelsThePainterGives) {
    const QImage picture = Noise(317, 251, 7);
    const struct {
        QSize target;
        QRectF source;
    } cases[] = {
        {{640, 480}, {0, 0, 317, 251}},
        {{640, 480}, {10.25, 3.7, 120.5, 90.3}},   // zoomed in, fractional edges
        {{640, 480}, {100.4, 80.9, 216.6, 170.1}}, // reaching the picture's corner
        {{640, 480}, {200.1, 150.2, 300, 200}},    // beyond the picture: the target shrinks
        {{640, 480}, {-20.5, -10.25, 150, 120}},   // before it
        {{200, 150}, {0.3, 0.6, 317, 251}},        // zoomed out
        {{200, 150}, {5, 5, 0.5, 0.5}},            // within one pixel
        {{317, 251}, {0, 0, 317, 251}},            // no stretch at all
        {{1600, 1200}, {33.333, 66.667, 101.01, 75.757}},
        {{1601, 1199}, {1.5, 2.5, 313.5, 247.5}},
        {{64, 48}, {300, 240, 40, 30}},
    };
    for (const auto& c : cases)
        for (int zoom = 0; zoom < 8; ++zoom) {
            // Step 0 takes the case as written; later steps shift and widen the source, so edges
            // cross pixel borders and leave the picture. The half-pixel source at x = 5 becomes
            // 0.885 wide at 7.59 in step 7 and ends at 8.475, now touching two pixels.
            const QRectF source(c.source.x() + zoom * 0.37, c.source.y() + zoom * 0.29,
                                c.source.width() * (1 + zoom * 0.11),
                                c.source.height() * (1 + zoom * 0.07));
            // What lies in the target before shows where neither draws.
            QImage painted = Noise(c.target.width(), c.target.height(), 99);
            // The copy has to be taken before the painter draws, so both targets start from the
            // same noise. QImage copies on write, so painting one leaves the other alone.
            QImage stretched = painted;
            QPainter p(&painted);
            p.drawImage(QRectF(QPointF(0, 0), QSizeF(c.target)), picture, source);
            // Ending the painter completes its drawing before the two images are compared.
            p.end();
            StretchPicture(stretched, picture, source);
            ASSERT_EQ(stretched, painted)
                << c.target.width() << "x" << c.target.height() << " from " << source.x() << ","
                << source.y() << " " << source.width() << "x" << source.height();
        }
}

// One map and one view image go through all the steps, and each change stays in place for the
// steps after it. A kept drawing that is not renewed shows up as a difference from PlainRedraw at
// the step that caused it.
TEST(BattleMapRepaint, KeptDrawingsGiveThePixelsOfAPlainRedrawThroughEveryChange) {
    Map map;
    // The order matters. Steps that pick a drawing by a high index come before the removal of
    // number 2, which moves later drawings down by one. High indexes are also painted late, so few
    // other drawings can hide their change.
    const struct {
        const char* step;
        std::function<void(Map&)> change;
    } steps[] = {
        {"first repaint", [](Map&) {}},
        {"the same again", [](Map&) {}},
        {"a drawing blinks blue", [](Map& m) { m.scene.blueShape = m.shapes.Col()[59]->m_sGUID; }},
        {"the blink ends", [](Map& m) { m.scene.blueShape.clear(); }},
        {"a token moves", [](Map& m) { m.scene.tokens[3].rect.translate(915, -430); }},
        {"a token's picture changes",
         [](Map& m) { m.scene.tokens[5].picture = Checkers(32, 32, Qt::red, Qt::blue); }},
        {"a label changes", [](Map& m) { m.scene.tokens[7].label = QStringLiteral("Ogre 1/30"); }},
        {"a drawing moves", [](Map& m) { m.shapes.Col()[54]->m_nX1 += 1234.5; }},
        {"a drawing is recoloured", [](Map& m) { m.shapes.Col()[57]->m_nFillColor = 0x00FF00; }},
        {"a drawing's border widens", [](Map& m) { m.shapes.Col()[56]->m_nWidth = 12; }},
        {"a line turns", [](Map& m) { m.shapes.Col()[55]->m_nY2 += 700; }},
        {"a drawing from a broken record",
         [](Map& m) {
             // A NaN corner and an extent of 1e300 fit no pixel coordinate. They stay in the map,
             // so the scrolling and zooming steps also run with them.
             m.shapes.Col()[53]->m_nX1 = std::numeric_limits<double>::quiet_NaN();
             m.shapes.Col()[52]->m_nY2 = 1e300;
         }},
        {"a drawing is removed", [](Map& m) { m.shapes.Remove(m.shapes.Col()[2]->m_sGUID); }},
        {"the view scrolls",
         [](Map& m) {
             m.scene.view.hValue = m.scene.view.hMax / 2;
             m.scene.view.vValue = m.scene.view.vMax / 5;
         }},
        {"the same again", [](Map&) {}},
        {"the view zooms",
         [](Map& m) {
             m.scene.view.slider = 11;
             m.scene.view.SetScrollRanges();
         }},
        {"the same again", [](Map&) {}},
        {"and again", [](Map&) {}},
        {"the view zooms in close (most drawings outside it)",
         [](Map& m) {
             m.scene.view.slider = 34;
             m.scene.view.SetScrollRanges();
             // The value is taken from the new hMax, so it must follow SetScrollRanges; a third of
             // the old range would be another place.
             m.scene.view.hValue = m.scene.view.hMax / 3;
         }},
        {"the view zooms out",
         [](Map& m) {
             m.scene.view.slider = 4;
             m.scene.view.SetScrollRanges();
         }},
    };
    QImage view(kW, kH, QImage::Format_RGB32);
    QImage before;
    for (const auto& step : steps) {
        step.change(map);
        PaintView(view, map.scene);
        // The plain picture is made after the same change and from the same scene, so the only
        // difference left is how PaintView got its pixels.
        const QImage plain = PlainRedraw(map.scene);
        ASSERT_EQ(view, plain) << step.step;
        // Every change shows, so a repaint that kept it stale would differ.
        if (!before.isNull() && std::string(step.step) != "the same again" &&
            std::string(step.step) != "and again")
            EXPECT_NE(plain, before) << step.step;
        // Keeping the plain picture lets the check above compare two full redraws, which tells
        // whether the step changed anything at all. A new step without a visible change must use
        // one of the two names left out there. The null image exempts the first step.
        before = plain;
    }
    // The drawings did show: without them the view differs.
    clsBMShapes none;
    // The copied scene gets its own shapes pointer, so the map keeps its drawings while the redraw
    // below shows background and tokens alone.
    ViewScene bare = map.scene;
    bare.shapes = &none;
    EXPECT_NE(view, PlainRedraw(bare));
}

} // namespace

// Waiting tokens side by side share the frame's designed width: a label too
// wide for its half takes up to three lines there, broken between words,
// rather than showing a few letters; only a longer one is cut short.
TEST(BattleMapWaitingLabels, ALabelTooWideForItsHalfTakesMoreLines) {
    QFont font(QStringLiteral("MS Sans Serif"));
    // Token rectangles and label spans are in twips, so the metrics taken from this enlarged font
    // are in twips as well and can be compared with them directly.
    font.setPointSizeF(7 * kTwipsPerPixel); // the waiting frame's, sized in twips
    const QFontMetricsF metrics(font);
    // In a frame 1380 wide the halves are 0 to 675 and 705 to 1380, with a gap of 30 between
    // neighbouring labels.
    const TwipSpan left = WaitingLabelSpan(1380, 0, 2);
    const TwipSpan right = WaitingLabelSpan(1380, 1, 2);
    const struct {
        const char* name;
        bool whole;
    } cases[] = {{"NoName", true},
                 {"Bear (Black)", true},
                 {"Noor the Wise", true},
                 {"Bartholomew Ironfist of the Northern Marches and the Southern Isles", false}};
    for (const auto& c : cases)
        for (const TwipSpan& span : {left, right}) {
            const QString name = QString::fromLatin1(c.name);
            SCOPED_TRACE(c.name);
            PaintedToken token;
            // The first two waiting places, 177 and 767. Only the left half starts at 0, so
            // span.left tells which one belongs to the span.
            token.rect = QRectF(span.left == 0 ? 177 : 767, 522, 436, 436);
            token.label = name;
            token.labelLeft = span.left;
            token.labelRight = span.right;
            const TokenLabelBox box = LabelBox(token, font);
            const QStringList lines = box.text.split(u'\n');
            EXPECT_LE(lines.size(), kLabelLines);
            EXPECT_GE(box.rect.left(), span.left);
            EXPECT_LE(box.rect.right(), span.right);
            // The box stands on the token's top edge, so extra lines grow upwards and do not cover
            // the token.
            EXPECT_DOUBLE_EQ(box.rect.bottom(), token.rect.top());
            EXPECT_GE(box.rect.height(), lines.size() * metrics.height());
            for (const QString& line : lines)
                EXPECT_LE(metrics.horizontalAdvance(line), box.rect.width()) << line.toStdString();
            if (c.whole) {
                // A line break takes the place of a space, so both are removed before comparing:
                // "Bear (Black)" and "Bear\n(Black)" both become "Bear(Black)". What remains shows
                // that no letter was lost.
                EXPECT_EQ(QString(box.text).remove(u'\n').remove(u' '), QString(name).remove(u' '));
                EXPECT_FALSE(box.text.contains(QChar(0x2026)));
            } else {
                // A label may be cut with an ellipsis (0x2026) only after all the allowed lines
                // are in use.
                EXPECT_EQ(lines.size(), kLabelLines);
                EXPECT_TRUE(box.text.endsWith(QChar(0x2026)));
            }
            // Lines break between words, each starting one.
            for (const QString& line : lines)
                EXPECT_TRUE(name.startsWith(line.chopped(line.endsWith(QChar(0x2026)))) ||
                            name.contains(u' ' + QString(line).remove(QChar(0x2026))))
                    << line.toStdString();
        }
}
