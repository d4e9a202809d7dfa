/*
 * Reads the rows of a query into memory and walks them by position while edits gather in a pending
 * list. SetField only fills that list; Update turns it into an INSERT, or an UPDATE keyed by the
 * row id, and re-reads the row so the copy in memory shows what the database stored. Moving on or
 * beginning another row with edits pending runs Update first. A query that fails the single-table
 * pattern, or whose row id cannot be read, leaves the table name empty, and AddNew, SetField and
 * Update then raise an error.
 */
#include "platform/recordset.h"
#include "platform/errors.h"

#include <QRegularExpression>
#include <QSqlField>

namespace veld {
namespace {

const QString kSource = QStringLiteral("Veldmoran.Recordset");
const QString kRowId = QStringLiteral("veld_rowid");

// ADO's texts for the two mistakes callers can make.
[[noreturn]] void raiseNoCurrentRow() {
    RaiseError(QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. "
                              "Requested operation requires a current record."),
               kSource);
}
[[noreturn]] void raiseUnknownColumn(const QString& column) {
    RaiseError(QStringLiteral("Item cannot be found in the collection corresponding to the "
                              "requested name or ordinal. <") +
                   column + u'>',
               kSource);
}

// "SELECT <columns> FROM <table> [WHERE ...|ORDER BY ...]" over one table can be
// edited: the row id is read beside the columns so each row can be written back.
struct SingleTable {
    QString columns;
    QString table;
    QString rest;
};
// Brackets in the column list rule a query out, so SELECT COUNT(*) FROM Spells stays read-only. So
// does a join, since only WHERE, ORDER or the end may follow the one table name.
std::optional<SingleTable> singleTableQuery(const QString& sql) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*SELECT\s+(?!DISTINCT\b)([^()]+?)\s+FROM\s+([A-Za-z_]\w*)\s*)"
                       R"(((?:WHERE|ORDER)\b.*)?$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto match = pattern.match(sql);
    if (!match.hasMatch())
        return std::nullopt;
    return SingleTable{match.captured(1), match.captured(2), match.captured(3)};
}

} // namespace

Recordset::Recordset(ConnectionPtr connection, const QString& sql, const QVariantList& values)
    : m_connection(std::move(connection)) {
    if (!m_connection)
        RaiseError(QStringLiteral("No database connection"), kSource);
    if (const auto query = singleTableQuery(sql)) {
        try {
            m_rows = m_connection->Select(QStringLiteral("SELECT rowid AS ") + kRowId + u',' +
                                              query->columns + QStringLiteral(" FROM ") +
                                              query->table + u' ' + query->rest,
                                          values, &m_shape);
            // Set only once the read with the row id has worked, because a non-empty table name is
            // what marks the set as editable.
            m_table = query->table;
            m_columns = query->columns;
            return;
        } catch (const VeldError&) {
            // Not a plain table (a view, say): read it as it is, without editing.
        }
    }
    m_rows = m_connection->Select(sql, values, &m_shape);
}

void Recordset::MoveFirst() {
    if (!m_pending.empty())
        Update();
    m_adding = false;
    m_position = 0;
}

void Recordset::MoveNext() {
    if (Eof())
        raiseNoCurrentRow();
    if (!m_pending.empty())
        Update();
    ++m_position;
}

const QSqlRecord& Recordset::current() const {
    if (Eof())
        raiseNoCurrentRow();
    return m_rows[static_cast<size_t>(m_position)];
}

int Recordset::columnIndex(const QString& column) const {
    const int index = m_shape.indexOf(column);
    if (index < 0)
        raiseUnknownColumn(column);
    return index;
}

QVariant Recordset::Field(const QString& column) const {
    const int index = columnIndex(column);
    // Unsaved values win over the stored row, so a caller reads back what it has just set.
    for (const auto& [name, value] : m_pending)
        if (name.compare(column, Qt::CaseInsensitive) == 0)
            return value.isNull() ? DefaultForField(m_shape.field(index)) : value;
    if (m_adding)
        return DefaultForField(m_shape.field(index));
    return ValueOrDefault(current(), index);
}

