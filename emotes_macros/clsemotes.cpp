#include "emotes_macros/clsemotes.h"

#include "platform/basic.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/random.h"
#include "platform/randomname.h"
#include "platform/richtext/rtftextmap.h"
#include "platform/textfile.h"
#include "platform/trap.h"

#include <algorithm>
#include <bitset>
#include <cmath>

std::unique_ptr<clsEmotes> g_oEmotes;

void CreateGlobalEmotes(const QString& appPath, const QString& emotesPath) {
    g_oEmotes = std::make_unique<clsEmotes>(appPath, emotesPath);
}

namespace {

const QString kInvalid = QStringLiteral("{\\b [INVALID]}");

// A letter as the word rule counts it: upper-cased, A to Z.
bool isLetter(QChar c) {
    const QChar u = c.toUpper();
    return u >= u'A' && u <= u'Z';
}

// A character case-folded, ASCII without a call.
inline QChar fold(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80)
        return QChar(u >= u'A' && u <= u'Z' ? char16_t(u + 0x20) : u);
    return c.toCaseFolded();
}

// Each character case-folded on its own, as the code matching compares them.
QString folded(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        out += fold(c);
    return out;
}

// visible[from, to) appended to `out`, each moved by `shift` in the source.
void appendShifted(std::vector<veld::rtf::VisibleChar>& out,
                   const std::vector<veld::rtf::VisibleChar>& visible, qsizetype from, qsizetype to,
                   qsizetype shift) {
    const std::size_t first = out.size();
    out.insert(out.end(), visible.begin() + from, visible.begin() + to);
    for (std::size_t k = first; k < out.size(); ++k) {
        out[k].start += shift;
        out[k].end += shift;
    }
}

QString joinedFields(const QString& text) {
    QString out;
    veld::ItemReader reader(text);
    while (!reader.AtEnd())
        out += reader.Next();
    return out;
}

} // namespace

clsEmotes::clsEmotes(QString appPath, QString emotesPath)
    : m_appPath(std::move(appPath)), m_emotesPath(std::move(emotesPath)) {
    LoadEmotes();
}

long clsEmotes::GetBracketCount(const QString& sMsg) const {
    long count = 0;
    for (const QChar c : sMsg) {
        if (c == u'{')
            ++count;
        else if (c == u'}')
            --count;
    }
    return count;
}

// The first Windows-metafile picture group of an emote's .RTF file (see LoadEmotes).
QString clsEmotes::pictureGroupOf(const QString& fileText) const {
    QString replacement;
    qsizetype base = 0; // where the field reader starts in the file
    while (!replacement.contains(QStringLiteral("\\wmetafile")) && base < fileText.size()) {
        veld::ItemReader reader(fileText.mid(base));
        QString field;
        do {
            field = reader.Next();
        } while (!field.contains(QStringLiteral("\\pict")) && !reader.AtEnd());
        qsizetype pos = base + reader.Position();
        if (reader.AtEnd())
            pos = fileText.size();
        const qsizetype group = field.indexOf(QStringLiteral("{\\pict"));
        replacement = (group >= 0 ? field.mid(group) : field) + QStringLiteral("\r\n");
        long balance = GetBracketCount(replacement);
        while (pos < fileText.size() && balance > 0) {
            const QChar c = fileText[pos++];
            replacement += c;
            if (c == u'{')
                ++balance;
            else if (c == u'}')
                --balance;
        }
        replacement = u'{' + replacement + u'}';
        base = pos;
    }
    return replacement;
}

