#include "chat/replayring.h"

#include "platform/errors.h"
#include "platform/textfile.h"
#include "platform/wholefile.h"

#include <QFile>
#include <algorithm>
#include <atomic>

namespace veld::chat {
namespace {

const QString kCR = QStringLiteral("<VBCR>");
const QString kLF = QStringLiteral("<VBLF>");
const QString kQuote = QStringLiteral("<PAREN>");

// The ring position that lies xLines before the next one.
int StartOf(int next, int xLines) {
    int start = next - xLines;
    if (start < 0)
        start += ReplayRing::kSize;
    return start;
}

// Whether the line, escaped, holds nothing but blanks (CR and LF escape to words).
bool Blank(const ReplayLine& line) {
    const auto blank = [](QChar c) { return c.isSpace() && c != u'\r' && c != u'\n'; };
    return std::all_of(line.sName.begin(), line.sName.end(), blank) &&
           std::all_of(line.sMsg.begin(), line.sMsg.end(), blank);
}

[[noreturn]] void Unreadable(int lineNumber) {
    RaiseError(
        QStringLiteral("Replay.DAT line %1 is no whole record of two quoted fields: the file "
                       "was not written whole")
            .arg(lineNumber),
        QStringLiteral("Veldmoran.ReplayRing.Load"));
}

} // namespace

QString EscapeReplayField(QString text) {
    // One pass over a rich text's many line breaks rather than one per mark.
    const auto marked = [](QChar c) { return c == u'\r' || c == u'\n' || c == u'"'; };
    const QStringView in(text);
    qsizetype at = std::find_if(in.begin(), in.end(), marked) - in.begin();
    if (at == in.size())
        return text;
    QString out;
    out.reserve(in.size() + 32);
    qsizetype copied = 0;
    for (; at < in.size(); ++at) {
        const QChar c = in[at];
        if (!marked(c))
            continue;
        out += in.sliced(copied, at - copied);
        out += c == u'\r' ? kCR : c == u'\n' ? kLF : kQuote;
        copied = at + 1;
    }
    out += in.sliced(copied);
    return out;
}

QString UnescapeReplayField(QString text) {
    text.replace(kLF, QStringLiteral("\n"));
    text.replace(kCR, QStringLiteral("\r"));
    text.replace(kQuote, QStringLiteral("\""));
    return text;
}

int ClampReplayXLines(int nReplayXLines) {
    return std::clamp(nReplayXLines, 0, ReplayRing::kSize);
}

bool ReplayRing::AddLineToReplay(const QString& sName, const QString& sMsg, bool bNoSave) {
    static std::atomic<quint64> lastSerial{0};
    ReplayLine& entry = m_aReplay[m_nReplayNext];
    entry.sName = sName;
    entry.sMsg = sMsg;
    entry.nSerial = ++lastSerial;
    m_nReplayNext = (m_nReplayNext + 1) % kSize;
    return !bNoSave;
}

std::vector<ReplayLine> ReplayRing::LastLines(int xLines) const {
    xLines = ClampReplayXLines(xLines);
    const int start = StartOf(m_nReplayNext, xLines);
    std::vector<ReplayLine> out;
    for (int i = 0; i < xLines; ++i) {
        const ReplayLine& line = m_aReplay[(start + i) % kSize];
        if (!Blank(line))
            out.push_back(line);
    }
    return out;
}

QString ReplayRing::RecordText(const ReplayLine& line) {
    return u'"' + EscapeReplayField(line.sName) + QStringLiteral("\",\"") +
           EscapeReplayField(line.sMsg) + QStringLiteral("\"\r\n");
}

QString ReplayRing::FileText(const std::vector<ReplayLine>& lines) {
    QString text;
    for (const ReplayLine& line : lines)
        text += RecordText(line);
    return text;
}

bool ReplayRing::Save(const QString& path, int xLines) const {
    return ReplaceFileWhole(path, FileText(LastLines(xLines)).toUtf8());
}

QByteArray ReplayRecords::FileBytes(const std::vector<ReplayLine>& lines) {
    std::unordered_map<quint64, QByteArray> kept;
    kept.reserve(lines.size());
    std::vector<QByteArray> unkept; // lines without a serial
    unkept.reserve(lines.size());
    std::vector<const QByteArray*> records;
    records.reserve(lines.size());
    qsizetype size = 0;
    for (const ReplayLine& line : lines) {
        QByteArray* record = nullptr;
        if (line.nSerial == 0) {
            record = &unkept.emplace_back(ReplayRing::RecordText(line).toUtf8());
        } else if (auto [at, added] = kept.try_emplace(line.nSerial); !added) {
            record = &at->second;
        } else {
            const auto known = m_bytes.find(line.nSerial);
            at->second = known != m_bytes.end() ? std::move(known->second)
                                                : ReplayRing::RecordText(line).toUtf8();
            record = &at->second;
        }
        size += record->size();
        records.push_back(record);
    }
    QByteArray bytes;
    bytes.reserve(size);
    for (const QByteArray* record : records)
        bytes += *record;
    m_bytes = std::move(kept);
    return bytes;
}

void ReplayRing::Load(const QString& path) {
    if (!PathExists(path))
        return;
    bool ok = false;
    const QString text = ReadTextFile(path, &ok);
    if (!ok)
        RaiseError(QStringLiteral("Replay.DAT cannot be read"),
                   QStringLiteral("Veldmoran.ReplayRing.Load"));
    // Every record is written whole, CR LF ended, its two fields quoted and
    // holding no quote of their own. Anything else (a record cut short, the
    // middle of one) is a file that was not written whole, and its lines are
    // no history to show. A last record that lacks only its line end (or the
    // LF of it) is whole all the same.
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (lines.last().endsWith(u'\r'))
        lines.last().chop(1);
    if (lines.last().isEmpty())
        lines.removeLast();
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const qsizetype comma = line.indexOf(QStringLiteral("\",\""));
        if (line.size() < 5 || !line.startsWith(u'"') || !line.endsWith(u'"') || comma < 0 ||
            line.count(u'"') != 4 || line.contains(u'\r') || line.contains(u'\n'))
            Unreadable(i + 1);
        AddLineToReplay(line.mid(1, comma - 1), line.mid(comma + 3, line.size() - comma - 4), true);
    }
}

} // namespace veld::chat
