#pragma once
// Replacing a file whole: the new bytes go to a temporary file beside it, are
// synced to disk and then renamed over the old file. A stop at any point (a
// kill, a power cut, a full disk) leaves either the old file or the new one,
// never a mixture of both. Every file the program replaces is written here.

#include <QByteArrayView>
#include <QString>
#include <functional>

namespace veld {

// Makes `bytes` the whole content of the file at `path`; false when it could
// not, the old file (or none) then left as it was, and `why` (when given)
// says what failed.
bool ReplaceFileWhole(const QString& path, QByteArrayView bytes, QString* why = nullptr);

// For tests: the points at which a replacement can be cut short, and what
// happens there. Fail: that call fails (the temporary file is removed, as
// after a real failure). Stop: the replacement ends right there as if the
// program had died: half the bytes written at Write, nothing cleaned up.
enum class ReplaceStage { Open, Write, Flush, Sync, Close, Rename };
inline constexpr ReplaceStage kReplaceStages[] = {ReplaceStage::Open,  ReplaceStage::Write,
                                                  ReplaceStage::Flush, ReplaceStage::Sync,
                                                  ReplaceStage::Close, ReplaceStage::Rename};
const char* ReplaceStageName(ReplaceStage stage);
enum class ReplaceFault { None, Fail, Stop };
using ReplaceFaultHook = std::function<ReplaceFault(ReplaceStage)>;
// Sets (or, with an empty hook, clears) the hook every replacement asks.
void SetReplaceFaultForTests(ReplaceFaultHook hook);

} // namespace veld
