#pragma once
// The compiled form that the step machine runs: a flat list of small instructions
// per script or function. Names are resolved once, here, to variable slots, so a
// running script never looks a name up by its text. Step instructions mark where
// one step ends and the next begins.

#include "platform/interpreter/teskast.h"
#include "platform/interpreter/teskloopkernel.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace tesk {

struct Function;
struct Program;

enum class Op : std::uint8_t {
    Step, // one step: a statement begins (a = statement text index)
    Mark, // a statement begins that is part of the step of the test leading to it (a as Step)
    // A step and the first instruction of its statement in one (e = statement text index):
    StepPush,            // Step, then Push
    StepLoad,            // Step, then Load
    StepLoadBinaryConst, // Step, then LoadBinaryConst
    // A Mark and the first instruction of its statement in one (e = statement text index):
    MarkPush,
    MarkLoad,
    MarkLoadBinaryConst,
    TestStep,   // one step: a condition of if/for is tested (a = statement text index)
    Push,       // push constants[a]
    Load,       // push slot a, or the host's answer for the data name names[b]
    LoadMove,   // as Load, but a local's value is moved out (x = x + …, where x is read once)
    LoadPath,   // paths[a]: member reads on its first name's variable, or the data name as written
    Store,      // slot a := top (the value stays); names[b] is the name as written there
    StorePop,   // slot a := top, popped
    StoreUnder, // slot a := top, which then replaces the value below it
    // slot b := constants[a] (names[c] is the name as written there), then to e; a
    // statement begins there when d is not -1 (d = its text index, as a Mark)
    StoreConst,
    Static, // declare slot a static; names[b] is the name as written there
    Pop,
    Binary,           // top-1 := top-1 sub top
    BinaryConst,      // top := top sub constants[b]
    CompareJump,      // pop two; to a unless (top-1 sub top) holds
    CompareConstJump, // pop; to a unless (top sub constants[b]) holds
    // A variable's read folded into what follows it (d = its name, for the data
    // request when the variable does not exist):
    BinaryVar,            // top := top sub slot a
    LoadBinaryConst,      // push (slot a sub constants[b])
    LoadCompareConstJump, // to c unless (slot a sub constants[b]) holds
    Negate,
    Member,     // top := the data name "top.names[b]"
    CallMember, // a = argument count: the host function "top.names[b]"(args)
    Call,       // a = argument count: module function or host function calls[b]
    CallPath, // a = argument count: paths[b] ("A.B.f"), member call on variable A, or host function
    Floor,    // a = argument count: the built-in FLOOR
    Jump,     // to a
    JumpIfFalse,    // pop; to a when false
    ReplaceUnder,   // pop the top into the value below it
    Return,         // the top is the value of the script or function
    FunctionStatic, // the Static variable names[b] of the module function calls[a] := top,
                    // which becomes empty
    // Quick forms of a whole step, placed right before the step's own instructions.
    // When the variables their number expression (numExprs[b]) reads hold numbers,
    // its results are finite and the step has budget, they do the step and go to e
    // (after a test that fails: to a); otherwise they do nothing and the step's own
    // instructions follow.
    FastAssign, // slot a := the expression (no slot when a is kNoVariable: a
                // statement that is only the expression); d: what becomes of the
                // value (a FastResult), and kFastLed
    FastTest,   // the test of an if or for: holds unless the expression is 0;
                // sub's kEntersLoopBody as a loop's JumpIfFalse has it; c: the
                // loop's routine over numbers (kernels[c - 1]), when it has one
};

// The a of a FastAssign that assigns to no variable.
inline constexpr int kNoVariable = -1;

// What a FastAssign does with the value it assigned, as its statement's own
// instructions would: drop it, make it the loop's value, or leave it on the stack.
enum FastResult : int { kFastDrop, kFastUnder, kFastKeep };
inline constexpr int kFastResultBits = 0x3;
// In the d of a FastAssign: its statement is part of the step of the test leading to
// it, an if's or a loop's (a Mark, no step of its own).
inline constexpr int kFastLed = 0x4;

// In the sub of a for loop's test (and its FastTest): entering the body empties the loop's value,
// which the body replaces anyway, so that it holds no second share of a text the
// body appends to.
inline constexpr std::uint8_t kEntersLoopBody = 0x80;

