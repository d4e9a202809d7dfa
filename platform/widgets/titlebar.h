#pragma once
// How wide a window must be for its whole title in the window manager's title
// bar. Header-only, so that Runbench, which links nothing of the program but the
// interpreter, sizes its boxes the same way.

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QString>

namespace veld {

// The title in a bold face of the application font, with a fifth more for the
// window manager's own face (Openbox draws "Runbench" about a tenth wider than
// its bold advance here), beside the window's icon and its three buttons, each
// about as wide as the bar is high, with padding between them and a margin on
// both sides of the text.
inline int TitleBarWidth(const QString& title) {
    if (title.isEmpty())
        return 0;
    QFont font = QApplication::font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int bar = metrics.height() + 8;
    return metrics.horizontalAdvance(title) * 6 / 5 + 4 * bar + 24;
}

// A message box fixes its own size from its layout as it shows: a spacer as wide
// as the title needs, added before it shows, widens it. Adds it once.
inline void WidenBoxForTitle(QMessageBox& box) {
    static const char* const kWidened = "veldTitleSpacer";
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid || box.property(kWidened).toBool())
        return;
    box.setProperty(kWidened, true);
    const QMargins margins = grid->contentsMargins();
    const int width = TitleBarWidth(box.windowTitle()) - margins.left() - margins.right();
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

} // namespace veld
