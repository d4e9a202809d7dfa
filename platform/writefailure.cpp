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

std::mutex g_mutex;
QSet<QString> g_said; // "kind|absolute path" of failures told and not yet over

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
        std::lock_guard lock(g_mutex);
        if (g_said.contains(key(path, kind)))
            return;
        g_said.insert(key(path, kind));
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
    std::lock_guard lock(g_mutex);
    if (!g_said.isEmpty())
        g_said.remove(key(path, kind));
}

void ForgetWriteFailuresForTests() {
    std::lock_guard lock(g_mutex);
    g_said.clear();
}

} // namespace veld
