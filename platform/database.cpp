#include "platform/database.h"
#include "platform/errors.h"
#include "platform/logs.h"
#include "platform/writefailure.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <algorithm>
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

QStringView FirstWord(const QString& sql) {
    qsizetype start = 0;
    while (start < sql.size() && sql[start].isSpace())
        ++start;
    qsizetype end = start;
    while (end < sql.size() && sql[end].isLetter())
        ++end;
    return QStringView(sql).mid(start, end - start);
}

bool FirstWordIsOneOf(const QString& sql, std::initializer_list<const char*> words) {
    const QStringView word = FirstWord(sql);
    for (const char* w : words)
        if (word.compare(QLatin1String(w), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// CREATE, ALTER or DROP as the statement's first word: the tables' layout may change.
bool ChangesLayout(const QString& sql) {
    return FirstWordIsOneOf(sql, {"CREATE", "ALTER", "DROP"});
}

// Prepared statements kept for reuse, at most this many (the rest prepared anew).
constexpr size_t kMaxPreparedStatements = 128;

// Whether a statement can change the file: anything but a query.
bool Writes(const QString& sql) {
    return !FirstWordIsOneOf(sql, {"SELECT", "WITH"});
}

// Whether a statement that ran put changes into the file: a commit, or a
// change made outside a transaction (not the transaction's own statements).
bool Lands(const QString& sql, int transactionDepth) {
    if (FirstWordIsOneOf(sql, {"COMMIT", "END"}))
        return true;
    return transactionDepth == 0 && Writes(sql) &&
           !FirstWordIsOneOf(sql, {"BEGIN", "ROLLBACK", "SAVEPOINT", "RELEASE", "PRAGMA"});
}

// SQLite's result codes for a file that could not be written (not for a
// statement at fault): busy or locked past the timeout, no memory, read-only,
// a disk error, damaged, cannot be opened, a locking failure, the disk full.
bool IsStorageFailure(const QSqlError& error) {
    bool numeric = false;
    const int code = error.nativeErrorCode().toInt(&numeric) & 0xff;
    if (!numeric)
        return false;
    for (const int storage : {5, 6, 7, 8, 10, 11, 13, 14, 15})
        if (code == storage)
            return true;
    return false;
}

} // namespace

// Runs a statement with its values bound in order. A statement is prepared once
// per connection and reused: saving a list runs the same few statements row
// after row.
QSqlQuery& Connection::run(const QString& sql, const QVariantList& values, PreparedRef* prepared,
                           const QStringList* names) {
    if (g_bDebugOn)
        GlobalFunctions::WriteDebugLine(3, QStringLiteral("SQL: ") + sql);
    std::shared_ptr<QSqlQuery> query = prepared ? prepared->lock() : nullptr;
    if (!query) {
        QSqlDatabase db = handle(m_connectionName);
        if (!db.isOpen())
            RaiseError(QStringLiteral("The database connection is closed"), kSource);
        if (const auto known = m_statements.find(sql); known != m_statements.end()) {
            query = known->second;
        } else {
            query = std::make_shared<QSqlQuery>(db);
            query->setForwardOnly(true);
            if (!query->prepare(sql)) {
                sayIfNotWritten(sql, query->lastError());
                raiseDatabaseError(QStringLiteral("Invalid SQL statement"), query->lastError(),
                                   sql);
            }
            if (m_statements.size() >= kMaxPreparedStatements)
                m_statements.clear();
            m_statements.emplace(sql, query);
        }
        if (prepared)
            *prepared = query;
    }
    if (names && names->size() == values.size()) {
        for (qsizetype i = 0; i < values.size(); ++i)
            query->bindValue((*names)[i], values[i]);
    } else {
        for (qsizetype i = 0; i < values.size(); ++i)
            query->bindValue(static_cast<int>(i), values[i]);
    }
    if (!query->exec()) {
        const QSqlError error = query->lastError();
        m_statements.erase(sql); // prepared afresh next time
        sayIfNotWritten(sql, error);
        raiseDatabaseError(QStringLiteral("The statement failed"), error, sql);
    }
    if (m_writeFailureSaid && Lands(sql, m_transactionDepth)) {
        m_writeFailureSaid = false;
        NoteWriteWorked(m_path, WriteKind::Background);
    }
    // The connection's list keeps the statement (the caller's hold does not).
    return *query;
}

// A change that the file could not take is told to the user (once, until a
// change lands again), whatever the caller does with the error: no save is
// dropped without a word.
void Connection::sayIfNotWritten(const QString& sql, const QSqlError& error) {
    if (!Writes(sql) || !IsStorageFailure(error))
        return;
    m_writeFailureSaid = true;
    const QString reason = error.databaseText().trimmed();
    SayWriteFailed(m_path, reason.isEmpty() ? error.text().trimmed() : reason,
                   WriteKind::Background);
}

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
    const auto letter = [](QChar c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
    };
    const bool plain = !name.isEmpty() && letter(name[0]) &&
                       std::all_of(name.begin(), name.end(),
                                   [&](QChar c) { return letter(c) || (c >= u'0' && c <= u'9'); });
    if (!plain)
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
        // A file another program (or connection) is writing is waited for,
        // not failed at once.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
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
    m_statements.clear(); // they hold the connection open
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
    if (ChangesLayout(sql))
        forgetLayout();
    return execute(run(sql, values));
}

int Connection::Execute(Statement& statement, const QVariantList& values) {
    if (ChangesLayout(statement.sql))
        forgetLayout();
    return execute(run(statement.sql, values, &statement.prepared, &statement.names));
}

// Finishes a statement that was run, answering the rows it changed.
int Connection::execute(QSqlQuery& query) {
    m_lastInsertId = query.lastInsertId().toLongLong();
    const int changed = query.numRowsAffected();
    query.finish();
    return changed;
}

// Column lists and prepared statements may no longer fit the tables.
void Connection::forgetLayout() {
    m_columnCache.clear();
    m_statements.clear();
}

std::vector<QSqlRecord> Connection::Select(const QString& sql, const QVariantList& values,
                                           QSqlRecord* shape) {
    QSqlQuery& query = run(sql, values);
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
    // The write lock is taken at the start, where SQLite waits for a busy
    // file; a transaction that first reads and then finds the file locked
    // when it writes would fail at once instead.
    if (m_transactionDepth == 0)
        Execute(QStringLiteral("BEGIN IMMEDIATE"));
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
    forgetLayout(); // a layout change may have been undone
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
    return Layout(table)->columns;
}

std::shared_ptr<const TableLayout> Connection::Layout(const QString& table) {
    if (const auto it = m_columnCache.constFind(table); it != m_columnCache.constEnd())
        return *it;
    auto layout = std::make_shared<TableLayout>();
    for (const QSqlRecord& row :
         Select(QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?)"), {table}))
        layout->columns.push_back(
            {row.value(0).toString(), row.value(1).toString(), row.value(2).toInt() > 0});
    for (size_t i = 0; i < layout->columns.size(); ++i)
        layout->byName.insert(layout->columns[i].name, static_cast<int>(i));
    if (!layout->columns.empty())
        m_columnCache.insert(table, layout);
    return layout;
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
