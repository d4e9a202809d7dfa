/*
 * Turns a QTextEdit into a box whose callers work in positions that count a line break as two
 * characters, while the document beneath counts one. Positions pass through DocToBox on the way
 * out and BoxToDoc on the way in, and selectDocRange then places the cursor. Edits come back from
 * the document through onContentsChange, which decides whether Change is raised; asOneChange holds
 * it back during a replacement made in several steps. Appended messages go to the document's end
 * and, when a log file is set, to its writer. The mouse handlers leave their last point in
 * m_lastMouse for SelectAtCursor.
 */
#include "platform/widgets/teskrichtextbox.h"
#include "platform/widgets/keycodes.h"
#include "platform/writefailure.h"

#include "platform/colors.h"
#include "platform/richtext/boxpositions.h"
#include "platform/richtext/conversationlog.h"
#include "platform/richtext/makertf.h"
#include "platform/richtext/rtfreader.h"
#include "platform/richtext/rtfwriter.h"
#include "platform/textfile.h"

#include <QFile>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPalette>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Takes the single button an event is about, not a set of held ones; extra buttons such as back
// and forward give 0.
int ButtonNumber(Qt::MouseButton b) {
    switch (b) {
    case Qt::LeftButton:
        return 1;
    case Qt::RightButton:
        return 2;
    case Qt::MiddleButton:
        return 4;
    default:
        return 0;
    }
}

} // namespace

TeskRichTextBox::TeskRichTextBox(QWidget* parent) : QTextEdit(parent) {
    setAcceptRichText(false); // pastes come in as text; rich text enters through RTF
    // Rich text carries colours chosen for a white page (black names, the DM's
    // coloured notices): the page stays white on a dark desktop theme too, so
    // that every line reads as it was written.
    QPalette page = palette();
    page.setColor(QPalette::Base, Qt::white);
    page.setColor(QPalette::Text, Qt::black);
    page.setColor(QPalette::Disabled, QPalette::Text, Qt::darkGray);
    setPalette(page);
    connect(document(), &QTextDocument::contentsChange, this, &TeskRichTextBox::onContentsChange);
    connect(this, &QTextEdit::selectionChanged, this, &TeskRichTextBox::SelChange);
    // A bare caret move raises no selectionChanged, so it is reported from here. A move that drops
    // a selection may raise SelChange twice, once by each connection.
    connect(this, &QTextEdit::cursorPositionChanged, this, [this] {
        if (!textCursor().hasSelection())
            emit SelChange();
    });
}

// onContentsChange stops keeping m_knownText while Change has no receiver, so the text is taken
// afresh on connecting. With a stale one, the first formatting change would pass for a text
// change.
void TeskRichTextBox::connectNotify(const QMetaMethod& signal) {
    if (signal == QMetaMethod::fromSignal(&TeskRichTextBox::Change))
        m_knownText = document()->toRawText();
}

void TeskRichTextBox::onContentsChange(int, int removed, int added) {
    if (m_batch > 0 || !isSignalConnected(QMetaMethod::fromSignal(&TeskRichTextBox::Change)))
        return;
    // Qt reports formatting as a change of equal length; only a real text change counts.
    const QString now = document()->toRawText();
    // Equal lengths alone prove nothing: "cat" replaced by "dog" reports 3 removed and 3 added, so
    // the texts are compared too. Unequal lengths count as a change without comparing.
    if (removed == added && now == m_knownText)
        return;
    m_knownText = now;
    emit Change();
}

// The counter lets calls nest: only the outermost one brings it back to 0 and gets past the first
// test in onContentsChange. The equal counts passed there force the comparison of texts, so
// replacing the contents by the same text raises no Change.
template <typename Body> void TeskRichTextBox::asOneChange(Body body) {
    ++m_batch;
    body();
    --m_batch;
    onContentsChange(0, 0, 0);
}

QString TeskRichTextBox::Text() const {
    return veld::rtf::BoxText(*document());
}

void TeskRichTextBox::SetText(const QString& text) {
    QString plain = text;
    // CR LF pairs must go first: with lone CRs replaced before them, "a\r\nb" would become two
    // line breaks instead of one.
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    // Read before the old text goes: the new text takes the format at the caret throughout, so a
    // bold caret makes all of it bold.
    const QTextCharFormat format = currentCharFormat();
    QTextCursor cursor(document());
    // The edit block makes removal and insertion one undo step and one contentsChange, so
    // receivers of Change do not see the box empty in between.
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    cursor.setCharFormat(format);
    cursor.insertText(plain, format);
    cursor.endEditBlock();
    cursor.setPosition(0);
    setTextCursor(cursor);
}

