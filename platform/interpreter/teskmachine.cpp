#include "platform/interpreter/teskmachine.h"

#include "platform/interpreter/tesknumberarith.h"

#include <QScopeGuard>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace tesk {

namespace {

// Thrown past the instructions when the host abandoned the run inside a request.
struct AbandonedRun {};

// Steps between two looks at the clock: often enough that a run overshoots its
// deadline by microseconds, seldom enough that the look costs nothing.
constexpr int kClockEvery = 256;
// A text at least this long is counted against the string space when it is made,
// and its making counts towards the next look at the clock.
constexpr qsizetype kLargeText = 64 * 1024;
constexpr qsizetype kCharsPerClockStep = 4096;
// Shorter texts are not counted against the string space.
constexpr qsizetype kCountedText = 4096;

// The arithmetic of two numbers without leaving the loop; false for what needs
// the general rules (division, and results that overflow).
[[gnu::always_inline]] inline bool NumberOp(BinaryOp op, double x, double y, Value& out) {
    switch (op) {
    case BinaryOp::Add:
        x += y;
        break;
    case BinaryOp::Subtract:
        x -= y;
        break;
    case BinaryOp::Multiply:
        x *= y;
        break;
    case BinaryOp::Divide:
        return false;
    case BinaryOp::Equal:
        out.SetBoolean(x == y);
        return true;
    case BinaryOp::NotEqual:
        out.SetBoolean(x != y);
        return true;
    case BinaryOp::Less:
        out.SetBoolean(x < y);
        return true;
    case BinaryOp::LessEqual:
        out.SetBoolean(x <= y);
        return true;
    case BinaryOp::Greater:
        out.SetBoolean(x > y);
        return true;
    case BinaryOp::GreaterEqual:
        out.SetBoolean(x >= y);
        return true;
    }
    if (!std::isfinite(x))
        return false;
    out.SetNumber(x);
    return true;
}

// Whether the comparison op holds between two numbers.
inline bool QuickHolds(BinaryOp op, double x, double y) {
    switch (op) {
    case BinaryOp::Equal:
        return x == y;
    case BinaryOp::NotEqual:
        return x != y;
    case BinaryOp::Less:
        return x < y;
    case BinaryOp::LessEqual:
        return x <= y;
    case BinaryOp::Greater:
        return x > y;
    default:
        return x >= y;
    }
}

// Where a row of quick steps ended.
struct QuickRun {
    const Instr* next; // where the run goes on
    int steps;         // how many ran (none: the first one's own instructions do it)
    int statement;     // the text of the last one that ran
};

// What an evaluator gives where the general rules must decide: no value of a
// quick step is one (they are all finite), and it comes back in a register.
constexpr double kNoNumber = std::numeric_limits<double>::quiet_NaN();
[[gnu::always_inline]] inline bool IsNumber(double n) {
    return !std::isnan(n);
}

constexpr int Code(NumCode code, BinaryOp op = BinaryOp::Add) {
    return NumOpCode(code, static_cast<std::uint8_t>(op));
}

// The value of a quick step's number expression, when every variable it reads
// holds a number and every result is finite; kNoNumber where the general rules
// must decide (the step's own instructions then do it from its start: reading
// variables changes nothing). One dispatch per operation, its operator included.
double EvaluateOps(const NumExpr& e, const Value* vars) {
    double stack[kNumStack];
    double* top = stack - 1;
    const auto number = [&](int slot, double& n) __attribute__((always_inline)) {
        const Value& v = vars[slot];
        if (!v.IsNumber())
            return false;
        n = v.NumberValue();
        return true;
    };
    for (const NumOp *o = e.ops.data(), *end = o + e.ops.size(); o != end; ++o) {
        double y;
        switch (o->code) {
        case Code(NumCode::Var):
            if (!number(o->slot, *++top))
                return kNoNumber;
            break;
        case Code(NumCode::Const):
            *++top = o->k;
            break;
        case Code(NumCode::Negate):
            *top = -*top;
            break;
        case Code(NumCode::Floor):
            *top = std::floor(*top);
            break;
#define TESK_NUM_FORMS(OP)                                                                         \
    case Code(NumCode::Arith, OP):                                                                 \
        --top;                                                                                     \
        if (!NumberArith<OP>(*top, top[1]))                                                        \
            return kNoNumber;                                                                      \
        break;                                                                                     \
    case Code(NumCode::ArithVar, OP):                                                              \
        if (!number(o->slot, y) || !NumberArith<OP>(*top, y))                                      \
            return kNoNumber;                                                                      \
        break;                                                                                     \
    case Code(NumCode::ArithConst, OP):                                                            \
        if (!NumberArith<OP>(*top, o->k))                                                          \
            return kNoNumber;                                                                      \
        break;                                                                                     \
    case Code(NumCode::VarArithVar, OP):                                                           \
        if (!number(o->slot, *++top) || !number(o->slot2, y) || !NumberArith<OP>(*top, y))         \
            return kNoNumber;                                                                      \
        break;                                                                                     \
    case Code(NumCode::VarArithConst, OP):                                                         \
        if (!number(o->slot, *++top) || !NumberArith<OP>(*top, o->k))                              \
            return kNoNumber;                                                                      \
        break;                                                                                     \
    case Code(NumCode::ConstArithVar, OP):                                                         \
        *++top = o->k;                                                                             \
        if (!number(o->slot, y) || !NumberArith<OP>(*top, y))                                      \
            return kNoNumber;                                                                      \
        break;
            TESK_NUM_FORMS(BinaryOp::Add)
            TESK_NUM_FORMS(BinaryOp::Subtract)
            TESK_NUM_FORMS(BinaryOp::Multiply)
            TESK_NUM_FORMS(BinaryOp::Divide)
            TESK_NUM_FORMS(BinaryOp::Equal)
            TESK_NUM_FORMS(BinaryOp::NotEqual)
            TESK_NUM_FORMS(BinaryOp::Less)
            TESK_NUM_FORMS(BinaryOp::LessEqual)
            TESK_NUM_FORMS(BinaryOp::Greater)
            TESK_NUM_FORMS(BinaryOp::GreaterEqual)
#undef TESK_NUM_FORMS
        default:
            __builtin_unreachable(); // every code is one the compiler made
        }
    }
    return *top;
}

// A number expression of one operation on two operands, its form and operator
// fixed: the common quick step, without going through its operations.
template <NumCode Form, BinaryOp Op> double EvaluateOne(const NumExpr& e, const Value* vars) {
    const NumOp& o = e.first;
    double x;
    double y;
    if constexpr (Form == NumCode::ConstArithVar) {
        x = o.k;
    } else {
        const Value& v = vars[o.slot];
        if (!v.IsNumber())
            return kNoNumber;
        x = v.NumberValue();
    }
    if constexpr (Form == NumCode::VarArithVar) {
        const Value& v = vars[o.slot2];
        if (!v.IsNumber())
            return kNoNumber;
        y = v.NumberValue();
    } else if constexpr (Form == NumCode::VarArithConst) {
        y = o.k;
    } else {
        const Value& v = vars[o.slot];
        if (!v.IsNumber())
            return kNoNumber;
        y = v.NumberValue();
    }
    if (!NumberArith<Op>(x, y))
        return kNoNumber;
    return x;
}

using Evaluator = double (*)(const NumExpr&, const Value*);

template <NumCode Form> constexpr Evaluator OneOf(BinaryOp op) {
    switch (op) {
    case BinaryOp::Add:
        return &EvaluateOne<Form, BinaryOp::Add>;
    case BinaryOp::Subtract:
        return &EvaluateOne<Form, BinaryOp::Subtract>;
    case BinaryOp::Multiply:
        return &EvaluateOne<Form, BinaryOp::Multiply>;
    case BinaryOp::Divide:
        return &EvaluateOne<Form, BinaryOp::Divide>;
    case BinaryOp::Equal:
        return &EvaluateOne<Form, BinaryOp::Equal>;
    case BinaryOp::NotEqual:
        return &EvaluateOne<Form, BinaryOp::NotEqual>;
    case BinaryOp::Less:
        return &EvaluateOne<Form, BinaryOp::Less>;
    case BinaryOp::LessEqual:
        return &EvaluateOne<Form, BinaryOp::LessEqual>;
    case BinaryOp::Greater:
        return &EvaluateOne<Form, BinaryOp::Greater>;
    case BinaryOp::GreaterEqual:
        return &EvaluateOne<Form, BinaryOp::GreaterEqual>;
    }
    return &EvaluateOps;
}

// target := a constant. A variable that holds this very text already keeps it:
// no share taken and none given back.
[[gnu::always_inline]] inline void StoreConstant(Value& target, const Value& constant) {
    if (!(target.IsText() && constant.IsText() &&
          target.TextValue().isSharedWith(constant.TextValue())))
        target = constant;
}

// v := n, releasing no text unless v holds one.
[[gnu::always_inline]] inline void SetNumberIn(Value& v, double n) {
    if (v.IsText())
        v.SetNumber(n);
    else
        v.SetNumberOverScalar(n);
}

// Whether the quick step at `in` begins a step (one that is part of the step of
// the test leading to it does not).
[[gnu::always_inline]] inline bool BeginsStep(const Instr& in) {
    return in.op == Op::FastTest || !(in.d & kFastLed);
}

// Whether the instruction begins a step before doing anything else, so that a
// run without steps left pauses right there.
inline bool BeginsStepAtOnce(const Instr& in) {
    switch (in.op) {
    case Op::Step:
    case Op::TestStep:
    case Op::StepPush:
    case Op::StepLoad:
    case Op::StepLoadBinaryConst:
    case Op::FastTest:
        return true;
    case Op::FastAssign:
        return BeginsStep(in);
    default:
        return false;
    }
}

// Runs quick steps one after another from `at`, at most `most` steps of them
// (and what is part of the last one), while their operands are numbers and
// their results finite; `sp` moves as their values are kept. In a loop of
// quick steps this is the whole loop, whatever its statements compute.
[[gnu::noinline]] QuickRun RunQuickSteps(const Instr* code, const Instr* at, Value* vars,
                                         Value*& stackTop, const NumExpr* exprs,
                                         const Value* constants, const LoopKernel* kernels,
                                         int most) {
    // Its own function, so that its state stays in registers rather than sharing
    // them with the general instructions'.
    Value* sp = stackTop;
    QuickRun run{at, 0, -1};
    const Instr* last = nullptr; // the last quick step (or other statement) that ran
    while (true) {
        const Instr& in = *at;
        switch (in.op) {
        case Op::FastAssign: {
            const bool begins = !(in.d & kFastLed);
            if (begins && run.steps >= most)
                goto out;
            const NumExpr& e = exprs[in.b];
            const double n = e.evaluate(e, vars);
            if (!IsNumber(n))
                goto out; // the general rules decide
            if (in.a != kNoVariable) {
                Value& target = vars[in.a];
                if (!target.IsScriptValue())
                    goto out; // a new variable, or a Static one
                SetNumberIn(target, n);
            }
            const int result = in.d & kFastResultBits;
            if (result == kFastUnder)
                SetNumberIn(sp[-1], n);
            else if (result == kFastKeep)
                (sp++)->SetNumber(n);
            at = code + in.e;
            run.steps += begins;
            break;
        }
        case Op::FastTest: {
            if (in.c) {
                // A loop of quick steps: as many of its steps at a time as the budget
                // allows, over numbers.
                const KernelRun k = RunLoopKernel(kernels[in.c - 1], vars, sp, most - run.steps);
                if (k.steps > 0) {
                    run.steps += k.steps;
                    last = code + k.last;
                    at = code + k.next;
                    continue;
                }
            }
            if (run.steps >= most)
                goto out;
            const NumExpr& e = exprs[in.b];
            const double n = e.evaluate(e, vars);
            if (!IsNumber(n))
                goto out;
            const bool holds = n != 0;
            if (holds && (in.sub & kEntersLoopBody) && sp[-1].IsText())
                sp[-1].SetEmpty();
            at = holds ? code + in.e : code + in.a;
            ++run.steps;
            break;
        }
        // What joins quick steps (jumps, the loop's value, a branch's empty value)
        // is done here too, as the general instructions do it.
        case Op::Jump:
            at = code + in.a;
            continue;
        case Op::ReplaceUnder:
            sp[-2] = std::move(sp[-1]);
            (--sp)->SetEmpty();
            ++at;
            continue;
        case Op::Pop:
            (--sp)->SetEmpty();
            ++at;
            continue;
        case Op::Push:
            *sp++ = constants[in.a];
            ++at;
            continue;
        // So are the beginnings of the other steps between them (their budget and
        // statement) and stores of a constant; what else such a step does is left
        // to the general instructions.
        case Op::Step:
        case Op::TestStep:
            if (run.steps >= most)
                goto out;
            ++run.steps;
            [[fallthrough]];
        case Op::Mark:
            last = &in;
            ++at;
            continue;
        case Op::StoreConst: {
            Value& target = vars[in.b];
            if (!target.IsScriptValue())
                goto out; // a new variable, or a Static one
            StoreConstant(target, constants[in.a]);
            if (in.d >= 0)
                last = &in; // else the statement it is part of ran already
            at = code + in.e;
            continue;
        }
        default:
            goto out;
        }
        last = &in;
    }
out:
    stackTop = sp;
    if (last) {
        run.statement = last->statement;
        run.next = at;
    }
    return run;
}

} // namespace

