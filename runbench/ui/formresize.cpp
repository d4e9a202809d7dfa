/*
 * Scales a form's controls with it, by filtering the form's resize events and reapplying the
 * recorded design geometry.
 */
#include "runbench/ui/formresize.h"

#include <QEvent>
#include <QWidget>
#include <cmath>

namespace runbench {

FormResize::FormResize(QWidget* form) : QObject(form), m_form(form), m_designSize(form->size()) {
    // The search includes nested controls; their geometry is relative to their parent, so the same
    // factors fit them.
    for (QWidget* child : form->findChildren<QWidget*>())
        m_design.insert(child, child->geometry());
    form->installEventFilter(this);
}

bool FormResize::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_form && event->type() == QEvent::Resize)
        Apply();
    return QObject::eventFilter(watched, event);
}

void FormResize::Apply() {
    // An empty design size would mean dividing by zero below.
    if (m_designSize.isEmpty())
        return;
    // Scaling starts from the design each time, so rounding errors do not add up. From 200 to 300
    // wide, x = 10 becomes 15.
    const double sx = double(m_form->width()) / m_designSize.width();
    const double sy = double(m_form->height()) / m_designSize.height();
    for (auto it = m_design.cbegin(); it != m_design.cend(); ++it) {
        const QRect& r = it.value();
        it.key()->setGeometry(int(std::lround(r.x() * sx)), int(std::lround(r.y() * sy)),
                              int(std::lround(r.width() * sx)), int(std::lround(r.height() * sy)));
    }
}

} // namespace runbench
