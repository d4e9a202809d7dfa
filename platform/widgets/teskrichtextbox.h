#pragma once
// TeskRichTextBox: the rich text box of the windows, on QTextEdit. Positions
// (SelStart, SelLength) count every line break as CR LF, as Len(Text) does.
// The Sel... formats answer std::nullopt when the selection mixes values.
// Change is raised when the text changes, never by formatting alone.

#include <QFont>
#include <QHash>
#include <QPoint>
#include <QString>
#include <QTextCharFormat>
#include <QTextEdit>
#include <array>
#include <memory>
#include <optional>

namespace veld::ConversationLog {
class Writer;
}

class TeskRichTextBox : public QTextEdit {
    Q_OBJECT
public:
    explicit TeskRichTextBox(QWidget* parent = nullptr);

    // The plain text (breaks as CR LF) and the whole contents as RTF; setting
    // either replaces the contents.
    QString Text() const;
    void SetText(const QString& text);
    QString TextRTF() const;
    void SetTextRTF(const QString& rtf);

    int SelStart() const;
    void SetSelStart(int start);
    int SelLength() const;
    void SetSelLength(int length);
    QString SelText() const;
    void SetSelText(const QString& text);
    QString SelRTF() const;
    void SetSelRTF(const QString& rtf);

    std::optional<long> SelColor() const;
    void SetSelColor(long color);
    std::optional<bool> SelBold() const;
    void SetSelBold(bool on);
    std::optional<bool> SelItalic() const;
    void SetSelItalic(bool on);
    std::optional<bool> SelUnderline() const;
    void SetSelUnderline(bool on);
    std::optional<bool> SelStrikeThru() const;
    void SetSelStrikeThru(bool on);
    std::optional<double> SelFontSize() const;
    void SetSelFontSize(double points);
    std::optional<QString> SelFontName() const;
    void SetSelFontName(const QString& name);

    // The box's base font (text typed into an empty box takes it).
    void SetFont(const QFont& font);

    // Appends the text at the end in that colour and font (the box's own font
    // when none is given), followed by a line break when bNewLine is set.
    void AddTextMessage(const QString& text, long color, const std::optional<QFont>& font = {},
                        bool bNewLine = true);
    // Appends an RTF piece at the end; the flag is accepted for the callers' sake.
    void AppendRTF(const QString& rtf, bool flag = false);
    // Removes the first line holding the text (with its line break when bWholeLine).
    void RemoveMessage(const QString& text, bool bWholeLine = true);
    // Formats every occurrence of the text: colour when given, bold when given;
    // bEmphasis additionally makes it bold and italic.
    void SetProperties(const QString& text, std::optional<long> color = {},
                       std::optional<bool> bold = {}, bool bEmphasis = false);
    // Selects the piece between two delimiters around the point last clicked
    // (a line with the line-feed delimiter); the flags are accepted for the callers' sake.
    void SelectAtCursor(const QString& delimiter, bool flag1 = false, bool flag2 = true);

    // The daily conversation log that everything appended is written to ("" for none).
    QString LogFile() const { return m_logFile; }
    void SetLogFile(const QString& path) {
        m_logFile = path;
        m_log.reset();
    }
    bool IsLogFile(const QString& path) const;
    bool LoadLogFile(const QString& path);
    // A text or RTF file into the box; SaveFile writes the contents as RTF.
    bool LoadFile(const QString& path);
    // Written whole or not at all; false when it could not be, the user told
    // in a box naming the file and the reason.
    bool SaveFile(const QString& path) const;

    // A click highlights the whole clicked line (the emote list).
    void SetClickHighlightsEntireLine(bool on) { m_clickSelectsLine = on; }
    // The right-click menu of the box (off for display-only boxes).
    void SetAutoVerbMenu(bool on);

signals:
    void Change();
    void SelChange();
    void Click();
    void KeyUp(int keyCode, int shift);
    void MouseUp(int button, int shift, int x, int y); // x, y in twips
    void LostFocus();
    void LogFileLoadPercent(int nPercent);

protected:
    void connectNotify(const QMetaMethod& signal) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void onContentsChange(int position, int removed, int added);
    // Runs a replacement of the whole contents as one change: Change at most once.
    template <typename Body> void asOneChange(Body body);
    void selectDocRange(int from, int to);
    void mergeSelectionFormat(const QTextCharFormat& format);
    template <typename T, typename Get> std::optional<T> selectionValue(Get get) const;
    void appendToLog(const QString& rtf, bool lineGoesOn = false) const;
    QTextCursor endCursor() const;

    QString m_logFile;
    // The log's writer, open from the first line written to it.
    mutable std::shared_ptr<veld::ConversationLog::Writer> m_log;
    QString m_knownText; // for telling text changes from formatting changes (kept while
                         // Change has receivers, so long logs do not copy their text per line)
    // The format AddTextMessage made last, for its font and colour.
    struct TextFormat {
        QFont font;
        long color;
        QTextCharFormat format;
        // The rich text for the log of texts logged in it, whole lines and
        // texts a line goes on after: the names of the speakers, who come
        // again and again in turns.
        std::array<QHash<QString, QString>, 2> loggedRtf;
    };
    std::optional<TextFormat> m_textFormat;
    QPoint m_lastMouse;
    bool m_clickSelectsLine = false;
    bool m_pressed = false;
    int m_batch = 0; // inside asOneChange
};
