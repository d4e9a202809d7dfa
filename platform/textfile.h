#pragma once
// Files of the program folder: case-insensitive lookup (the data and the
// settings name files in any letter case), safe bare names for outside input,
// and text reading with a Windows-1252 fallback for older files.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace veld {

// The existing file or folder that path names, matching each component without
// regard to letter case; the path unchanged when nothing matches.
QString ResolvePath(const QString& path);
bool PathExists(const QString& path); // through ResolvePath

// A name from outside (a peer, a file, a script, a typed login) reduced to a
// bare file name: no folder separators, no "..", no control characters.
QString BareFileName(const QString& name);

// Decodes bytes as UTF-8, or as Windows-1252 where they are not valid UTF-8.
QString DecodeText(const QByteArray& bytes);
QString DecodeWindows1252(const QByteArray& bytes);

// Where a text holds a character no text file holds (a control character
// other than tab, carriage return and line feed): a file of random bytes, a
// program, a picture. Nothing when every character may stand in text.
std::optional<qsizetype> FirstNonTextCharacter(const QString& text);
// The same said for a message: "it holds the character of code N at line L".
QString NonTextCharacterDescription(const QString& text, qsizetype at);

// Reads a whole text file (resolved case-insensitively); ok=false when it cannot be read.
QString ReadTextFile(const QString& path, bool* ok = nullptr);
// Makes `text` (UTF-8 without BOM) the whole content of the file, written
// whole or not at all (ReplaceFileWhole); false on failure, the old file then
// as it was and `why` (when given) saying what failed.
bool WriteTextFile(const QString& path, const QString& text, QString* why = nullptr);
// Adds `text` at the end of the file (resolved case-insensitively), creating
// it when missing; false on failure or a short write, `why` saying why.
bool AppendTextFile(const QString& path, const QString& text, QString* why = nullptr);

// Where an item's characters are in a text. A plain pair of numbers (a
// vector of them is made without writing each one twice).
struct TextSpan {
    std::uint32_t start;
    std::uint32_t length;
};

// An allocator that leaves plain values unset when a vector grows: for
// vectors that are written whole right after (the cells of a table file).
template <typename T> struct UnsetAllocator : std::allocator<T> {
    template <typename U> struct rebind { using other = UnsetAllocator<U>; };
    UnsetAllocator() = default;
    template <typename U> UnsetAllocator(const UnsetAllocator<U>&) noexcept {}
    template <typename U> void construct(U* at) noexcept { ::new (static_cast<void*>(at)) U; }
    template <typename U, typename... Args> void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};
// Spans that a resize leaves unset (give a value to have them set).
using TextSpans = std::vector<TextSpan, UnsetAllocator<TextSpan>>;

// The data files' sequential-input items: separated by commas or line ends,
// blanks before an item skipped, a quoted item runs to the next quote (commas,
// blanks and line ends inside belong to it), anything after the closing quote
// up to the next separator is dropped. A comma followed by a line end (or the
// end of the text) ends an empty item, so rows may end with an empty cell.
class ItemReader {
public:
    explicit ItemReader(QString text);
    // No further item (a comma always promises one more, empty when a line end
    // or the end of the text follows it).
    bool AtEnd() const { return !m_afterComma && onlyBlanksLeft(); }
    QString Next(); // "" at the end
    // The next item as a stretch of Text() (start, length), without a copy.
    std::pair<qsizetype, qsizetype> NextSpan();
    const QString& Text() const { return m_text; }
    int Position() const { return static_cast<int>(m_pos); }

private:
    void skipBlanks();
    bool onlyBlanksLeft() const;
    QString m_text;
    qsizetype m_pos = 0;
    bool m_afterComma = false; // the last separator was a comma
};

// The items of a data file's UTF-8 text from `from` on, read in one pass, when
// every one of them is quoted, the quote its first character, and one
// separator (a comma or one line end) follows each but the last, after which
// may come one line end (the shipped tables' form): each item the bytes
// between a pair of quotes, the same items an ItemReader gives. Nothing for a
// text of any other form. tabs: whether the items hold a tab.
struct QuotedItems {
    TextSpans spans;
    bool tabs = false;
};
std::optional<QuotedItems> ReadQuotedItems(QByteArrayView utf8, qsizetype from);

// Splits one line of a quoted, comma-separated record file into its items.
QStringList ReadItems(const QString& text);

// Writes items as Basic's Write # does: texts quoted, separated by commas.
QString WriteQuotedItems(const QStringList& items);

} // namespace veld
