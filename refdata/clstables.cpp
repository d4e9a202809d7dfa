#include "refdata/clstables.h"

#include "core/globals.h"
#include "platform/basic.h"
#include "platform/errors.h"
#include "platform/textfile.h"
#include "platform/trap.h"
#include "refdata/referenceindex.h"

#include <QFile>
#include <QFileInfo>
#include <optional>

clsTablesInstance g_oTables;

namespace {

const QString kIndexFileName = QStringLiteral("OnlineR.DAT");

// Reads a ReferenceTableFile decoded: the column count, then the cells row
// after row. A tab inside a cell reads as a blank (and outside one it is a
// blank already, so all tabs become blanks).
TableCells ParseTableText(QString text) {
    if (text.contains(u'\t'))
        text.replace(u'\t', u' ');
    veld::ItemReader reader(std::move(text));
    const std::int32_t cols = veld::ReadWholeNumber(reader);
    if (reader.AtEnd())
        return {};
    if (cols < 1)
        throw veld::VeldError(9, QStringLiteral("Subscript out of range"));
    std::vector<QString> cells;
    // The end of the file is tested only before a row begins.
    while (!reader.AtEnd()) {
        for (int col = 1; col <= cols; ++col) {
            if (col > 1 && reader.AtEnd())
                veld::RaisePastEnd();
            cells.push_back(reader.Next());
        }
    }
    return TableCells(cols, std::move(cells));
}

// The column count when the first line holds nothing but its digits, and
// where the line after it begins; nothing for a first line of any other form.
std::optional<std::int32_t> PlainColumnCount(const QByteArray& bytes, qsizetype& next) {
    qsizetype digits = 0;
    while (digits < bytes.size() && digits <= 9 && bytes[digits] >= '0' && bytes[digits] <= '9')
        ++digits;
    if (digits == 0 || digits > 9)
        return std::nullopt;
    next = digits;
    if (next < bytes.size() && bytes[next] == '\r')
        ++next;
    if (next < bytes.size() && bytes[next] == '\n')
        ++next;
    if (next == digits)
        return std::nullopt;
    return QByteArrayView(bytes).first(digits).toInt();
}

// Reads a ReferenceTableFile. In the shipped tables' form (the column count
// alone on the first line, then every cell quoted, UTF-8) the cells stay
// stretches of the file's bytes, found by their quotes; any other file is
// decoded and read item by item, and its cells copied.
TableCells ParseTableFile(QByteArray bytes) {
    qsizetype from = 0;
    if (const std::optional<std::int32_t> cols = PlainColumnCount(bytes, from)) {
        std::optional<veld::QuotedItems> items = veld::ReadQuotedItems(bytes, from);
        if (items && QByteArrayView(bytes).isValidUtf8()) {
            if (*cols < 1)
                throw veld::VeldError(9, QStringLiteral("Subscript out of range"));
            // The end of the file may come only before a row begins.
            if (items->spans.size() % static_cast<size_t>(*cols) != 0)
                veld::RaisePastEnd();
            if (items->tabs)
                bytes.replace('\t', ' ');
            return TableCells(*cols, std::move(bytes), std::move(items->spans));
        }
    }
    return ParseTableText(veld::DecodeText(bytes));
}

// The table file at path (already resolved), or nothing when it cannot be opened.
std::optional<TableCells> ReadTableFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return ParseTableFile(file.readAll());
}

} // namespace

clsTables::clsTables() {
    veld::Trap(QStringLiteral("clsTables.Class_Initialize"), [&] {
        const QString path = g_sDataPath + kIndexFileName;
        if (!veld::PathExists(path))
            veld::RaiseError(QStringLiteral("Unable to locate <") + path + u'>',
                             QStringLiteral("Veldmoran.clsTables.Initialize"));
        veld::ReadReferenceIndex(veld::ResolvePath(path), [&](const ReferenceIndexRecord& r) {
            if (r.IsTable())
                m_oIndex.Add(r.name, r.file);
            return true;
        });
    });
    m_colTables.Reserve(m_oIndex.Count());
}

clsTable* clsTables::GetTableByFile(const QString& sFileName) {
    clsTable* result = nullptr;
    veld::Trap(QStringLiteral("clsTables.GetTableByFile"), [&] {
        for (const auto& [key, table] : m_colTables) {
            if (table->m_sFileName == sFileName) {
                result = table.get();
                return;
            }
        }
        // Through the node, so a file name written in other letter case still
        // finds the table already cached under its node.
        result = GetTableByNode(m_oIndex.Item(sFileName));
    });
    return result;
}

clsTable* clsTables::GetTableByNode(const QString& sNodeName) {
    clsTable* result = nullptr;
    veld::Trap(QStringLiteral("clsTables.GetTableByNode"), [&] {
        for (const auto& [key, table] : m_colTables) {
            if (table->m_sNodeName == sNodeName) {
                result = table.get();
                return;
            }
        }
        result = LoadTableByNode(sNodeName);
    });
    return result;
}

clsTable* clsTables::LoadTableByNode(const QString& sNodeName) {
    const QString traceName = QStringLiteral("clsTables.LoadTable");
    clsTable* result = nullptr;
    veld::Trap(traceName, [&] {
        const QString fileName = m_oIndex.KeyOf(sNodeName);
        const QString path = veld::ResolvePath(g_sDataPath + fileName);
        std::optional<TableCells> cells = ReadTableFile(path);
        if (!cells && !QFileInfo::exists(path)) {
            veld::ReportProblem(traceName,
                                QStringLiteral("Unable to locate OnlineReference table ") +
                                    sNodeName + QStringLiteral(" (") + g_sDataPath + fileName +
                                    QStringLiteral(") file, unable to preceed."));
            return;
        }
        if (!cells)
            throw veld::VeldError(veld::kErrFileNotFound, QStringLiteral("File not found"));
        auto table = std::make_unique<clsTable>();
        table->AllData(std::move(*cells));
        table->m_sFileName = fileName;
        table->m_sNodeName = sNodeName;
        clsTable* loaded = table.get();
        m_colTables.Add(std::move(table), fileName);
        result = loaded;
    });
    return result;
}

namespace veld {
const clsTable& RequireTable(const clsTable* table) {
    if (!table)
        throw VeldError(91, QStringLiteral("Object variable or With block variable not set"));
    return *table;
}
} // namespace veld

namespace GlobalFunctions {

QString GetFileNameForNodeName(const QString& sNodeName) {
    QString result;
    veld::Trap(QStringLiteral("GlobalFunctions.GetFileNameForNodeName"), [&] {
        const QString path = g_sDataPath + kIndexFileName;
        if (!veld::PathExists(path))
            return;
        veld::ReadReferenceIndex(veld::ResolvePath(path), [&](const ReferenceIndexRecord& r) {
            if (r.IsTable() && r.name == sNodeName) {
                result = r.file;
                return false;
            }
            return true;
        });
    });
    return result;
}

} // namespace GlobalFunctions
