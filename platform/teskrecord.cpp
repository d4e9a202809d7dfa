#include "platform/teskrecord.h"
#include "platform/basic.h"
#include "platform/errors.h"

#include <algorithm>

namespace {

const QString kSource = QStringLiteral("Veldmoran.TeskRecord");
const QString kRowId = QStringLiteral("veld_rowid");

const veld::ColumnInfo* findColumn(const std::vector<veld::ColumnInfo>& columns,
                                   const QString& name) {
    for (const veld::ColumnInfo& c : columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

} // namespace

void TeskRecord::Bind(veld::ConnectionPtr connection, const QString& table,
                      const QString& keyColumn) {
    veld::QuoteIdentifier(table);
    m_connection = std::move(connection);
    m_table = table;
    m_requestedKey = keyColumn;
    m_keyColumn.clear();
    m_layout.reset();
    m_held = false;
    m_row.reset();
    m_key.clear();
    m_pendingColumns.clear();
    m_pendingValues.clear();
}

void TeskRecord::BindTo(const veld::ConnectionPtr& connection, const QString& table,
                        const QString& keyColumn) {
    if (m_connection != connection && !IsLoaded())
        Bind(connection, table, keyColumn);
}

void TeskRecord::requireBound() const {
    if (!m_connection)
        veld::RaiseError(QStringLiteral("The record is not bound to a database"), kSource);
    if (m_layout)
        return;
    // The table's columns are read at first use, so a record may be bound before
    // its table exists (the upgrade creates tables after binding some records).
    std::shared_ptr<const veld::TableLayout> layout = m_connection->Layout(m_table);
    const std::vector<veld::ColumnInfo>& columns = layout->columns;
    if (columns.empty())
        veld::RaiseError(QStringLiteral("Table <") + m_table + QStringLiteral("> does not exist"),
                         kSource);
    const veld::ColumnInfo* key = &columns.front();
    if (m_requestedKey != kFirstColumnFound) {
        key = findColumn(columns, m_requestedKey);
        if (!key)
            veld::RaiseError(QStringLiteral("Key column <") + m_requestedKey +
                                 QStringLiteral("> is not in table <") + m_table + u'>',
                             kSource);
    }
    m_keyColumn = key->name;
    m_keyIndex = static_cast<int>(key - columns.data());
    // SQLite makes a column the rowid when it alone is the primary key and is
    // declared "INTEGER" (the tables here never declare such a key DESC).
    m_keyIsRowid = key->primaryKey &&
                   key->declaredType.compare(u"INTEGER", Qt::CaseInsensitive) == 0 &&
                   std::count_if(columns.begin(), columns.end(),
                                 [](const veld::ColumnInfo& c) { return c.primaryKey; }) == 1;
    m_layout = std::move(layout);
}

// The column's index in the table's layout.
int TeskRecord::column(const QString& name) const {
    // Callers mostly spell the name as the table does; any other spelling is
    // found without regard to letter case.
    if (const auto exact = m_layout->byName.constFind(name); exact != m_layout->byName.constEnd())
        return *exact;
    if (const veld::ColumnInfo* c = findColumn(m_layout->columns, name))
        return static_cast<int>(c - m_layout->columns.data());
    veld::RaiseError(QStringLiteral("Column <") + name + QStringLiteral("> is not in table <") +
                         m_table + u'>',
                     kSource);
}

bool TeskRecord::loadRow(const QString& condition, const QVariantList& values) {
    requireBound();
    m_pendingColumns.clear();
    m_pendingValues.clear();
    m_held = false;
    m_row.reset();
    const auto rows = m_connection->Select(
        QStringLiteral("SELECT rowid AS ") + kRowId + QStringLiteral(", * FROM ") +
            veld::QuoteIdentifier(m_table) + u' ' + condition + QStringLiteral(" LIMIT 1"),
        values);
    if (rows.empty())
        return false;
    m_row = rows.front();
    m_rowid = m_row->value(kRowId).toLongLong();
    m_key = m_row->value(m_keyColumn);
    m_held = true;
    return true;
}

bool TeskRecord::LoadWhere(const QString& whereClause, const QVariantList& values) {
    const QString clause = whereClause.trimmed();
    if (!clause.startsWith(QStringLiteral("WHERE "), Qt::CaseInsensitive) ||
        clause.contains(u'\'') || clause.contains(u'"') || clause.contains(u';'))
        veld::RaiseError(QStringLiteral("A condition must begin with \"WHERE \" and take its "
                                        "values as bound parameters: ") +
                             whereClause,
                         kSource + QStringLiteral(".LoadWhere"));
    if (clause.count(u'?') != values.size())
        veld::RaiseError(
            QStringLiteral("The condition's placeholders and values differ in number: ") +
                whereClause,
            kSource + QStringLiteral(".LoadWhere"));
    return loadRow(clause, values);
}

bool TeskRecord::LoadByKey(const QVariant& key) {
    requireBound();
    return loadRow(QStringLiteral("WHERE ") + veld::QuoteIdentifier(m_keyColumn) +
                       QStringLiteral(" = ?"),
                   {key});
}

QVariant TeskRecord::FieldValue(const QString& name) const {
    requireBound();
    const int i = column(name);
    if (!m_held)
        veld::RaiseError(QStringLiteral("No current record"),
                         kSource + QStringLiteral(".FieldValue"));
    if (i == m_keyIndex)
        return keyValue();
    const veld::ColumnInfo& c = m_layout->columns[static_cast<size_t>(i)];
    const QVariant value = fullRow().value(c.name);
    return value.isNull() ? veld::DefaultForDeclaredType(c.declaredType) : value;
}

// The held row's key as FieldValue answers it.
QVariant TeskRecord::keyValue() const {
    return m_key.isNull() ? veld::DefaultForDeclaredType(
                                m_layout->columns[static_cast<size_t>(m_keyIndex)].declaredType)
                          : m_key;
}

bool TeskRecord::IsFieldNull(const QString& name) const {
    requireBound();
    const int i = column(name);
    if (!m_held)
        return true;
    if (i == m_keyIndex)
        return m_key.isNull();
    return fullRow().isNull(m_layout->columns[static_cast<size_t>(i)].name);
}

// The column a field set now names. A save sets the same fields in the same
// order row after row, so the name set at this place last time is tried first:
// the very same text needs no lookup (the name is kept, so no other text can
// take its place in memory while it is known).
int TeskRecord::setColumn(const QString& name) const {
    auto& order = m_layout->setOrder;
    const size_t at = m_pendingColumns.size();
    if (at < order.size() && order[at].first.constData() == name.constData() &&
        order[at].first.size() == name.size())
        return order[at].second;
    const int i = column(name);
    if (at >= order.size())
        order.resize(at + 1);
    order[at] = {name, i};
    return i;
}

void TeskRecord::SetField(const QString& name, const QVariant& value) {
    requireBound();
    const int i = setColumn(name);
    for (size_t p = 0; p < m_pendingColumns.size(); ++p)
        if (m_pendingColumns[p] == i) {
            m_pendingValues[static_cast<qsizetype>(p)] = value;
            return;
        }
    if (m_pendingValues.isEmpty()) // a save sets most fields, and an update adds the rowid
        m_pendingValues.reserve(static_cast<qsizetype>(m_layout->columns.size()) + 1);
    m_pendingColumns.push_back(i);
    m_pendingValues.append(value);
}

void TeskRecord::NewRecord() {
    requireBound();
    m_held = false;
    m_row.reset();
    m_pendingColumns.clear();
    m_pendingValues.clear();
}

// The statement that writes the pending fields, an INSERT or an UPDATE of the
// held row (by rowid); returning, it answers the row's id and key.
veld::Statement& TeskRecord::writeStatement(bool insert, bool returning) {
    std::vector<int> kind;
    kind.reserve(m_pendingColumns.size() + 2);
    kind.push_back((insert ? 1 : 0) + (returning ? 2 : 0));
    kind.push_back(returning ? m_keyIndex : -1);
    kind.insert(kind.end(), m_pendingColumns.begin(), m_pendingColumns.end());
    auto& writes = m_layout->writes;
    if (const auto known = writes.find(kind); known != writes.end())
        return known->second;
    QStringList quoted;
    for (const int i : m_pendingColumns)
        quoted << veld::QuoteIdentifier(m_layout->columns[static_cast<size_t>(i)].name);
    // A statement run through Select answers rows and takes its values by
    // position; the others are bound by name.
    QStringList names;
    if (!returning) {
        for (qsizetype i = 0; i < quoted.size() + (insert ? 0 : 1); ++i)
            names << QStringLiteral(":v%1").arg(i);
    }
    const auto placeholder = [&](qsizetype i) {
        return returning ? QStringLiteral("?") : names[i];
    };
    QStringList assigned;
    QStringList values;
    for (qsizetype i = 0; i < quoted.size(); ++i) {
        assigned << quoted[i] + QStringLiteral(" = ") + placeholder(i);
        values << placeholder(i);
    }
    const QString table = veld::QuoteIdentifier(m_table);
    QString sql;
    if (!insert)
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = %3")
                  .arg(table, assigned.join(u','), placeholder(quoted.size()));
    else if (quoted.isEmpty())
        sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table);
    else
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(table, quoted.join(u','), values.join(u','));
    if (returning)
        sql += QStringLiteral(" RETURNING rowid AS ") + kRowId + QStringLiteral(", ") +
               veld::QuoteIdentifier(m_keyColumn);
    return writes.emplace(std::move(kind), veld::Statement{sql, names, {}}).first->second;
}

// Runs the write and holds the row's id and key (the other fields are read when
// first asked for); false when there is no row to update. A new row whose key
// is its rowid, and an update that leaves the key alone, need nothing read back.
bool TeskRecord::writeRow(bool insert) {
    const bool keyWritten = std::find(m_pendingColumns.begin(), m_pendingColumns.end(),
                                      m_keyIndex) != m_pendingColumns.end();
    const bool returning = insert ? !m_keyIsRowid : keyWritten;
    veld::Statement& write = writeStatement(insert, returning);
    if (!insert)
        m_pendingValues.append(m_rowid);
    try {
        if (returning) {
            auto rows = m_connection->Select(write.sql, m_pendingValues);
            if (rows.empty()) {
                if (!insert)
                    m_pendingValues.removeLast();
                return false;
            }
            m_rowid = rows.front().value(kRowId).toLongLong();
            m_key = rows.front().value(m_keyColumn);
        } else if (insert) {
            m_connection->Execute(write, m_pendingValues);
            m_rowid = m_connection->LastInsertRowId();
            m_key = m_rowid;
        } else if (m_connection->Execute(write, m_pendingValues) == 0) {
            m_pendingValues.removeLast();
            return false;
        }
    } catch (...) {
        if (!insert)
            m_pendingValues.removeLast();
        throw;
    }
    m_pendingColumns.clear();
    m_pendingValues.clear();
    m_held = true;
    m_row.reset();
    return true;
}

// The held row with every field: a row only written so far is read now, as it
// is stored.
const QSqlRecord& TeskRecord::fullRow() const {
    if (!m_row) {
        const auto rows = m_connection->Select(
            QStringLiteral("SELECT rowid AS ") + kRowId + QStringLiteral(", * FROM ") +
                veld::QuoteIdentifier(m_table) + QStringLiteral(" WHERE rowid = ?"),
            {m_rowid});
        if (rows.empty())
            veld::RaiseError(QStringLiteral("Row cannot be located; it was deleted since it "
                                            "was saved"),
                             kSource + QStringLiteral(".FieldValue"));
        m_row = rows.front();
    }
    return *m_row;
}

QString TeskRecord::insertRow() {
    if (!writeRow(true))
        veld::RaiseError(QStringLiteral("The new row could not be read back"),
                         kSource + QStringLiteral(".Save"));
    return vb::CStr(keyValue());
}

QString TeskRecord::Save() {
    requireBound();
    if (!m_held)
        return insertRow();
    if (!m_pendingColumns.empty() && !writeRow(false))
        veld::RaiseError(QStringLiteral("Row cannot be located for updating; it was deleted "
                                        "since it was read"),
                         kSource + QStringLiteral(".Save"));
    return vb::CStr(keyValue());
}

QString TeskRecord::SaveAsNew() {
    requireBound();
    // A counter key is never copied: the table gives the new row its own.
    if (m_layout->columns[static_cast<size_t>(m_keyIndex)].primaryKey) {
        for (size_t p = 0; p < m_pendingColumns.size(); ++p)
            if (m_pendingColumns[p] == m_keyIndex) {
                m_pendingColumns.erase(m_pendingColumns.begin() + static_cast<ptrdiff_t>(p));
                m_pendingValues.removeAt(static_cast<qsizetype>(p));
                break;
            }
    }
    return insertRow();
}

void TeskRecord::Delete() {
    requireBound();
    if (!m_held)
        veld::RaiseError(QStringLiteral("No current record"), kSource + QStringLiteral(".Delete"));
    m_connection->Execute(
        QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(veld::QuoteIdentifier(m_table)),
        {m_rowid});
    m_held = false;
    m_row.reset();
    m_pendingColumns.clear();
    m_pendingValues.clear();
}
