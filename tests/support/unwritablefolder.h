#pragma once
// A folder nobody may write into for the lifetime of the object: its mode
// taken away, and for a process that writes past modes (root) its
// immutable flag set as well. Works() says whether it really is unwritable.

#include <QDir>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veldtest {

class UnwritableFolder {
public:
    explicit UnwritableFolder(QString folder) : m_folder(std::move(folder)) {
        const QByteArray path = QFile::encodeName(m_folder);
        ::chmod(path.constData(), 0555);
        if (!Writable())
            return;
        m_fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        if (m_fd >= 0 && ::ioctl(m_fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            m_immutable = ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
    }
    ~UnwritableFolder() {
        if (m_immutable) {
            int flags = 0;
            if (::ioctl(m_fd, FS_IOC_GETFLAGS, &flags) == 0) {
                flags &= ~FS_IMMUTABLE_FL;
                ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags);
            }
        }
        if (m_fd >= 0)
            ::close(m_fd);
        ::chmod(QFile::encodeName(m_folder).constData(), 0755);
    }
    UnwritableFolder(const UnwritableFolder&) = delete;
    UnwritableFolder& operator=(const UnwritableFolder&) = delete;

    bool Works() const { return !Writable(); }

private:
    bool Writable() const {
        const QString probe = QDir(m_folder).filePath(QStringLiteral(".write-probe"));
        QFile f(probe);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.close();
        QFile::remove(probe);
        return true;
    }

    QString m_folder;
    int m_fd = -1;
    bool m_immutable = false;
};

} // namespace veldtest
