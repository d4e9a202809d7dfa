/*
 * Stores a table of text cells and finds rows, columns and values in it by number, range,
 * threshold, text or pattern. CompareTwoValues defines what matches; the other search paths are
 * shortcuts that must give the same answer. Plain texts go through hash indexes, numbers through
 * rules read once per row or column, and what neither can settle is compared cell by cell. These
 * caches are filled by const methods at first use and dropped by AllData whenever the cells are
 * replaced. Rows and columns count from 1, and row 1 is the header.
 */
#include "refdata/clstable.h"

#include "platform/basic.h"
#include "platform/errors.h"
#include "platform/trap.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <optional>

namespace {

const QString kSourceCompare = QStringLiteral("Veldmoran.clsTable.CompareTwoValues");

[[noreturn]] void RaiseSubscript() {
    throw veld::VeldError(9, QStringLiteral("Subscript out of range"));
}

// A number as the table rule reads it: Basic's number syntax, plus one sign
// written after the digits ("17+" is 17, "5-" is -5).
std::optional<double> TableNumber(const QString& text) {
    if (vb::IsNumeric(text))
        return vb::CDbl(text);
    const QString t = text.trimmed();
    // A lone sign is no number, so at least one character must stand before it.
    if (t.size() < 2 || (!t.endsWith(u'+') && !t.endsWith(u'-')))
        return std::nullopt;
    const QString digits = t.chopped(1);
    // Refuses a sign at both ends, such as "-5-".
    if (digits.startsWith(u'+') || digits.startsWith(u'-') || !vb::IsNumeric(digits))
        return std::nullopt;
    const double value = vb::CDbl(digits);
    return t.endsWith(u'-') ? -value : value;
}

std::optional<double> SearchNumber(const QVariant& value) {
    // A text goes to TableNumber instead, so that a search for "17+" also counts as the number 17.
    if (value.typeId() != QMetaType::QString && vb::IsNumeric(value))
        return vb::CDbl(value);
    return TableNumber(value.toString());
}

// The nearest 32-bit integer, halves to even; overflow raises.
std::int32_t IntegerValue(double value) {
    return vb::CLng(value);
}

bool TextRule(const QString& searchText, const QString& cell) {
    const QString a = vb::Trim(searchText.toUpper());
    const QString c = vb::Trim(cell.toUpper());
    // Both sides are evaluated: an invalid pattern fails even when the texts are equal.
    const bool byPattern = vb::Like(c, a);
    return a == c || byPattern;
}

} // namespace

TableCells::TableCells(int cols, int rows)
    : m_cols(cols), m_rows(rows),
      m_spans(static_cast<size_t>(cols) * static_cast<size_t>(rows), Span{}) {}

// Joins all cells into one UTF-8 buffer and notes where each lies: "ab" and "c" give offset 0
// length 2 and offset 2 length 1. Offsets and lengths count bytes, not characters, and must fit 32
// bits.
TableCells::TableCells(int cols, std::vector<QString>&& cells) {
    veld::TextSpans spans;
    spans.reserve(cells.size());
    QByteArray text;
    for (const QString& cell : cells) {
        const QByteArray utf8 = cell.toUtf8();
        spans.push_back(
            {static_cast<std::uint32_t>(text.size()), static_cast<std::uint32_t>(utf8.size())});
        text += utf8;
    }
    *this = TableCells(cols, std::move(text), std::move(spans));
}

// The row count is taken from spans before m_spans takes them over, so m_rows must stay declared
// ahead of m_spans.
TableCells::TableCells(int cols, QByteArray text, veld::TextSpans&& spans)
    : m_cols(cols),
      m_rows(cols > 0 ? static_cast<int>(spans.size() / static_cast<size_t>(cols)) : 0),
      m_text(std::move(text)), m_spans(std::move(spans)) {
    // Drops the cells of an incomplete last row: 7 spans in 3 columns make 2 rows, so the seventh
    // goes. Without columns nothing is left.
    m_spans.resize(static_cast<size_t>(m_cols) * static_cast<size_t>(m_rows), Span{});
}

