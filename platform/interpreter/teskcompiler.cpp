#include "platform/interpreter/teskprinter.h"
#include "platform/interpreter/teskprogram.h"

#include <QHash>

#include <atomic>
#include <map>

namespace tesk {

namespace {

// Whether the expression (or any statement inside it) mentions the name.
bool Mentions(const Expr& e, const QString& upper);

bool Mentions(const Seq& seq, const QString& upper) {
    for (const Stmt& s : seq) {
        for (const QString& name : s.names) {
            if (name.toUpper() == upper)
                return true;
        }
        if (s.expr && Mentions(*s.expr, upper))
            return true;
    }
    return false;
}

bool Mentions(const Expr& e, const QString& upper) {
    if (e.kind == Expr::Name && e.name.toUpper() == upper)
        return true;
    for (const Expr* child : {e.base.get(), e.cond.get()}) {
        if (child && Mentions(*child, upper))
            return true;
    }
    for (const ExprPtr& a : e.args) {
        if (Mentions(*a, upper))
            return true;
    }
    for (const Link& link : e.links) {
        if (link.operand && Mentions(*link.operand, upper))
            return true;
        for (const ExprPtr& a : link.args) {
            if (Mentions(*a, upper))
                return true;
        }
    }
    for (const Seq* seq : {&e.thenSeq, &e.elseSeq, &e.init, &e.step, &e.body}) {
        if (Mentions(*seq, upper))
            return true;
    }
    return false;
}

// Changed only by tests, on their own thread.
std::atomic<unsigned> g_fastPaths{kEveryFastPath};

class Compiler {
public:
    explicit Compiler(Program& p) : m_p(p) {
        m_p.constants.push_back(Value()); // constant 0: empty
        for (const QString& param : m_p.params)
            Slot(param);
    }

    void Sequence(const Seq& seq) {
        if (seq.empty()) {
            Emit(Op::Push, 0);
            return;
        }
        for (size_t i = 0; i < seq.size(); ++i) {
            Statement(seq[i]);
            if (i + 1 < seq.size())
                Pop();
        }
    }

    // An if's branch, or a loop's body or step: one simple statement there is part
    // of the step of the test that leads to it (for a loop, of its round); anything
    // else keeps its own steps.
    void LedSequence(const Seq& seq) {
        if (seq.size() == 1 && IsSimple(seq.front()))
            Statement(seq.front(), true);
        else
            Sequence(seq);
    }

    static bool IsSimple(const Stmt& stmt) {
        return stmt.kind == Stmt::Assign ||
               (stmt.kind == Stmt::Eval && stmt.expr->kind != Expr::If &&
                stmt.expr->kind != Expr::For);
    }

    // Emits one instruction (or folds it into the one before) and returns its position.
    int Emit(Op op, int a = 0, int b = 0, std::uint8_t sub = 0) {
        m_depth += Effect(op, a);
        m_p.maxStack = std::max(m_p.maxStack, m_depth);
        if (const int at = Folded(op, a, b, sub); at >= 0)
            return at;
        m_p.code.push_back(Instr{op, sub, a, b});
        return Here() - 1;
    }

private:
    // How many values the instruction leaves on the stack, less what it takes.
    static int Effect(Op op, int a) {
        switch (op) {
        case Op::Push:
        case Op::Load:
        case Op::LoadMove:
        case Op::LoadPath:
            return 1;
        case Op::StorePop:
        case Op::StoreUnder:
        case Op::Pop:
        case Op::Binary:
        case Op::JumpIfFalse:
        case Op::ReplaceUnder:
        case Op::Return:
            return -1;
        case Op::CallMember:
            return -a;
        case Op::Call:
        case Op::CallPath:
        case Op::Floor:
            return 1 - a;
        default:
            return 0;
        }
    }

