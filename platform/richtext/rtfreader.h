#pragma once
// Our RTF reader: RTF source into a QTextDocument. It understands what chat
// lines, emote pictures, notes and logs use (font and colour tables, \f \fs \cf
// \b \i \ul \strike \par \line \tab, \'hh and \uN, PNG and JPEG pictures) and
// skips every other word and destination. Input from peers is bounded: a
// malformed or hostile text shows what can be read and never hangs or crashes.

#include <QString>
#include <QStringView>

class QTextCursor;
class QTextDocument;

namespace veld::rtf {

struct Limits {
    qsizetype maxSourceChars = 16 * 1024 * 1024; // the rest of a longer text is dropped
    int maxDepth = 100;                          // deeper groups are skipped whole
    qsizetype maxPictureBytes = 4 * 1024 * 1024; // a larger picture is dropped
    int maxPictureSide = 4096;                   // pixels, each side
    int maxTableEntries = 1024;                  // fonts and colours
};

// True when the text starts (after blanks) with "{\rtf".
bool LooksLikeRtf(QStringView text);

// Inserts the RTF at the cursor (a final \par ends the line). Returns false
// when the text was not well formed; what could be read is inserted anyway.
bool InsertRtf(QTextCursor& cursor, QStringView rtf, const Limits& limits = Limits());

// Replaces the whole document; the text's last \par is the document's own end.
bool SetDocumentRtf(QTextDocument& doc, QStringView rtf, const Limits& limits = Limits());

} // namespace veld::rtf
