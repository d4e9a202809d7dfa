#include "platform/richtext/conversationlog.h"

#include "platform/richtext/findfirstof.h"
#include "platform/richtext/makertf.h"
#include "platform/richtext/rtflexer.h"
#include "platform/textfile.h"
#include "platform/writefailure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QObject>
#include <QStringEncoder>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace veld::ConversationLog {

namespace {

// The grey of the log's own notices (R + 256*G + 65536*B).
constexpr long kNoticeColor = 0x808080;

using rtf::IsAsciiLetter;
using rtf::IsDigit;

// A backslash at `at` begins a control word or symbol unless it is the second
// of an escaped pair: the run of backslashes up to it, from `from` on, is odd.
bool BeginsControl(QStringView rtf, qsizetype from, qsizetype at) {
    qsizetype run = 0;
    while (at - run >= from && rtf[at - run] == u'\\')
        ++run;
    return run % 2 == 1;
}

// Where the control word that ends just before `end` begins (its backslash),
// or -1: letters, then perhaps a parameter (digits, a minus before them),
// and nothing after them (no delimiting blank).
qsizetype WordEndingAt(QStringView rtf, qsizetype from, qsizetype end) {
    qsizetype at = end;
    while (at > from && IsDigit(rtf[at - 1]))
        --at;
    if (at < end && at > from && rtf[at - 1] == u'-')
        --at;
    const qsizetype digits = at;
    while (at > from && IsAsciiLetter(rtf[at - 1]))
        --at;
    if (at == digits || at == from || rtf[at - 1] != u'\\' || !BeginsControl(rtf, from, at - 1))
        return -1;
    return at - 1;
}

// The raw bytes after a "\\binN" whose backslash is at `at`: an empty range
// when it is another word ("\\binary") or carries none.
std::pair<qsizetype, qsizetype> BinaryAt(QStringView rtf, qsizetype at) {
    rtf::Lexer lexer(rtf, at);
    const rtf::Token word = lexer.Next();
    if (word.kind != rtf::Token::Word || !rtf::IsWord(word.word, u"bin"))
        return {word.end, word.end};
    return {word.end, word.end + lexer.TakeBinary(word).size()};
}

qsizetype NextBreak(QStringView rtf, qsizetype from) {
    const qsizetype at = rtf::FindFirstOf<u'\r', u'\n'>(rtf, from);
    return at < rtf.size() ? at : -1;
}

// The RTF on one line, meaning the same. RTF ignores line breaks, but a break
// still ends a control word: "\\pichgoal300", a break, then the picture's hex.
// Such a break becomes the blank that ends the word; a backslash before a
// break is a paragraph mark; every other break goes. The raw bytes of a
// "\\bin" pass as they are, or as hex digits when they hold a break. Only the
// breaks are looked at, each from where it stands: a record is mostly text and
// picture digits between a few breaks.
QString OnOneLine(const QString& rtf) {
    const QStringView in(rtf);
    QString out;
    out.reserve(in.size());
    qsizetype from = 0;   // looking back stops here: raw bytes lie before it
    qsizetype copied = 0; // what lies before it is in out
    // Where "\\bin" stands at or after `at`, or -1.
    const auto nextBin = [&](qsizetype at) -> qsizetype {
        for (at = rtf::FindFirstOf<u'\\'>(in, at); at + 3 < in.size();
             at = rtf::FindFirstOf<u'\\'>(in, at + 1))
            if (in[at + 1] == u'b' && in[at + 2] == u'i' && in[at + 3] == u'n')
                return at;
        return -1;
    };
    qsizetype bin = nextBin(0);
    for (qsizetype brk = NextBreak(in, 0); brk >= 0; brk = NextBreak(in, copied)) {
        // Raw bytes before the break pass unread, breaks and all.
        for (; bin >= 0 && bin < brk; bin = nextBin(std::max(bin + 1, from))) {
            if (!BeginsControl(in, from, bin))
                continue;
            const auto [begin, end] = BinaryAt(in, bin);
            if (end > begin && end > brk) {
                // A record cannot hold a break: raw bytes with one go as
                // hex digits, which a picture reads as the same bytes (raw
                // bytes anywhere else mean nothing; nothing writes them).
                out += in.sliced(copied, bin - copied);
                out += QStringLiteral("\\bin0 ");
                out += QString::fromLatin1(in.sliced(begin, end - begin).toLatin1().toHex());
                copied = end;
                brk = NextBreak(in, end);
            }
            if (end > begin)
                from = std::max(from, end);
        }
        if (brk < 0)
            break;
        out += in.sliced(copied, brk - copied);
        copied = brk + 1;
        if (brk > from && in[brk - 1] == u'\\' && BeginsControl(in, from, brk - 1)) {
            out.chop(1);
            out += QStringLiteral("\\par ");
        } else if (WordEndingAt(in, from, brk) >= 0) {
            out += u' ';
        } else if (brk - 2 >= from && in[brk - 1] == u'-' && IsAsciiLetter(in[brk - 2]) &&
                   WordEndingAt(in, from, brk - 1) >= 0) {
            // "\\cf-", a break, "5": the minus is text, not the start of a
            // parameter; the word gets its blank before the two meet.
            out.chop(1);
            out += QStringLiteral(" -");
        }
    }
    out += in.sliced(copied);
    return out;
}

// The local time as Qt::ISODate writes it, through the C library's own
// conversion: Qt's looks for a changed time zone file at every call. Written
// once a second: a busy room logs many lines in one.
QByteArray LocalTimeNow() {
    static thread_local std::time_t last = -1;
    static thread_local QByteArray text;
    const std::time_t now = std::time(nullptr);
    if (now != last) {
        std::tm local{};
        localtime_r(&now, &local);
        char written[32];
        text = QByteArray(written, static_cast<qsizetype>(std::strftime(
                                       written, sizeof written, "%Y-%m-%dT%H:%M:%S", &local)));
        last = now;
    }
    return text;
}

} // namespace

