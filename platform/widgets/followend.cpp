#include "platform/widgets/followend.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

namespace veld {

EndFollower::EndFollower(QAbstractScrollArea& view)
    : QObject(&view), m_bar(view.verticalScrollBar()), m_atEnd(m_bar->value() >= m_bar->maximum()) {
    connect(m_bar, &QScrollBar::valueChanged, this,
            [this](int value) { m_atEnd = value >= m_bar->maximum(); });
    connect(m_bar, &QScrollBar::rangeChanged, this,
            [this](int, int maximum) { rangeChanged(maximum); });
}

void EndFollower::JumpToEnd() {
    m_atEnd = true;
    m_bar->setValue(m_bar->maximum());
}

// The range grows after the text went in (the layout may finish later): the
// view then moves to the new end when it was at the old one.
void EndFollower::rangeChanged(int maximum) {
    if (m_atEnd)
        m_bar->setValue(maximum);
    m_atEnd = m_bar->value() >= m_bar->maximum();
}

} // namespace veld