void ChooseEvaluator(NumExpr& e) {
    e.evaluate = &EvaluateOps;
    if (e.ops.size() != 1)
        return;
    e.first = e.ops.front();
    const NumOp& o = e.ops.front();
    const auto op = static_cast<BinaryOp>(o.code & 0xf);
    switch (o.form) {
    case NumCode::VarArithVar:
        e.evaluate = OneOf<NumCode::VarArithVar>(op);
        break;
    case NumCode::VarArithConst:
        e.evaluate = OneOf<NumCode::VarArithConst>(op);
        break;
    case NumCode::ConstArithVar:
        e.evaluate = OneOf<NumCode::ConstArithVar>(op);
        break;
    default:
        break;
    }
}

std::uint64_t NewFunctionGeneration() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

std::shared_ptr<StaticStore> StoreFor(StaticStores& stores, const QString& key, int vars) {
    auto& store = stores[key];
    if (!store)
        store = std::make_shared<StaticStore>();
    if (store->values.size() < static_cast<size_t>(vars))
        store->values.resize(vars);
    return store;
}

std::shared_ptr<const Function>
FindFunctionIn(const std::vector<std::shared_ptr<const Function>>& functions, const QString& name) {
    for (const auto& fn : functions) {
        if (fn->name.compare(name, Qt::CaseInsensitive) == 0)
            return fn;
    }
    return nullptr;
}

