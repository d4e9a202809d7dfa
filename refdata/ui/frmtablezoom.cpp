/*
 * Shows one table row in a window of its own, a header label over a text box for each column. The
 * constructor makes a hidden template pair and enters the window in the registry. LoadRecord then
 * measures the row's texts in the template box's font, has LayOutZoomedRow place the pairs, and
 * creates the visible controls from that layout. Measures and layout are in twips; Pixels and
 * PixelRect convert them at the last moment.
 */
#include "refdata/ui/frmtablezoom.h"

#include "platform/colors.h"
#include "platform/errors.h"
#include "platform/trap.h"
#include "platform/windowregistry.h"
#include "refdata/clstable.h"
#include "refdata/tablezoomlayout.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <cmath>

namespace {

const QString kFrmTableZoom = QStringLiteral("frmTableZoom");

// Rounds up, so a control is not a fraction of a pixel too small for its text.
int Pixels(double twips) {
    return static_cast<int>(std::ceil(twips / veld::kTwipsPerPixel));
}

// Positions round to the nearest pixel but sizes round up, so neighbours can overlap slightly
// while text still fits.
QRect PixelRect(double left, double top, double width, double height) {
    return {static_cast<int>(std::lround(left / veld::kTwipsPerPixel)),
            static_cast<int>(std::lround(top / veld::kTwipsPerPixel)), Pixels(width),
            Pixels(height)};
}

} // namespace

frmTableZoom::frmTableZoom(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(kFrmTableZoom);
    setWindowTitle(QStringLiteral("Form1"));
    // The window deletes itself when closed, so it has to be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(Pixels(4755), Pixels(3195));
    auto* label = new QLabel(QStringLiteral("Cols"), this);
    label->setGeometry(PixelRect(0, 0, 855, 225));
    label->hide();
    auto* box = new QPlainTextEdit(this);
    box->setGeometry(PixelRect(420, -105, 1065, 330));
    box->hide();
    // The templates take index 0, which makes index c the pair of table column c. LoadRecord
    // appends, so this holds for one call per window.
    lblCol << label;
    txtCol << box;
    veld::WindowRegistry::Instance().Add(this);
}

void frmTableZoom::LoadRecord(const clsTable* oTable, int nRow) {
    const bool ok = veld::Trap(QStringLiteral("frmTableZoom.LoadRecord"), [&] {
        // Thrown inside the trap, so a null table ends like any other failed layout.
        if (!oTable)
            throw veld::VeldError(91,
                                  QStringLiteral("Object variable or With block variable not set"));
        // Every width and height is measured in the font of the template box.
        setFont(txtCol.front()->font());
        const QFontMetricsF metrics(font());
        const QPlainTextEdit& templateBox = *txtCol.front();
        // Border and document margin count twice, for the two opposite sides; still in pixels
        // here.
        const double frame =
            2.0 * templateBox.frameWidth() + 2.0 * templateBox.document()->documentMargin();
        veld::ZoomMeasures measures;
        // The empty rectangle sets no wrapping width, so a text is as wide as its longest line.
        // These lambdas hold references to locals and must not outlive this block.
        measures.textWidth = [&](const QString& text) {
            return metrics.boundingRect(QRectF(), Qt::AlignLeft, text).width() *
                   veld::kTwipsPerPixel;
        };
        measures.textHeight = [&](const QString& text) {
            return metrics.boundingRect(QRectF(), Qt::AlignLeft, text).height() *
                   veld::kTwipsPerPixel;
        };
        // The label's template height, or the font's line when that is taller.
        measures.labelHeight = std::max(225.0, std::ceil(metrics.height()) * veld::kTwipsPerPixel);
        measures.boxExtraHeight = frame * veld::kTwipsPerPixel;

        QStringList headers;
        QStringList cells;
        const int cols = oTable->Cols();
        for (int c = 1; c <= cols; ++c) {
            // Data takes the column first; its row 1 holds the headers.
            headers << oTable->Data(c, 1);
            cells << oTable->Data(c, nRow);
        }
        const veld::ZoomLayout layout = veld::LayOutZoomedRow(headers, cells, measures);
        for (size_t i = 0; i < layout.pairs.size(); ++i) {
            const veld::ZoomPair& pair = layout.pairs[i];
            // The pairs count from 0 like headers and cells, so pair 0 is table column 1.
            const auto c = static_cast<qsizetype>(i);
            auto* label = new QLabel(headers[c], this);
            label->setObjectName(QStringLiteral("lblCol"));
            label->setGeometry(
                PixelRect(pair.labelLeft, pair.labelTop, pair.labelWidth, pair.labelHeight));
            auto* box = new QPlainTextEdit(this);
            box->setObjectName(QStringLiteral("txtCol"));
            box->setPlainText(cells[c]);
            box->setGeometry(PixelRect(pair.boxLeft, pair.boxTop, pair.boxWidth, pair.boxHeight));
            lblCol << label;
            txtCol << box;
            label->show();
            box->show();
        }
        resize(Pixels(layout.width), Pixels(layout.height));
        setWindowTitle(oTable->Data(1, nRow));
        show();
    });
    // Queued on the event loop, so the window still exists when LoadRecord returns to its caller.
    if (!ok)
        QTimer::singleShot(0, this, &QWidget::close);
}
