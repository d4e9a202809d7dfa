#include "platform/interpreter/teskvalue.h"

#include "platform/interpreter/teskscripterror.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace tesk {

Value Value::Number(double n) {
    Value v;
    v.m_v = n;
    return v;
}

Value Value::Text(QString s) {
    Value v;
    v.m_v = std::move(s);
    return v;
}

Value Value::Boolean(bool b) {
    Value v;
    v.m_v = b;
    return v;
}

Value Value::FromAnswer(const QString& answer) {
    if (answer.isEmpty())
        return {};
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

bool LooksNumeric(const QString& text, double* value) {
    static const QRegularExpression pattern(QStringLiteral(R"(^[+-]?\d+(\.\d+)?([eE][+-]?\d+)?$)"));
    if (!pattern.match(text).hasMatch())
        return false;
    bool ok = false;
    const double n = text.toDouble(&ok);
    if (!ok || !std::isfinite(n))
        return false;
    if (value)
        *value = n;
    return true;
}

QString FormatNumber(double n) {
    if (n == 0)
        return QStringLiteral("0");
    if (std::trunc(n) == n && std::fabs(n) < 1e15)
        return QString::number(static_cast<long long>(n));
    return QString::number(n, 'g', QLocale::FloatingPointShortest);
}

QString QuoteText(const QString& text) {
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString Value::ToText() const {
    if (IsNumber())
        return FormatNumber(std::get<double>(m_v));
    if (IsText())
        return std::get<QString>(m_v);
    if (IsBoolean())
        return std::get<bool>(m_v) ? QStringLiteral("True") : QStringLiteral("False");
    return {};
}

QString Value::ToLiteral() const {
    if (IsNumber() || IsBoolean())
        return ToText();
    return QuoteText(ToText());
}

double Value::ToNumber() const {
    if (IsNumber())
        return std::get<double>(m_v);
    if (IsEmpty())
        return 0;
    double n = 0;
    if (IsText() && LooksNumeric(std::get<QString>(m_v).trimmed(), &n))
        return n;
    Raise(kErrTypeMismatch, QStringLiteral("Type mismatch: %1 is not a number").arg(ToLiteral()));
}

bool Value::ToCondition() const {
    if (IsBoolean())
        return std::get<bool>(m_v);
    if (IsNumber())
        return std::get<double>(m_v) != 0;
    if (IsEmpty())
        return false;
    const QString text = std::get<QString>(m_v).trimmed();
    if (text.isEmpty() || text.compare(u"False", Qt::CaseInsensitive) == 0)
        return false;
    if (text.compare(u"True", Qt::CaseInsensitive) == 0)
        return true;
    double n = 0;
    if (LooksNumeric(text, &n))
        return n != 0;
    Raise(kErrTypeMismatch,
          QStringLiteral("Type mismatch: %1 is not a condition").arg(ToLiteral()));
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

Value Add(const Value& a, const Value& b) {
    if (a.IsEmpty() && b.IsEmpty())
        return {};
    if (NumberLike(a) && NumberLike(b))
        return Value::Number(Checked(a.ToNumber() + b.ToNumber()));
    return Value::Text(a.ToText() + b.ToText());
}

bool NumericOperand(const Value& v, double* n) {
    if (NumberLike(v)) {
        *n = v.ToNumber();
        return true;
    }
    return v.IsText() && LooksNumeric(v.ToText().trimmed(), n);
}

// -1, 0 or 1. Numbers (and numeric texts beside a number) compare by value,
// Booleans as Basic's -1 and 0, everything else as texts, case-sensitive.
int Compare(const Value& a, const Value& b) {
    double x = 0, y = 0;
    const bool bothNumbers = (a.IsNumber() || b.IsNumber() || (a.IsEmpty() && b.IsEmpty())) &&
                             NumericOperand(a, &x) && NumericOperand(b, &y);
    if (bothNumbers)
        return x < y ? -1 : (x > y ? 1 : 0);
    if (a.IsBoolean() && b.IsBoolean()) {
        x = a.ToCondition() ? -1 : 0;
        y = b.ToCondition() ? -1 : 0;
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const int c = QString::compare(a.ToText(), b.ToText(), Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace

Value ApplyBinary(BinaryOp op, const Value& a, const Value& b) {
    switch (op) {
    case BinaryOp::Add:
        return Add(a, b);
    case BinaryOp::Subtract:
        return Value::Number(Checked(a.ToNumber() - b.ToNumber()));
    case BinaryOp::Multiply:
        return Value::Number(Checked(a.ToNumber() * b.ToNumber()));
    case BinaryOp::Divide: {
        const double x = a.ToNumber();
        const double y = b.ToNumber();
        if (y == 0)
            Raise(kErrDivisionByZero, QStringLiteral("Division by zero"));
        return Value::Number(Checked(x / y));
    }
    case BinaryOp::Equal:
        return Value::Boolean(Compare(a, b) == 0);
    case BinaryOp::NotEqual:
        return Value::Boolean(Compare(a, b) != 0);
    case BinaryOp::Less:
        return Value::Boolean(Compare(a, b) < 0);
    case BinaryOp::LessEqual:
        return Value::Boolean(Compare(a, b) <= 0);
    case BinaryOp::Greater:
        return Value::Boolean(Compare(a, b) > 0);
    case BinaryOp::GreaterEqual:
        return Value::Boolean(Compare(a, b) >= 0);
    }
    return {};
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
