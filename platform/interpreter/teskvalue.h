#pragma once
// A script value: empty, a number, a text or a Boolean, with the language's
// coercions. Host answers become values through FromAnswer, never through the parser.
// A value is a tag beside a number or a shared text, so that the step machine
// copies numbers without touching any text and texts without copying characters.

#include <QString>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

namespace tesk {

// The longest text a script may make: one text value, in characters.
inline constexpr qsizetype kMaxTextLength = qsizetype(1) << 21;

class Value {
public:
    // Unset and StaticLink never reach a script: they mark a variable slot that
    // does not exist yet, or one bound to its script's static store.
    // Not a char type, so that writing a value's tag cannot alias the machine's state.
    enum class Type : std::uint32_t { Empty, Number, Text, Boolean, Unset, StaticLink };

    Value() : m_type(Type::Empty), m_n(0) {}
    Value(const Value& o) : m_type(o.m_type) { CopyFrom(o); }
    Value(Value&& o) noexcept : m_type(o.m_type) { MoveFrom(std::move(o)); }
    // Values that hold no text are copied as the tag and scalar they are, in place;
    // only a text takes the call that shares or releases its characters.
    [[gnu::always_inline]] Value& operator=(const Value& o) {
        if (m_type != Type::Text && o.m_type != Type::Text) [[likely]] {
            m_type = o.m_type;
            m_n = o.m_n; // the whole scalar, whichever it is
            return *this;
        }
        return AssignText(o);
    }
    [[gnu::always_inline]] Value& operator=(Value&& o) noexcept {
        if (m_type != Type::Text && o.m_type != Type::Text) [[likely]] {
            m_type = o.m_type;
            m_n = o.m_n;
            return *this;
        }
        return MoveText(std::move(o));
    }
    ~Value() { Clear(); }

    static Value Number(double n) {
        Value v;
        v.m_type = Type::Number;
        v.m_n = n;
        return v;
    }
    static Value Text(QString s);
    static Value Boolean(bool b) {
        Value v;
        v.m_type = Type::Boolean;
        v.m_b = b;
        return v;
    }
    static Value Marker(Type type) {
        Value v;
        v.m_type = type;
        return v;
    }
    // A host's answer: "…" is a text (taken verbatim between the outer quotes),
    // decimal digits a number, True/False a Boolean, empty the empty value,
    // anything else a text as it stands.
    static Value FromAnswer(const QString& answer);

    Type Kind() const { return m_type; }
    bool IsEmpty() const { return m_type == Type::Empty; }
    bool IsNumber() const { return m_type == Type::Number; }
    bool IsText() const { return m_type == Type::Text; }
    bool IsBoolean() const { return m_type == Type::Boolean; }
    // A value a script can see (not one of the slot markers).
    bool IsScriptValue() const { return m_type <= Type::Boolean; }

    double NumberValue() const { return m_n; }
    const QString& TextValue() const { return m_s; }
    bool BooleanValue() const { return m_b; }

    // The plain text: a text as it is, a number in decimal, True/False, "" for empty.
    QString ToText() const;
    // The value as a script literal that reads back as the same value.
    QString ToLiteral() const;
    // A number, with empty as 0 and a numeric text converted; raises Type mismatch otherwise.
    double ToNumber() const {
        if (m_type == Type::Number)
            return m_n;
        return ToNumberSlow();
    }
    // The truth of a condition; raises Type mismatch for a text that is no Boolean or number.
    bool ToCondition() const {
        if (m_type == Type::Boolean)
            return m_b;
        if (m_type == Type::Number)
            return m_n != 0;
        return ToConditionSlow();
    }

    // Set in place, without a temporary value.
    void SetEmpty() { Clear(); }
    void SetNumber(double n) {
        Clear();
        m_type = Type::Number;
        m_n = n;
    }
    // The same for a value known to hold no text, so that nothing is released.
    void SetNumberOverScalar(double n) {
        m_type = Type::Number;
        m_n = n;
    }
    // The same for a value that holds a number already.
    void ReplaceNumber(double n) { m_n = n; }
    void SetBoolean(bool b) {
        Clear();
        m_type = Type::Boolean;
        m_b = b;
    }

