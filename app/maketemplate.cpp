// Build tool: writes the player database template (Players/Template.mdb) into the
// program folder from the program's own schema code, so a fresh build can create
// accounts. An existing template is left as it is.
#include "core/playerdbschema.h"
#include "platform/errors.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: veld_make_template <path of Template.mdb>\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    if (QFileInfo::exists(path))
        return 0;
    try {
        PlayerDatabase::CreateNewDatabase(path);
    } catch (const veld::VeldError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.description()));
        return 1;
    }
    return 0;
}