Machine::Machine(std::shared_ptr<const Program> program) {
    const size_t vars = program->slotCount;
    Room(vars + program->maxStack + 1);
    for (size_t i = 0; i < vars; ++i)
        m_stack[i] = Value::Marker(Value::Type::Unset);
    Frame f;
    f.program = program.get();
    f.keep = std::move(program);
    f.top = vars;
    m_frames.push_back(std::move(f));
}

Machine::Machine(const TeskScriptError& error, QString expression)
    : m_error(error), m_failedExpression(std::move(expression)) {}

Machine::~Machine() = default;

void Machine::Grow(size_t needed) {
    m_stack.resize(std::max(needed, m_stack.size() * 2));
}

std::vector<Variable> Machine::ScriptVariables() const {
    std::vector<Variable> vars;
    if (m_frames.empty())
        return vars;
    const Frame& f = m_frames.front();
    for (const auto& [slot, name] : m_made) {
        const Value& v = m_stack[f.base + slot];
        Variable var;
        var.name = f.program->names.value(name);
        var.isStatic = v.Kind() == Value::Type::StaticLink;
        if (var.isStatic)
            var.value = f.statics ? f.statics->values[slot] : Value();
        else if (v.IsScriptValue())
            var.value = v;
        vars.push_back(std::move(var));
    }
    return vars;
}

