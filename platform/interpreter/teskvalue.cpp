#include "platform/interpreter/teskvalue.h"

#include "platform/interpreter/teskscripterror.h"

#include <QByteArray>
#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

namespace tesk {

void CheckTextLength(qsizetype length) {
    if (length > kMaxTextLength)
        Raise(kErrOutOfStringSpace, QStringLiteral("Out of string space"));
}

Value Value::Text(QString s) {
    CheckTextLength(s.size());
    Value v;
    v.m_type = Type::Text;
    new (&v.m_s) QString(std::move(s));
    return v;
}

Value& Value::AssignText(const Value& o) {
    if (this != &o) {
        if (m_type == Type::Text && o.m_type == Type::Text) {
            m_s = o.m_s;
            return *this;
        }
        Clear();
        m_type = o.m_type;
        CopyFrom(o);
    }
    return *this;
}

Value& Value::MoveText(Value&& o) noexcept {
    if (this != &o) {
        Clear();
        m_type = o.m_type;
        MoveFrom(std::move(o));
    }
    return *this;
}

Value Value::FromAnswer(const QString& answer) {
    if (answer.isEmpty())
        return {};
    // The common answer, a few decimal digits, is the whole number they make.
    if (answer.size() <= 15) {
        long long whole = 0;
        qsizetype i = 0;
        for (; i < answer.size(); ++i) {
            const char16_t c = answer[i].unicode();
            if (c < u'0' || c > u'9')
                break;
            whole = whole * 10 + (c - u'0');
        }
        if (i == answer.size())
            return Number(static_cast<double>(whole));
    }
    if (answer.size() >= 2 && answer.startsWith(u'"') && answer.endsWith(u'"'))
        return Text(answer.mid(1, answer.size() - 2));
    double n = 0;
    if (LooksNumeric(answer, &n))
        return Number(n);
    if (answer.compare(u"True", Qt::CaseInsensitive) == 0)
        return Boolean(true);
    if (answer.compare(u"False", Qt::CaseInsensitive) == 0)
        return Boolean(false);
    return Text(answer);
}

bool Value::operator==(const Value& other) const {
    if (m_type != other.m_type)
        return false;
    switch (m_type) {
    case Type::Number:
        return m_n == other.m_n;
    case Type::Text:
        return m_s == other.m_s;
    case Type::Boolean:
        return m_b == other.m_b;
    default:
        return true;
    }
}

namespace {

// Significant digits past which a decimal text needs only to say whether it has
// more that are not zero: a double's correct rounding never depends on more than
// about 770 of them (the longest decimal halfway between two doubles).
constexpr int kKeptDigits = 800;
// A decimal exponent beyond this overflows, or underflows to zero, whatever the
// kept digits are.
constexpr long long kExponentBeyond = 100000;

// The number a checked decimal text of Latin-1 characters reads as, correctly
// rounded; not ok past the largest number or below the smallest.
double FromChars(const char* begin, const char* end, bool* ok) {
    if (begin != end && *begin == '+')
        ++begin;
    double n = 0;
    const auto read = std::from_chars(begin, end, n);
    *ok = read.ec == std::errc() && read.ptr == end;
    return n;
}

// The number a checked decimal text (sign, digits, fraction, exponent) reads as,
// read the way a short text is read: a long one first becomes a short one of the
// same value as far as rounding can tell (its first digits, a last digit 1 when
// any dropped one was not 0, and the exponent they leave), so that reading costs
// one look at each character, however many.
double ReadDecimal(QStringView text, bool* ok) {
    // A whole number of up to 15 digits is exactly the integer they make.
    const bool sign = text.front() == u'-' || text.front() == u'+';
    if (text.size() - sign <= 15) {
        long long whole = 0;
        bool digits = true;
        for (qsizetype i = sign; i < text.size() && digits; ++i) {
            digits = text[i] >= u'0' && text[i] <= u'9';
            whole = whole * 10 + (text[i].unicode() - u'0');
        }
        if (digits) {
            *ok = true;
            const double n = static_cast<double>(whole);
            return text.front() == u'-' ? -n : n;
        }
    }
    if (text.size() <= kKeptDigits) {
        char chars[kKeptDigits];
        for (qsizetype i = 0; i < text.size(); ++i)
            chars[i] = static_cast<char>(text[i].unicode());
        return FromChars(chars, chars + text.size(), ok);
    }
    QByteArray kept;
    kept.reserve(kKeptDigits + 32);
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (text[i] == u'+' || text[i] == u'-')
        kept.append(static_cast<char>(text[i++].unicode()));
    long long exponent = 0; // of the last kept digit
    int digits = 0;
    bool dropped = false; // a digit that is not 0 was dropped
    const auto digit = [&](char16_t c, bool fraction) {
        if (digits == 0 && c == u'0') {
            exponent -= fraction; // a leading zero only moves the point
            return;
        }
        if (digits < kKeptDigits) {
            kept.append(static_cast<char>(c));
            ++digits;
            exponent -= fraction;
        } else {
            dropped = dropped || c != u'0';
            exponent += !fraction;
        }
    };
    for (; i < n && text[i] != u'.' && text[i] != u'e' && text[i] != u'E'; ++i)
        digit(text[i].unicode(), false);
    if (i < n && text[i] == u'.') {
        for (++i; i < n && text[i] != u'e' && text[i] != u'E'; ++i)
            digit(text[i].unicode(), true);
    }
    long long written = 0;
    if (i < n) {
        ++i;
        const bool negative = text[i] == u'-';
        if (text[i] == u'+' || text[i] == u'-')
            ++i;
        for (; i < n; ++i)
            written = std::min(written * 10 + (text[i].unicode() - u'0'), kExponentBeyond);
        written = negative ? -written : written;
    }
    if (digits == 0) {
        kept.append('0');
        exponent = 0;
    } else if (dropped) {
        kept.append('1');
        --exponent;
    }
    exponent = std::clamp(exponent + written, -kExponentBeyond, kExponentBeyond);
    kept.append('e');
    kept.append(QByteArray::number(exponent));
    return FromChars(kept.constData(), kept.constData() + kept.size(), ok);
}

} // namespace

bool LooksNumeric(QStringView text, double* value) {
    // [+-]digits[.digits][(e|E)[+-]digits], checked by hand: this runs on every
    // text that meets a number.
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto digits = [&] {
        const qsizetype start = i;
        while (i < n && text[i] >= u'0' && text[i] <= u'9')
            ++i;
        return i > start;
    };
    const auto checked = [&](bool numeric) {
        ChargeTextWork(i);
        return numeric;
    };
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    if (!digits())
        return checked(false);
    if (i < n && text[i] == u'.') {
        ++i;
        if (!digits())
            return checked(false);
    }
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        if (!digits())
            return checked(false);
    }
    if (i != n)
        return checked(false);
    checked(true);
    bool ok = false;
    const double number = ReadDecimal(text, &ok);
    if (!ok || !std::isfinite(number))
        return false;
    if (value)
        *value = number;
    return true;
}

