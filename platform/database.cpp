#include "platform/database.h"
#include "platform/errors.h"
#include "platform/logs.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <atomic>

veld::ConnectionPtr g_oDB;

namespace veld {
namespace {

const QString kSource = QStringLiteral("Veldmoran.Connection");
std::atomic<bool> durableWrites{true};

QSqlDatabase handle(const QString& connectionName) {
    return QSqlDatabase::database(connectionName, false);
}

[[noreturn]] void raiseDatabaseError(const QString& what, const QSqlError& error,
                                     const QString& sql) {
    QString text = what + QStringLiteral(": ") + error.text().trimmed();
    if (!sql.isEmpty())
        text += QStringLiteral(" [") + sql + u']';
    RaiseError(text, kSource);
}

// Prepares and runs a statement with its values bound in order.
QSqlQuery run(const QString& connectionName, const QString& sql, const QVariantList& values) {
    GlobalFunctions::WriteDebugLine(3, QStringLiteral("SQL: ") + sql);
    QSqlDatabase db = handle(connectionName);
    if (!db.isOpen())
        RaiseError(QStringLiteral("The database connection is closed"), kSource);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        raiseDatabaseError(QStringLiteral("Invalid SQL statement"), query.lastError(), sql);
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        raiseDatabaseError(QStringLiteral("The statement failed"), query.lastError(), sql);
    return query;
}

} // namespace

QVariant DefaultForDeclaredType(const QString& declaredType) {
    // SQLite's own affinity rules, in its order.
    const QString t = declaredType.toUpper();
    if (t.contains(u"INT") || t.contains(u"BOOL"))
        return QVariant(0);
    if (t.contains(u"CHAR") || t.contains(u"CLOB") || t.contains(u"TEXT") || t.isEmpty())
        return QVariant(QString());
    if (t.contains(u"REAL") || t.contains(u"FLOA") || t.contains(u"DOUB"))
        return QVariant(0.0);
    return QVariant(0);
}

QVariant DefaultForField(const QSqlField& field) {
    switch (field.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Bool:
        return QVariant(0);
    case QMetaType::Double:
        return QVariant(0.0);
    default:
        return QVariant(QString());
    }
}

QVariant ValueOrDefault(const QSqlRecord& record, int index) {
    const QVariant value = record.value(index);
    if (value.isNull() || !value.isValid())
        return DefaultForField(record.field(index));
    return value;
}

QString QuoteIdentifier(const QString& name) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plain.match(name).hasMatch())
        RaiseError(QStringLiteral("Invalid table or column name <") + name + u'>', kSource);
    return u'"' + name + u'"';
}

Connection::Connection(QString path, QString connectionName)
    : m_path(std::move(path)), m_connectionName(std::move(connectionName)) {}

Connection::~Connection() {
    try {
        Close();
    } catch (...) {
        // A destructor must not throw; Close already logged what went wrong.
    }
}

ConnectionPtr Connection::openFile(const QString& path, bool mustExist) {
    if (mustExist && !QFileInfo(path).isFile())
        RaiseError(QStringLiteral("Could not find file '") + path + u'\'', kSource);
    static std::atomic<int> counter{0};
    const QString name = QStringLiteral("veld_db_%1").arg(++counter);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open()) {
            const QSqlError error = db.lastError();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            raiseDatabaseError(QStringLiteral("Could not open '") + path + u'\'', error, {});
        }
    }
    ConnectionPtr connection(new Connection(path, name));
    // SQLite opens lazily: reading the schema proves the file is a database.
    connection->Select(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    if (!durableWrites)
        connection->Execute(QStringLiteral("PRAGMA synchronous = OFF"));
    return connection;
}

ConnectionPtr Connection::Open(const QString& path) {
    return openFile(path, true);
}

ConnectionPtr Connection::Create(const QString& path) {
    return openFile(path, false);
}

void Connection::SetDurableWrites(bool durable) {
    durableWrites = durable;
}

bool Connection::IsOpen() const {
    return !m_connectionName.isEmpty() && handle(m_connectionName).isOpen();
}

