#include "platform/writefailure.h"

#include "platform/dialogs.h"
#include "platform/logs.h"
#include "platform/wholefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QThread>
#include <mutex>

namespace veld {
namespace {

// What was told, kept for the whole life of the process: log lines are
// written from other threads up to its very end, after the globals of this
// file would have been destroyed.
struct Said {
    std::mutex mutex;
    QSet<QString> keys; // "kind|absolute path" of failures told and not yet over
};
Said& said() {
    static Said* const told = new Said;
    return *told;
}

QString key(const QString& path, WriteKind kind) {
    return QString::number(static_cast<int>(kind)) + u'|' + QFileInfo(path).absoluteFilePath();
}

// A failure to write the error log itself gets a box only: another line
// there would fail the same way.
bool isErrorLog(const QString& path) {
    return QFileInfo(path).fileName().compare(kErrorLogName, Qt::CaseInsensitive) == 0;
}

} // namespace

void SayWriteFailed(const QString& path, const QString& reason, WriteKind kind) {
    if (kind != WriteKind::Save) {
        std::lock_guard lock(said().mutex);
        if (said().keys.contains(key(path, kind)))
            return;
        said().keys.insert(key(path, kind));
    }
    const QString what = QStringLiteral("The file ") + QDir::toNativeSeparators(path) +
                         QStringLiteral(" could not be written: ") + reason;
    if (!isErrorLog(path))
        GlobalFunctions::WriteErrorOut(what);
    const auto box = [what] { Dialogs().MsgBox(what, vbExclamation, QStringLiteral("Veldmoran")); };
    // Boxes belong to the window thread; a write failing on another thread
    // (a log line written there) has its box come up there in turn.
    QCoreApplication* const app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        box();
    else
        QMetaObject::invokeMethod(app, box, Qt::QueuedConnection);
}

bool SaveFileWhole(const QString& path, QByteArrayView bytes, WriteKind kind, QString* why) {
    QString reason;
    if (ReplaceFileWhole(path, bytes, &reason)) {
        NoteWriteWorked(path, kind);
        return true;
    }
    SayWriteFailed(path, reason, kind);
    if (why)
        *why = reason;
    return false;
}

void NoteWriteWorked(const QString& path, WriteKind kind) {
    if (kind == WriteKind::Save)
        return;
    std::lock_guard lock(said().mutex);
    if (!said().keys.isEmpty())
        said().keys.remove(key(path, kind));
}

void ForgetWriteFailuresForTests() {
    std::lock_guard lock(said().mutex);
    said().keys.clear();
}

} // namespace veld
