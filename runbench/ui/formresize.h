#pragma once
// Lays a window's controls out when it is resized: every control keeps the place
// and size it had at design, scaled by how much the window grew or shrank.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>

class QWidget;

namespace runbench {

class FormResize : public QObject {
    Q_OBJECT
public:
    // Records the design geometry of every control of `form` (call once it is built).
    explicit FormResize(QWidget* form);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Apply();

    QWidget* m_form;
    QSize m_designSize;
    QHash<QWidget*, QRect> m_design;
};

} // namespace runbench
