#pragma once
// Where the table zoom window puts one row of a table: for each column its
// header as a label with the row's cell in a text box below it, the pairs
// stacked top-down and continued in a new column group once they pass 8000
// twips. Everything is in twips; the measures come from the window's font.

#include <QStringList>
#include <functional>
#include <vector>

namespace veld {

struct ZoomMeasures {
    std::function<double(const QString&)> textWidth;  // twips
    std::function<double(const QString&)> textHeight; // twips
    double labelHeight = 225;                         // every label keeps its template's height
    double boxExtraHeight = 0;                        // the box's frame and margins around its text
};

struct ZoomPair {
    double labelLeft = 0, labelTop = 0, labelWidth = 0, labelHeight = 0;
    double boxLeft = 0, boxTop = 0, boxWidth = 0, boxHeight = 0;
};

struct ZoomLayout {
    std::vector<ZoomPair> pairs;
    double width = 0;
    double height = 0;
};

// Lays out the pairs of headers[i] and cells[i] (the same length).
ZoomLayout LayOutZoomedRow(const QStringList& headers, const QStringList& cells,
                           const ZoomMeasures& measures);

} // namespace veld