QString clsEmotes::replacementFor(const QString& fileField) const {
    const QString kind = fileField.right(4).toUpper();
    if (kind != u".TXT" && kind != u".RTF")
        return fileField;
    // Emote files stay inside the emotes folder whatever the table names.
    const QString path = veld::ResolvePath(m_emotesPath + veld::BareFileName(fileField));
    if (!veld::PathExists(path))
        return {};
    bool ok = false;
    const QString text = veld::ReadTextFile(path, &ok);
    if (!ok)
        veld::RaiseError(QStringLiteral("Unable to read ") + fileField,
                         QStringLiteral("Veldmoran.clsEmotes.LoadEmotes"));
    return kind == u".TXT" ? joinedFields(text) : pictureGroupOf(text);
}

void clsEmotes::LoadEmotes() {
    veld::Trap(QStringLiteral("clsEmotes.LoadEmotes"), [&] {
        m_sEmotes.clear();
        const QString iniPath = veld::ResolvePath(m_appPath + QStringLiteral("Emotes.ini"));
        if (!veld::PathExists(iniPath)) {
            veld::Dialogs().MsgBox(
                QStringLiteral("I'm sorry, the Emotes.ini file is not located in your Veldmoran"
                               "directory.  No Emotes will be available during this Veldmoran "
                               "session."),
                veld::vbCritical, QStringLiteral("Error Loading Emotes!"));
            return;
        }
        bool ok = false;
        const QString text = veld::ReadTextFile(iniPath, &ok);
        if (!ok)
            veld::RaiseError(QStringLiteral("Unable to read Emotes.ini"),
                             QStringLiteral("Veldmoran.clsEmotes.LoadEmotes"));
        // A file that is no text at all would read as emotes made of its
        // bytes: it is refused whole, and left as it is for the user to mend.
        if (const auto at = veld::FirstNonTextCharacter(text)) {
            const QString problem = iniPath + QStringLiteral(" is not an emote table: ") +
                                    veld::NonTextCharacterDescription(text, *at);
            GlobalFunctions::WriteErrorOut(QStringLiteral("clsEmotes.LoadEmotes.") + problem);
            veld::Dialogs().MsgBox(problem + QStringLiteral(".  No Emotes will be available "
                                                            "until it is mended or removed."),
                                   veld::vbCritical, QStringLiteral("Error Loading Emotes!"));
            return;
        }
        veld::ItemReader reader(text);
        while (!reader.AtEnd()) {
            Row row;
            row.search = reader.Next();
            for (QString* field : {&row.fileField, &row.comment}) {
                if (reader.AtEnd())
                    veld::RaiseError(QStringLiteral("Input past end of file"),
                                     QStringLiteral("Veldmoran.clsEmotes.LoadEmotes"));
                *field = reader.Next();
            }
            if (row.search.trimmed().isEmpty() && row.fileField.trimmed().isEmpty() &&
                row.comment.trimmed().isEmpty())
                continue; // a deleted entry
            row.replacement = replacementFor(row.fileField);
            row.foldedSearch = folded(row.search);
            if (!row.replacement.isEmpty() && row.replacement.contains(row.search)) {
                veld::Dialogs().MsgBox(QStringLiteral("Emote ") + row.search +
                                           QStringLiteral(" is not valid.  The search text is in "
                                                          "the replacement text."),
                                       veld::vbExclamation, QStringLiteral("Emote Load Error"));
                row.replacement = kInvalid;
            }
            row.splice = veld::rtf::PrepareSplice(row.replacement);
            const auto shown = veld::rtf::VisibleText(row.replacement);
            row.replacementEndsInLetter = !shown.empty() && isLetter(shown.back().ch);
            m_sEmotes.push_back(std::move(row));
        }
    });
}

