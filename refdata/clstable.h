#pragma once
// One reference table in memory: text cells by column and row (both from 1),
// row 1 the column headers, column 1 the row keys. Tables are filled once by
// the cache and only answer lookups afterwards.

#include "platform/textfile.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

// The cells of a table, indexed (column, row) from 1. Empty until filled.
// The cells' characters live in one shared UTF-8 text (a table read from its
// file keeps the file's bytes), each cell a stretch of it: loading makes no
// string per cell and decodes nothing until a cell is read, and copies and
// reorderings share the text.
class TableCells {
public:
    // Where a cell's characters are in the text.
    using Span = veld::TextSpan;

    TableCells() = default;
    TableCells(int cols, int rows);
    // Whole rows of cells, row after row (a size that is no multiple of cols
    // drops the partial last row).
    TableCells(int cols, std::vector<QString>&& cells);
    // Cells that are stretches of a UTF-8 text, row after row (as above).
    TableCells(int cols, QByteArray utf8, veld::TextSpans&& spans);

    int Cols() const { return m_cols; }
    int Rows() const { return m_rows; }
    bool IsEmpty() const { return m_spans.empty(); }
    bool Contains(int col, int row) const {
        return col >= 1 && col <= m_cols && row >= 1 && row <= m_rows;
    }
    QString At(int col, int row) const {
        const Span& span = m_spans[index(col, row)];
        return QString::fromUtf8(m_text.constData() + span.start, span.length);
    }
    void Set(int col, int row, const QString& text);
    // Adds one row of empty cells at the bottom (the loader grows row by row).
    void AppendRow();
    // The same cells with the data rows (2 ..) in the order given (row 1 stays first).
    TableCells WithDataRows(const std::vector<int>& order) const;

private:
    size_t index(int col, int row) const {
        return static_cast<size_t>(row - 1) * static_cast<size_t>(m_cols) +
               static_cast<size_t>(col - 1);
    }
    int m_cols = 0;
    int m_rows = 0;
    QByteArray m_text;       // UTF-8
    veld::TextSpans m_spans; // row after row
};

class clsTable {
public:
    QString m_sFileName; // the file name as the index spells it
    QString m_sNodeName; // the node name the table was loaded under

    TableCells varTable() const { return m_asData; }
    void AllData(const TableCells& vNewData);
    void AllData(TableCells&& vNewData);
    QString Data(int nCol, int nRow) const;
    int Rows() const;
    int Cols() const;
    // The cells with the data rows ordered by column nSortCol: by character
    // codes, or, with numbersAsNumbers, cells that read as numbers by value
    // and before every other text. Ties keep their table order.
    TableCells ReturnSorted(int nSortCol, bool numbersAsNumbers = false) const;
    // The same order as the data rows' numbers (2 .. Rows()), for callers that
    // show the rows and must know which table row each shown row is.
    std::vector<int> SortedRows(int nSortCol, bool numbersAsNumbers = false) const;
    QString FindValue(const QString& sRowVal, const QString& sColVal) const;
    // A search value is a number (int or double) or a text.
    int FindColumn(const QVariant& vSearchValue, int nRow) const;
    int FindRow(const QVariant& vSearchValue, int nColumn) const;

    // The match rule of every lookup: does the cell text match the search value?
    static bool CompareTwoValues(const QVariant& vSearchValue, const QString& sCell);

private:
    // Exact-text indexes: a cell's text upper-cased and trimmed -> the first
    // row (or column) holding it. A text search value without pattern
    // characters matches exactly the cells equal to it in that form, so the
    // index answers it at once; numbers and patterns take the linear search.
    using TextIndex = QHash<QString, int>;
    static std::optional<QString> IndexKey(const QVariant& vSearchValue);
    const TextIndex& ColumnIndex(int nColumn) const;
    void BuildIndexes();

    // What each cell of a line (a column searched by FindRow, a row searched by
    // FindColumn) says to a number searched for, read once per line at its first
    // numeric search: a threshold "17+", a range "3-5" or a number is kept as
    // integers, a text that can only equal the number's own text is kept in an
    // exact-text index, and any other cell (one whose answer raises) keeps the
    // full rule.
    struct NumberRule {
        enum Kind : std::uint8_t { AtLeast, Between, FullRule } kind = FullRule;
        int index = 0; // the row or column
        std::int32_t low = 0;
        std::int32_t high = 0;
    };
    struct LineRules {
        std::unordered_map<std::int32_t, int> equal; // a number -> its first cell
        TextIndex texts;                             // the text cells, as TextIndex
        std::vector<NumberRule> others;              // in line order
    };
    template <typename CellAt> static LineRules ReadLineRules(int from, int to, CellAt cellAt);
    const LineRules& ColumnNumberRules(int nColumn) const;
    const LineRules& RowNumberRules(int nRow) const;
    // The first index matching a number by the rules; nothing when the search
    // value is no number the rules can take.
    std::optional<int> FindByNumber(const QVariant& vSearchValue, const LineRules& rules,
                                    const QString& traceName, int lineAt,
                                    bool searchesColumn) const;

    TableCells m_asData;
    const TextIndex& HeaderIndex() const;
    mutable std::optional<TextIndex> m_headerIndex; // row 1
    // One per column, built at its first search (tables are only read after
    // loading, on one thread); the header row's likewise.
    mutable std::vector<std::optional<TextIndex>> m_columnIndexes;
    mutable std::vector<std::optional<LineRules>> m_columnNumberRules;
    mutable std::vector<std::optional<LineRules>> m_rowNumberRules;
};
