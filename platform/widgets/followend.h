#pragma once
// Keeps a scrolling view at the end of its contents while the reader is there:
// whatever is appended, and however late the view's layout grows, the newest
// line stays in sight. A reader who scrolled up to read is left where he is
// until he comes back to the end.

#include <QObject>

class QAbstractScrollArea;
class QScrollBar;

namespace veld {

class EndFollower : public QObject {
public:
    // Follows the view's end from now on; the view owns it.
    explicit EndFollower(QAbstractScrollArea& view);
    // Moves the view to its end now and follows it from there.
    void JumpToEnd();

private:
    void rangeChanged(int maximum);

    QScrollBar* m_bar;
    bool m_atEnd;
};

} // namespace veld