void TableCells::Set(int col, int row, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // The new text goes at the end of the buffer, so its offset is the size before the append. The
    // old bytes stay where they are, no longer referred to, and other cells' offsets remain valid.
    m_spans[index(col, row)] = {static_cast<std::uint32_t>(m_text.size()),
                                static_cast<std::uint32_t>(utf8.size())};
    m_text += utf8;
}

void TableCells::AppendRow() {
    ++m_rows;
    // Spans lie row after row, so growing at the end leaves existing cells in place; with 3
    // columns, 6 spans become 9.
    m_spans.resize(static_cast<size_t>(m_cols) * static_cast<size_t>(m_rows), Span{});
}

// Entry 0 of order names the source row for row 2 of the result, entry 1 that for row 3, and so
// on; {4, 2, 3} puts the old row 4 right below the header. Only spans are rearranged, the text
// buffer stays as it is. The order may hold at most Rows() - 1 entries, each a row of this table,
// or the copy runs outside the spans.
TableCells TableCells::WithDataRows(const std::vector<int>& order) const {
    TableCells out = *this;
    const auto cols = static_cast<size_t>(m_cols);
    for (size_t outRow = 0; outRow < order.size(); ++outRow)
        std::copy_n(m_spans.begin() + static_cast<std::ptrdiff_t>(index(1, order[outRow])), cols,
                    out.m_spans.begin() + static_cast<std::ptrdiff_t>(index(1, 2) + outRow * cols));
    return out;
}

namespace {
// Must fold texts just as TextRule does, or an index lookup would miss cells that the full rule
// matches.
QString IndexForm(const QString& text) {
    return vb::Trim(text.toUpper());
}
} // namespace

void clsTable::AllData(const TableCells& vNewData) {
    m_asData = vNewData;
    BuildIndexes();
}

void clsTable::AllData(TableCells&& vNewData) {
    m_asData = std::move(vNewData);
    BuildIndexes();
}

// Builds nothing yet: it empties the caches, which hold row and column numbers of the former
// cells, and makes one vacant slot per column. Row rules get their slots when first asked for.
void clsTable::BuildIndexes() {
    m_headerIndex.reset();
    m_columnIndexes.assign(static_cast<size_t>(m_asData.Cols()), std::nullopt);
    m_columnNumberRules.assign(static_cast<size_t>(m_asData.Cols()), std::nullopt);
    m_rowNumberRules.clear();
}

const clsTable::TextIndex& clsTable::HeaderIndex() const {
    if (!m_headerIndex) {
        m_headerIndex.emplace();
        m_headerIndex->reserve(m_asData.Cols());
        // Right to left, so that the first of equal texts is the one kept.
        for (int col = m_asData.Cols(); col >= 1; --col) {
            const QString cell = m_asData.At(col, 1);
            if (!cell.isEmpty()) // an empty cell never matches
                m_headerIndex->insert(IndexForm(cell), col);
        }
    }
    return *m_headerIndex;
}

// The caller must have checked nColumn against the table. Rows are entered from the bottom up, so
// the topmost of equal texts remains, and row 1 is left out as the header.
const clsTable::TextIndex& clsTable::ColumnIndex(int nColumn) const {
    std::optional<TextIndex>& index = m_columnIndexes[static_cast<size_t>(nColumn - 1)];
    if (!index) {
        index.emplace();
        index->reserve(m_asData.Rows());
        for (int row = m_asData.Rows(); row >= 2; --row) {
            const QString cell = m_asData.At(nColumn, row);
            if (!cell.isEmpty())
                index->insert(IndexForm(cell), row);
        }
    }
    return *index;
}

// Gives a key only when the search comes down to equal texts. A search that is no number is
// compared as text even with cells like "17+" or "3-6", so one hash lookup can replace the scan.
// "Longsword" gives "LONGSWORD"; "18" and "Sw*" give no key.
std::optional<QString> clsTable::IndexKey(const QVariant& vSearchValue) {
    if (vSearchValue.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = vSearchValue.toString();
    // Every number form has a digit, or is a "&H"/"&O" one: a text with neither
    // needs no number test.
    const bool maybeNumber =
        std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit() || c == u'&'; });
    if (maybeNumber && SearchNumber(vSearchValue))
        return std::nullopt; // numbers match thresholds, ranges and other numbers
    for (const QChar c : text)
        if (c == u'?' || c == u'*' || c == u'#' || c == u'[')
            return std::nullopt; // a pattern
    return IndexForm(text);
}

