/*
 * Keeps the whole text apart from the part QLabel draws, and works out that part again whenever
 * the text or the width changes.
 */
#include "platform/widgets/elidedlabel.h"

namespace veld {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
    // Ignored lets a layout set any width, whatever the size hint asks for.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::SetWholeText(const QString& text) {
    m_whole = text;
    showWhatFits();
}

QSize ElidedLabel::minimumSizeHint() const {
    return {0, QLabel::minimumSizeHint().height()};
}

QSize ElidedLabel::sizeHint() const {
    return {fontMetrics().horizontalAdvance(m_whole) + 2 * margin(), QLabel::sizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    showWhatFits();
}

void ElidedLabel::showWhatFits() {
    const QString shown =
        fontMetrics().elidedText(m_whole, Qt::ElideRight, contentsRect().width() - 2 * margin());
    // Setting only a changed text spares needless layout updates while resizing.
    if (text() != shown)
        setText(shown);
    setToolTip(shown == m_whole ? QString() : m_whole);
}

} // namespace veld