    // The common pairs become one instruction, unless a jump lands on the second:
    // a store and its pop or its use as a loop's value, a comparison and its test.
    int Folded(Op op, int a, int b, std::uint8_t sub) {
        const int here = Here();
        if (here == 0 || here == m_label)
            return -1;
        Instr& last = m_p.code.back();
        if (op == Op::Pop && last.op == Op::Store)
            last.op = Op::StorePop;
        else if (op == Op::ReplaceUnder && last.op == Op::Store)
            last.op = Op::StoreUnder;
        else if (op == Op::JumpIfFalse && IsComparison(last) && last.op == Op::Binary)
            last.op = Op::CompareJump;
        else if (op == Op::JumpIfFalse && IsComparison(last) && last.op == Op::BinaryConst)
            last.op = Op::CompareConstJump;
        else if (op == Op::JumpIfFalse && IsComparison(last) && last.op == Op::LoadBinaryConst)
            last.op = Op::LoadCompareConstJump;
        else if (op == Op::Binary && last.op == Op::Load)
            last = Instr{Op::BinaryVar, sub, last.a, 0, 0, last.b};
        else if (op == Op::BinaryConst && last.op == Op::Load)
            last = Instr{Op::LoadBinaryConst, sub, last.a, b, 0, last.b};
        else if (op == Op::Push && (last.op == Op::Step || last.op == Op::Mark))
            last = Instr{last.op == Op::Step ? Op::StepPush : Op::MarkPush, 0, a, 0, 0, 0, last.a};
        else if (op == Op::Load && (last.op == Op::Step || last.op == Op::Mark))
            last = Instr{last.op == Op::Step ? Op::StepLoad : Op::MarkLoad, 0, a, b, 0, 0, last.a};
        else if (op == Op::BinaryConst && (last.op == Op::StepLoad || last.op == Op::MarkLoad))
            last =
                Instr{last.op == Op::StepLoad ? Op::StepLoadBinaryConst : Op::MarkLoadBinaryConst,
                      sub,
                      last.a,
                      b,
                      0,
                      last.b,
                      last.e};
        else
            return -1;
        return here - 1;
    }

    static bool IsComparison(const Instr& in) {
        return (in.op == Op::Binary || in.op == Op::BinaryConst || in.op == Op::LoadBinaryConst) &&
               static_cast<BinaryOp>(in.sub & ~kEntersLoopBody) >= BinaryOp::Equal;
    }

    void Pop() { Emit(Op::Pop); }

    int Here() const { return static_cast<int>(m_p.code.size()); }

    // The jump at `at` lands here.
    void Land(int at) {
        Instr& jump = m_p.code[at];
        (jump.op == Op::LoadCompareConstJump ? jump.c : jump.a) = Label();
    }
    int Label() {
        m_label = Here();
        return m_label;
    }

    int Slot(const QString& name) {
        const QString key = name.toUpper();
        const auto it = m_slots.constFind(key);
        if (it != m_slots.cend())
            return *it;
        const int slot = m_p.slotCount++;
        m_slots.insert(key, slot);
        m_p.slotNames.append(name);
        return slot;
    }

    int Name(const QString& name) {
        m_p.names.append(name);
        return static_cast<int>(m_p.names.size()) - 1;
    }

    int Constant(const Value& v) {
        // Equal texts share their characters, so that comparing a variable with
        // the literal it was given finds them the same without reading them.
        if (v.IsText()) {
            const auto [known, added] = m_texts.try_emplace(v.TextValue(), v);
            m_p.constants.push_back(known->second);
            return static_cast<int>(m_p.constants.size()) - 1;
        }
        m_p.constants.push_back(v);
        return static_cast<int>(m_p.constants.size()) - 1;
    }

    int PathOf(const QStringList& names) {
        m_p.paths.push_back(Path{names, names.join(u'.'), Slot(names.first())});
        return static_cast<int>(m_p.paths.size()) - 1;
    }

    int Text(const QString& text) {
        m_p.statements.append(text);
        return static_cast<int>(m_p.statements.size()) - 1;
    }