void Machine::Made(const Frame& f, int slot, int name) {
    if (&f == &m_frames.front())
        m_made.emplace_back(slot, name);
}

StaticStore& Machine::Statics(Frame& f, MachineHost& host) {
    if (!f.statics) {
        f.statics = host.StaticsFor(f.program->staticsKey, f.program->slotCount);
        if (f.program->isFunction)
            UsedFunctionStatics(*f.program, f.statics);
    }
    return *f.statics;
}

void Machine::UsedFunctionStatics(const Program& function,
                                  const std::shared_ptr<StaticStore>& store) {
    for (const UsedStatics& used : m_usedStatics) {
        if (used.store == store)
            return;
    }
    m_usedStatics.push_back(UsedStatics{function.functionName, function.slotNames, store});
}

std::vector<Machine::FunctionStaticValue> Machine::FunctionStatics() const {
    std::vector<FunctionStaticValue> values;
    for (const UsedStatics& used : m_usedStatics) {
        const auto& stored = used.store->values;
        for (size_t slot = 0; slot < stored.size() && slot < size_t(used.slotNames.size());
             ++slot) {
            if (stored[slot].IsScriptValue() && !stored[slot].IsEmpty())
                values.push_back(
                    FunctionStaticValue{used.function, used.slotNames[slot], stored[slot]});
        }
    }
    return values;
}

void Machine::Pin() {
    for (auto frame = m_frames.rbegin(); frame != m_frames.rend() && !frame->keep; ++frame)
        frame->keep = frame->program->shared_from_this();
}

Value Machine::Data(const QString& name, MachineHost& host) {
    Requested();
    const Clock::time_point asked = CoarseNow();
    const QString answer = host.RequestData(name, name);
    Answered(asked);
    ChargeTextWork(answer.size());
    if (host.Abandoned())
        throw AbandonedRun{};
    m_generation = host.FunctionGeneration(); // a handler may have added or dropped modules
    // Unchanged means unknown (texts of different lengths differ at once).
    return answer.size() == name.size() && answer == name ? Value() : Value::FromAnswer(answer);
}

Value Machine::HostCall(const QString& name, Value* args, int count, MachineHost& host) {
    Requested();
    QStringList params;
    params.reserve(count);
    qsizetype length = name.size() + 2;
    for (int i = 0; i < count; ++i) {
        params << args[i].ToText();
        length += params.back().size() + 1;
    }
    // The call as written is handed to the host, not made a value: it may be
    // longer than a text, its arguments are not.
    ChargeTextWork(length);
    // The call as written, name(arg1,arg2), made in one piece.
    QString passed;
    passed.reserve(length);
    passed.append(name);
    passed.append(u'(');
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            passed.append(u',');
        passed.append(params[i]);
    }
    passed.append(u')');
    const Clock::time_point asked = CoarseNow();
    const QString answer = host.RequestFunction(name, params, passed);
    Answered(asked);
    if (host.Abandoned())
        throw AbandonedRun{};
    m_generation = host.FunctionGeneration();
    ChargeTextWork(answer.size());
    if (answer.size() == passed.size() && answer == passed)
        Raise(kErrUnknownFunction, QStringLiteral("Unknown function %1").arg(name));
    return Value::FromAnswer(answer);
}

Value Machine::Follow(Value v, const QStringList& members, qsizetype from, qsizetype to,
                      MachineHost& host) {
    for (qsizetype i = from; i < to; ++i) {
        const QString& member = members[i];
        if (v.IsEmpty())
            Raise(kErrObjectRequired, QStringLiteral("Object required for .%1").arg(member));
        const QString base = v.ToText();
        CheckTextLength(base.size() + 1 + member.size());
        ChargeTextWork(base.size());
        v = Data(base + u'.' + member, host);
    }
    return v;
}

QString Machine::MemberName(const Value& base, const QString& member) {
    if (base.IsEmpty())
        Raise(kErrObjectRequired, QStringLiteral("Object required for .%1()").arg(member));
    const QString text = base.ToText();
    CheckTextLength(text.size() + 1 + member.size());
    ChargeTextWork(text.size());
    return text + u'.' + member;
}

void Machine::CheckStringSpace(const Value* top) const {
    // Counting every share of a text again gives an upper bound; only when that
    // is too much do the shares need sorting out.
    qsizetype bound = 0;
    const auto add = [&](const Value& v) {
        if (v.IsText() && v.TextValue().size() >= kCountedText)
            bound += v.TextValue().size();
    };
    for (const Value* v = m_stack.data(); v < top; ++v)
        add(*v);
    for (const Frame& f : m_frames) {
        if (f.statics) {
            for (const Value& v : f.statics->values)
                add(v);
        }
    }
    if (bound <= kStringSpace)
        return;
    std::vector<std::pair<const QChar*, qsizetype>> texts;
    auto count = [&](const Value& v) {
        if (v.IsText() && v.TextValue().size() >= kCountedText)
            texts.emplace_back(v.TextValue().constData(), v.TextValue().size());
    };
    for (const Value* v = m_stack.data(); v < top; ++v)
        count(*v);
    const StaticStore* last = nullptr;
    for (const Frame& f : m_frames) {
        if (f.statics && f.statics.get() != last) {
            for (const Value& v : f.statics->values)
                count(v);
            last = f.statics.get();
        }
    }
    // One text held in several places takes its room once.
    std::sort(texts.begin(), texts.end());
    qsizetype total = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i == 0 || texts[i].first != texts[i - 1].first)
            total += texts[i].second;
    }
    if (total > kStringSpace)
        Raise(kErrOutOfStringSpace, QStringLiteral("Out of string space"));
}

