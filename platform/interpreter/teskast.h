#pragma once
// The parsed form of a script: statement sequences and expressions.

#include "platform/interpreter/teskvalue.h"

#include <QStringList>
#include <memory>
#include <vector>

namespace tesk {

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

struct Stmt {
    // FunctionStatic restates a Static value of a module function:
    // `Static Name().x = expr` (the stepped form carries them so).
    enum Kind { Static, Assign, Eval, FunctionStatic };
    Kind kind = Eval;
    // Static: the declared names; Assign: the one target; FunctionStatic: the
    // function and its variable
    QStringList names;
    ExprPtr expr; // Assign, Eval, FunctionStatic
};

// A statement sequence; its value is its last statement's (empty when it has none).
using Seq = std::vector<Stmt>;

// One link of a chain: an operator and its right operand, or a member (with
// arguments when it is a call).
struct Link {
    BinaryOp op = BinaryOp::Add;
    ExprPtr operand; // Binary
    QString name;    // Postfix
    bool call = false;
    std::vector<ExprPtr> args;
};

struct Expr {
    enum Kind {
        Literal,
        Name,    // a variable or, when none, a data name
        Call,    // name(args)
        Postfix, // base.name, base.name(args), … as links (left to right)
        Negate,
        Binary, // base op operand op operand …: operators of one strength, left to right
        If,     // if(cond, then, else)
        For,    // for(init, cond, step, body)
    };
    Kind kind = Literal;
    Value literal;
    QString name;
    ExprPtr base;            // Postfix, Negate, Binary: the first operand
    std::vector<Link> links; // Postfix, Binary
    std::vector<ExprPtr> args;
    ExprPtr cond;
    Seq thenSeq, elseSeq; // If
    Seq init, step, body; // For
};

// A function of a code module: the header's name and parameters and its body.
struct FunctionDef {
    QString name;
    QStringList params;
    Seq body;
};

} // namespace tesk