    void Statement(const Stmt& stmt, bool led = false) {
        const Op begins = led ? Op::Mark : Op::Step;
        switch (stmt.kind) {
        case Stmt::Static:
            Emit(Op::Step, Text(PrintStmt(stmt)));
            for (const QString& name : stmt.names)
                Emit(Op::Static, Slot(name), Name(name));
            Emit(Op::Push, 0);
            return;
        case Stmt::Assign: {
            const QString& target = stmt.names.first();
            const int fast = Fast(Op::FastAssign, *stmt.expr, Slot(target));
            const int step = Emit(begins, Text(PrintStmt(stmt)));
            if (fast >= 0) {
                m_p.code[fast].statement = m_p.code[step].a;
                m_p.code[fast].d = led ? kFastLed : 0;
            }
            Assigned(target, *stmt.expr);
            const int store = Emit(Op::Store, Slot(target), Name(target));
            if (fast >= 0)
                m_p.code[fast].e = store;
            return;
        }
        case Stmt::FunctionStatic:
            Emit(begins, Text(PrintStmt(stmt)));
            Expression(*stmt.expr);
            m_p.calls.push_back(CallSite{stmt.names[0], 0, nullptr});
            Emit(Op::FunctionStatic, static_cast<int>(m_p.calls.size()) - 1, Name(stmt.names[1]));
            return;
        case Stmt::Eval: {
            // if and for count their tests as steps, not themselves.
            if (stmt.expr->kind == Expr::If || stmt.expr->kind == Expr::For) {
                Expression(*stmt.expr);
                return;
            }
            // A number worked out inside a loop, for the loop's routine over numbers
            // (a literal alone is pushed or stored as it is; elsewhere the quick
            // form would only come before the general instructions that follow).
            const int fast = m_inLoop == 0 || stmt.expr->kind == Expr::Literal
                                 ? -1
                                 : Fast(Op::FastAssign, *stmt.expr, kNoVariable);
            const int step = Emit(begins, Text(PrintStmt(stmt)));
            if (fast >= 0) {
                m_p.code[fast].statement = m_p.code[step].a;
                m_p.code[fast].d = led ? kFastLed : 0;
            }
            Expression(*stmt.expr);
            if (fast >= 0)
                m_p.code[fast].e = Here() - 1; // it goes on after the statement's last
            return;
        }
        }
    }

    // x = x + …: when nothing else in the expression reads x, x's text is moved onto
    // the stack and appended to in place instead of being copied at every step.
    void Assigned(const QString& target, const Expr& e) {
        const QString upper = target.toUpper();
        if (e.kind != Expr::Binary || e.links.front().op != BinaryOp::Add ||
            e.base->kind != Expr::Name || e.base->name.toUpper() != upper) {
            Expression(e);
            return;
        }
        for (const Link& link : e.links) {
            if (Mentions(*link.operand, upper)) {
                Expression(e);
                return;
            }
        }
        Emit(Op::LoadMove, Slot(e.base->name), Name(e.base->name));
        Links(e);
    }

    // A quick form of the step about to be emitted, when its expression is made
    // of variables, numbers, + - * /, unary minus and FLOOR (a test's also of one
    // comparison): the position of the quick instruction, or -1. Where it goes on
    // is settled once the whole program is there.
    int Fast(Op op, const Expr& e, int target = 0) {
        NumExpr num;
        int depth = 0;
        if (!(g_fastPaths & kQuickSteps) || !Number(e, op == Op::FastTest, num, depth))
            return -1;
        ChooseEvaluator(num);
        m_p.numExprs.push_back(std::move(num));
        m_p.code.push_back(Instr{op, 0, target, static_cast<int>(m_p.numExprs.size()) - 1});
        m_fast.push_back(Here() - 1);
        return Here() - 1;
    }