void Machine::Answered(Clock::time_point asked) {
    // The cheap clock, read twice a request: it sees a request that took a tick of
    // the system's clock or longer (a request that blocks for a while), which is
    // what must not run twice in a Run.
    if (CoarseNow() - asked < kSlowRequests)
        return;
    m_requestCharge = kRequestChargeMost;
    m_clockCountdown = 0;
    ChargeTextWork(kCharsPerClockStep); // what makes the instruction look
}

bool Machine::WorkedLate() {
    m_clockCountdown -=
        static_cast<int>(std::min<qsizetype>(TakeTextWork() / kCharsPerClockStep, kClockEvery));
    if (m_clockCountdown > 0)
        return false;
    m_clockCountdown = kClockEvery;
    return Look();
}

bool Machine::Look() {
    const Clock::time_point now = Clock::now();
    // Requests to the host since the last look that took together less than this
    // are quick: more of them may follow before the next look (up to
    // kClockEvery / kRequestChargeLeast), until a look finds them slow again.
    constexpr Clock::duration kQuickRequests = std::chrono::microseconds(250);
    if (m_requestsUnlooked > 0 && m_lastLook) {
        m_requestCharge = now - *m_lastLook < kQuickRequests
                              ? std::max(m_requestCharge / 2, kRequestChargeLeast)
                              : kRequestChargeMost;
    }
    m_requestsUnlooked = 0;
    m_lastLook = now;
    if (!m_deadline->PassedAt(now))
        return false;
    m_outOfTime = true;
    return true;
}

void Machine::Fail(const TeskScriptError& error) {
    m_error = error;
    if (!m_frames.empty()) {
        const Frame& f = m_frames.back();
        if (f.statement >= 0)
            m_failedExpression = f.program->statements.value(f.statement);
    }
}

int Machine::QuickResume(Machine& m, int steps) {
    return m.QuickSteps(steps);
}

void Machine::KeepQuickPlace(Frame& f) {
    const Program& p = *f.program;
    m_quick = QuickPlace{p.code.data() + f.pc,    p.code.data(),          p.numExprs.data(),
                         p.constants.data(),      p.kernels.data(),       &f,
                         m_stack.data() + f.base, m_stack.data() + f.top, &QuickResume};
}

int Machine::QuickSteps(int steps) {
    QuickPlace& q = m_quick;
    m_outOfTime = false;
    if (steps <= 0 && BeginsStep(*q.at))
        return kPausedQuick;
    const QuickRun run = RunQuickSteps(q.code, q.at, q.vars, q.sp, q.exprs, q.constants, q.kernels,
                                       std::min(steps, m_clockCountdown - 1));
    if (run.next != q.at || run.steps > 0) {
        steps -= run.steps;
        m_clockCountdown -= run.steps;
        q.frame->statement = run.statement;
        q.frame->pc = static_cast<size_t>(run.next - q.code);
        q.frame->top = static_cast<size_t>(q.sp - m_stack.data());
        if (steps <= 0 && BeginsStepAtOnce(*run.next)) {
            if (run.next->op != Op::FastTest && run.next->op != Op::FastAssign)
                m_quick = QuickPlace{};
            else
                KeepQuickPlace(*q.frame);
            return kPausedQuick;
        }
    }
    // The general machinery goes on from here.
    m_quick = QuickPlace{};
    return steps;
}

Machine::Outcome Machine::Run(int steps, MachineHost& host, RunDeadline& deadline) {
    if (m_error)
        return Outcome::Failed;
    if (m_done)
        return Outcome::Finished;
    if (m_abandoned)
        return Outcome::Abandoned;
    m_outOfTime = false;
    // The general machinery may move the frames and the stack: a quick place kept
    // from before would no longer hold (it is read only through `resume`).
    m_quick.resume = nullptr;
    m_deadline = &deadline;
    m_lastLook.reset(); // a look of an earlier run tells nothing of this one's requests
    // The functions change only between runs or inside a request to the host.
    m_generation = host.FunctionGeneration();
    const auto over = qScopeGuard([this] { m_deadline = nullptr; });
    TakeTextWork(); // what was charged before this run is not its own
    try {
        const Outcome outcome = Execute(steps, host);
        if (outcome == Outcome::Paused)
            Pin(); // the host may drop functions before the next run
        return outcome;
    } catch (const AbandonedRun&) {
        m_abandoned = true;
        return Outcome::Abandoned;
    } catch (const TeskScriptError& e) {
        Fail(e);
        return Outcome::Failed;
    } catch (const std::bad_alloc&) {
        Fail(TeskScriptError(kErrOutOfMemory, QStringLiteral("Out of memory")));
        return Outcome::Failed;
    }
}

