#pragma once
// A script value: empty, a number, a text or a Boolean, with the language's
// coercions. Host answers become values through FromAnswer, never through the parser.

#include <QString>
#include <variant>

namespace tesk {

class Value {
public:
    Value() = default;
    static Value Number(double n);
    static Value Text(QString s);
    static Value Boolean(bool b);
    // A host's answer: "…" is a text (taken verbatim between the outer quotes),
    // decimal digits a number, True/False a Boolean, empty the empty value,
    // anything else a text as it stands.
    static Value FromAnswer(const QString& answer);

    bool IsEmpty() const { return std::holds_alternative<std::monostate>(m_v); }
    bool IsNumber() const { return std::holds_alternative<double>(m_v); }
    bool IsText() const { return std::holds_alternative<QString>(m_v); }
    bool IsBoolean() const { return std::holds_alternative<bool>(m_v); }

    // The plain text: a text as it is, a number in decimal, True/False, "" for empty.
    QString ToText() const;
    // The value as a script literal that reads back as the same value.
    QString ToLiteral() const;
    // A number, with empty as 0 and a numeric text converted; raises Type mismatch otherwise.
    double ToNumber() const;
    // The truth of a condition; raises Type mismatch for a text that is no Boolean or number.
    bool ToCondition() const;

    bool operator==(const Value& other) const = default;

private:
    std::variant<std::monostate, double, QString, bool> m_v;
};

// Decimal digits with an optional sign, fraction and exponent (what the lexer reads).
bool LooksNumeric(const QString& text, double* value = nullptr);
QString FormatNumber(double n);
// A text as one text literal of the language, whatever it holds.
QString QuoteText(const QString& text);

enum class BinaryOp {
    Add,
    Subtract,
    Multiply,
    Divide,
    Equal,
    NotEqual,
    Less,
    LessEqual,
    Greater,
    GreaterEqual
};
Value ApplyBinary(BinaryOp op, const Value& a, const Value& b);
Value Negate(const Value& v);
QString BinaryOpText(BinaryOp op);

} // namespace tesk