QString TeskRichTextBox::TextRTF() const {
    return veld::rtf::WriteDocumentRtf(*document());
}

void TeskRichTextBox::SetTextRTF(const QString& rtf) {
    if (!rtf.trimmed().startsWith(u'{')) {
        SetText(rtf); // plain text given as RTF shows as text
        return;
    }
    asOneChange([&] { veld::rtf::SetDocumentRtf(*document(), rtf); });
    setTextCursor(QTextCursor(document()));
}

// Takes the lower end of the selection, whichever way it was dragged. With the lines "ab" and
// "cd", a caret before "c" is at 3 in the document and at 4 here.
int TeskRichTextBox::SelStart() const {
    return veld::rtf::DocToBox(*document(), textCursor().selectionStart());
}

// Both ends are converted and then subtracted, as a break inside the selection adds one. In "ab"
// and "cd", selecting from "b" through "c" spans 1 to 4 in the document but 1 to 5 here, so the
// length is 4.
int TeskRichTextBox::SelLength() const {
    const QTextCursor c = textCursor();
    return veld::rtf::DocToBox(*document(), c.selectionEnd()) -
           veld::rtf::DocToBox(*document(), c.selectionStart());
}

// characterCount includes the final paragraph separator, so the last valid position is one less: 3
// for "abc", 0 for an empty document. Both ends are clamped because Qt refuses a position out of
// range and would leave the cursor where it was.
void TeskRichTextBox::selectDocRange(int from, int to) {
    QTextCursor c = textCursor();
    const int end = document()->characterCount() - 1;
    c.setPosition(std::clamp(from, 0, end));
    c.setPosition(std::clamp(to, 0, end), QTextCursor::KeepAnchor);
    setTextCursor(c);
}

void TeskRichTextBox::SetSelStart(int start) {
    const int doc = veld::rtf::BoxToDoc(*document(), std::max(start, 0));
    selectDocRange(doc, doc); // as in the original box, setting the start drops the selection
}

// Keeps the start and moves only the end, so callers set SelStart first. The length is added
// before converting, since it counts breaks as two; a negative one selects nothing.
void TeskRichTextBox::SetSelLength(int length) {
    const int start = SelStart();
    selectDocRange(veld::rtf::BoxToDoc(*document(), start),
                   veld::rtf::BoxToDoc(*document(), start + std::max(length, 0)));
}

// Qt joins selected blocks with U+2029 and marks breaks inside a block with U+2028; both become CR
// LF here, as callers expect of line breaks.
QString TeskRichTextBox::SelText() const {
    QString text = textCursor().selectedText();
    text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    text.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    return text;
}

void TeskRichTextBox::SetSelText(const QString& text) {
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QTextCursor c = textCursor();
    // insertText replaces the selection, if there is one, and leaves the caret behind the new text
    // with nothing selected.
    c.insertText(plain);
    setTextCursor(c);
}

QString TeskRichTextBox::SelRTF() const {
    const QTextCursor c = textCursor();
    return veld::rtf::WriteRtf(*document(), c.selectionStart(), c.selectionEnd());
}

void TeskRichTextBox::SetSelRTF(const QString& rtf) {
    QTextCursor c = textCursor();
    c.beginEditBlock();
    c.removeSelectedText();
    veld::rtf::InsertRtf(c, rtf);
    c.endEditBlock();
    setTextCursor(c);
}

// Asks get for the value of each run of equal format that overlaps the selection and stops at the
// first that differs. Without a selection, the format at the caret answers.
template <typename T, typename Get>
std::optional<T> TeskRichTextBox::selectionValue(Get get) const {
    const QTextCursor c = textCursor();
    if (!c.hasSelection())
        return get(c.charFormat());
    std::optional<T> value;
    const int from = c.selectionStart(), to = c.selectionEnd();
    for (QTextBlock b = document()->findBlock(from); b.isValid() && b.position() < to;
         b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            // Runs that only touch the selection are left out. For a selection from 3 to 6, a run
            // from 0 to 3 is skipped, while runs from 3 to 5 and 5 to 9 are compared.
            if (f.position() >= to || f.position() + f.length() <= from)
                continue;
            const T v = get(f.charFormat());
            if (value && *value != v)
                return std::nullopt; // mixed
            value = v;
        }
    }
    // A selection of nothing but line breaks has no runs, so the cursor's own format answers
    // instead of std::nullopt, which would mean mixed.
    return value ? value : get(c.charFormat());
}