    // Appends the expression to `num`; false when it is no number expression or
    // holds too much at once. `depth` is how many values it holds before it.
    bool Number(const Expr& e, bool comparison, NumExpr& num, int& depth) {
        const auto push = [&](NumOp o) {
            num.ops.push_back(o);
            return ++depth <= kNumStack;
        };
        switch (e.kind) {
        case Expr::Literal:
            return e.literal.IsNumber() &&
                   push(NumOp{NumCode::Const, 0, 0, 0, e.literal.NumberValue()});
        case Expr::Name:
            return push(NumOp{NumCode::Var, 0, Slot(e.name)});
        case Expr::Negate:
            if (!Number(*e.base, false, num, depth))
                return false;
            num.ops.push_back(NumOp{NumCode::Negate});
            return true;
        case Expr::Call:
            if (e.name.compare(u"FLOOR", Qt::CaseInsensitive) != 0 || e.args.size() != 1 ||
                !Number(*e.args.front(), false, num, depth))
                return false;
            num.ops.push_back(NumOp{NumCode::Floor});
            return true;
        case Expr::Binary:
            if (!Number(*e.base, false, num, depth))
                return false;
            for (const Link& link : e.links) {
                // One comparison, of a test only: its 1 or 0 is no number to go on with.
                if (link.op >= BinaryOp::Equal && (!comparison || e.links.size() != 1))
                    return false;
                if (!Number(*link.operand, false, num, depth))
                    return false;
                Arith(num, static_cast<std::uint8_t>(link.op));
                --depth;
            }
            return true;
        default:
            return false;
        }
    }

    // top-1 := top-1 op top, folded with the operands pushed right before it.
    static void Arith(NumExpr& num, std::uint8_t op) {
        auto& ops = num.ops;
        const size_t n = ops.size();
        const NumOp y = ops[n - 1];
        if (n >= 2 && (y.form == NumCode::Var || y.form == NumCode::Const)) {
            const NumOp x = ops[n - 2];
            const bool var = y.form == NumCode::Var;
            if (x.form == NumCode::Var) {
                ops.pop_back();
                ops.back() = var ? NumOp{NumCode::VarArithVar, op, x.slot, y.slot}
                                 : NumOp{NumCode::VarArithConst, op, x.slot, 0, y.k};
                return;
            }
            if (x.form == NumCode::Const && var) {
                ops.pop_back();
                ops.back() = NumOp{NumCode::ConstArithVar, op, y.slot, 0, x.k};
                return;
            }
            ops.back() = var ? NumOp{NumCode::ArithVar, op, y.slot}
                             : NumOp{NumCode::ArithConst, op, 0, 0, y.k};
            return;
        }
        // x + (y op z) and x * (y op z) as (y op z) + x, one operation less: adding and
        // multiplying numbers give the same either way round.
        const auto selfContained = [](NumCode c) {
            return c == NumCode::VarArithVar || c == NumCode::VarArithConst ||
                   c == NumCode::ConstArithVar;
        };
        const auto commutes = static_cast<BinaryOp>(op) == BinaryOp::Add ||
                              static_cast<BinaryOp>(op) == BinaryOp::Multiply;
        if (n >= 2 && commutes && selfContained(y.form) &&
            (ops[n - 2].form == NumCode::Var || ops[n - 2].form == NumCode::Const)) {
            const NumOp x = ops[n - 2];
            ops[n - 2] = y;
            ops[n - 1] = x.form == NumCode::Var ? NumOp{NumCode::ArithVar, op, x.slot}
                                                : NumOp{NumCode::ArithConst, op, 0, 0, x.k};
            return;
        }
        ops.push_back(NumOp{NumCode::Arith, op});
    }

public:
    // Where every quick step goes on, now that all jumps have landed: after its
    // store (or to the loop's test the store is followed by), and for a test
    // where its own test's jump would go.
    void SettleFastSteps() {
        std::vector<Instr>& code = m_p.code;
        const auto follow = [&](int at) {
            while (code[at].op == Op::Jump)
                at = code[at].a;
            return at;
        };
        for (const int at : m_fast) {
            Instr& in = code[at];
            const Instr& end = code[in.e];
            if (in.op == Op::FastAssign) {
                in.d |= end.op == Op::StorePop     ? kFastDrop
                        : end.op == Op::StoreUnder ? kFastUnder
                                                   : kFastKeep;
            } else {
                in.sub = end.sub & kEntersLoopBody;
                in.a = follow(end.op == Op::LoadCompareConstJump ? end.c : end.a);
            }
            in.e = follow(in.e + 1);
            // A value kept only to replace the one below it (an if's branch as a
            // loop's last statement) replaces it at once; one kept only to be
            // dropped is not kept.
            if (in.op == Op::FastAssign && (in.d & kFastResultBits) == kFastKeep &&
                (code[in.e].op == Op::ReplaceUnder || code[in.e].op == Op::Pop)) {
                in.d =
                    (in.d & ~kFastResultBits) | (code[in.e].op == Op::Pop ? kFastDrop : kFastUnder);
                in.e = follow(in.e + 1);
            }
        }
        // A jump to the end of a function or script ends it there.
        for (Instr& in : code) {
            if (in.op == Op::Jump && code[in.a].op == Op::Return)
                in = code[in.a];
        }
    }