    // this := this + other, appending in place when this text is not shared;
    // raises Out of string space past the longest text.
    void AddInPlace(const Value& other);

    bool operator==(const Value& other) const;

private:
    void Clear() {
        if (m_type == Type::Text)
            m_s.~QString();
        m_type = Type::Empty;
    }
    void CopyFrom(const Value& o) {
        if (m_type == Type::Text)
            new (&m_s) QString(o.m_s);
        else
            m_n = o.m_n;
    }
    void MoveFrom(Value&& o) {
        if (m_type == Type::Text) {
            new (&m_s) QString(std::move(o.m_s));
            o.m_s.~QString();
            o.m_type = Type::Empty;
        } else {
            m_n = o.m_n;
        }
    }
    double ToNumberSlow() const;
    bool ToConditionSlow() const;
    // The assignments where either side holds a text.
    [[gnu::noinline]] Value& AssignText(const Value& o);
    [[gnu::noinline]] Value& MoveText(Value&& o) noexcept;

    Type m_type;
    union {
        double m_n;
        bool m_b;
        QString m_s;
    };
};

// Characters looked at by work whose cost grows with its texts (reading a text as a
// number, comparing, joining, answers of the host) since the step machine last took
// them: it charges them to its time budget, so that no step outlasts a run's time.
inline thread_local qsizetype t_textWork = 0;
inline void ChargeTextWork(qsizetype chars) {
    t_textWork += chars;
}
// The characters charged since the last call.
inline qsizetype TakeTextWork() {
    return std::exchange(t_textWork, 0);
}

// Raises Out of string space when a text of `length` characters would be too long.
void CheckTextLength(qsizetype length);

// Decimal digits with an optional sign, fraction and exponent (what the lexer reads).
bool LooksNumeric(QStringView text, double* value = nullptr);
// A number's text, wherever a number becomes one (a join, an answer, a host's
// argument, a data name, a comparison of texts): at most 15 significant digits,
// rounded, in decimal (no exponent), without needless zeros or point. The
// literal of a stepped form keeps the digits that read back as the very same
// number, so that stepping answers as the script does.
enum class NumberDigits { Shown, Exact };
inline constexpr int kShownDigits = 15;
QString FormatNumber(double n, NumberDigits kept = NumberDigits::Shown);
// A whole number below 10^15 in decimal as FormatNumber writes it, made in `room`;
// empty for any other number.
inline constexpr int kWholeDigits = 24;
QStringView WholeNumberDigits(double n, char16_t (&room)[kWholeDigits]);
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
// Whether the comparison op holds between a and b, but for two texts compared for
// equality (see Holds, the one to call).
bool CompareHolds(BinaryOp op, const Value& a, const Value& b);
// Whether the comparison op holds between a and b. Texts compared for equality are
// compared here, without a call: of different lengths they differ, sharing their
// characters (a text stored from the constant it is compared with) they are equal,
// else their characters are compared.
inline bool Holds(BinaryOp op, const Value& a, const Value& b) {
    if ((op == BinaryOp::Equal || op == BinaryOp::NotEqual) && a.IsText() && b.IsText()) {
        const QString& x = a.TextValue();
        const QString& y = b.TextValue();
        bool same = x.size() == y.size();
        if (same && !x.isSharedWith(y)) {
            ChargeTextWork(x.size());
            same = std::memcmp(x.constData(), y.constData(),
                               static_cast<size_t>(x.size()) * sizeof(QChar)) == 0;
        }
        return same == (op == BinaryOp::Equal);
    }
    return CompareHolds(op, a, b);
}
// a := a op b, the machine's form: no new value when a's storage can take the result.
void ApplyBinaryInPlace(BinaryOp op, Value& a, const Value& b);
Value Negate(const Value& v);
QString BinaryOpText(BinaryOp op);

} // namespace tesk
