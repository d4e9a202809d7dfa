#pragma once
// The blink of a conversation window's icon while it is not in front: chat
// rooms and instant message windows blink alike, on a 500 ms timer of their own.

#include <QObject>
#include <QString>
#include <functional>

class QTimer;
class QWidget;

namespace veld {

inline const QString kProgramIcon = QStringLiteral("Veldmoran.ico");
inline const QString kBubbleIcon = QStringLiteral("BubbleI.ico");

// Sets the window's icon to that file of the Graphics folder (none when it is
// missing) and hands it to the window system at once.
void SetBlinkIcon(QWidget& window, const QString& fileName);

// The window's blink: Blinky starts it unless the window is in front, each tick
// swaps the program icon and the bubble, and the first tick that finds the
// window in front stops it and puts the program icon back.
class WindowBlink : public QObject {
    Q_OBJECT

public:
    // traceName names the window in the error trap ("frmChatRoom_3_0_0").
    WindowBlink(QWidget& window, QString traceName, std::function<bool()> isInFront);

    QTimer* Timer() const { return m_timer; }
    void Blinky();
    void UnBlinky();
    bool Blinking() const;
    // The icon file shown last ("" before the first blink).
    QString IconName() const { return m_sIcon; }

signals:
    void IconChanged(const QString& fileName);

private:
    void tick();
    void setIcon(const QString& fileName);

    QWidget& m_window;
    QString m_traceName;
    std::function<bool()> m_isInFront;
    QTimer* m_timer;
    int m_nBlinkPhase = 0;
    QString m_sIcon;
};

} // namespace veld