// A quick step's expression of variables, numbers, + - * /, unary minus and
// FLOOR (and, in a test, one comparison), in postfix over numbers; the common
// pairs and triples are one operation each.
enum class NumCode : std::uint8_t {
    Var,           // push slot
    Const,         // push k
    Negate,        // top := -top
    Floor,         // top := FLOOR(top)
    Arith,         // pop y; top := top op y
    ArithVar,      // top := top op slot
    ArithConst,    // top := top op k
    VarArithVar,   // push slot op slot2
    VarArithConst, // push slot op k
    ConstArithVar, // push k op slot
};
// The code a NumOp is dispatched on: its form and its operator in one.
constexpr std::uint8_t NumOpCode(NumCode code, std::uint8_t op) {
    return static_cast<std::uint8_t>(static_cast<int>(code) * 16 + op);
}
struct NumOp {
    NumOp(NumCode form, std::uint8_t op = 0, int slot = 0, int slot2 = 0, double k = 0)
        : code(NumOpCode(form, op)), form(form), slot(slot), slot2(slot2), k(k) {}
    std::uint8_t code; // NumOpCode(form, operator)
    NumCode form;
    int slot = 0;
    int slot2 = 0;
    double k = 0;
};
inline constexpr int kNumStack = 16; // the most values such an expression holds at once
struct NumExpr {
    std::vector<NumOp> ops;
    NumOp first{NumCode::Const}; // ops' first, kept here for the evaluators of one operation
    // Evaluates it (see ChooseEvaluator): NaN where the general rules must decide
    // (no value it gives is one: they are all finite).
    double (*evaluate)(const NumExpr& e, const Value* vars) = nullptr;
};
// Chooses how the expression is evaluated: one operation of two operands has an
// evaluator of its own form and operator, anything else goes through its operations.
void ChooseEvaluator(NumExpr& e);

struct Instr {
    Op op;
    std::uint8_t sub = 0; // the BinaryOp of Binary, BinaryConst and the Compare jumps
    int a = 0;
    int b = 0;
    int c = 0;
    int d = 0;
    int e = 0;
    int statement = -1; // the statement text index of a quick step, and of a Step, TestStep,
                        // Mark or StoreConst that has one (as its a or d)
};

// A dotted name A.B.C as written: its first name's slot, and the whole name.
struct Path {
    QStringList names;
    QString joined;
    int slot = 0;
};

// A call of a plain name: the function found for it is kept until the
// interpreter's modules change (a new generation). The interpreter holds the
// functions of its present generation, so the plain pointer stays valid while the
// generation matches, and a function calling itself makes no ownership cycle.
struct CallSite {
    QString name;
    mutable std::uint64_t generation = 0;
    mutable const Function* function = nullptr;
    // The function's program when a call here enters it straight away (it has no
    // syntax error and takes the arguments given), else null.
    mutable const Program* entered = nullptr;
};

// Shared by whatever runs it; a frame that must keep it alive takes its share
// from it (see Machine's frames).
struct Program : std::enable_shared_from_this<Program> {
    std::vector<Instr> code;
    std::vector<Value> constants;
    QStringList names;
    std::vector<Path> paths;
    std::vector<CallSite> calls;
    std::vector<NumExpr> numExprs;   // of the quick steps
    std::vector<LoopKernel> kernels; // of the loops made only of quick steps
    QStringList statements;          // printed statement texts, for error reports
    QStringList params;              // a function's parameters: its first slots
    QStringList slotNames;           // each slot's name as first written
    QString functionName;            // a function's name
    int slotCount = 0;               // variables of one frame
    int maxStack = 0;                // the most values the frame ever holds above its slots
    QString staticsKey;              // where its Static variables live between runs
    bool isFunction = false;
};

std::shared_ptr<const Program> CompileScript(const Seq& seq, const QString& staticsKey);

// The quick ways beside the general instructions that a compiled program may
// take. Every one must end a script exactly as the general instructions alone
// do; tests compile with every combination of them and compare (a new quick way
// gets a flag here and joins kEveryFastPath, and those tests cover it).
enum FastPath : unsigned {
    kQuickSteps = 1u << 0,   // steps over numbers, done without the general instructions
    kLoopRoutines = 1u << 1, // loops of quick steps run as routines over numbers
};
inline constexpr unsigned kEveryFastPath = kQuickSteps | kLoopRoutines;

// The quick ways programs compiled from now on take (every one unless a test
// compares them with the general rules).
void SetFastPaths(unsigned paths);
unsigned FastPaths();
// Every quick way, or none.
inline void SetQuickSteps(bool on) {
    SetFastPaths(on ? kEveryFastPath : 0u);
}

struct Function {
    QString name;
    std::shared_ptr<const Program> program;
    QString error; // a syntax error of its module: calling it raises this
};

std::shared_ptr<const Function> CompileFunction(const FunctionDef& def);

} // namespace tesk
