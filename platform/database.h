#pragma once
// The player database connection: SQLite through Qt SQL in place of Jet/ADO.
//
// Every statement goes through Connection::Execute or Connection::Select, which
// bind the values as parameters (never spliced into the SQL text), write the
// statement to the debug log while DebugOn (values are not logged: they may hold
// a password hash) and raise the program's error when the database refuses it.
//
// Transactions nest: the outermost TransactionGuard (or BeginTrans) opens a real
// transaction, inner ones a savepoint, so a save that runs inside the schema
// upgrade's step rolls back only its own writes, never the step's.

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace veld {

class Connection;
using ConnectionPtr = std::shared_ptr<Connection>;

// One column of a table as SQLite declares it.
struct ColumnInfo {
    QString name;
    QString declaredType; // "INTEGER", "TEXT", "REAL", ...
    bool primaryKey = false;
};

// The value a NULL of a column reads as: 0 for whole-number and Boolean
// columns, 0.0 for floating-point ones, "" for texts.
QVariant DefaultForDeclaredType(const QString& declaredType);
// The same for a field of a query result (its type comes from the declaration).
QVariant DefaultForField(const QSqlField& field);
// A field's value with NULL replaced by its type's default.
QVariant ValueOrDefault(const QSqlRecord& record, int index);

// A table or column name checked to be a plain identifier and quoted for SQL;
// raises for anything else (names never come from outside the program, but a
// wrong one must not change what the statement does).
QString QuoteIdentifier(const QString& name);

// A statement the connection keeps prepared, as a caller may hold on to it: it
// stays usable until the connection drops its prepared statements (a layout
// change, a rollback, closing), after which the caller's hold is empty.
using PreparedRef = std::weak_ptr<QSqlQuery>;

// A statement built to run many times: its text, the names of its placeholders
// in the order its values come (Qt binds a value to a named placeholder at a
// fraction of what it spends binding one by position), and the caller's hold
// on its prepared form (so that it is not looked up by its text each time).
struct Statement {
    QString sql;
    QStringList names; // empty: "?" placeholders, bound by position
    PreparedRef prepared;
};

// A table's columns and their exact names, shared by every record of the table.
struct TableLayout {
    std::vector<ColumnInfo> columns;
    QHash<QString, int> byName; // exact name -> index in columns
    // The statements records write the table with, by what they write (the
    // records' own key), built once: a list saves the same columns row by row.
    mutable std::map<std::vector<int>, Statement> writes;
    // The names records last set fields by, in the order set, with their columns.
    mutable std::vector<std::pair<QString, int>> setOrder;
};

class Connection {
public:
    // How long a statement waits for a file another connection holds locked
    // before it fails (and the failure is told to the user).
    static constexpr int kBusyTimeoutMs = 5000;
    // Opens an existing database file; raises when it is missing or not a database.
    static ConnectionPtr Open(const QString& path);
    // Creates (or opens) the file; used to build a new template database.
    static ConnectionPtr Create(const QString& path);
    // Tests switch off waiting for the disk on every commit (files opened later);
    // the program never does.
    static void SetDurableWrites(bool durable);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const QString& Path() const { return m_path; }
    bool IsOpen() const;
    // Rolls back an open transaction and closes the file.
    void Close();

    // Runs one statement with bound values; answers the number of rows changed.
    int Execute(const QString& sql, const QVariantList& values = {});
    // The same for a statement run row after row (values in its names' order).
    int Execute(Statement& statement, const QVariantList& values);
    // Runs a query with bound values; answers every row (the statement is
    // finished). shape, when given, receives the result's columns (also when
    // there are no rows).
    std::vector<QSqlRecord> Select(const QString& sql, const QVariantList& values = {},
                                   QSqlRecord* shape = nullptr);
    // The rowid of the row the last Execute inserted.
    qint64 LastInsertRowId() const;

    // Nesting transactions (savepoints inside an open transaction).
    void BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    int TransactionDepth() const { return m_transactionDepth; }

    bool TableExists(const QString& table);
    std::vector<ColumnInfo> Columns(const QString& table);
    // The same, shared; empty columns when there is no such table.
    std::shared_ptr<const TableLayout> Layout(const QString& table);

private:
    Connection(QString path, QString connectionName);
    static ConnectionPtr openFile(const QString& path, bool mustExist);
    QSqlQuery& run(const QString& sql, const QVariantList& values, PreparedRef* prepared = nullptr,
                   const QStringList* names = nullptr);
    int execute(QSqlQuery& query);
    void sayIfNotWritten(const QString& sql, const QSqlError& error);
    void forgetLayout();
    QString m_path;
    QString m_connectionName;
    int m_transactionDepth = 0;
    bool m_writeFailureSaid = false; // a failed change was told and none landed since
    qint64 m_lastInsertId = 0;
    // Columns by table (as the caller spells it), dropped whenever the layout
    // may change.
    QHash<QString, std::shared_ptr<const TableLayout>> m_columnCache;
    // Prepared statements by their SQL text, dropped with the column cache.
    std::unordered_map<QString, std::shared_ptr<QSqlQuery>> m_statements;
};

// Rolls back unless committed: the outermost guard on a connection begins and
// commits the transaction, inner ones a savepoint.
class TransactionGuard {
public:
    explicit TransactionGuard(Connection& connection);
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;
    void Commit();

private:
    Connection& m_connection;
    bool m_done = false;
};

} // namespace veld

// The one database connection of the logged-in player (empty before login and
// after exit). The schema upgrade points it at the file under upgrade while it
// migrates the old macros.
extern veld::ConnectionPtr g_oDB;

namespace TeskUtility {

// The player database file at path; raises when it cannot be opened.
veld::ConnectionPtr OpenDatabase(const QString& path);
// True when the table has no column of that name (or there is no such table).
bool IsColumnMissing(const veld::ConnectionPtr& connection, const QString& table,
                     const QString& column);
// The column's value in the one-row table (DBInfo.Version, say); raises when
// there is no connection or the table has no row.
QVariant GetTableValue(const veld::ConnectionPtr& connection, const QString& column,
                       const QString& table);

} // namespace TeskUtility