    // A constant pushed only to be stored (straight away, or after the jump that
    // joins an if's branches) is stored at once: one instruction instead of two or
    // three, and no second share of a text that the stack would hold for a moment.
    // Runs last: it reads where the jumps land. Then the instructions that quick
    // steps run on through are given their statement.
    void FoldConstantStores() {
        std::vector<Instr>& code = m_p.code;
        for (size_t i = 0; i < code.size(); ++i) {
            Instr& in = code[i];
            if (in.op != Op::Push && in.op != Op::MarkPush)
                continue;
            size_t at = i + 1;
            while (code[at].op == Op::Jump)
                at = static_cast<size_t>(code[at].a);
            const Instr& store = code[at];
            if (store.op != Op::StorePop)
                continue;
            in = Instr{Op::StoreConst,
                       0,
                       in.a,
                       store.a,
                       store.b,
                       in.op == Op::MarkPush ? in.e : -1,
                       static_cast<int>(at + 1)};
        }
        // Where quick steps run on through them, they tell their statement as a
        // quick step does.
        for (Instr& in : code) {
            if (in.op == Op::Step || in.op == Op::TestStep || in.op == Op::Mark)
                in.statement = in.a;
            else if (in.op == Op::StoreConst)
                in.statement = in.d;
        }
    }

private:
    void Arguments(const std::vector<ExprPtr>& args) {
        for (const ExprPtr& a : args)
            Expression(*a);
    }

    void Links(const Expr& e) {
        for (const Link& link : e.links) {
            if (link.operand->kind == Expr::Literal) {
                Emit(Op::BinaryConst, 0, Constant(link.operand->literal),
                     static_cast<std::uint8_t>(link.op));
            } else {
                Expression(*link.operand);
                Emit(Op::Binary, 0, 0, static_cast<std::uint8_t>(link.op));
            }
        }
    }

    void Call(const QString& name, const std::vector<ExprPtr>& args) {
        Arguments(args);
        const int count = static_cast<int>(args.size());
        if (name.compare(u"FLOOR", Qt::CaseInsensitive) == 0) {
            Emit(Op::Floor, count);
            return;
        }
        m_p.calls.push_back(CallSite{name, 0, nullptr});
        Emit(Op::Call, count, static_cast<int>(m_p.calls.size()) - 1);
    }

    void Postfix(const Expr& e) {
        size_t firstCall = 0;
        while (firstCall < e.links.size() && !e.links[firstCall].call)
            ++firstCall;
        size_t next = 0;
        if (e.base->kind == Expr::Name) {
            // A.B.C and A.B.f(…) are one request on a non-variable A.
            QStringList names{e.base->name};
            for (size_t i = 0; i < firstCall; ++i)
                names << e.links[i].name;
            if (firstCall == e.links.size()) {
                Emit(Op::LoadPath, PathOf(names));
                return;
            }
            names << e.links[firstCall].name;
            Arguments(e.links[firstCall].args);
            Emit(Op::CallPath, static_cast<int>(e.links[firstCall].args.size()), PathOf(names));
            next = firstCall + 1;
        } else {
            Expression(*e.base);
        }
        for (size_t i = next; i < e.links.size(); ++i) {
            const Link& link = e.links[i];
            if (link.call) {
                Arguments(link.args);
                Emit(Op::CallMember, static_cast<int>(link.args.size()), Name(link.name));
            } else {
                Emit(Op::Member, 0, Name(link.name));
            }
        }
    }

