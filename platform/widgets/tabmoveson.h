#pragma once
// A multi-line box in which Tab moves on to the next control, as in the
// window's other boxes, and Ctrl+Tab types a tab character. The watcher is a
// child of the box and ends with it.

#include <QObject>

class QTextEdit;

namespace veld {

class TabMovesOn : public QObject {
public:
    explicit TabMovesOn(QTextEdit* box);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTextEdit* m_box;
};

} // namespace veld
