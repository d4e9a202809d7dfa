#pragma once
// One row of one table, bound once to a connection, a table and its key column:
// load a row, read and set fields by name, save (update or insert), delete.
//
// Values are always bound as parameters. A condition is a clause that begins
// with "WHERE " whose values are "?" placeholders given in order:
//
//   TeskRecord rec;
//   rec.Bind(g_oDB, "CharacterInfo", TeskRecord::kFirstColumnFound);
//   rec.LoadWhere("WHERE CharacterID = ?", {id});
//   QString name = vb::Trim(rec.FieldValue("Name").toString());
//   rec.SetField("HP", 12);
//   rec.Save();                 // updates only the fields that were set
//
// A clause holding a quote character or ";" is refused, so a value can never
// be spliced into one. A NULL column reads as its type's default (0, 0.0, "").

#include "platform/database.h"

#include <QHash>
#include <optional>

class TeskRecord {
public:
    // The key name that stands for the table's first column.
    static inline const QString kFirstColumnFound = QStringLiteral("<FirstColumnFound>");

    // Remembers the connection, table and key column; the table is read at first
    // use, where a missing connection, table or key column raises.
    void Bind(veld::ConnectionPtr connection, const QString& table, const QString& keyColumn);
    // Binds to that connection unless bound to it already or holding a row (a
    // record keeps the row it loaded, whatever connection a later call names).
    void BindTo(const veld::ConnectionPtr& connection, const QString& table,
                const QString& keyColumn);
    // Loads the first row that matches; false (and no row held) when none does.
    bool LoadWhere(const QString& whereClause, const QVariantList& values = {});
    // Loads the row whose key column holds the value.
    bool LoadByKey(const QVariant& key);
    QVariant FieldValue(const QString& column) const;
    bool IsFieldNull(const QString& column) const;
    // Held for the next save; the key column is filled by the table's counter.
    void SetField(const QString& column, const QVariant& value);
    // The next save inserts a new row.
    void NewRecord();
    // Updates the held row with the fields set since, or inserts a row when none
    // is held; afterwards the object holds that row. Answers its key as text.
    QString Save();
    // Inserts a new row from the fields set, holds it and answers its key as text.
    QString SaveAsNew();
    bool IsLoaded() const { return m_held; }
    // Deletes the held row; nothing is held afterwards.
    void Delete();

    const QString& Table() const { return m_table; }
    const QString& KeyColumn() const {
        requireBound();
        return m_keyColumn;
    }

private:
    int column(const QString& name) const;
    int setColumn(const QString& name) const;
    void requireBound() const;
    bool loadRow(const QString& condition, const QVariantList& values);
    QString insertRow();
    veld::Statement& writeStatement(bool insert, bool returning);
    bool writeRow(bool insert);
    const QSqlRecord& fullRow() const;
    QVariant keyValue() const;

    veld::ConnectionPtr m_connection;
    QString m_table;
    QString m_requestedKey;
    // Read from the table at first use.
    mutable QString m_keyColumn;
    mutable int m_keyIndex = 0;
    // The key column is the table's rowid: a new row's key is its rowid.
    mutable bool m_keyIsRowid = false;
    mutable std::shared_ptr<const veld::TableLayout> m_layout;
    // The held row: its rowid and key always, every field once read (a row only
    // written so far is read when a field other than the key is first asked for).
    bool m_held = false;
    qint64 m_rowid = 0;
    QVariant m_key;
    mutable std::optional<QSqlRecord> m_row;
    // The fields set since the last write, as column indices and values in order.
    std::vector<int> m_pendingColumns;
    QVariantList m_pendingValues;
};
