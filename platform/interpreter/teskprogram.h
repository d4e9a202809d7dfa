#pragma once
// The compiled form that the step machine runs: a flat list of instructions per
// script or function. Step instructions mark where one step ends and the next begins.

#include "platform/interpreter/teskast.h"

#include <QString>
#include <memory>
#include <vector>

namespace tesk {

enum class Op {
    Step,     // one step: a statement begins (a = statement text index)
    TestStep, // one step: a condition of if/for is tested (a = statement text index)
    Push,     // push v
    Load,     // push variable s, or the host's answer for the data name s
    LoadPath, // s = "A.B.C": member reads on variable A, or the data name as written
    Store,    // variable s := top (the value stays)
    Static,   // declare variable s static
    Pop,
    Binary, // a = BinaryOp
    Negate,
    Member,       // top := the data name top.s
    CallMember,   // a = argument count: the host function top.s(args)
    Call,         // a = argument count: built-in, module function or host function s
    CallPath,     // a = argument count, s = "A.B": member call on variable A, or host function A.B
    Jump,         // to a
    JumpIfFalse,  // pop; to a when false
    ReplaceUnder, // pop the top into the value below it
    Return,       // the top is the value of the script or function
};

struct Instr {
    Op op;
    int a = 0;
    QString s;
    Value v;
    QStringList path; // LoadPath, CallPath: the dotted names
};

struct Program {
    std::vector<Instr> code;
    QStringList statements; // printed statement texts, for error reports
    QStringList params;     // a function's parameters
    QString staticsKey;     // where its Static variables live between runs
    bool isFunction = false;
};

std::shared_ptr<const Program> CompileScript(const Seq& seq, const QString& staticsKey);

struct Function {
    QString name;
    std::shared_ptr<const Program> program;
    QString error; // a syntax error of its module: calling it raises this
};

std::shared_ptr<const Function> CompileFunction(const FunctionDef& def);

} // namespace tesk
