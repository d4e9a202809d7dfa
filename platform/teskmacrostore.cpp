/*
 * Collects macros in one list, in memory only. Load sends a file's bytes through DecodeLines and
 * each line through ParseLine; AddMacro appends one directly. FileLine builds the layout that
 * ParseLine takes apart.
 */
#include "platform/teskmacrostore.h"
#include "platform/basic.h"
#include "platform/teskutility.h"
#include "platform/textfile.h"

#include <QFile>

TeskMacroStore& TeskMacroStore::Global() {
    static TeskMacroStore store;
    return store;
}

QStringList TeskMacroStore::DecodeLines(const QByteArray& bytes) {
    QStringList lines;
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        lines << veld::DecodeText(line);
    }
    // A line end at the end of the file leaves one empty piece, which is no line of its own.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool TeskMacroStore::Load(const QString& path) {
    QFile file(veld::ResolvePath(path));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Lines that hold no macro are skipped, and the load still counts as successful.
    for (const QString& line : DecodeLines(file.readAll()))
        if (auto item = ParseLine(line))
            m_macros.push_back(std::move(*item));
    return true;
}

void TeskMacroStore::AddMacro(const QString& name, const QString& script) {
    m_macros.emplace_back(name, TeskUtility::NewGUID(QStringLiteral("Query")),
                          vb::ReplaceAll(script, kLineBreak, QStringLiteral("\r\n")));
}

QString TeskMacroStore::FileLine(const QString& name, const QString& identity,
                                 const QString& script) {
    // The script goes in as given, so its line breaks must already be "<CRLF>"; a real one would
    // split the macro over two lines.
    return name + kTerminator + identity + kTerminator + QStringLiteral("True") + kTerminator +
           script + kTerminator;
}

std::optional<TeskMacroStoreItem> TeskMacroStore::ParseLine(const QString& line) {
    const QStringList fields = line.split(kTerminator);
    // Four terminated fields leave a fifth, empty piece after the last terminator.
    if (fields.size() < 5)
        return std::nullopt;
    // The third field is not looked at, nor is anything after the fourth.
    return TeskMacroStoreItem(fields[0], fields[1],
                              vb::ReplaceAll(fields[3], kLineBreak, QStringLiteral("\r\n")));
}
