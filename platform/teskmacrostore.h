#pragma once
// The store of the old macro file Macros.DAT, whose macros the schema upgrade
// moves into the player database.
//
// A line holds four fields, each followed by "[SS_æ]": the name, the identity
// (a GUID text with the prefix "Query"), "True", and the script on one line with
// each line break written as "<CRLF>". The store turns "<CRLF>" back into CR LF,
// and gives every macro an empty event (the old macros were button macros).
// Lines read as UTF-8, or as Windows-1252 where a line is not valid UTF-8, so a
// file written partly by older versions reads whole.

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class TeskMacroStoreItem {
public:
    TeskMacroStoreItem(QString name, QString identity, QString code)
        : m_name(std::move(name)), m_identity(std::move(identity)), m_code(std::move(code)) {}
    const QString& Event() const { return m_event; }
    const QString& Name() const { return m_name; }
    const QString& Code() const { return m_code; }
    const QString& Identity() const { return m_identity; }

private:
    QString m_event;
    QString m_name;
    QString m_identity;
    QString m_code;
};

class TeskMacroStore {
public:
    // The one store of the run.
    static TeskMacroStore& Global();

    inline static const QString kTerminator = QStringLiteral("[SS_\u00e6]");
    inline static const QString kLineBreak = QStringLiteral("<CRLF>");

    // Adds the macros of the file after those held; false when it cannot be read.
    bool Load(const QString& path);
    // Adds a macro whose script joins its lines with "<CRLF>".
    void AddMacro(const QString& name, const QString& script);
    // Those loaded, then those added, in order.
    const std::vector<TeskMacroStoreItem>& Macros() const { return m_macros; }
    void Clear() { m_macros.clear(); }

    // One line of the file (without its line end) for a macro.
    static QString FileLine(const QString& name, const QString& identity, const QString& script);
    // The macro of one line, or nothing for a line that holds no macro.
    static std::optional<TeskMacroStoreItem> ParseLine(const QString& line);
    // Every line of the file's bytes, each decoded on its own.
    static QStringList DecodeLines(const QByteArray& bytes);

private:
    std::vector<TeskMacroStoreItem> m_macros;
};
