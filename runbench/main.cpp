// Runbench: the script interpreter's test bench.
#include "runbench/ui/frmmain.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Runbench"));
    frmMain window;
    window.show();
    return QApplication::exec();
}