    void Expression(const Expr& e) {
        switch (e.kind) {
        case Expr::Literal:
            Emit(Op::Push, Constant(e.literal));
            return;
        case Expr::Name:
            Emit(Op::Load, Slot(e.name), Name(e.name));
            return;
        case Expr::Call:
            Call(e.name, e.args);
            return;
        case Expr::Postfix:
            Postfix(e);
            return;
        case Expr::Negate:
            Expression(*e.base);
            Emit(Op::Negate);
            return;
        case Expr::Binary:
            Expression(*e.base);
            Links(e);
            return;
        case Expr::If: {
            const int fast = Fast(Op::FastTest, *e.cond);
            const int step =
                Emit(Op::TestStep, Text(QStringLiteral("if(") + PrintExpr(*e.cond) + u')'));
            if (fast >= 0)
                m_p.code[fast].statement = m_p.code[step].a;
            Expression(*e.cond);
            const int toElse = Emit(Op::JumpIfFalse);
            if (fast >= 0)
                m_p.code[fast].e = toElse;
            const int depth = m_depth;
            LedSequence(e.thenSeq);
            const int toEnd = Emit(Op::Jump);
            Land(toElse);
            m_depth = depth;
            LedSequence(e.elseSeq);
            Land(toEnd);
            return;
        }
        case Expr::For: {
            Sequence(e.init);
            Pop();
            Emit(Op::Push, 0); // the loop's value: its body's last value
            const int test = Label();
            const int fast = Fast(Op::FastTest, *e.cond);
            const int step =
                Emit(Op::TestStep, Text(QStringLiteral("for(") + PrintExpr(*e.cond) + u')'));
            if (fast >= 0)
                m_p.code[fast].statement = m_p.code[step].a;
            Expression(*e.cond);
            const int toEnd = Emit(Op::JumpIfFalse);
            m_p.code[toEnd].sub |= kEntersLoopBody;
            if (fast >= 0)
                m_p.code[fast].e = toEnd;
            ++m_inLoop;
            LedSequence(e.body);
            Emit(Op::ReplaceUnder);
            LedSequence(e.step);
            --m_inLoop;
            Pop();
            Emit(Op::Jump, test);
            Land(toEnd);
            return;
        }
        }
    }

    Program& m_p;
    QHash<QString, int> m_slots; // upper-cased name -> slot
    int m_depth = 0;
    int m_label = -1;                 // the last position a jump lands on
    int m_inLoop = 0;                 // loops whose body or step is being compiled
    std::vector<int> m_fast;          // the quick steps' positions
    std::map<QString, Value> m_texts; // the text constants, by their characters
};

std::shared_ptr<Program> Compiled(const Seq& seq, std::shared_ptr<Program> p) {
    Compiler c(*p);
    c.Sequence(seq);
    c.Emit(Op::Return);
    c.SettleFastSteps();
    c.FoldConstantStores();
    if (g_fastPaths & kLoopRoutines)
        BuildLoopKernels(*p);
    return p;
}

} // namespace

void SetFastPaths(unsigned paths) {
    g_fastPaths = paths & kEveryFastPath;
}

unsigned FastPaths() {
    return g_fastPaths;
}

std::shared_ptr<const Program> CompileScript(const Seq& seq, const QString& staticsKey) {
    auto p = std::make_shared<Program>();
    p->staticsKey = staticsKey;
    return Compiled(seq, std::move(p));
}

std::shared_ptr<const Function> CompileFunction(const FunctionDef& def) {
    auto p = std::make_shared<Program>();
    p->params = def.params;
    p->isFunction = true;
    p->functionName = def.name;
    p->staticsKey = QStringLiteral("Function ") + def.name + u'(' +
                    def.params.join(QStringLiteral(", ")) + QStringLiteral(")\n") +
                    PrintSeq(def.body);
    auto f = std::make_shared<Function>();
    f->name = def.name;
    f->program = Compiled(def.body, std::move(p));
    return f;
}

} // namespace tesk