Machine::Outcome Machine::Execute(int budget, MachineHost& host) {
    Frame* f = nullptr;
    const Program* p = nullptr;
    const Instr* code = nullptr;
    const Instr* ip = nullptr;
    Value* vars = nullptr;
    Value* sp = nullptr;

    // Every helper here is inlined: one called out of line would take the
    // addresses of the machine's registers (ip, sp, …) and keep them in memory.
    const auto enter = [&]() __attribute__((always_inline)) {
        f = &m_frames.back();
        p = f->program;
        code = p->code.data();
        ip = code + f->pc;
        vars = m_stack.data() + f->base;
        sp = m_stack.data() + f->top;
    };
    const auto leave = [&]() __attribute__((always_inline)) {
        f->pc = static_cast<size_t>(ip - code);
        f->top = static_cast<size_t>(sp - m_stack.data());
    };
    // Work on texts was done (see TakeTextWork): once it has used up the steps
    // between two looks at the clock (a step per 4,096 characters), look, and past
    // the deadline pause inside the step, the instruction done (true: the run pauses).
    const auto worked = [&]() __attribute__((always_inline)) {
        if (t_textWork < kCharsPerClockStep) [[likely]]
            return false;
        if (!WorkedLate())
            return false;
        leave();
        return true;
    };
    // The same after an instruction that may have made a long text: it is counted
    // against the string space.
    const auto large = [&](const Value& v) __attribute__((always_inline)) {
        if (v.IsText() && v.TextValue().size() >= kLargeText) [[unlikely]]
            CheckStringSpace(sp);
        return worked();
    };
    // A step begins: false (the run pauses, to take the step again) when the
    // budget is spent or the deadline has passed.
    const auto stepBegins = [&](int statement) __attribute__((always_inline)) {
        if (--m_clockCountdown <= 0) {
            m_clockCountdown = kClockEvery;
            if (Look()) {
                leave();
                return false;
            }
        }
        if (budget <= 0) {
            leave();
            return false;
        }
        --budget;
        f->statement = statement;
        return true;
    };
    // The host's answer replaces the values from `first` up (a call's arguments, and
    // the value it was called on).
    const auto answered = [&](Value * first, Value result) __attribute__((always_inline)) {
        while (sp > first)
            (--sp)->SetEmpty();
        *sp++ = std::move(result);
        ++ip;
        return large(sp[-1]);
    };

    // Where a store to slot `slot` (names[name] as written there) goes: the
    // variable, made now if it is new, or its Static value.
    const auto storeTarget = [&](int slot, int name) __attribute__((always_inline)) {
        Value& s = vars[slot];
        if (s.IsScriptValue())
            return &s;
        if (s.Kind() == Value::Type::Unset) {
            Made(*f, slot, name);
            return &s;
        }
        return &Statics(*f, host).values[slot];
    };

    // A host's answer or Static value read by an instruction that folds the read of
    // a variable into what follows it: made once, not by every such instruction.
    Value read;

    enter();
    while (true) {
        const Instr& in = *ip;
        switch (in.op) {
        case Op::Mark:
            f->statement = in.a;
            ++ip;
            break;
        case Op::Step:
        case Op::TestStep:
            if (!stepBegins(in.a))
                return Outcome::Paused;
            ++ip;
            break;
        case Op::StepPush:
            if (!stepBegins(in.e))
                return Outcome::Paused;
            [[fallthrough]];
        case Op::MarkPush:
            f->statement = in.e;
            [[fallthrough]];
        case Op::Push:
            *sp++ = p->constants[in.a];
            ++ip;
            break;
        case Op::StepLoad:
            if (!stepBegins(in.e))
                return Outcome::Paused;
            [[fallthrough]];
        case Op::MarkLoad:
            f->statement = in.e;
            [[fallthrough]];
        case Op::Load:
        case Op::LoadMove: {
            Value& v = vars[in.a];
            ++ip;
            if (v.IsScriptValue()) {
                if (in.op == Op::LoadMove)
                    *sp++ = std::move(v);
                else
                    *sp++ = v;
                break;
            }
            *sp++ = v.Kind() == Value::Type::Unset ? Data(p->names[in.b], host)
                                                   : Statics(*f, host).values[in.a];
            if (large(sp[-1]))
                return Outcome::Paused;
            break;
        }
        case Op::LoadPath: {
            const Path& path = p->paths[in.a];
            const Value& v = vars[path.slot];
            if (v.Kind() == Value::Type::Unset) {
                *sp = Data(path.joined, host);
            } else {
                Value start = v.IsScriptValue() ? v : Statics(*f, host).values[path.slot];
                *sp = Follow(std::move(start), path.names, 1, path.names.size(), host);
            }
            ++sp;
            ++ip;
            if (large(sp[-1]))
                return Outcome::Paused;
            break;
        }
        case Op::Store:
        case Op::StorePop:
        case Op::StoreUnder: {
            Value* target = storeTarget(in.a, in.b);
            Value& top = sp[-1];
            if (in.op == Op::StorePop) {
                *target = std::move(top);
                (--sp)->SetEmpty();
            } else if (in.op == Op::StoreUnder) {
                *target = top;
                sp[-2] = std::move(top);
                (--sp)->SetEmpty();
            } else {
                *target = top;
            }
            ++ip;
            break;
        }
        case Op::StoreConst: {
            if (in.d >= 0)
                f->statement = in.d;
            Value& target = *storeTarget(in.b, in.c);
            StoreConstant(target, p->constants[in.a]);
            ip = code + in.e;
            break;
        }
        case Op::Static: {
            Statics(*f, host);
            Value& s = vars[in.a];
            if (s.Kind() == Value::Type::Unset)
                Made(*f, in.a, in.b);
            s = Value::Marker(Value::Type::StaticLink);
            ++ip;
            break;
        }
        case Op::Pop:
            (--sp)->SetEmpty();
            ++ip;
            break;
        case Op::CompareJump:
        case Op::CompareConstJump: {
            const auto op = static_cast<BinaryOp>(in.sub & ~kEntersLoopBody);
            const bool constant = in.op == Op::CompareConstJump;
            const Value& x = constant ? sp[-1] : sp[-2];
            const Value& y = constant ? p->constants[in.b] : sp[-1];
            const bool slow = !(x.IsNumber() && y.IsNumber());
            const bool holds =
                slow ? Holds(op, x, y) : QuickHolds(op, x.NumberValue(), y.NumberValue());
            if (!constant)
                (--sp)->SetEmpty();
            (--sp)->SetEmpty();
            if (holds && (in.sub & kEntersLoopBody))
                sp[-1].SetEmpty();
            ip = holds ? ip + 1 : code + in.a;
            if (slow && worked())
                return Outcome::Paused;
            break;
        }
        case Op::StepLoadBinaryConst:
            if (!stepBegins(in.e))
                return Outcome::Paused;
            [[fallthrough]];
        case Op::MarkLoadBinaryConst:
            f->statement = in.e;
            [[fallthrough]];
        case Op::BinaryVar:
        case Op::LoadBinaryConst:
        case Op::LoadCompareConstJump: {
            const auto op = static_cast<BinaryOp>(in.sub & ~kEntersLoopBody);
            const Value& v = vars[in.a];
            const Value* slot = &v;
            if (!v.IsScriptValue()) {
                read = v.Kind() == Value::Type::Unset ? Data(p->names[in.d], host)
                                                      : Statics(*f, host).values[in.a];
                slot = &read;
            }
            if (in.op == Op::BinaryVar) {
                Value& x = sp[-1];
                ++ip;
                if (x.IsNumber() && slot->IsNumber() &&
                    NumberOp(op, x.NumberValue(), slot->NumberValue(), x))
                    break;
                ApplyBinaryInPlace(op, x, *slot);
                if (large(x))
                    return Outcome::Paused;
                break;
            }
            const Value& y = p->constants[in.b];
            if (in.op == Op::LoadCompareConstJump) {
                const bool slow = !(slot->IsNumber() && y.IsNumber());
                const bool holds = slow ? Holds(op, *slot, y)
                                        : QuickHolds(op, slot->NumberValue(), y.NumberValue());
                if (holds && (in.sub & kEntersLoopBody))
                    sp[-1].SetEmpty();
                ip = holds ? ip + 1 : code + in.c;
                if (slow && worked())
                    return Outcome::Paused;
                break;
            }
            Value& x = *sp;
            const bool slow = !(slot->IsNumber() && y.IsNumber() &&
                                NumberOp(op, slot->NumberValue(), y.NumberValue(), x));
            if (slow) {
                x = *slot;
                ApplyBinaryInPlace(op, x, y);
            }
            ++sp;
            ++ip;
            if (slow && large(x))
                return Outcome::Paused;
            break;
        }
        case Op::Binary:
        case Op::BinaryConst: {
            const auto op = static_cast<BinaryOp>(in.sub & ~kEntersLoopBody);
            Value& x = in.op == Op::Binary ? sp[-2] : sp[-1];
            const Value& y = in.op == Op::Binary ? sp[-1] : p->constants[in.b];
            const bool slow = !(x.IsNumber() && y.IsNumber() &&
                                NumberOp(op, x.NumberValue(), y.NumberValue(), x));
            if (slow)
                ApplyBinaryInPlace(op, x, y);
            if (in.op == Op::Binary)
                (--sp)->SetEmpty();
            ++ip;
            if (slow && large(x))
                return Outcome::Paused;
            break;
        }
        case Op::Negate: {
            const bool text = sp[-1].IsText();
            sp[-1] = tesk::Negate(sp[-1]);
            ++ip;
            if (text && worked())
                return Outcome::Paused;
            break;
        }
        case Op::Member: {
            const QString& member = p->names[in.b];
            sp[-1] = Follow(std::move(sp[-1]), QStringList{member}, 0, 1, host);
            ++ip;
            if (large(sp[-1]))
                return Outcome::Paused;
            break;
        }
        case Op::CallMember: {
            Value* args = sp - in.a;
            const QString name = MemberName(args[-1], p->names[in.b]);
            if (answered(args - 1, HostCall(name, args, in.a, host)))
                return Outcome::Paused;
            break;
        }
        case Op::CallPath: {
            Value* args = sp - in.a;
            const Path& path = p->paths[in.b];
            const Value& v = vars[path.slot];
            QString name = path.joined;
            if (v.Kind() != Value::Type::Unset) {
                Value start = v.IsScriptValue() ? v : Statics(*f, host).values[path.slot];
                name =
                    MemberName(Follow(std::move(start), path.names, 1, path.names.size() - 1, host),
                               path.names.last());
            }
            if (answered(args, HostCall(name, args, in.a, host)))
                return Outcome::Paused;
            break;
        }
        case Op::Floor: {
            if (in.a != 1)
                Raise(kErrWrongArguments, QStringLiteral("FLOOR takes one argument"));
            const bool text = sp[-1].IsText();
            sp[-1] = Value::Number(std::floor(sp[-1].ToNumber()));
            ++ip;
            if (text && worked())
                return Outcome::Paused;
            break;
        }
        case Op::Call: {
            const CallSite& site = p->calls[in.b];
            const std::uint64_t generation = m_generation;
            if (site.generation != generation) {
                const Function* found = host.FindFunction(site.name).get();
                site.function = found;
                site.generation = generation;
                site.entered =
                    found && found->error.isEmpty() && in.a <= found->program->params.size()
                        ? found->program.get()
                        : nullptr;
            }
            Value* args = sp - in.a;
            if (!site.entered) [[unlikely]] {
                const Function* fn = site.function;
                if (!fn) {
                    if (answered(args, HostCall(site.name, args, in.a, host)))
                        return Outcome::Paused;
                    break;
                }
                if (!fn->error.isEmpty())
                    Raise(kErrSyntax, fn->error);
                Raise(kErrWrongArguments, QStringLiteral("%1 takes %2 arguments, not %3")
                                              .arg(fn->name)
                                              .arg(fn->program->params.size())
                                              .arg(in.a));
            }
            const Program& callee = *site.entered;
            // The script's own frame is no call.
            if (m_frames.size() > kMaxDepth)
                Raise(kErrOutOfStack,
                      QStringLiteral("Out of stack space calling %1").arg(site.function->name));
            // Entering a function is no step of its own: its statements and tests are.
            ++ip;
            sp = args; // the arguments become the callee's first vars
            leave();
            const size_t base = static_cast<size_t>(args - m_stack.data());
            const size_t slotCount = callee.slotCount;
            const int given = in.a;
            // Made in place: a frame built aside and moved in costs a stalled copy.
            Frame& next = m_frames.emplace_back();
            next.program = &callee;
            next.base = base;
            next.top = base + slotCount;
            Room(base + slotCount + callee.maxStack + 1);
            Value* callSlots = m_stack.data() + base;
            const size_t params = static_cast<size_t>(callee.params.size());
            for (size_t i = given; i < slotCount; ++i) {
                if (i < params)
                    callSlots[i].SetEmpty();
                else
                    callSlots[i] = Value::Marker(Value::Type::Unset);
            }
            f = &next;
            p = &callee;
            code = callee.code.data();
            ip = code;
            vars = callSlots;
            sp = callSlots + slotCount;
            break;
        }
        case Op::FunctionStatic: {
            const CallSite& site = p->calls[in.a];
            if (site.generation != m_generation) {
                site.function = host.FindFunction(site.name).get();
                site.generation = m_generation;
            }
            const Function* fn = site.function;
            if (!fn)
                Raise(kErrUnknownFunction, QStringLiteral("Unknown function %1").arg(site.name));
            if (!fn->error.isEmpty())
                Raise(kErrSyntax, fn->error);
            const Program& function = *fn->program;
            const QString& name = p->names[in.b];
            for (qsizetype slot = 0; slot < function.slotNames.size(); ++slot) {
                if (function.slotNames[slot].compare(name, Qt::CaseInsensitive) == 0) {
                    const auto store = host.StaticsFor(function.staticsKey, function.slotCount);
                    store->values[slot] = std::move(sp[-1]);
                    UsedFunctionStatics(function, store);
                    break;
                }
            }
            sp[-1].SetEmpty();
            ++ip;
            break;
        }
        case Op::FastTest:
        case Op::FastAssign: {
            // Out of steps: pause before the step, here, so that the next run
            // goes on the quick way.
            if (budget <= 0 && BeginsStep(in)) {
                leave();
                // The next run may go on the quick way without all of this.
                KeepQuickPlace(*f);
                return Outcome::Paused;
            }
            const QuickRun run =
                RunQuickSteps(code, ip, vars, sp, p->numExprs.data(), p->constants.data(),
                              p->kernels.data(), std::min(budget, m_clockCountdown - 1));
            if (run.next == ip && run.steps == 0) {
                ++ip; // the step's own instructions do it
                break;
            }
            budget -= run.steps;
            m_clockCountdown -= run.steps;
            f->statement = run.statement;
            ip = run.next;
            break;
        }
        case Op::Jump:
            ip = code + in.a;
            break;
        case Op::JumpIfFalse: {
            const bool text = sp[-1].IsText();
            const bool holds = sp[-1].ToCondition();
            (--sp)->SetEmpty();
            if (holds && (in.sub & kEntersLoopBody))
                sp[-1].SetEmpty();
            ip = holds ? ip + 1 : code + in.a;
            if (text && worked())
                return Outcome::Paused;
            break;
        }
        case Op::ReplaceUnder:
            sp[-2] = std::move(sp[-1]);
            (--sp)->SetEmpty();
            ++ip;
            break;
        case Op::Return: {
            if (f == m_frames.data()) { // the script's own frame
                m_result = std::move(sp[-1]);
                (--sp)->SetEmpty();
                m_done = true;
                leave();
                return Outcome::Finished;
            }
            // The result takes the place of the callee's first slot (where the
            // call's first argument was); the rest of its frame is released.
            Value* const bottom = vars;
            if (sp - 1 != bottom)
                *bottom = std::move(sp[-1]);
            while (sp > bottom + 1)
                (--sp)->SetEmpty();
            m_frames.pop_back();
            f = &m_frames.back();
            p = f->program;
            code = p->code.data();
            ip = code + f->pc;
            vars = m_stack.data() + f->base;
            break;
        }
        default:
            // Every instruction is one the compiler made: no look at the range first.
            __builtin_unreachable();
        }
    }
}

} // namespace tesk