// Replaces each emote's whole-word codes, emote after emote, in the text of the
// rich text only: control words, tables and picture data are never matched.
QString clsEmotes::emotePass(const QString& input) const {
    QString text = input;
    // The shown characters of the text, read again only when a replacement may
    // have changed how the rest reads; otherwise the replacement's own shown
    // characters are put in place of those it replaced.
    std::vector<veld::rtf::VisibleChar> visible;
    std::vector<veld::rtf::VisibleChar> spliced;
    bool stale = true;
    // The text characters among them case-folded: a code that is not among those
    // cannot match. Made again whenever the shown characters changed.
    QString foldedShown;
    std::vector<qsizetype> textAt; // each character of foldedShown: its index in visible
    // The pairs of neighbouring characters of foldedShown, hashed: a code whose
    // first two characters are not among them is not looked for.
    std::bitset<4096> pairs;
    const auto pairBit = [](QChar a, QChar b) { return (a.unicode() * 31u + b.unicode()) & 4095u; };
    bool refold = true;
    for (const Row& row : m_sEmotes) {
        const QString& search = row.search;
        const qsizetype len = search.size();
        if (len == 0)
            continue; // an empty search text matches nothing
        if (stale) {
            veld::rtf::VisibleText(text, visible);
            stale = false;
            refold = true;
        }
        if (refold) {
            foldedShown.resize(static_cast<qsizetype>(visible.size()));
            textAt.resize(visible.size());
            QChar* shown = foldedShown.data();
            qsizetype count = 0;
            for (qsizetype k = 0; k < static_cast<qsizetype>(visible.size()); ++k) {
                if (visible[k].isText) {
                    textAt[count] = k;
                    shown[count++] = fold(visible[k].ch);
                }
            }
            foldedShown.truncate(count);
            pairs.reset();
            for (qsizetype k = 1; k < count; ++k)
                pairs.set(pairBit(shown[k - 1], shown[k]));
            refold = false;
        }
        const QString& code = row.foldedSearch;
        if (code.size() >= 2 && !pairs.test(pairBit(code[0], code[1])))
            continue;
        qsizetype at = foldedShown.indexOf(code);
        if (at < 0)
            continue;
        const bool replacementEndsInLetter = row.replacementEndsInLetter;
        QString out;
        out.reserve(text.size() + row.replacement.size());
        qsizetype copied = 0;        // source copied to out so far
        qsizetype replacedUpTo = -1; // source end of the last replacement
        bool canSplice = true;       // every replacement so far could be put in the map
        spliced.clear();
        spliced.reserve(visible.size() + 64);
        qsizetype kept = 0; // shown characters before it taken into spliced
        const qsizetype n = static_cast<qsizetype>(visible.size());
        // A code starts at a text character: the folded text's occurrences of it
        // are the only places to look, each then checked to be one run of text
        // characters standing together in the source.
        for (; at >= 0; at = foldedShown.indexOf(code, at)) {
            const qsizetype i = textAt[at];
            bool match = i + len <= n;
            for (qsizetype k = 1; k < len && match; ++k) {
                const auto& v = visible[i + k];
                match = v.isText && fold(v.ch) == code[k] && visible[i + k - 1].end == v.start;
            }
            if (!match) {
                ++at;
                continue;
            }
            const qsizetype start = visible[i].start, end = visible[i + len - 1].end;
            const bool afterReplacement = replacedUpTo == start;
            const bool letterBefore =
                afterReplacement ? replacementEndsInLetter : (i > 0 && isLetter(visible[i - 1].ch));
            const bool letterAfter = i + len < n && isLetter(visible[i + len].ch);
            if (letterBefore || letterAfter ||
                out.size() + (start - copied) + row.replacement.size() > kMaxConvertedChars) {
                ++at;
                continue;
            }
            canSplice = canSplice && veld::rtf::CanSplice(text, visible, i, len, row.splice);
            if (canSplice) {
                const qsizetype shift = out.size() - copied; // where text now stands in out
                appendShifted(spliced, visible, kept, i, shift);
                veld::rtf::AppendSpliced(spliced, row.splice, start + shift, visible[i]);
                kept = i + len;
            }
            out += QStringView(text).mid(copied, start - copied);
            out += row.replacement;
            copied = end;
            replacedUpTo = end;
            at += len;
        }
        if (copied > 0) {
            const qsizetype shift = out.size() - copied;
            out += QStringView(text).mid(copied);
            text = std::move(out);
            if (canSplice) {
                appendShifted(spliced, visible, kept, n, shift);
                visible.swap(spliced);
                refold = true;
            } else {
                stale = true;
            }
        }
    }
    return text;
}

