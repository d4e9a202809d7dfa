/*
 * Numbers running copies by the first lock file each can take, and turns that number into a window
 * offset.
 */
#include "platform/copyslot.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

namespace veld {
namespace {
constexpr int kSlots = 32;
constexpr int kStep = 32;
constexpr int kWrap = 8;
} // namespace

CopySlot::CopySlot(const QString& folder) {
    QDir().mkpath(folder);
    for (int n = 0; n < kSlots; ++n) {
        auto lock = std::make_unique<QLockFile>(
            QDir(folder).filePath(QStringLiteral("veldmoran-copy-%1.lock").arg(n)));
        // Zero turns off expiry by age, so a long-running copy keeps its slot.
        lock->setStaleLockTime(0);
        if (lock->tryLock(0)) {
            m_lock = std::move(lock);
            m_number = n;
            return;
        }
    }
}

CopySlot::~CopySlot() = default;

int OwnCopySlot() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    // Being static, it holds the lock until the process ends.
    static const CopySlot slot(folder);
    return slot.Number();
}

QPoint OffsetForCopy(QPoint place, int slot) {
    // Slot 9 wraps to 1 and moves 32 pixels.
    const int step = (slot % kWrap) * kStep;
    return place + QPoint(step, step);
}

} // namespace veld