bool Recordset::IsNull(const QString& column) const {
    return current().isNull(columnIndex(column));
}

void Recordset::AddNew() {
    if (!IsUpdatable())
        RaiseError(QStringLiteral("The record set cannot be updated"), kSource);
    if (!m_pending.empty())
        Update();
    // Set after the save above, because Update clears the flag when it inserts. The position stays
    // put until Update, so CancelUpdate returns to the row that was current.
    m_adding = true;
}

void Recordset::SetField(const QString& column, const QVariant& value) {
    if (!IsUpdatable())
        RaiseError(QStringLiteral("The record set cannot be updated"), kSource);
    const int index = columnIndex(column);
    if (m_shape.fieldName(index) == kRowId)
        raiseUnknownColumn(column);
    if (!m_adding)
        current(); // editing needs a current row
    // Setting a column twice replaces the first value, so a column stands only once in the
    // statement Update builds.
    for (auto& [name, pending] : m_pending)
        if (name.compare(column, Qt::CaseInsensitive) == 0) {
            pending = value;
            return;
        }
    m_pending.emplace_back(m_shape.fieldName(index), value);
}

void Recordset::Update() {
    if (!IsUpdatable())
        RaiseError(QStringLiteral("The record set cannot be updated"), kSource);
    QStringList names;
    QVariantList values;
    for (const auto& [name, value] : m_pending) {
        names << QuoteIdentifier(name);
        values << value;
    }
    if (m_adding) {
        const QString sql =
            names.isEmpty()
                ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(QuoteIdentifier(m_table))
                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(QuoteIdentifier(m_table), names.join(u','),
                           QStringList(names.size(), QStringLiteral("?")).join(u','));
        m_connection->Execute(sql, values);
        // Read straight after the INSERT, since a later insert on this connection would change it.
        const qint64 rowid = m_connection->LastInsertRowId();
        m_pending.clear();
        m_adding = false;
        refreshRow(rowid, std::nullopt);
        m_position = RecordCount() - 1;
        return;
    }
    if (m_pending.empty())
        return;
    const qint64 rowid = current().value(kRowId).toLongLong();
    for (QString& name : names)
        name += QStringLiteral(" = ?");
    // The row id goes last to match the final "?": two edits on row 7 bind as first value, second
    // value, 7.
    values << rowid;
    m_connection->Execute(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                              .arg(QuoteIdentifier(m_table), names.join(u',')),
                          values);
    // Cleared only after the statement has run: if it raises, the edits stay pending for another
    // Update, or until CancelUpdate or Close drops them.
    m_pending.clear();
    refreshRow(rowid, m_position);
}

void Recordset::CancelUpdate() {
    m_pending.clear();
    m_adding = false;
}

void Recordset::Close() {
    CancelUpdate();
    m_rows.clear();
    m_position = 0;
}

// Reads one row back by its id with the query's columns but not its WHERE, so an edited row stays
// in the set even when it no longer fits the query. With replaceAt the row overwrites that slot;
// without it the row is appended, which is why Update then moves to the last one. When no row is
// found, the rows in memory stay as they were.
void Recordset::refreshRow(qint64 rowid, std::optional<int> replaceAt) {
    const auto rows = m_connection->Select(
        QStringLiteral("SELECT rowid AS ") + kRowId + u',' + m_columns + QStringLiteral(" FROM ") +
            QuoteIdentifier(m_table) + QStringLiteral(" WHERE rowid = ?"),
        {rowid});
    if (rows.empty())
        return;
    if (replaceAt)
        m_rows[static_cast<size_t>(*replaceAt)] = rows.front();
    else
        m_rows.push_back(rows.front());
}

} // namespace veld

namespace TeskUtility {

veld::RecordsetPtr OpenRecordset(const veld::ConnectionPtr& connection, const QString& sql,
                                 const QVariantList& values) {
    return std::make_unique<veld::Recordset>(connection, sql, values);
}

} // namespace TeskUtility