std::optional<long> TeskRichTextBox::SelColor() const {
    return selectionValue<long>([](const QTextCharFormat& f) {
        return f.foreground().style() == Qt::NoBrush
                   ? 0L
                   : veld::NumberFromColor(f.foreground().color());
    });
}

std::optional<bool> TeskRichTextBox::SelBold() const {
    // Weights from 600 up count as bold, so a medium weight of 500 does not.
    return selectionValue<bool>(
        [](const QTextCharFormat& f) { return f.fontWeight() >= QFont::DemiBold; });
}

std::optional<bool> TeskRichTextBox::SelItalic() const {
    return selectionValue<bool>([](const QTextCharFormat& f) { return f.fontItalic(); });
}

std::optional<bool> TeskRichTextBox::SelUnderline() const {
    return selectionValue<bool>([](const QTextCharFormat& f) { return f.fontUnderline(); });
}

std::optional<bool> TeskRichTextBox::SelStrikeThru() const {
    return selectionValue<bool>([](const QTextCharFormat& f) { return f.fontStrikeOut(); });
}

std::optional<double> TeskRichTextBox::SelFontSize() const {
    // Text without a size of its own reports 0 and is given the base size, so it agrees with text
    // set to that size explicitly. A base font sized in pixels yields -1.
    const double base = document()->defaultFont().pointSizeF();
    return selectionValue<double>([base](const QTextCharFormat& f) {
        return f.fontPointSize() > 0 ? f.fontPointSize() : base;
    });
}

std::optional<QString> TeskRichTextBox::SelFontName() const {
    const QString base = document()->defaultFont().family();
    return selectionValue<QString>([base](const QTextCharFormat& f) {
        const QStringList families = f.fontFamilies().toStringList();
        return families.isEmpty() ? base : families.first();
    });
}

// Merging touches only the properties set in the given format, so a new colour leaves bold and
// size alone. This is why the setters write an "off" value explicitly: an unset property would
// change nothing.
void TeskRichTextBox::mergeSelectionFormat(const QTextCharFormat& format) {
    QTextCursor c = textCursor();
    if (c.hasSelection()) {
        c.mergeCharFormat(format);
    } else {
        QTextCharFormat typing = c.charFormat();
        typing.merge(format);
        setCurrentCharFormat(typing); // applies to what is typed next
    }
}

void TeskRichTextBox::SetSelColor(long color) {
    QTextCharFormat f;
    f.setForeground(veld::ColorFromNumber(color));
    mergeSelectionFormat(f);
}

void TeskRichTextBox::SetSelBold(bool on) {
    QTextCharFormat f;
    f.setFontWeight(on ? QFont::Bold : QFont::Normal);
    mergeSelectionFormat(f);
}

void TeskRichTextBox::SetSelItalic(bool on) {
    QTextCharFormat f;
    f.setFontItalic(on);
    mergeSelectionFormat(f);
}

void TeskRichTextBox::SetSelUnderline(bool on) {
    QTextCharFormat f;
    f.setFontUnderline(on);
    mergeSelectionFormat(f);
}

void TeskRichTextBox::SetSelStrikeThru(bool on) {
    QTextCharFormat f;
    f.setFontStrikeOut(on);
    mergeSelectionFormat(f);
}

void TeskRichTextBox::SetSelFontSize(double points) {
    if (points <= 0)
        return;
    QTextCharFormat f;
    f.setFontPointSize(points);
    mergeSelectionFormat(f);
}

void TeskRichTextBox::SetSelFontName(const QString& name) {
    QTextCharFormat f;
    f.setFontFamilies({name});
    mergeSelectionFormat(f);
}

// The document's default font is what AddTextMessage, SelFontSize and SelFontName fall back on.
// Text that carries its own font keeps it.
void TeskRichTextBox::SetFont(const QFont& font) {
    setFont(font);
    document()->setDefaultFont(font);
}

QTextCursor TeskRichTextBox::endCursor() const {
    // Set at the last position directly: moving there by End first works out
    // where the cursor stands in the block it starts in, for nothing.
    QTextCursor c(document());
    c.setPosition(document()->characterCount() - 1);
    return c;
}