QString clsTable::Data(int nCol, int nRow) const {
    QString result;
    veld::Trap(QStringLiteral("clsTable.Data"), veld::kNoTrace, [&] {
        if (!m_asData.Contains(nCol, nRow))
            RaiseSubscript();
        result = m_asData.At(nCol, nRow);
    });
    return result;
}

int clsTable::Rows() const {
    int result = 0;
    veld::Trap(QStringLiteral("clsTable.Rows"), veld::kNoTrace, [&] {
        // Inside the trap an empty table counts as an error, while result starts at 0.
        if (m_asData.IsEmpty())
            RaiseSubscript();
        result = m_asData.Rows();
    });
    return result;
}

int clsTable::Cols() const {
    int result = 0;
    veld::Trap(QStringLiteral("clsTable.Cols"), veld::kNoTrace, [&] {
        if (m_asData.IsEmpty())
            RaiseSubscript();
        result = m_asData.Cols();
    });
    return result;
}

// Decides whether one cell answers a search. A numeric search meets a cell as a threshold ("17+"),
// a range ("3-6"), a plain number or a text, tried in that order; any other search uses TextRule
// on the whole cell. RuleOf repeats this reading, so the two must be changed together.
bool clsTable::CompareTwoValues(const QVariant& vSearchValue, const QString& sCell) {
    bool result = false;
    veld::Trap(QStringLiteral("clsTable.CompareTwoValues"), veld::kNoTrace, [&] {
        // An empty cell never matches (it has no last character to test).
        if (sCell.isEmpty())
            return;
        const std::optional<double> a = SearchNumber(vSearchValue);
        const QString searchText = a && vSearchValue.typeId() != QMetaType::QString
                                       ? vb::CStr(*a)
                                       : vSearchValue.toString();
        // Needed because TableNumber reads "17+" as 17; without this test the cell would match
        // only 17 and not 18.
        const bool threshold = sCell.endsWith(u'+') && TableNumber(sCell.chopped(1)).has_value();
        const std::optional<double> c = TableNumber(sCell);

        if (a && (threshold || !c)) {
            // Only the part before the first "+" counts, so "18+ or more" is also a threshold of
            // 18.
            const qsizetype plus = sCell.indexOf(u'+');
            if (plus >= 0) {
                const std::optional<double> h = TableNumber(sCell.left(plus));
                if (!h)
                    veld::RaiseError(QStringLiteral("Searching for <") + searchText +
                                         QStringLiteral("> in column <") + sCell +
                                         QStringLiteral("> came to a type mismatch"),
                                     kSourceCompare);
                // Both sides are rounded first: a search for 16.5 becomes 16 and misses "17+",
                // while 17.5 becomes 18 and matches.
                result = IntegerValue(*a) >= IntegerValue(*h);
                return;
            }
            const qsizetype minus = sCell.indexOf(u'-');
            if (minus >= 0) {
                const std::optional<double> low = TableNumber(sCell.left(minus));
                const std::optional<double> high = TableNumber(sCell.mid(minus + 1));
                // Both ends belong to the range, so "3-6" takes 3 and 6. A cell such as "half-elf"
                // has no numbers around its "-" and goes on to the text rule.
                if (low && high) {
                    const std::int32_t value = IntegerValue(*a);
                    result = value >= IntegerValue(*low) && value <= IntegerValue(*high);
                    return;
                }
            }
            result = TextRule(searchText, sCell);
            return;
        }
        if (a && c) {
            // Reached by cells with a sign after the digits too: "5-" is the number -5 and not an
            // open range.
            result = IntegerValue(*a) == IntegerValue(*c);
            return;
        }
        result = TextRule(searchText, sCell);
    });
    return result;
}

