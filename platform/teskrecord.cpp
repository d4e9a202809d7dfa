#include "platform/teskrecord.h"
#include "platform/basic.h"
#include "platform/errors.h"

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
    m_row.reset();
    m_pending.clear();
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
    QString key = columns.front().name;
    if (m_requestedKey != kFirstColumnFound) {
        const veld::ColumnInfo* found = findColumn(columns, m_requestedKey);
        if (!found)
            veld::RaiseError(QStringLiteral("Key column <") + m_requestedKey +
                                 QStringLiteral("> is not in table <") + m_table + u'>',
                             kSource);
        key = found->name;
    }
    m_keyColumn = key;
    m_layout = std::move(layout);
}

const veld::ColumnInfo& TeskRecord::column(const QString& name) const {
    // Callers mostly spell the name as the table does; any other spelling is
    // found without regard to letter case.
    if (const auto exact = m_layout->byName.constFind(name); exact != m_layout->byName.constEnd())
        return m_layout->columns[static_cast<size_t>(*exact)];
    if (const veld::ColumnInfo* c = findColumn(m_layout->columns, name))
        return *c;
    veld::RaiseError(QStringLiteral("Column <") + name + QStringLiteral("> is not in table <") +
                         m_table + u'>',
                     kSource);
}

bool TeskRecord::loadRow(const QString& condition, const QVariantList& values) {
    requireBound();
    m_pending.clear();
    m_row.reset();
    const auto rows = m_connection->Select(
        QStringLiteral("SELECT rowid AS ") + kRowId + QStringLiteral(", * FROM ") +
            veld::QuoteIdentifier(m_table) + u' ' + condition + QStringLiteral(" LIMIT 1"),
        values);
    if (rows.empty())
        return false;
    m_row = rows.front();
    m_rowid = m_row->value(kRowId).toLongLong();
    m_rowPartial = false;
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
    const veld::ColumnInfo& c = column(name);
    if (!m_row)
        veld::RaiseError(QStringLiteral("No current record"),
                         kSource + QStringLiteral(".FieldValue"));
    const QVariant value = heldRow(c).value(c.name);
    return value.isNull() ? veld::DefaultForDeclaredType(c.declaredType) : value;
}

bool TeskRecord::IsFieldNull(const QString& name) const {
    requireBound();
    const veld::ColumnInfo& c = column(name);
    return !m_row || heldRow(c).isNull(c.name);
}

void TeskRecord::SetField(const QString& name, const QVariant& value) {
    requireBound();
    const QString& actual = column(name).name;
    for (auto& [field, pending] : m_pending)
        if (field == actual) {
            pending = value;
            return;
        }
    m_pending.emplace_back(actual, value);
}

void TeskRecord::NewRecord() {
    requireBound();
    m_row.reset();
    m_pending.clear();
}

// The statement that writes the pending fields, an INSERT or an UPDATE of the
// held row, answering the row's id and key. The texts are kept by table and
// fields written (every item of a list writes the same ones), for the thread's
// records; a few hundred at most.
const QString& TeskRecord::writeStatement(bool insert) {
    QStringList key;
    key.reserve(static_cast<qsizetype>(m_pending.size()) + 3);
    key << (insert ? QStringLiteral("INSERT") : QStringLiteral("UPDATE")) << m_table << m_keyColumn;
    for (const auto& pending : m_pending)
        key << pending.first;
    thread_local QHash<QStringList, QString> statements;
    if (const auto known = statements.constFind(key); known != statements.constEnd())
        return *known;
    QStringList quoted;
    for (const auto& pending : m_pending)
        quoted << veld::QuoteIdentifier(pending.first);
    const QString table = veld::QuoteIdentifier(m_table);
    QString sql;
    if (!insert)
        sql = QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?")
                  .arg(table, quoted.join(QStringLiteral(" = ?,")));
    else if (quoted.isEmpty())
        sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table);
    else
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(table, quoted.join(u','),
                       QStringList(quoted.size(), QStringLiteral("?")).join(u','));
    sql += QStringLiteral(" RETURNING rowid AS ") + kRowId + QStringLiteral(", ") +
           veld::QuoteIdentifier(m_keyColumn);
    if (statements.size() >= 512)
        statements.clear();
    return *statements.insert(key, sql);
}

// Runs the write and holds the row's id and key it answers (the other fields
// are read when first asked for); false when it answers none.
bool TeskRecord::writeRow(bool insert) {
    QVariantList values;
    values.reserve(static_cast<qsizetype>(m_pending.size()) + 1);
    for (const auto& pending : m_pending)
        values << pending.second;
    if (!insert)
        values << m_rowid;
    auto rows = m_connection->Select(writeStatement(insert), values);
    if (rows.empty())
        return false;
    m_pending.clear();
    m_row = std::move(rows.front());
    m_rowid = m_row->value(kRowId).toLongLong();
    m_rowPartial = true;
    return true;
}

// The held row with every field: a row only written so far is read now, as it
// is stored.
const QSqlRecord& TeskRecord::heldRow(const veld::ColumnInfo& c) const {
    if (m_rowPartial && c.name != m_keyColumn) {
        const auto rows = m_connection->Select(
            QStringLiteral("SELECT rowid AS ") + kRowId + QStringLiteral(", * FROM ") +
                veld::QuoteIdentifier(m_table) + QStringLiteral(" WHERE rowid = ?"),
            {m_rowid});
        if (rows.empty())
            veld::RaiseError(QStringLiteral("Row cannot be located; it was deleted since it "
                                            "was saved"),
                             kSource + QStringLiteral(".FieldValue"));
        m_row = rows.front();
        m_rowPartial = false;
    }
    return *m_row;
}

QString TeskRecord::insertRow() {
    if (!writeRow(true))
        veld::RaiseError(QStringLiteral("The new row could not be read back"),
                         kSource + QStringLiteral(".Save"));
    return vb::CStr(FieldValue(m_keyColumn));
}

QString TeskRecord::Save() {
    requireBound();
    if (!m_row)
        return insertRow();
    if (!m_pending.empty() && !writeRow(false))
        veld::RaiseError(QStringLiteral("Row cannot be located for updating; it was deleted "
                                        "since it was read"),
                         kSource + QStringLiteral(".Save"));
    return vb::CStr(FieldValue(m_keyColumn));
}

QString TeskRecord::SaveAsNew() {
    requireBound();
    // A counter key is never copied: the table gives the new row its own.
    if (column(m_keyColumn).primaryKey) {
        const QString key = m_keyColumn;
        std::erase_if(m_pending, [&key](const auto& p) { return p.first == key; });
    }
    return insertRow();
}

void TeskRecord::Delete() {
    requireBound();
    if (!m_row)
        veld::RaiseError(QStringLiteral("No current record"), kSource + QStringLiteral(".Delete"));
    m_connection->Execute(
        QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(veld::QuoteIdentifier(m_table)),
        {m_rowid});
    m_row.reset();
    m_pending.clear();
}
