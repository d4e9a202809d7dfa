#include "chat/ui/blinkicon.h"

#include "core/globals.h"
#include "platform/textfile.h"

#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QWidget>

namespace veld {

void SetBlinkIcon(QWidget& window, const QString& fileName) {
    const QString path = ResolvePath(g_sGraphicsPath + fileName);
    window.setWindowIcon(QFile::exists(path) ? QIcon(path) : QIcon());
    // An idle program would otherwise keep the request unsent and the title
    // bar would not blink.
    QGuiApplication::sync();
}

} // namespace veld
