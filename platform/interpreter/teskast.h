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
    enum Kind { Static, Assign, Eval };
    Kind kind = Eval;
    QStringList names; // Static: the declared names; Assign: the one target
    ExprPtr expr;      // Assign, Eval
};

// A statement sequence; its value is its last statement's (empty when it has none).
using Seq = std::vector<Stmt>;

struct Expr {
    enum Kind {
        Literal,
        Name,       // a variable or, when none, a data name
        Member,     // base.name
        Call,       // name(args)
        MemberCall, // base.name(args)
        Negate,
        Binary,
        If,  // if(cond, then, else)
        For, // for(init, cond, step, body)
    };
    Kind kind = Literal;
    Value literal;
    QString name;
    ExprPtr base; // Member, MemberCall, Negate
    ExprPtr left, right;
    BinaryOp op = BinaryOp::Add;
    std::vector<ExprPtr> args;
    ExprPtr cond;
    Seq thenSeq, elseSeq; // If
    Seq init, step, body; // For
    int depth = 1;        // the height of this expression's tree
};

// A function of a code module: the header's name and parameters and its body.
struct FunctionDef {
    QString name;
    QStringList params;
    Seq body;
};

} // namespace tesk