namespace {
// The first index from `from` to `to` whose cell matches, or -1; the first match wins.
template <typename CellAt>
int FirstMatch(const QString& traceName, const QVariant& value, int from, int to, CellAt cellAt) {
    int result = -1;
    veld::Trap(traceName, [&] {
        // When from is greater than to no cell is read and the answer stays -1.
        for (int i = from; i <= to; ++i) {
            if (clsTable::CompareTwoValues(value, cellAt(i))) {
                result = i;
                return;
            }
        }
    });
    return result;
}
} // namespace

namespace {
// What a cell says to any number searched for, the same reading as
// CompareTwoValues gives it; a cell whose answer could raise is left to it.
struct CellRule {
    // FullRule is the default, so an empty CellRule means that CompareTwoValues must be asked.
    // AtLeast and Equal keep their number in low.
    enum Kind : std::uint8_t { Never, AtLeast, Between, Equal, Text, FullRule } kind = FullRule;
    std::int32_t low = 0;
    std::int32_t high = 0;
};

// Reads a cell once so that later searches need no parsing: "17+" gives AtLeast 17, "3-6" Between
// 3 and 6, "12" Equal 12, "Sword" Text. The tests must stay in the order CompareTwoValues uses.
CellRule RuleOf(const QString& cell) {
    if (cell.isEmpty())
        return {CellRule::Never};
    try {
        const bool threshold = cell.endsWith(u'+') && TableNumber(cell.chopped(1)).has_value();
        const std::optional<double> c = TableNumber(cell);
        if (threshold || !c) {
            const qsizetype plus = cell.indexOf(u'+');
            if (plus >= 0) {
                if (const std::optional<double> h = TableNumber(cell.left(plus)))
                    return {CellRule::AtLeast, IntegerValue(*h)};
                return {}; // a type mismatch, raised by the full rule
            }
            const qsizetype minus = cell.indexOf(u'-');
            if (minus >= 0) {
                const std::optional<double> low = TableNumber(cell.left(minus));
                const std::optional<double> high = TableNumber(cell.mid(minus + 1));
                if (low && high)
                    return {CellRule::Between, IntegerValue(*low), IntegerValue(*high)};
            }
            return {CellRule::Text};
        }
        return {CellRule::Equal, IntegerValue(*c)};
    } catch (const veld::VeldError&) {
        return {}; // a number beyond the range: the full rule raises as it should
    }
}

bool HasPatternCharacter(const QString& text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c == u'?' || c == u'*' || c == u'#' || c == u'['; });
}
} // namespace

// Sorts the cells of one row or column by how a number can match them. Plain numbers and texts go
// into lookups that keep the first index; the rest goes into a list. That list is in rising index
// order because the loop runs upward, and FindByNumber relies on it.
template <typename CellAt>
clsTable::LineRules clsTable::ReadLineRules(int from, int to, CellAt cellAt) {
    LineRules rules;
    for (int i = from; i <= to; ++i) {
        const QString cell = cellAt(i);
        const CellRule rule = RuleOf(cell);
        switch (rule.kind) {
        case CellRule::Never:
            break;
        case CellRule::Equal:
            rules.equal.try_emplace(rule.low, i); // the first of equal numbers is kept
            break;
        case CellRule::Text:
            // The check comes first because a plain insert would replace the earlier index with a
            // later one.
            if (const QString form = IndexForm(cell); !rules.texts.contains(form))
                rules.texts.insert(form, i);
            break;
        case CellRule::AtLeast:
            rules.others.push_back({NumberRule::AtLeast, i, rule.low, 0});
            break;
        case CellRule::Between:
            rules.others.push_back({NumberRule::Between, i, rule.low, rule.high});
            break;
        case CellRule::FullRule:
            rules.others.push_back({NumberRule::FullRule, i, 0, 0});
            break;
        }
    }
    return rules;
}

