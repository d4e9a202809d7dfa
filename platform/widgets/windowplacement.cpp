#include "platform/widgets/windowplacement.h"

#include "platform/widgets/screenfit.h"
#include "platform/widgets/titlebar.h"
#include "platform/windowregistry.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace veld {
namespace {

// The title bar's height, about: bold text and a margin.
int TitleBarHeight() {
    QFont font = QApplication::font();
    font.setBold(true);
    return QFontMetrics(font).height() + 8;
}

// The frame a window manager puts around a window: a title bar above, thin
// borders elsewhere. Before a window is mapped its frame is not known yet.
QMargins EstimatedFrame(const QWidget* window) {
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    if (frame != inner)
        return {inner.left() - frame.left(), inner.top() - frame.top(),
                frame.right() - inner.right(), frame.bottom() - inner.bottom()};
    return {4, TitleBarHeight(), 4, 4};
}

bool IsPlaced(const QWidget* window) {
    if (!window->isWindow())
        return false;
    switch (window->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Tool:
        return true;
    default:
        return false;
    }
}

// A window the user answers before anything else.
bool MustBeAnswered(const QWidget* window) {
    return window->windowModality() != Qt::NonModal;
}

void CentreIn(QWidget* window, const QRect& area) {
    const QMargins frame = EstimatedFrame(window);
    const QSize outer = window->size().grownBy(frame);
    window->move(area.center() - QPoint(outer.width() / 2, outer.height() / 2));
}

// Set while a shown window's real frame is not known yet: the window manager
// tells it once the window is mapped, and the window is placed again with it.
const char* const kAwaitingFrame = "veldAwaitingFrame";

class Placement : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Show && type != QEvent::Move && type != QEvent::Resize) ||
            !watched->isWidgetType())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!IsPlaced(window))
            return false;
        if (type == QEvent::Show)
            Shown(window);
        else if (window->isVisible())
            Changed(window);
        return false;
    }

private:
    static void Shown(QWidget* window) {
        Place(window);
        window->setProperty(kAwaitingFrame, true);
        // A box sizes itself while it shows: placed again once it stands.
        QTimer::singleShot(0, window, [window] {
            if (!window->isVisible())
                return;
            Place(window);
            if (MustBeAnswered(window) || qobject_cast<QDialog*>(window)) {
                window->raise();
                window->activateWindow();
            }
        });
    }

    // A window that grew past the screen (its contents filled in, a frame
    // showed), or whose real frame the window manager has just told, is made
    // to fit again. A window the user moves is left where he puts it.
    static void Changed(QWidget* window) {
        const bool framed = window->frameGeometry() != window->geometry();
        const bool firstFrame = framed && window->property(kAwaitingFrame).toBool();
        if (firstFrame)
            window->setProperty(kAwaitingFrame, false);
        const QRect area = ProgramScreenArea();
        if (area.isEmpty())
            return;
        const QSize outer = window->size().grownBy(EstimatedFrame(window));
        const bool tooLarge = outer.width() > area.width() || outer.height() > area.height();
        if (!firstFrame && !tooLarge)
            return;
        FitToArea(window, area, EstimatedFrame(window));
        KeepOnScreen(window, area);
    }

    static void Place(QWidget* window) {
        if (auto* box = qobject_cast<QMessageBox*>(window))
            WidenBoxForTitle(*box);
        FitTitle(window);
        const QRect area = ProgramScreenArea();
        FitToArea(window, area, EstimatedFrame(window));
        if (MustBeAnswered(window))
            CentreIn(window, area);
        // A window never moved is placed by the window manager, on the screen.
        if (window->testAttribute(Qt::WA_Moved) || MustBeAnswered(window))
            KeepOnScreen(window, area);
    }
};

} // namespace

QRect ProgramScreenArea() {
    const auto* main =
        qobject_cast<const QWidget*>(WindowRegistry::Instance().Find(QStringLiteral("frmMain")));
    const QScreen* screen = main && main->isVisible() ? main->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void KeepOnScreen(QWidget* window, const QRect& area) {
    if (area.isEmpty())
        return;
    const QMargins frame = EstimatedFrame(window);
    const QRect outer = QRect(window->pos(), window->size().grownBy(frame));
    QPoint to = outer.topLeft();
    to.setX(std::max(area.left(), std::min(to.x(), area.right() + 1 - outer.width())));
    to.setY(std::max(area.top(), std::min(to.y(), area.bottom() + 1 - outer.height())));
    if (to != outer.topLeft())
        window->move(to);
}

void FitTitle(QWidget* window) {
    const int needs = TitleBarWidth(window->windowTitle());
    if (window->width() >= needs)
        return;
    // A window of fixed width (a message box) stays fixed, at the wider width.
    const bool fixed = window->minimumWidth() == window->maximumWidth();
    window->setMaximumWidth(std::max(needs, window->maximumWidth()));
    if (fixed)
        window->setMinimumWidth(needs);
    window->resize(needs, window->height());
}

void InstallWindowPlacement(QApplication& app) {
    app.installEventFilter(new Placement(&app));
}

} // namespace veld
