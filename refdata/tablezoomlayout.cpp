#include "refdata/tablezoomlayout.h"

#include "platform/basic.h"

#include <algorithm>

namespace veld {

namespace {
constexpr double kMargin = 210;   // left and top of the first pair
constexpr double kBoxIndent = 50; // a box stands this far right of its label
constexpr double kMinBoxWidth = 700;
constexpr double kMaxBoxWidth = 4000;
constexpr double kGroupBottom = 8000; // a pair past this starts a new group
constexpr double kGroupGap = 600;
constexpr double kEdge = 150;
constexpr double kGroupedHeight = 8850;
constexpr double kTemplateLabelTop = 0;

double Round(double twips) {
    return vb::BankersRound(twips);
}
} // namespace

ZoomLayout LayOutZoomedRow(const QStringList& headers, const QStringList& cells,
                           const ZoomMeasures& measures) {
    ZoomLayout layout;
    double left = kMargin;
    double top = kMargin;
    double groupWidth = 0;
    double lastGroupWidth = 0;
    const qsizetype count = std::min(headers.size(), cells.size());
    for (qsizetype c = 0; c < count; ++c) {
        ZoomPair pair;
        pair.labelTop = top;
        pair.labelLeft = left;
        pair.labelHeight = measures.labelHeight;
        pair.labelWidth = measures.textWidth(headers[c]);
        if (pair.labelWidth > groupWidth)
            groupWidth = Round(pair.labelWidth);
        pair.boxTop = top + pair.labelHeight;
        pair.boxLeft = left + kBoxIndent;
        double w = Round(measures.textWidth(cells[c] + QStringLiteral("       ")));
        // A long cell wraps in a box of the widest width, grown in height instead.
        pair.boxHeight =
            measures.textHeight(cells[c]) * (1 + w / kMaxBoxWidth) + measures.boxExtraHeight;
        w = std::clamp(w, kMinBoxWidth, kMaxBoxWidth);
        pair.boxWidth = w;
        if (w > groupWidth)
            groupWidth = w;
        top = Round(top + pair.labelHeight + pair.boxHeight);
        lastGroupWidth = groupWidth;
        layout.pairs.push_back(pair);
        if (top > kGroupBottom) {
            const ZoomPair& first = layout.pairs.front();
            top = Round(kMargin + first.labelHeight + first.boxHeight);
            left += groupWidth + kGroupGap;
            groupWidth = 0;
        }
    }
    if (layout.pairs.empty())
        return layout;
    const ZoomPair& last = layout.pairs.back();
    // The last pair's height counts twice, once in its bottom edge and once on
    // its own: the window keeps that room below it.
    layout.height = left == kMargin
                        ? top + last.labelHeight + last.boxHeight + kTemplateLabelTop + kEdge
                        : kGroupedHeight;
    layout.width = last.labelLeft + lastGroupWidth + kMargin + kEdge;
    return layout;
}

} // namespace veld