// Read at the first numeric search of the column and kept until the cells are replaced. It starts
// at row 2 to leave out the header.
const clsTable::LineRules& clsTable::ColumnNumberRules(int nColumn) const {
    auto& rules = m_columnNumberRules[static_cast<size_t>(nColumn - 1)];
    if (!rules)
        rules =
            ReadLineRules(2, m_asData.Rows(), [&](int row) { return m_asData.At(nColumn, row); });
    return *rules;
}

const clsTable::LineRules& clsTable::RowNumberRules(int nRow) const {
    // Growing may move the entries, so a reference returned earlier must not be used after a call
    // for a higher row.
    if (m_rowNumberRules.size() < static_cast<size_t>(nRow))
        m_rowNumberRules.resize(static_cast<size_t>(nRow));
    auto& rules = m_rowNumberRules[static_cast<size_t>(nRow - 1)];
    if (!rules)
        rules = ReadLineRules(1, m_asData.Cols(), [&](int col) { return m_asData.At(col, nRow); });
    return *rules;
}

// Has three kinds of answer: no value means the rules cannot settle the search and the caller must
// scan, -1 means that nothing matches, and any other number is the first matching index. lineAt is
// the column when searchesColumn is true, otherwise the row.
std::optional<int> clsTable::FindByNumber(const QVariant& vSearchValue, const LineRules& rules,
                                          const QString& traceName, int lineAt,
                                          bool searchesColumn) const {
    const std::optional<double> a = SearchNumber(vSearchValue);
    if (!a)
        return std::nullopt;
    std::int32_t value = 0;
    try {
        value = IntegerValue(*a);
    } catch (const veld::VeldError&) {
        // A number outside the 32-bit range is left to the scan, where the full rule meets the
        // same error.
        return std::nullopt;
    }
    // A text cell matches the number's own text, as the rule writes it.
    std::optional<QString> text;
    // The number's text is made only when the line has text cells to compare it with.
    if (!rules.texts.isEmpty()) {
        text = IndexForm(vSearchValue.typeId() != QMetaType::QString ? vb::CStr(*a)
                                                                     : vSearchValue.toString());
        if (HasPatternCharacter(*text))
            return std::nullopt; // a pattern: the full rule for every cell
    }
    int result = -1;
    veld::Trap(traceName, [&] {
        // The first of the cells that equal the number, or hold its text...
        constexpr int kNone = std::numeric_limits<int>::max();
        // Larger than any index, so the comparisons below need no special case for "nothing found
        // yet".
        int best = kNone;
        if (const auto equal = rules.equal.find(value); equal != rules.equal.end())
            best = equal->second;
        if (text)
            best = std::min(best, rules.texts.value(*text, kNone));
        // ... unless a threshold, range or full-rule cell before it matches first.
        for (const NumberRule& r : rules.others) {
            // Later cells cannot beat the best index, so they are not even evaluated. With "20",
            // "15+" and "18" in rows 2 to 4, a search for 18 starts with row 4 as best, then the
            // threshold in row 3 matches and wins.
            if (r.index >= best)
                break;
            bool match = false;
            switch (r.kind) {
            case NumberRule::AtLeast:
                match = value >= r.low;
                break;
            case NumberRule::Between:
                match = value >= r.low && value <= r.high;
                break;
            case NumberRule::FullRule:
                match =
                    CompareTwoValues(vSearchValue, searchesColumn ? m_asData.At(lineAt, r.index)
                                                                  : m_asData.At(r.index, lineAt));
                break;
            }
            if (match) {
                best = r.index;
                break;
            }
        }
        result = best == kNone ? -1 : best;
    });
    return result;
}

// Tries the text index, then the number rules, and scans only when neither can answer, as for
// patterns or a column outside the table. The answer is a row number from 2 up, or -1.
int clsTable::FindRow(const QVariant& vSearchValue, int nColumn) const {
    if (!m_asData.IsEmpty() && nColumn >= 1 && nColumn <= m_asData.Cols()) {
        if (const std::optional<QString> key = IndexKey(vSearchValue))
            return ColumnIndex(nColumn).value(*key, -1);
        if (const std::optional<int> row =
                FindByNumber(vSearchValue, ColumnNumberRules(nColumn),
                             QStringLiteral("clsTable.FindRow"), nColumn, true))
            return *row;
    }
    // Row 1, the header row, is never searched.
    return FirstMatch(QStringLiteral("clsTable.FindRow"), vSearchValue, 2, Rows(),
                      [&](int row) { return Data(nColumn, row); });
}

