#include "platform/richtext/conversationlog.h"

#include "platform/richtext/rtflexer.h"
#include "platform/textfile.h"

#include <QFile>
#include <QObject>
#include <QTimer>
#include <ctime>
#include <map>
#include <utility>

namespace veld::ConversationLog {

namespace {

// The RTF on one line, meaning the same. RTF ignores line breaks, but a break
// still ends a control word: "\\pichgoal300", a break, then the picture's hex.
// Such a break becomes the blank that ends the word; every other break goes.
QString OnOneLine(const QString& rtf) {
    QString out;
    out.reserve(rtf.size());
    rtf::Lexer lexer(rtf);
    bool wordOpen = false; // the last piece was a control word without its blank
    for (;;) {
        const qsizetype before = lexer.Position();
        const rtf::Token t = lexer.Next();
        if (t.kind == rtf::Token::End) {
            out += QStringView(rtf).mid(before); // a lone backslash at the end
            break;
        }
        if (t.kind == rtf::Token::Char && (t.ch == u'\r' || t.ch == u'\n')) {
            if (wordOpen)
                out += u' ';
            wordOpen = false;
            continue;
        }
        wordOpen = false;
        if (t.kind == rtf::Token::Symbol && (t.ch == u'\r' || t.ch == u'\n')) {
            out += QStringLiteral("\\par "); // a backslash before a break is a paragraph mark
            continue;
        }
        out += QStringView(rtf).mid(t.start, t.end - t.start);
        if (t.kind == rtf::Token::Char) {
            // The plain characters after it (a picture's digits are thousands)
            // are taken as one run, without its breaks.
            const QStringView run = lexer.TakePlain();
            for (qsizetype at = 0; at < run.size();) {
                qsizetype end = at;
                while (end < run.size() && run[end] != u'\r' && run[end] != u'\n')
                    ++end;
                out += run.sliced(at, end - at);
                at = end + 1;
            }
            continue;
        }
        if (t.kind == rtf::Token::Word && t.word == u"bin" && t.hasParam)
            out += lexer.TakeRaw(t.param);
        else
            wordOpen = t.kind == rtf::Token::Word && rtf[t.end - 1] != u' ';
    }
    return out;
}

// The local time as Qt::ISODate writes it, through the C library's own
// conversion: Qt's looks for a changed time zone file at every call.
QByteArray LocalTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    return QByteArray(text, static_cast<qsizetype>(
                                std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local)));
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
}

QByteArray Writer::Record(const QString& rtf) {
    return LocalTimeNow() + '\t' + OnOneLine(rtf).toUtf8() + "\r\n";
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

bool Writer::write(const QByteArray& record) {
    QByteArray out = std::exchange(m_held, {});
    out += record;
    // A file removed meanwhile (the day's logs cleared) is made again rather
    // than written on unseen.
    if (m_file && !QFile::exists(m_file->fileName()))
        m_file.reset();
    if (!m_file) {
        // Unbuffered: each write goes to the file at once, at its end
        // whoever else appends to it.
        auto file = std::make_unique<QFile>(ResolvePath(m_path));
        if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            return false;
        m_headerDue = file->size() == 0;
        m_file = std::move(file);
    }
    if (m_headerDue)
        out.prepend(kHeader.toUtf8() + "\r\n");
    if (m_file->write(out) == out.size()) {
        m_headerDue = false;
        return true;
    }
    m_file.reset();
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
