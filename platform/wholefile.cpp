#include "platform/wholefile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <mutex>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace veld {
namespace {

std::mutex g_hookMutex;
ReplaceFaultHook g_hook;

ReplaceFault FaultAt(ReplaceStage stage) {
    std::lock_guard lock(g_hookMutex);
    return g_hook ? g_hook(stage) : ReplaceFault::None;
}

// The folder's entry for the renamed file reaches the disk too, so that after
// a power cut the name does not point back at the old file.
void SyncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

bool ReplaceFileWhole(const QString& path, QByteArrayView bytes, QString* why) {
    const auto failed = [why](const QString& what, int error) {
        if (why)
            *why = what + QStringLiteral(": ") +
                   (error ? QString::fromLocal8Bit(std::strerror(error))
                          : QStringLiteral("stopped for a test"));
        return false;
    };
    const QFileInfo info(path);
    QTemporaryFile temp(info.absoluteFilePath() + QStringLiteral(".XXXXXX"));
    if (!temp.open())
        return failed(QStringLiteral("cannot create a file in ") + info.absolutePath(), errno);
    // The new file gets the old one's permissions (a new one the usual ones,
    // not the temporary file's owner-only ones).
    temp.setPermissions(info.exists() ? info.permissions()
                                      : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // Whether a test cuts the replacement short at this stage; a stop leaves
    // what is there as a dead program would.
    const auto cut = [&](ReplaceStage stage, const QString& what, int failure) {
        const ReplaceFault fault = FaultAt(stage);
        if (fault == ReplaceFault::None)
            return false;
        if (fault == ReplaceFault::Stop) {
            if (stage == ReplaceStage::Write)
                temp.write(bytes.data(), bytes.size() / 2);
            temp.flush();
            temp.setAutoRemove(false);
        }
        failed(what, fault == ReplaceFault::Stop ? 0 : failure);
        return true;
    };
    const QString writing = QStringLiteral("cannot write ") + temp.fileName();
    if (cut(ReplaceStage::Write, writing, ENOSPC))
        return false;
    errno = 0;
    if (temp.write(bytes.data(), bytes.size()) != bytes.size() || !temp.flush())
        return failed(writing, errno ? errno : EIO);
    const QString syncing = QStringLiteral("cannot sync ") + temp.fileName();
    if (cut(ReplaceStage::Sync, syncing, EIO))
        return false;
    if (::fsync(temp.handle()) != 0)
        return failed(syncing, errno);
    const QString renaming = QStringLiteral("cannot rename ") + temp.fileName();
    if (cut(ReplaceStage::Rename, renaming, EIO))
        return false;
    if (std::rename(QFile::encodeName(temp.fileName()).constData(),
                    QFile::encodeName(info.absoluteFilePath()).constData()) != 0)
        return failed(renaming, errno);
    temp.setAutoRemove(false); // its name is the file's now
    SyncFolder(info.absolutePath());
    return true;
}

void SetReplaceFaultForTests(ReplaceFaultHook hook) {
    std::lock_guard lock(g_hookMutex);
    g_hook = std::move(hook);
}

} // namespace veld