int clsTable::FindColumn(const QVariant& vSearchValue, int nRow) const {
    if (!m_asData.IsEmpty() && nRow >= 1 && nRow <= m_asData.Rows()) {
        // Only the header row has a text index; a text search in another row ends in the scan
        // below.
        if (nRow == 1) {
            if (const std::optional<QString> key = IndexKey(vSearchValue))
                return HeaderIndex().value(*key, -1);
        }
        if (const std::optional<int> col =
                FindByNumber(vSearchValue, RowNumberRules(nRow),
                             QStringLiteral("clsTable.FindColumn"), nRow, false))
            return *col;
    }
    // Starts at column 1, unlike FindRow, which passes over the first line.
    return FirstMatch(QStringLiteral("clsTable.FindColumn"), vSearchValue, 1, Cols(),
                      [&](int col) { return Data(col, nRow); });
}

// Looks up sRowVal in the first column and sColVal in the header row, then reads the cell where
// they cross. As both follow the table rule, "16" also finds a row labelled "15-18".
QString clsTable::FindValue(const QString& sRowVal, const QString& sColVal) const {
    QString result;
    veld::Trap(QStringLiteral("clsTable.FindValue"), [&] {
        const int row = FindRow(sRowVal, 1);
        const int col = FindColumn(sColVal, 1);
        // A missing row gets a message naming the table and both values; a missing column reaches
        // Data as -1, which raises the subscript error there.
        if (row == -1)
            veld::RaiseError(QStringLiteral("Table value in table ") + m_sNodeName +
                                 QStringLiteral(" not found <") + sRowVal + u',' + sColVal + u'>',
                             QStringLiteral("Veldmoran.clsTable.FindValue"));
        result = Data(col, row);
    });
    return result;
}

// Returns the present row numbers in sorted order, ready for WithDataRows; the header is not among
// them.
std::vector<int> clsTable::SortedRows(int nSortCol, bool numbersAsNumbers) const {
    const int rows = m_asData.Rows();
    std::vector<int> order(static_cast<size_t>(std::max(rows - 1, 0)));
    std::iota(order.begin(), order.end(), 2);
    // A column outside the table reads empty texts, so the order stays.
    struct Key {
        QString text;
        std::optional<double> number;
    };
    // Indexed by row number itself, so entries 0 and 1 stay unused. Keys are read once here and
    // not in every comparison.
    std::vector<Key> keys(static_cast<size_t>(rows) + 1);
    for (int row = 2; row <= rows; ++row) {
        Key& key = keys[static_cast<size_t>(row)];
        key.text = Data(nSortCol, row); // a failed read is logged and empty
        if (numbersAsNumbers && vb::IsNumeric(key.text))
            key.number = vb::Val(key.text);
    }
    // Stable, so rows with equal keys keep their present order.
    std::stable_sort(order.begin(), order.end(), [&](int left, int right) {
        const Key& a = keys[static_cast<size_t>(left)];
        const Key& b = keys[static_cast<size_t>(right)];
        if (a.number && b.number)
            return *a.number < *b.number;
        // Placing every number before every text keeps the order consistent in a mixed column.
        if (a.number || b.number)
            return a.number.has_value(); // numbers before texts
        // Compares character codes, so case counts and "10" comes before "9" when numbers are
        // sorted as texts.
        return a.text < b.text;
    });
    return order;
}

// Leaves this table unchanged and returns a sorted copy with the header still on top; an empty
// table gives empty cells.
TableCells clsTable::ReturnSorted(int nSortCol, bool numbersAsNumbers) const {
    TableCells result;
    veld::Trap(QStringLiteral("clsTable.ReturnSorted"), [&] {
        if (m_asData.IsEmpty())
            return;
        result = m_asData.WithDataRows(SortedRows(nSortCol, numbersAsNumbers));
    });
    return result;
}
