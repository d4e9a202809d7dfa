/*
 * Prints a parsed tree by recursion: PrintSeq joins statements, PrintStmt writes one, and
 * PrintExpr writes its expressions, going back to PrintSeq for the parts of an if or for.
 * Parentheses are not kept in the tree; Wrapped adds them again wherever an operand binds more
 * loosely than its place requires.
 */
#include "platform/interpreter/teskprinter.h"

namespace tesk {

namespace {

// Binding strength: comparisons 1, + - 2, * / 3, unary minus 4, the rest 5.
int Strength(BinaryOp op) {
    switch (op) {
    case BinaryOp::Add:
    case BinaryOp::Subtract:
        return 2;
    case BinaryOp::Multiply:
    case BinaryOp::Divide:
        return 3;
    default:
        return 1;
    }
}

// A negative number prints with a leading minus, so it ranks as a unary minus. A binary node is
// ranked by its first link alone, so the operators of one chain must share a strength.
int Strength(const Expr& e) {
    if (e.kind == Expr::Negate)
        return 4;
    if (e.kind == Expr::Literal && e.literal.IsNumber() && e.literal.ToNumber() < 0)
        return 4;
    if (e.kind != Expr::Binary)
        return 5;
    return Strength(e.links.front().op);
}

QString Wrapped(const Expr& e, int atLeast) {
    const QString text = PrintExpr(e);
    return Strength(e) < atLeast ? u'(' + text + u')' : text;
}

QString Args(const std::vector<ExprPtr>& args) {
    QStringList parts;
    for (const ExprPtr& a : args)
        parts << PrintExpr(*a);
    return u'(' + parts.join(QStringLiteral(", ")) + u')';
}

} // namespace

QString PrintExpr(const Expr& e) {
    switch (e.kind) {
    case Expr::Literal:
        return e.literal.ToLiteral();
    case Expr::Name:
        return e.name;
    case Expr::Call:
        return e.name + Args(e.args);
    case Expr::Postfix: {
        // The base needs full strength, so the number -5 as a base prints as (-5).
        QString text = Wrapped(*e.base, 5);
        for (const Link& link : e.links) {
            text += u'.' + link.name;
            if (link.call)
                text += Args(link.args);
        }
        return text;
    }
    case Expr::Negate: {
        // A minus before a minus (or a negative number) takes no parentheses: a
        // stepped form nests no deeper than the script it was written from.
        const QString operand = Wrapped(*e.base, 4);
        // The minus of the number -5 gives "- -5"; the minus of a + b gives "-(a + b)".
        return operand.startsWith(u'-') ? QStringLiteral("- ") + operand : u'-' + operand;
    }
    case Expr::Binary: {
        const int s = Strength(e);
        QString text = Wrapped(*e.base, s);
        // Chains read from left to right, so a right operand of equal strength needs parentheses:
        // 10 - (4 - 3) is 9, but 10 - 4 - 3 is 3.
        for (const Link& link : e.links)
            text += u' ' + BinaryOpText(link.op) + u' ' + Wrapped(*link.operand, s + 1);
        return text;
    }
    case Expr::If: {
        QString text =
            QStringLiteral("if(") + PrintExpr(*e.cond) + QStringLiteral(", ") + PrintSeq(e.thenSeq);
        // The comma after the condition is written even when the then part is empty; an empty else
        // part drops its comma too.
        if (!e.elseSeq.empty())
            text += QStringLiteral(", ") + PrintSeq(e.elseSeq);
        return text + u')';
    }
    case Expr::For:
        return QStringLiteral("for(") + PrintSeq(e.init) + QStringLiteral(", ") +
               PrintExpr(*e.cond) + QStringLiteral(", ") + PrintSeq(e.step) + QStringLiteral(", ") +
               PrintSeq(e.body) + u')';
    }
    return {};
}

QString PrintStmt(const Stmt& stmt) {
    switch (stmt.kind) {
    case Stmt::Static:
        return QStringLiteral("Static ") + stmt.names.join(QStringLiteral(", "));
    case Stmt::FunctionStatic:
        // names[0] is the function and names[1] its variable, as in "Static Fact().n = 3".
        return QStringLiteral("Static ") + stmt.names[0] + QStringLiteral("().") + stmt.names[1] +
               QStringLiteral(" = ") + PrintExpr(*stmt.expr);
    case Stmt::Assign:
        return stmt.names.first() + QStringLiteral(" = ") + PrintExpr(*stmt.expr);
    case Stmt::Eval:
        return PrintExpr(*stmt.expr);
    }
    return {};
}

QString PrintSeq(const Seq& seq) {
    QStringList parts;
    for (const Stmt& s : seq)
        parts << PrintStmt(s);
    return parts.join(QStringLiteral(": "));
}

} // namespace tesk