std::shared_ptr<Writer> Writer::For(const QString& path) {
    // Boxes come and go on the window's thread; their writers with them.
    static std::map<QString, std::weak_ptr<Writer>> open;
    std::erase_if(open, [](const auto& entry) { return entry.second.expired(); });
    std::weak_ptr<Writer>& known = open[path];
    std::shared_ptr<Writer> writer = known.lock();
    if (!writer) {
        writer.reset(new Writer(path));
        known = writer;
    }
    return writer;
}

Writer::Writer(QString path) : m_path(std::move(path)), m_context(std::make_unique<QObject>()) {}

Writer::~Writer() {
    if (!m_held.isEmpty())
        write({});
    close();
}

QByteArray Writer::Record(const QString& rtf) {
    const QString line = OnOneLine(rtf);
    const QByteArray time = LocalTimeNow();
    // Room for the line's UTF-8 at its longest, let go of at once.
    QByteArray record(time.size() + 1 + 3 * line.size() + 2, Qt::Uninitialized);
    char* out = std::copy(time.begin(), time.end(), record.data());
    *out++ = '\t';
    out = QStringEncoder(QStringEncoder::Utf8).appendToBuffer(out, line);
    *out++ = '\r';
    *out++ = '\n';
    record.truncate(out - record.constData());
    return record;
}

bool Writer::Append(const QString& rtf) {
    return write(Record(rtf));
}

void Writer::Hold(const QString& rtf) {
    m_held += Record(rtf);
    if (m_flushDue)
        return;
    m_flushDue = true;
    QTimer::singleShot(0, m_context.get(), [this] {
        m_flushDue = false;
        if (!m_held.isEmpty())
            write({});
    });
}