// The writer is fetched with the first piece and kept; SetLogFile drops it, so the next piece goes
// to the new path.
void TeskRichTextBox::appendToLog(const QString& rtf, bool lineGoesOn) const {
    if (m_logFile.isEmpty())
        return;
    if (!m_log)
        m_log = veld::ConversationLog::Writer::For(m_logFile);
    // Text that the line goes on after (a speaker's name) is written with what follows.
    if (lineGoesOn)
        m_log->Hold(rtf);
    else
        m_log->Append(rtf);
}

void TeskRichTextBox::AddTextMessage(const QString& text, long color,
                                     const std::optional<QFont>& font, bool bNewLine) {
    const QFont useFont = font.value_or(document()->defaultFont());
    // The same speaker's font and colour come line after line: made once.
    if (!m_textFormat || m_textFormat->font != useFont || m_textFormat->color != color) {
        QTextCharFormat format;
        format.setFont(useFont);
        format.setForeground(veld::ColorFromNumber(color));
        // Replaces the kept log texts along with the format, since their RTF was made with the old
        // font and colour.
        m_textFormat = TextFormat{useFont, color, format, {}};
    }
    const QTextCharFormat& format = m_textFormat->format;
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    if (bNewLine)
        plain += u'\n';
    QTextCursor c = endCursor();
    c.insertText(plain, format);
    if (!m_logFile.isEmpty()) {
        // Bounded: other texts than names (joins, notices) come once each.
        constexpr qsizetype kKeptTexts = 64;
        // The same text needs two entries, as its RTF differs with and without the closing \par:
        // index 1 holds whole lines, index 0 texts the line goes on after.
        QHash<QString, QString>& logged = m_textFormat->loggedRtf[bNewLine ? 1 : 0];
        auto known = logged.constFind(text);
        if (known == logged.cend()) {
            if (logged.size() >= kKeptTexts)
                logged.clear();
            QString rtf = TeskUtility::MakeRTF(text, format, useFont);
            // Cuts the last \par, four characters, so that what follows stays on the same line of
            // the log.
            if (!bNewLine)
                rtf.remove(rtf.lastIndexOf(QStringLiteral("\\par")), 4);
            known = logged.insert(text, rtf);
        }
        appendToLog(*known, !bNewLine);
    }
}

void TeskRichTextBox::AppendRTF(const QString& rtf, bool) {
    QTextCursor c = endCursor();
    veld::rtf::InsertRtf(c, rtf);
    appendToLog(rtf);
}

// Only the display changes; the log keeps the line. The search is case-sensitive, and an empty
// text matches the first line.
void TeskRichTextBox::RemoveMessage(const QString& text, bool bWholeLine) {
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        if (!b.text().contains(text))
            continue;
        QTextCursor c(b);
        c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        if (bWholeLine) {
            if (b.next().isValid())
                c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
            else if (b.previous().isValid()) {
                // The last line has no break after it, so the one before it goes instead. With
                // "ab" and "cd", the last block starts at 3 with length 3, and 2 to 5 is removed.
                // A sole line is merely emptied.
                c.setPosition(b.position() - 1);
                c.setPosition(b.position() + b.length() - 1, QTextCursor::KeepAnchor);
            }
        }
        c.removeSelectedText();
        return;
    }
}

void TeskRichTextBox::SetProperties(const QString& text, std::optional<long> color,
                                    std::optional<bool> bold, bool bEmphasis) {
    if (text.isEmpty())
        return;
    QTextCharFormat f;
    if (color)
        f.setForeground(veld::ColorFromNumber(*color));
    if (bold)
        f.setFontWeight(*bold ? QFont::Bold : QFont::Normal);
    // Comes after the bold setting, so emphasis wins over bold given as false.
    if (bEmphasis) {
        f.setFontWeight(QFont::Bold);
        f.setFontItalic(true);
    }
    QTextCursor c(document());
    // Each search goes on behind the previous match, so "aa" in "aaa" is formatted once. Unlike in
    // RemoveMessage, case is ignored.
    while (!(c = document()->find(text, c)).isNull())
        c.mergeCharFormat(f);
}

