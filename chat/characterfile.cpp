// Where SAVECHARTOFILE and LOADCHARFROMFILE keep their files. A script names
// the file, and scripts come from other players' tables and item macros, so the
// name may point anywhere: only a bare name is taken, inside one folder kept
// for character files, and never the name of one of the program's own files.

#include "chat/scriptroom.h"

#include "platform/logs.h"
#include "platform/textfile.h"

#include <QDir>

namespace veld::chat {

namespace {

// The program's own files (the settings, logs, databases and data it writes);
// a character file never takes one of these names, whatever folder it is in.
bool IsProgramFileName(const QString& name) {
    static const QStringList kNames = {
        QStringLiteral("Veldmoran.INI"),       QStringLiteral("Error.OUT"),
        QStringLiteral("Veldmoran_Debug.Out"), QStringLiteral("TeskNetwork_Debug.out"),
        QStringLiteral("Replay.DAT"),          QStringLiteral("Emotes.ini"),
        QStringLiteral("Address.BOK"),         QStringLiteral("CMItems.ini"),
        QStringLiteral("VerChg.txt"),          QStringLiteral("Macros.DAT"),
        QStringLiteral("Template.mdb"),        QStringLiteral("veldmoran")};
    for (const QString& n : kNames)
        if (name.compare(n, Qt::CaseInsensitive) == 0)
            return true;
    const QString suffix = name.section(u'.', -1);
    return name.contains(u'.') &&
           (suffix.compare(QStringLiteral("PL2"), Qt::CaseInsensitive) == 0 ||
            suffix.compare(QStringLiteral("mdb"), Qt::CaseInsensitive) == 0);
}

} // namespace

QString CharacterFilePath(const QString& sFileName, QString* error) {
    const QString name = sFileName.trimmed();
    const auto refuse = [&](const QString& why) {
        if (error)
            *error = why;
        return QString();
    };
    if (name.isEmpty())
        return refuse(QStringLiteral("A character file needs a file name."));
    if (name != BareFileName(name) || name.contains(u'/') || name.contains(u'\\') ||
        name.contains(QStringLiteral("..")))
        return refuse(QStringLiteral("The character file name <") + sFileName +
                      QStringLiteral("> must be a bare file name, without folders or \"..\"."));
    if (IsProgramFileName(name))
        return refuse(QStringLiteral("The character file name <") + sFileName +
                      QStringLiteral("> is the name of one of the program's own files."));
    const QString folder = g_sAppPath + QStringLiteral("Characters/");
    QDir().mkpath(folder);
    return folder + name;
}

} // namespace veld::chat