void Connection::Close() {
    if (m_connectionName.isEmpty())
        return;
    if (!QCoreApplication::instance()) {
        // The process is ending (a connection still held by a global): Qt's own
        // connection list may be gone already, and SQLite closes with the process.
        m_connectionName.clear();
        return;
    }
    if (m_transactionDepth > 0) {
        GlobalFunctions::WriteDebugLine(3, QStringLiteral("SQL: ROLLBACK (closing)"));
        handle(m_connectionName).rollback();
        m_transactionDepth = 0;
    }
    {
        QSqlDatabase db = handle(m_connectionName);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
    m_connectionName.clear();
}

int Connection::Execute(const QString& sql, const QVariantList& values) {
    static const QRegularExpression layoutChange(QStringLiteral("^\\s*(CREATE|ALTER|DROP)\\b"),
                                                 QRegularExpression::CaseInsensitiveOption);
    if (layoutChange.match(sql).hasMatch())
        m_columnCache.clear();
    QSqlQuery query = run(m_connectionName, sql, values);
    m_lastInsertId = query.lastInsertId().toLongLong();
    return query.numRowsAffected();
}

std::vector<QSqlRecord> Connection::Select(const QString& sql, const QVariantList& values,
                                           QSqlRecord* shape) {
    QSqlQuery query = run(m_connectionName, sql, values);
    if (shape)
        *shape = query.record();
    std::vector<QSqlRecord> rows;
    while (query.next())
        rows.push_back(query.record());
    query.finish();
    return rows;
}

qint64 Connection::LastInsertRowId() const {
    return m_lastInsertId;
}

void Connection::BeginTrans() {
    if (m_transactionDepth == 0)
        Execute(QStringLiteral("BEGIN"));
    else
        Execute(QStringLiteral("SAVEPOINT veld_%1").arg(m_transactionDepth));
    ++m_transactionDepth;
}

void Connection::CommitTrans() {
    if (m_transactionDepth == 0)
        RaiseError(QStringLiteral("No transaction is open"), kSource);
    if (m_transactionDepth == 1)
        Execute(QStringLiteral("COMMIT"));
    else
        Execute(QStringLiteral("RELEASE veld_%1").arg(m_transactionDepth - 1));
    --m_transactionDepth;
}

void Connection::RollbackTrans() {
    if (m_transactionDepth == 0)
        RaiseError(QStringLiteral("No transaction is open"), kSource);
    --m_transactionDepth;
    m_columnCache.clear(); // a layout change may have been undone
    if (m_transactionDepth == 0) {
        Execute(QStringLiteral("ROLLBACK"));
    } else {
        Execute(QStringLiteral("ROLLBACK TO veld_%1").arg(m_transactionDepth));
        Execute(QStringLiteral("RELEASE veld_%1").arg(m_transactionDepth));
    }
}

bool Connection::TableExists(const QString& table) {
    return !Select(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                  "name = ? COLLATE NOCASE"),
                   {table})
                .empty();
}

std::vector<ColumnInfo> Connection::Columns(const QString& table) {
    const QString key = table.toLower();
    if (const auto it = m_columnCache.find(key); it != m_columnCache.end())
        return it->second;
    std::vector<ColumnInfo> columns;
    for (const QSqlRecord& row :
         Select(QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?)"), {table}))
        columns.push_back(
            {row.value(0).toString(), row.value(1).toString(), row.value(2).toInt() > 0});
    if (!columns.empty())
        m_columnCache[key] = columns;
    return columns;
}

TransactionGuard::TransactionGuard(Connection& connection) : m_connection(connection) {
    m_connection.BeginTrans();
}

TransactionGuard::~TransactionGuard() {
    if (m_done)
        return;
    try {
        m_connection.RollbackTrans();
    } catch (...) {
        GlobalFunctions::WriteErrorOut(QStringLiteral("TransactionGuard.Rollback failed"));
    }
}

void TransactionGuard::Commit() {
    m_connection.CommitTrans();
    m_done = true;
}

} // namespace veld

namespace TeskUtility {

veld::ConnectionPtr OpenDatabase(const QString& path) {
    return veld::Connection::Open(path);
}

bool IsColumnMissing(const veld::ConnectionPtr& connection, const QString& table,
                     const QString& column) {
    if (!connection)
        veld::RaiseError(QStringLiteral("No database connection"),
                         QStringLiteral("Veldmoran.TeskUtility.IsColumnMissing"));
    for (const veld::ColumnInfo& c : connection->Columns(table))
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            return false;
    return true;
}

QVariant GetTableValue(const veld::ConnectionPtr& connection, const QString& column,
                       const QString& table) {
    const QString source = QStringLiteral("Veldmoran.TeskUtility.GetTableValue");
    if (!connection)
        veld::RaiseError(QStringLiteral("No database connection"), source);
    const auto rows = connection->Select(QStringLiteral("SELECT ") + veld::QuoteIdentifier(column) +
                                         QStringLiteral(" FROM ") + veld::QuoteIdentifier(table) +
                                         QStringLiteral(" LIMIT 1"));
    if (rows.empty())
        veld::RaiseError(QStringLiteral("No row in table <") + table + u'>', source);
    return veld::ValueOrDefault(rows.front(), 0);
}

} // namespace TeskUtility