QString clsEmotes::tokenPass(QString text) const {
    for (bool changed = true; changed;) {
        changed = false;
        // Every token starts with '[': none is looked for before the first one.
        const qsizetype from = text.indexOf(u'[');
        if (from < 0)
            break;
        const qsizetype random = text.indexOf(QStringLiteral("[RANDOM"), from);
        if (random >= 0) {
            const qsizetype close = text.indexOf(u']', random + 7);
            if (close >= 0) {
                const QString number = text.mid(random + 7, close - random - 7);
                // A number beyond -32768..32767 is left as text like any other
                // token that is no die: the line keeps everything else.
                const double rounded = vb::IsNumeric(number) ? std::nearbyint(vb::CDbl(number)) : 0;
                if (vb::IsNumeric(number) && rounded >= -32768 && rounded <= 32767) {
                    const int n = vb::CInt(number);
                    const long v = static_cast<long>(std::floor(n * veld::Random().Next() + 1));
                    text.replace(random, close - random + 1, QString::number(v));
                    changed = true;
                }
            }
        }
        for (const auto& [token, value] :
             {std::pair{QStringLiteral("[NEWLINE]"), QStringLiteral(" \\par ")},
              std::pair{QStringLiteral("[TAB]"), QStringLiteral("\t")}}) {
            const qsizetype at = text.indexOf(token, from);
            if (at >= 0) {
                text.replace(at, token.size(), value);
                changed = true;
            }
        }
        const qsizetype name = text.indexOf(QStringLiteral("[NAME]"), from);
        if (name >= 0) {
            text.replace(name, 6, TeskUtility::RandomName(true));
            changed = true;
        }
    }
    return text;
}

QString clsEmotes::ConvertEmotes(const QString& sMsg) const {
    QString result;
    veld::Trap(QStringLiteral("clsEmotes.ConvertEmotes"),
               [&] { result = tokenPass(emotePass(sMsg)); });
    return result;
}

QString clsEmotes::GetEmoteText() const {
    return EmoteEOF() ? QStringLiteral("Invalid") : m_sEmotes[m_nEmoteIndex - 1].search;
}

QString clsEmotes::GetEmoteGraphic() const {
    return EmoteEOF() ? QStringLiteral("Invalid") : m_sEmotes[m_nEmoteIndex - 1].replacement;
}

QString clsEmotes::GetEmoteName() const {
    return EmoteEOF() ? QStringLiteral("Invalid") : m_sEmotes[m_nEmoteIndex - 1].comment;
}

QString clsEmotes::itemField(long nInd, QString Row::*field, const char* member) const {
    QString result;
    const QString traceName = QStringLiteral("clsEmotes.") + QLatin1StringView(member);
    veld::Trap(traceName, [&] {
        if (nInd < 1 || nInd > Count())
            veld::RaiseError(QStringLiteral("Subscript out of range"),
                             QStringLiteral("Veldmoran.") + traceName);
        result = m_sEmotes[nInd - 1].*field;
    });
    return result;
}

QString clsEmotes::GetItemEmoteText(long nInd) const {
    return itemField(nInd, &Row::search, "GetItemEmoteText");
}

QString clsEmotes::GetItemEmoteGraphic(long nInd) const {
    return itemField(nInd, &Row::replacement, "GetItemEmoteGraphic");
}

QString clsEmotes::GetItemEmoteFileName(long nInd) const {
    return itemField(nInd, &Row::fileField, "GetItemEmoteFileName");
}

QString clsEmotes::GetItemEmoteName(long nInd) const {
    return itemField(nInd, &Row::comment, "GetItemEmoteName");
}
