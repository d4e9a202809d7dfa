#include "platform/richtext/conversationlog.h"

#include "platform/richtext/rtflexer.h"
#include "platform/textfile.h"

#include <QDateTime>
#include <QFile>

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
        if (t.kind == rtf::Token::Word && t.word == u"bin" && t.hasParam)
            out += lexer.TakeRaw(t.param);
        else
            wordOpen = t.kind == rtf::Token::Word && rtf[t.end - 1] != u' ';
    }
    return out;
}

} // namespace

bool Append(const QString& path, const QString& rtf) {
    const QString record = OnOneLine(rtf);
    QFile file(ResolvePath(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    QByteArray out;
    if (file.size() == 0)
        out += kHeader.toUtf8() + "\r\n";
    out += QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8() + '\t' + record.toUtf8() +
           "\r\n";
    return file.write(out) == out.size();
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