void TeskRichTextBox::SelectAtCursor(const QString& delimiter, bool, bool) {
    const QString text = Text();
    const QString delim = delimiter.isEmpty() ? QStringLiteral("\n") : delimiter;
    const int at = veld::rtf::DocToBox(*document(), cursorForPosition(m_lastMouse).position());
    // The search starts left of the click, so a delimiter right at it ends the piece. In "ab;cd;e"
    // with position 4, the delimiters at 2 and 5 give 3 to 5, "cd". Position 0 is kept apart
    // because lastIndexOf takes -1 as the last character.
    qsizetype start = at > 0 ? text.lastIndexOf(delim, at - 1) : -1;
    start = start < 0 ? 0 : start + delim.size();
    qsizetype end = text.indexOf(delim, at);
    if (end < 0)
        end = text.size();
    // With the line-feed delimiter the CR of a CR LF pair is no part of the line.
    if (delim == u"\n" && end > start && text[end - 1] == u'\r')
        --end;
    // A click inside overlapping delimiters can put the end before the start: "---" with delimiter
    // "--" at position 1 gives start 2 and end 1. The selection is then empty.
    end = std::max(end, start);
    selectDocRange(veld::rtf::BoxToDoc(*document(), static_cast<int>(start)),
                   veld::rtf::BoxToDoc(*document(), static_cast<int>(end)));
}

bool TeskRichTextBox::IsLogFile(const QString& path) const {
    return veld::ConversationLog::IsLogFile(path);
}

// Pieces go in by InsertRtf rather than AppendRTF, so loading does not write them to the current
// log again. The box is cleared before reading, so a failure does not bring the old contents back;
// LoadFile leaves them untouched then.
bool TeskRichTextBox::LoadLogFile(const QString& path) {
    bool ok = false;
    asOneChange([&] {
        document()->clear();
        QTextCursor c(document());
        ok = veld::ConversationLog::Read(
            path, [&](const QString& rtf) { veld::rtf::InsertRtf(c, rtf); },
            [this](int percent) { emit LogFileLoadPercent(percent); });
    });
    setTextCursor(QTextCursor(document()));
    return ok;
}

bool TeskRichTextBox::LoadFile(const QString& path) {
    bool ok = false;
    const QString text = veld::ReadTextFile(path, &ok);
    if (!ok)
        return false;
    if (veld::rtf::LooksLikeRtf(text))
        SetTextRTF(text);
    else
        SetText(text);
    return true;
}

bool TeskRichTextBox::SaveFile(const QString& path) const {
    return veld::SaveFileWhole(path, TextRTF().toUtf8(), veld::WriteKind::Save);
}

void TeskRichTextBox::SetAutoVerbMenu(bool on) {
    // With NoContextMenu, Qt passes the request on to the parent widget, which may show a menu of
    // its own.
    setContextMenuPolicy(on ? Qt::DefaultContextMenu : Qt::NoContextMenu);
}

void TeskRichTextBox::keyReleaseEvent(QKeyEvent* event) {
    QTextEdit::keyReleaseEvent(event);
    emit KeyUp(veld::VirtualKey(event->key()), veld::ShiftState(event->modifiers()));
}

void TeskRichTextBox::mousePressEvent(QMouseEvent* event) {
    m_lastMouse = event->position().toPoint();
    m_pressed = true;
    QTextEdit::mousePressEvent(event);
}

void TeskRichTextBox::mouseReleaseEvent(QMouseEvent* event) {
    m_lastMouse = event->position().toPoint();
    QTextEdit::mouseReleaseEvent(event);
    // A release without a press in this box raises MouseUp but no Click.
    if (m_pressed && event->button() == Qt::LeftButton) {
        if (m_clickSelectsLine) {
            // Done before Click is raised, so its receivers find the line already selected. The
            // line is a whole paragraph, even where it wraps on screen.
            QTextCursor c = cursorForPosition(m_lastMouse);
            c.movePosition(QTextCursor::StartOfBlock);
            c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            setTextCursor(c);
        }
        emit Click();
    }
    m_pressed = false;
    emit MouseUp(ButtonNumber(event->button()), veld::ShiftState(event->modifiers()),
                 veld::PixelsToTwips(m_lastMouse.x()), veld::PixelsToTwips(m_lastMouse.y()));
}

// Raised whatever the reason, so also when a pop-up or another window takes the focus.
void TeskRichTextBox::focusOutEvent(QFocusEvent* event) {
    QTextEdit::focusOutEvent(event);
    emit LostFocus();
}
