#pragma once
// Copies of the program running side by side for one user each take a numbered slot
// (0 for the first, 1 for a copy started while the first runs, ...), so that a later
// copy can open its first window offset from an earlier one's instead of on top of it.

#include <QPoint>
#include <QString>
#include <memory>

class QLockFile;

namespace veld {

class CopySlot {
public:
    // Takes the lowest free slot among lock files in `folder` (freed when this object
    // goes, or when its process ends). Slot 0 when none can be taken.
    explicit CopySlot(const QString& folder);
    ~CopySlot();
    CopySlot(const CopySlot&) = delete;
    CopySlot& operator=(const CopySlot&) = delete;

    int Number() const { return m_number; }

private:
    std::unique_ptr<QLockFile> m_lock;
    int m_number = 0;
};

// This process's slot, taken on first use in the user's runtime folder.
int OwnCopySlot();

// Where a window placed at `place` goes in copy `slot`: down and right by a title bar's
// height for each earlier copy, wrapping after eight so it stays on the screen.
QPoint OffsetForCopy(QPoint place, int slot);

} // namespace veld