QStringView WholeNumberDigits(double n, char16_t (&room)[kWholeDigits]) {
    if (!(std::trunc(n) == n && std::fabs(n) < 1e15))
        return {};
    long long whole = static_cast<long long>(n);
    const bool negative = whole < 0;
    if (negative)
        whole = -whole;
    char16_t* const end = room + kWholeDigits;
    char16_t* at = end;
    do {
        *--at = static_cast<char16_t>(u'0' + whole % 10);
        whole /= 10;
    } while (whole > 0);
    if (negative)
        *--at = u'-';
    return QStringView(at, end - at);
}

QString FormatNumber(double n, NumberDigits kept) {
    char16_t room[kWholeDigits];
    if (const QStringView digits = WholeNumberDigits(n, room); !digits.isEmpty())
        return digits.toString();
    if (!std::isfinite(n)) // no value holds one; said plainly all the same
        return QString::number(n);
    // The significant digits and the power of ten of the first, from the
    // scientific form: d.ddde±x.
    char scientific[40];
    const auto written =
        kept == NumberDigits::Shown
            ? std::to_chars(scientific, std::end(scientific), n, std::chars_format::scientific,
                            kShownDigits - 1)
            : std::to_chars(scientific, std::end(scientific), n, std::chars_format::scientific);
    const std::string_view form(scientific, static_cast<size_t>(written.ptr - scientific));
    const size_t e = form.find('e');
    const bool negative = form.front() == '-';
    std::string digits;
    for (size_t i = negative ? 1 : 0; i < e; ++i) {
        if (form[i] != '.')
            digits += form[i];
    }
    int exponent = 0;
    std::from_chars(form.data() + e + 1 + (form[e + 1] == '+'), form.data() + form.size(),
                    exponent);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    if (digits == "0")
        return QStringLiteral("0");
    // In decimal: no exponent, no needless zero, no point for a whole number.
    std::string text = negative ? "-" : "";
    const int count = static_cast<int>(digits.size());
    if (exponent < 0) {
        text += "0.";
        text.append(static_cast<size_t>(-exponent - 1), '0');
        text += digits;
    } else if (exponent + 1 >= count) {
        text += digits;
        text.append(static_cast<size_t>(exponent + 1 - count), '0');
    } else {
        text.append(digits, 0, static_cast<size_t>(exponent + 1));
        text += '.';
        text.append(digits, static_cast<size_t>(exponent + 1));
    }
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QString QuoteText(const QString& text) {
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString Value::ToText() const {
    switch (m_type) {
    case Type::Number:
        return FormatNumber(m_n);
    case Type::Text:
        return m_s;
    case Type::Boolean:
        return m_b ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return {};
    }
}

QString Value::ToLiteral() const {
    if (IsNumber())
        return FormatNumber(m_n, NumberDigits::Exact);
    if (IsBoolean())
        return ToText();
    return QuoteText(ToText());
}

double Value::ToNumberSlow() const {
    if (IsEmpty())
        return 0;
    double n = 0;
    if (IsText() && LooksNumeric(QStringView(m_s).trimmed(), &n))
        return n;
    Raise(kErrTypeMismatch,
          QStringLiteral("Type mismatch: %1 is not a number")
              .arg(IsText() && m_s.size() > 80 ? QuoteText(m_s.left(80)) + QStringLiteral("…")
                                               : ToLiteral()));
}

// Empty and an empty text are false, as are "False" and 0; a text of digits is
// its number; "True" is true. Letter case and blanks around the text are ignored.
bool Value::ToConditionSlow() const {
    if (IsEmpty())
        return false;
    const QStringView text = QStringView(m_s).trimmed();
    if (text.isEmpty() || text.compare(u"False", Qt::CaseInsensitive) == 0)
        return false;
    if (text.compare(u"True", Qt::CaseInsensitive) == 0)
        return true;
    double n = 0;
    if (LooksNumeric(text, &n))
        return n != 0;
    Raise(kErrTypeMismatch,
          QStringLiteral("Type mismatch: %1 is not a condition")
              .arg(m_s.size() > 80 ? QuoteText(m_s.left(80)) + QStringLiteral("…") : ToLiteral()));
}

namespace {

double Checked(double n) {
    if (!std::isfinite(n))
        Raise(kErrOverflow, QStringLiteral("Overflow"));
    return n;
}

// Empty counts as a number beside a number, and as "" beside anything else.
bool NumberLike(const Value& v) {
    return v.IsNumber() || v.IsEmpty();
}

bool NumericOperand(const Value& v, double* n) {
    if (NumberLike(v)) {
        *n = v.ToNumber();
        return true;
    }
    return v.IsText() && LooksNumeric(QStringView(v.TextValue()).trimmed(), n);
}

int Sign(double x, double y) {
    return x < y ? -1 : (x > y ? 1 : 0);
}

// -1, 0 or 1. Numbers (and numeric texts beside a number) compare by value,
// Booleans as Basic's -1 and 0, everything else as texts, case-sensitive.
int Compare(const Value& a, const Value& b) {
    if (a.IsNumber() && b.IsNumber())
        return Sign(a.NumberValue(), b.NumberValue());
    double x = 0, y = 0;
    const bool bothNumbers = (a.IsNumber() || b.IsNumber() || (a.IsEmpty() && b.IsEmpty())) &&
                             NumericOperand(a, &x) && NumericOperand(b, &y);
    if (bothNumbers)
        return Sign(x, y);
    if (a.IsBoolean() && b.IsBoolean())
        return Sign(a.BooleanValue() ? -1 : 0, b.BooleanValue() ? -1 : 0);
    if (a.IsText() && b.IsText()) {
        ChargeTextWork(std::min(a.TextValue().size(), b.TextValue().size()));
        const int c = QString::compare(a.TextValue(), b.TextValue(), Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    const QString left = a.ToText();
    const QString right = b.ToText();
    ChargeTextWork(std::min(left.size(), right.size()));
    const int c = QString::compare(left, right, Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace

bool CompareHolds(BinaryOp op, const Value& a, const Value& b) {
    const int c = Compare(a, b);
    switch (op) {
    case BinaryOp::Equal:
        return c == 0;
    case BinaryOp::NotEqual:
        return c != 0;
    case BinaryOp::Less:
        return c < 0;
    case BinaryOp::LessEqual:
        return c <= 0;
    case BinaryOp::Greater:
        return c > 0;
    default:
        return c >= 0;
    }
}

namespace {

// Appends n characters to `text` where it stands when it is a text of its own with
// room after it (a text grows by halves, so a text built piece by piece mostly has
// room; QString keeps a place for the closing 0 beyond its room): false when it is
// not, and nothing is appended. Either way the append is checked and charged: it
// costs what is appended, unless the text is shared, when all of it is copied first.
[[gnu::always_inline]] inline bool AppendWhereItStands(QString& text, const QChar* chars,
                                                       qsizetype n) {
    CheckTextLength(text.size() + n);
    auto& d = text.data_ptr();
    const bool own = !d.needsDetach();
    ChargeTextWork((own ? 0 : text.size()) + n);
    if (!own || d.freeSpaceAtEnd() < n)
        return false;
    char16_t* end = d.data() + d.size;
    std::memcpy(end, chars, static_cast<size_t>(n) * sizeof(char16_t));
    d.size += n;
    end[n] = u'\0';
    return true;
}

} // namespace

void Value::AddInPlace(const Value& other) {
    if (m_type == Type::Number && other.m_type == Type::Number) {
        m_n = Checked(m_n + other.m_n);
        return;
    }
    if (IsEmpty() && other.IsEmpty())
        return;
    if (NumberLike(*this) && NumberLike(other)) {
        *this = Number(Checked(ToNumber() + other.ToNumber()));
        return;
    }
    if (m_type == Type::Text) {
        if (other.m_type == Type::Text) {
            if (!AppendWhereItStands(m_s, other.m_s.constData(), other.m_s.size()))
                m_s.append(other.m_s); // which may be this very text
            return;
        }
        // A whole number's digits are written here, anything else becomes a text.
        char16_t room[kWholeDigits];
        if (const QStringView digits =
                other.m_type == Type::Number ? WholeNumberDigits(other.m_n, room) : QStringView();
            !digits.isEmpty()) {
            if (!AppendWhereItStands(m_s, digits.data(), digits.size()))
                m_s.append(digits);
            return;
        }
        const QString right = other.ToText();
        if (!AppendWhereItStands(m_s, right.constData(), right.size()))
            m_s.append(right);
        return;
    }
    QString joined = ToText();
    const QString right = other.ToText();
    CheckTextLength(joined.size() + right.size());
    joined.append(right);
    ChargeTextWork(joined.size());
    *this = Text(std::move(joined));
}

void ApplyBinaryInPlace(BinaryOp op, Value& a, const Value& b) {
    switch (op) {
    case BinaryOp::Add:
        a.AddInPlace(b);
        return;
    case BinaryOp::Subtract:
        a = Value::Number(Checked(a.ToNumber() - b.ToNumber()));
        return;
    case BinaryOp::Multiply:
        a = Value::Number(Checked(a.ToNumber() * b.ToNumber()));
        return;
    case BinaryOp::Divide: {
        const double x = a.ToNumber();
        const double y = b.ToNumber();
        if (y == 0)
            Raise(kErrDivisionByZero, QStringLiteral("Division by zero"));
        a = Value::Number(Checked(x / y));
        return;
    }
    case BinaryOp::Equal:
    case BinaryOp::NotEqual:
    case BinaryOp::Less:
    case BinaryOp::LessEqual:
    case BinaryOp::Greater:
    case BinaryOp::GreaterEqual:
        a.SetBoolean(Holds(op, a, b));
        return;
    }
}

Value ApplyBinary(BinaryOp op, const Value& a, const Value& b) {
    Value result = a;
    ApplyBinaryInPlace(op, result, b);
    return result;
}

Value Negate(const Value& v) {
    return Value::Number(-v.ToNumber());
}

QString BinaryOpText(BinaryOp op) {
    switch (op) {
    case BinaryOp::Add:
        return QStringLiteral("+");
    case BinaryOp::Subtract:
        return QStringLiteral("-");
    case BinaryOp::Multiply:
        return QStringLiteral("*");
    case BinaryOp::Divide:
        return QStringLiteral("/");
    case BinaryOp::Equal:
        return QStringLiteral("==");
    case BinaryOp::NotEqual:
        return QStringLiteral("!=");
    case BinaryOp::Less:
        return QStringLiteral("<");
    case BinaryOp::LessEqual:
        return QStringLiteral("<=");
    case BinaryOp::Greater:
        return QStringLiteral(">");
    case BinaryOp::GreaterEqual:
        return QStringLiteral(">=");
    }
    return {};
}

} // namespace tesk
