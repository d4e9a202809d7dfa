#include "platform/wholefile.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <mutex>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace veld {
namespace {

// The tests' hook, kept for the whole life of the process: a file may be
// replaced on another thread up to its very end.
struct Hook {
    std::mutex mutex;
    ReplaceFaultHook fault;
};
Hook& hook() {
    static Hook* const kept = new Hook;
    return *kept;
}

ReplaceFault FaultAt(ReplaceStage stage) {
    std::lock_guard lock(hook().mutex);
    return hook().fault ? hook().fault(stage) : ReplaceFault::None;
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

// The temporary file: removed unless kept (a replacement that succeeded, or
// a test's stop that plays a dead program), its descriptor closed once.
class TempFile {
public:
    explicit TempFile(const QString& target) : m_name(QFile::encodeName(target) + ".XXXXXX") {}
    ~TempFile() {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_keep && m_made)
            ::unlink(m_name.constData());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    bool Open() {
        m_fd = ::mkostemp(m_name.data(), O_CLOEXEC);
        m_made = m_fd >= 0;
        return m_made;
    }
    // Writes all of `bytes`, going on after a short write.
    bool Write(QByteArrayView bytes) {
        const char* at = bytes.data();
        qsizetype left = bytes.size();
        while (left > 0) {
            const ssize_t n = ::write(m_fd, at, static_cast<size_t>(left));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                if (n == 0)
                    errno = EIO;
                return false;
            }
            at += n;
            left -= n;
        }
        return true;
    }
    bool Sync() { return ::fsync(m_fd) == 0; }
    bool Close() {
        const int fd = std::exchange(m_fd, -1);
        return ::close(fd) == 0;
    }
    void Keep() { m_keep = true; }
    int Fd() const { return m_fd; }
    const QByteArray& Name() const { return m_name; }

private:
    QByteArray m_name;
    int m_fd = -1;
    bool m_made = false;
    bool m_keep = false;
};

} // namespace

const char* ReplaceStageName(ReplaceStage stage) {
    switch (stage) {
    case ReplaceStage::Open:
        return "open";
    case ReplaceStage::Write:
        return "write";
    case ReplaceStage::Flush:
        return "flush";
    case ReplaceStage::Sync:
        return "sync";
    case ReplaceStage::Close:
        return "close";
    case ReplaceStage::Rename:
        return "rename";
    }
    return "?";
}

bool ReplaceFileWhole(const QString& path, QByteArrayView bytes, QString* why) {
    const QFileInfo info(path);
    TempFile temp(info.absoluteFilePath());
    const auto failed = [&](const char* what, int error) {
        if (why)
            *why = QStringLiteral("cannot %1 %2: %3")
                       .arg(QLatin1String(what), QFile::decodeName(temp.Name()),
                            error ? QString::fromLocal8Bit(std::strerror(error))
                                  : QStringLiteral("stopped for a test"));
        return false;
    };
    // Whether a test cuts the replacement short at this stage; a stop leaves
    // what is there as a dead program would.
    const auto cut = [&](ReplaceStage stage, int failure) {
        const ReplaceFault fault = FaultAt(stage);
        if (fault == ReplaceFault::None)
            return false;
        if (fault == ReplaceFault::Stop) {
            if (stage == ReplaceStage::Write && temp.Fd() >= 0)
                temp.Write(bytes.first(bytes.size() / 2));
            temp.Keep();
        }
        failed(ReplaceStageName(stage), fault == ReplaceFault::Stop ? 0 : failure);
        return true;
    };
    if (cut(ReplaceStage::Open, EACCES))
        return false;
    if (!temp.Open())
        return failed("create a file in", errno);
    // The new file gets the old one's permissions (a new one the usual ones,
    // not the temporary file's owner-only ones).
    QFile::setPermissions(QFile::decodeName(temp.Name()),
                          info.exists() ? info.permissions()
                                        : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ReadGroup | QFileDevice::ReadOther);
    if (cut(ReplaceStage::Write, ENOSPC))
        return false;
    if (!temp.Write(bytes))
        return failed("write", errno);
    // The bytes go straight to the file with no buffer of ours in between;
    // the stage is kept so that a test can fail where a buffered writer would.
    if (cut(ReplaceStage::Flush, ENOSPC))
        return false;
    if (cut(ReplaceStage::Sync, EIO))
        return false;
    if (!temp.Sync())
        return failed("sync", errno);
    // Some file systems (network ones, quotas) report a failed write only
    // when the file is closed.
    if (cut(ReplaceStage::Close, EIO))
        return false;
    if (!temp.Close())
        return failed("close", errno);
    if (cut(ReplaceStage::Rename, EIO))
        return false;
    if (std::rename(temp.Name().constData(),
                    QFile::encodeName(info.absoluteFilePath()).constData()) != 0)
        return failed("rename", errno);
    temp.Keep(); // its name is the file's now
    SyncFolder(info.absolutePath());
    return true;
}

void SetReplaceFaultForTests(ReplaceFaultHook fault) {
    std::lock_guard lock(hook().mutex);
    hook().fault = std::move(fault);
}

} // namespace veld