bool Writer::open(QString* why) {
    // Unbuffered: each write goes to the file at once, at its end whoever
    // else appends to it.
    const auto openFile = [this] {
        return ::open(QFile::encodeName(ResolvePath(m_path)).constData(),
                      O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    };
    m_fd = openFile();
    // A logs folder that was removed is made again: the day's lines go on
    // being kept rather than lost for a missing folder.
    if (m_fd < 0 && errno == ENOENT && QDir().mkpath(QFileInfo(m_path).absolutePath()))
        m_fd = openFile();
    if (m_fd < 0) {
        *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    struct stat info {};
    m_headerDue = ::fstat(m_fd, &info) == 0 && info.st_size == 0;
    return true;
}

void Writer::close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void Writer::lost(const QString& why) {
    const QByteArray now = LocalTimeNow();
    m_lostTo = now;
    if (m_lostLines++ > 0)
        return;
    m_lostFrom = now;
    m_lostWhy = why;
    tell(why);
}

void Writer::tell(const QString& why) {
    // After the line's turn, not in the middle of showing it (a box runs an
    // event loop of its own); a failure and the write that works after it in
    // the order they happened.
    const auto told = [path = m_path, why] {
        if (why.isEmpty())
            NoteWriteWorked(path, WriteKind::Append);
        else
            SayWriteFailed(path, why, WriteKind::Append);
    };
    if (QCoreApplication::instance())
        QTimer::singleShot(0, QCoreApplication::instance(), told);
    else
        told();
}

bool Writer::write(const QByteArray& record) {
    QByteArray out = std::exchange(m_held, {});
    out += record;
    // A file removed meanwhile (the day's logs cleared) is made again rather
    // than written on unseen. Asked of the open file: no path is looked up.
    struct stat info {};
    if (m_fd >= 0 && (::fstat(m_fd, &info) != 0 || info.st_nlink == 0)) {
        close();
        m_tornEnd = false;
    }
    QString why;
    if (m_fd < 0 && !open(&why)) {
        lost(why);
        return false;
    }
    if (m_lostLines > 0) {
        const auto at = [](const QByteArray& time) {
            return QString::fromLatin1(time.mid(time.indexOf('T') + 1));
        };
        const QString notice =
            m_lostLines == 1
                ? QStringLiteral("[1 line shown at %1 could not be written to this log: %2]")
                      .arg(at(m_lostFrom), m_lostWhy)
                : QStringLiteral(
                      "[%1 lines shown from %2 to %3 could not be written to this log: %4]")
                      .arg(m_lostLines)
                      .arg(at(m_lostFrom), at(m_lostTo), m_lostWhy);
        QFont italic;
        italic.setItalic(true);
        out.prepend(Record(TeskUtility::MakeRTF(notice, kNoticeColor, italic)));
    }
    if (m_tornEnd)
        out.prepend("\r\n");
    if (m_headerDue)
        out.prepend(kHeader.toUtf8() + "\r\n");
    qsizetype done = 0;
    int error = 0;
    while (done < out.size()) {
        const ssize_t n =
            ::write(m_fd, out.constData() + done, static_cast<size_t>(out.size() - done));
        if (n > 0)
            done += n;
        else if (n < 0 && errno == EINTR)
            continue;
        else {
            error = n < 0 ? errno : ENOSPC;
            break;
        }
    }
    if (done == out.size()) {
        m_headerDue = false;
        m_tornEnd = false;
        if (m_lostLines > 0) {
            m_lostLines = 0;
            tell({});
        }
        return true;
    }
    // What did fit is cut off again: the next record starts where this one
    // would have. Where that fails, the next write first ends the line.
    if (done > 0) {
        const off_t end = ::lseek(m_fd, 0, SEEK_END);
        if (end < done || ::ftruncate(m_fd, end - done) != 0)
            m_tornEnd = true;
    }
    lost(QString::fromLocal8Bit(std::strerror(error)));
    return false;
}

bool Append(const QString& path, const QString& rtf) {
    return Writer::For(path)->Append(rtf);
}

bool IsLogFile(const QString& path) {
    QFile file(ResolvePath(path));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return QString::fromUtf8(file.readLine(256)).trimmed() == kHeader;
}

bool Read(const QString& path, const std::function<void(const QString&)>& onRecord,
          const std::function<void(int)>& onProgress) {
    QFile file(ResolvePath(path));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (QString::fromUtf8(file.readLine(256)).trimmed() != kHeader)
        return false;
    const qint64 total = std::max<qint64>(file.size(), 1);
    int lastPercent = -1;
    while (!file.atEnd()) {
        const QString line = DecodeText(file.readLine()).trimmed();
        const qsizetype tab = line.indexOf(u'\t');
        if (tab >= 0)
            onRecord(line.mid(tab + 1));
        const int percent = static_cast<int>(file.pos() * 100 / total);
        if (onProgress && percent != lastPercent) {
            lastPercent = percent;
            onProgress(percent);
        }
    }
    return true;
}

} // namespace veld::ConversationLog
