#include "chat/ui/blinkicon.h"

#include "core/globals.h"
#include "platform/textfile.h"
#include "platform/trap.h"

#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QTimer>
#include <QWidget>

namespace veld {

void SetBlinkIcon(QWidget& window, const QString& fileName) {
    const QString path = ResolvePath(g_sGraphicsPath + fileName);
    window.setWindowIcon(QFile::exists(path) ? QIcon(path) : QIcon());
    // An idle program would otherwise keep the request unsent and the title
    // bar would not blink.
    QGuiApplication::sync();
}

WindowBlink::WindowBlink(QWidget& window, QString traceName, std::function<bool()> isInFront)
    : QObject(&window), m_window(window), m_traceName(std::move(traceName)),
      m_isInFront(std::move(isInFront)), m_timer(new QTimer(this)) {
    m_timer->setInterval(500);
    connect(m_timer, &QTimer::timeout, this, &WindowBlink::tick);
}

void WindowBlink::Blinky() {
    Trap(m_traceName + QStringLiteral(".Blinky"), [&] {
        // A blink already running goes on as it is: restarting it on every line
        // would keep a busy room's icon from ever showing the bubble.
        if (m_isInFront() || m_timer->isActive())
            return;
        m_nBlinkPhase = 0;
        m_timer->start(500);
    });
}

void WindowBlink::UnBlinky() {
    Trap(m_traceName + QStringLiteral(".UnBlinky"), [&] {
        m_timer->stop();
        setIcon(kProgramIcon);
    });
}

bool WindowBlink::Blinking() const {
    return m_timer->isActive();
}

void WindowBlink::tick() {
    Trap(m_traceName + QStringLiteral(".tmrTaskBar_Timer"), [&] {
        if (m_isInFront())
            UnBlinky();
        if (m_timer->isActive())
            setIcon(m_nBlinkPhase == 1 ? kBubbleIcon : kProgramIcon);
        m_nBlinkPhase = (m_nBlinkPhase + 1) % 2;
    });
}

void WindowBlink::setIcon(const QString& fileName) {
    // A missing file gives an empty icon; the blink goes on.
    SetBlinkIcon(m_window, fileName);
    m_sIcon = fileName;
    emit IconChanged(fileName);
}

} // namespace veld
