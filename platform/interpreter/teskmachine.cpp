#include "platform/interpreter/teskmachine.h"

#include <QScopeGuard>

#include <algorithm>
#include <atomic>
#include <cmath>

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
// Numbers this far below the largest one may be added a few thousand times
// over without overflowing.
constexpr double kSmallNumber = 0x1p980;
// The operator in the sub of a quick step.
constexpr std::uint8_t kOpBits = 0x3f;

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

// Where a row of quick steps ended.
struct QuickRun {
    const Instr* next; // where the run goes on
    int steps;         // how many ran (none: the first one's own instructions do it)
    int statement;     // the text of the last one that ran
};

// The arithmetic of a quick assignment: false when the general rules must decide.
[[gnu::always_inline]] inline bool QuickArithmetic(BinaryOp op, double& n, double m) {
    switch (op) {
    case BinaryOp::Add:
        n += m;
        break;
    case BinaryOp::Subtract:
        n -= m;
        break;
    case BinaryOp::Multiply:
        n *= m;
        break;
    default:
        return false;
    }
    return std::isfinite(n);
}

[[gnu::always_inline]] inline bool QuickComparison(BinaryOp op, double n, double m) {
    switch (op) {
    case BinaryOp::Equal:
        return n == m;
    case BinaryOp::NotEqual:
        return n != m;
    case BinaryOp::Less:
        return n < m;
    case BinaryOp::LessEqual:
        return n <= m;
    case BinaryOp::Greater:
        return n > m;
    default:
        return n >= m;
    }
}

// Makes the counting loop headed by `test` ready to run; false when an operand
// is no number.
bool ReadyCountingLoop(const Instr* code, const Instr& test, Value* vars, Value* sp,
                       const Value* constants, CountingLoop& loop) {
    const Instr& body = code[test.e];
    const Instr& step = code[test.d];
    Value& counter = vars[test.b];
    Value& total = vars[body.a];
    const Value& limit = test.sub & kRightConst ? constants[test.c] : vars[test.c];
    const Value& operand = body.sub & kRightConst ? constants[body.c] : vars[body.c];
    // The loop's value holds no text either (a text would be its body's, and its body
    // makes numbers), so that its rounds store their numbers as they are.
    if (!counter.IsNumber() || !total.IsNumber() || !limit.IsNumber() || !operand.IsNumber() ||
        sp[-1].IsText())
        return false;
    const double by = constants[step.c].NumberValue();
    const bool smallSteps =
        std::fabs(by) <= kSmallNumber && std::fabs(operand.NumberValue()) <= kSmallNumber;
    loop = CountingLoop{&counter,
                        &total,
                        sp - 1,
                        limit.NumberValue(),
                        operand.NumberValue(),
                        static_cast<BinaryOp>(step.sub & kOpBits) == BinaryOp::Add ? by : -by,
                        static_cast<BinaryOp>(test.sub & kOpBits),
                        static_cast<BinaryOp>(body.sub & kOpBits),
                        !(body.sub & kRightConst) && body.c == test.b,
                        smallSteps};
    return true;
}

// Whole rounds (test, body, step) of a ready counting loop, at most `most`, with
// its two variables held in registers, its test `holds` and its operation
// `apply`: the rounds that ran, each one step, ending at the test again. It stops
// before the round whose test fails or whose result the general rules must decide
// (`finite` tells whether a new counter is still a finite number).
template <typename Holds, typename Apply, typename Operand, typename Finite>
[[gnu::always_inline]] inline int Rounds(const CountingLoop& loop, int most, Holds holds,
                                         Apply apply, Operand operandOf, Finite finite) {
    double i = loop.counter->NumberValue();
    double t = loop.total->NumberValue();
    const double limit = loop.limit;
    const double by = loop.by;
    int rounds = 0;
    // One round, unless its test fails or the general rules must decide (inlined,
    // so that i and t stay in registers).
    const auto round = [&]() __attribute__((always_inline)) {
        if (!holds(i, limit))
            return false;
        double nextT = t;
        const double nextI = i + by;
        if (!apply(nextT, operandOf(i)) || !finite(nextI))
            return false;
        t = nextT;
        i = nextI;
        ++rounds;
        return true;
    };
    // Four rounds at a time, then two and one, so that a run's few rounds end
    // without a loop of their own nor the loop's branch being mispredicted.
    const auto run = [&]() __attribute__((always_inline)) {
        while (rounds + 4 <= most) {
            if (!round() || !round() || !round() || !round())
                return;
        }
        if ((most & 2) && (!round() || !round()))
            return;
        if (most & 1)
            round();
    };
    run();
    if (rounds > 0) {
        loop.counter->ReplaceNumber(i);
        loop.total->ReplaceNumber(t);
        loop.value->SetNumberOverScalar(t); // the loop's value: its body's last
    }
    return rounds;
}

[[gnu::always_inline]] inline bool IsFinite(double n) {
    return std::isfinite(n);
}

// Adds the loop's operand to its total.
[[gnu::always_inline]] inline bool AddFinite(double& n, double m) {
    n += m;
    return std::isfinite(n);
}

// Whether `most` rounds of a counting loop that adds stay finite whatever they
// make: its counter, total, step and operand are at most kSmallNumber (no NaN
// either), so that in fewer than 2^16 rounds the counter stays below 2^997 and
// the total below 2^1014, and no round needs to look.
[[gnu::always_inline]] inline bool AddsStayFinite(const CountingLoop& loop, int most) {
    return loop.smallSteps && most < (1 << 16) &&
           std::fabs(loop.counter->NumberValue()) <= kSmallNumber &&
           std::fabs(loop.total->NumberValue()) <= kSmallNumber;
}

// The rounds of a ready counting loop that adds, with the ordering test `Test`,
// its counter when `OperandIsCounter` and else its fixed operand.
template <BinaryOp Test, bool OperandIsCounter>
[[gnu::always_inline]] inline int AddingRounds(const CountingLoop& loop, int most) {
    const auto holds = [](double n, double m) {
        if constexpr (Test == BinaryOp::Less)
            return n < m;
        else if constexpr (Test == BinaryOp::LessEqual)
            return n <= m;
        else if constexpr (Test == BinaryOp::Greater)
            return n > m;
        else
            return n >= m;
    };
    const double operand = loop.operand;
    const auto operandOf = [operand](double i) { return OperandIsCounter ? i : operand; };
    if (AddsStayFinite(loop, most)) {
        const auto add = [](double& n, double m) {
            n += m;
            return true;
        };
        return Rounds(loop, most, holds, add, operandOf, [](double) { return true; });
    }
    return Rounds(loop, most, holds, AddFinite, operandOf, IsFinite);
}

// The same, for what the loop adds as it was made ready.
template <BinaryOp Test>
[[gnu::always_inline]] inline int AddingRoundsBy(const CountingLoop& loop, int most) {
    return loop.operandIsCounter ? AddingRounds<Test, true>(loop, most)
                                 : AddingRounds<Test, false>(loop, most);
}

// The rounds of a ready counting loop; the common ones (adding, with an ordering
// test) without deciding their test, operation and operand anew in every round.
[[gnu::always_inline]] inline int RunRounds(const CountingLoop& loop, int most) {
    if (loop.op == BinaryOp::Add) {
        switch (loop.test) {
        case BinaryOp::Less:
            return AddingRoundsBy<BinaryOp::Less>(loop, most);
        case BinaryOp::LessEqual:
            return AddingRoundsBy<BinaryOp::LessEqual>(loop, most);
        case BinaryOp::Greater:
            return AddingRoundsBy<BinaryOp::Greater>(loop, most);
        case BinaryOp::GreaterEqual:
            return AddingRoundsBy<BinaryOp::GreaterEqual>(loop, most);
        default:
            break;
        }
    }
    const auto operandOf = [&](double i) { return loop.operandIsCounter ? i : loop.operand; };
    return Rounds(
        loop, most, [&](double n, double m) { return QuickComparison(loop.test, n, m); },
        [&](double& n, double m) { return QuickArithmetic(loop.op, n, m); }, operandOf, IsFinite);
}

// Whole rounds of the counting loop headed by `test`, at most `most`; none when
// an operand is no number.
int RunCountingLoop(const Instr* code, const Instr& test, Value* vars, Value* sp,
                    const Value* constants, int most) {
    CountingLoop loop;
    return ReadyCountingLoop(code, test, vars, sp, constants, loop) ? RunRounds(loop, most) : 0;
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
// (and what is part of the last one), while their operands are
// numbers and their results finite; `sp` moves as their values are kept. In a
// loop of quick steps this is the whole loop.
[[gnu::always_inline]] inline QuickRun RunQuickSteps(const Instr* code, const Instr* at,
                                                     Value* vars, Value*& sp,
                                                     const Value* constants, int most) {
    QuickRun run{at, 0, -1};
    while (true) {
        const Instr& in = *at;
        if (in.op != Op::FastAssign && in.op != Op::FastTest)
            break;
        const bool begins = BeginsStep(in);
        if (begins && run.steps >= most)
            break;
        if (in.d > 0 && in.op == Op::FastTest) {
            const int loops = RunCountingLoop(code, in, vars, sp, constants, most - run.steps);
            if (loops > 0) {
                run.steps += loops;
                run.statement = in.statement; // the loop's test
                run.next = at;
                continue; // at the test again
            }
        }
        const Value& x = vars[in.b];
        const Value& y = in.sub & kRightConst ? constants[in.c] : vars[in.c];
        if (!x.IsNumber() || !y.IsNumber())
            break;
        double n = x.NumberValue();
        const double m = y.NumberValue();
        const auto op = static_cast<BinaryOp>(in.sub & kOpBits);
        if (in.op == Op::FastAssign) {
            Value& target = vars[in.a];
            if (!target.IsScriptValue())
                break;
            if (!QuickArithmetic(op, n, m))
                break; // the general rules decide
            target.SetNumber(n);
            const int result = in.d & kFastResultBits;
            if (result == kFastUnder)
                sp[-1].SetNumber(n);
            else if (result == kFastKeep)
                (sp++)->SetNumber(n);
            at = code + in.e;
        } else {
            const bool holds = QuickComparison(op, n, m);
            if (holds && (in.sub & kEntersLoopBody))
                sp[-1].SetEmpty();
            at = holds ? code + in.e : code + in.a;
        }
        run.steps += begins;
        run.statement = in.statement;
        run.next = at;
    }
    return run;
}

} // namespace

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

Value Machine::Data(const QString& name, MachineHost& host) {
    m_deadline->Start();
    m_clockCountdown = 0; // a request may take the host any time: look at the clock next step
    const QString answer = host.RequestData(name, name);
    ChargeTextWork(answer.size());
    if (host.Abandoned())
        throw AbandonedRun{};
    m_generation = host.FunctionGeneration(); // a handler may have added or dropped modules
    return answer == name ? Value() : Value::FromAnswer(answer);
}

Value Machine::HostCall(const QString& name, Value* args, int count, MachineHost& host) {
    m_deadline->Start();
    m_clockCountdown = 0;
    QStringList params;
    params.reserve(count);
    qsizetype length = name.size() + 2;
    for (int i = 0; i < count; ++i) {
        params << args[i].ToText();
        length += params.back().size() + 1;
    }
    CheckTextLength(length);
    ChargeTextWork(length);
    const QString passed = name + u'(' + params.join(u',') + u')';
    const QString answer = host.RequestFunction(name, params, passed);
    if (host.Abandoned())
        throw AbandonedRun{};
    m_generation = host.FunctionGeneration();
    ChargeTextWork(answer.size());
    if (answer == passed)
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

void Machine::Fail(const TeskScriptError& error) {
    m_error = error;
    if (!m_frames.empty()) {
        const Frame& f = m_frames.back();
        if (f.statement >= 0)
            m_failedExpression = f.program->statements.value(f.statement);
    }
}

template <typename RoundsOf> int Machine::ResumeRounds(int steps, RoundsOf roundsOf) {
    // Fewer rounds than the steps between two looks at the clock take well under
    // a microsecond, so such a run leaves the clock (and the count towards its
    // next look) alone.
    if (steps > 0 && steps < kClockEvery) {
        const int rounds = roundsOf(m_quick.loop, steps);
        steps -= rounds; // under the loop's test, made the statement when kept
        // A place is kept only where a run paused for its steps (see
        // KeepQuickPlace), so the last pause was not for the time already.
        if (rounds > 0 && steps == 0)
            return kPausedQuick;
    }
    return QuickSteps(steps);
}

int Machine::QuickResume(Machine& m, int steps) {
    if (!m.m_quick.loop.total)
        return m.QuickSteps(steps);
    return m.ResumeRounds(steps,
                          [](const CountingLoop& loop, int most) { return RunRounds(loop, most); });
}

template <BinaryOp Test, bool OperandIsCounter>
int Machine::AddingLoopResume(Machine& m, int steps) {
    return m.ResumeRounds(steps, [](const CountingLoop& loop, int most) {
        return AddingRounds<Test, OperandIsCounter>(loop, most);
    });
}

void Machine::KeepQuickPlace(Frame& f) {
    const Program& p = *f.program;
    const Instr* at = p.code.data() + f.pc;
    m_quick = QuickPlace{at,
                         p.code.data(),
                         p.constants.data(),
                         &f,
                         m_stack.data() + f.base,
                         m_stack.data() + f.top,
                         CountingLoop{},
                         &QuickResume};
    // At a counting loop's test, the next run goes on from it made ready, its
    // rounds under the test's statement.
    QuickPlace& q = m_quick;
    if (at->op != Op::FastTest || at->d <= 0)
        return;
    if (!ReadyCountingLoop(q.code, *at, q.vars, q.sp, q.constants, q.loop)) {
        q.loop = CountingLoop{};
        return;
    }
    f.statement = at->statement;
    // Counting loops that add, by their ordering test (from Less on) and whether
    // the counter is what they add.
    using Resume = int (*)(Machine&, int);
    static constexpr Resume kAdding[4][2] = {
        {&AddingLoopResume<BinaryOp::Less, false>, &AddingLoopResume<BinaryOp::Less, true>},
        {&AddingLoopResume<BinaryOp::LessEqual, false>,
         &AddingLoopResume<BinaryOp::LessEqual, true>},
        {&AddingLoopResume<BinaryOp::Greater, false>, &AddingLoopResume<BinaryOp::Greater, true>},
        {&AddingLoopResume<BinaryOp::GreaterEqual, false>,
         &AddingLoopResume<BinaryOp::GreaterEqual, true>}};
    const int test = static_cast<int>(q.loop.test) - static_cast<int>(BinaryOp::Less);
    if (q.loop.op == BinaryOp::Add && test >= 0 && test < 4)
        q.resume = kAdding[test][q.loop.operandIsCounter];
}

int Machine::QuickSteps(int steps) {
    QuickPlace& q = m_quick;
    m_outOfTime = false;
    if (steps <= 0 && BeginsStep(*q.at))
        return kPausedQuick;
    const QuickRun run = RunQuickSteps(q.code, q.at, q.vars, q.sp, q.constants,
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
    // The functions change only between runs or inside a request to the host.
    m_generation = host.FunctionGeneration();
    const auto over = qScopeGuard([this] { m_deadline = nullptr; });
    TakeTextWork(); // what was charged before this run is not its own
    try {
        return Execute(steps, host);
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

    const auto enter = [&] {
        f = &m_frames.back();
        p = f->program;
        code = p->code.data();
        ip = code + f->pc;
        vars = m_stack.data() + f->base;
        sp = m_stack.data() + f->top;
    };
    const auto leave = [&] {
        f->pc = static_cast<size_t>(ip - code);
        f->top = static_cast<size_t>(sp - m_stack.data());
    };
    const auto late = [&] {
        if (!m_deadline->Passed())
            return false;
        m_outOfTime = true;
        return true;
    };
    // Work on texts was done (see TakeTextWork): once it has used up the steps
    // between two looks at the clock (a step per 4,096 characters), look, and past
    // the deadline pause inside the step, the instruction done (true: the run pauses).
    const auto worked = [&] {
        if (t_textWork < kCharsPerClockStep)
            return false;
        m_clockCountdown -=
            static_cast<int>(std::min<qsizetype>(TakeTextWork() / kCharsPerClockStep, kClockEvery));
        if (m_clockCountdown > 0)
            return false;
        m_clockCountdown = kClockEvery;
        if (!late())
            return false;
        leave();
        return true;
    };
    // The same after an instruction that may have made a long text: it is counted
    // against the string space, and its making charged as work.
    const auto large = [&](const Value& v) {
        if (v.IsText() && v.TextValue().size() >= kLargeText) {
            CheckStringSpace(sp);
            ChargeTextWork(v.TextValue().size());
        }
        return worked();
    };
    // A step begins: false (the run pauses, to take the step again) when the
    // budget is spent or the deadline has passed.
    const auto stepBegins = [&](int statement) __attribute__((always_inline)) {
        if (--m_clockCountdown <= 0) {
            m_clockCountdown = kClockEvery;
            if (late()) {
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
    const auto answered = [&](Value* first, Value result) {
        while (sp > first)
            (--sp)->SetEmpty();
        *sp++ = std::move(result);
        ++ip;
        return large(sp[-1]);
    };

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
            Value& s = vars[in.a];
            Value& top = sp[-1];
            Value* target = &s;
            if (!s.IsScriptValue()) {
                if (s.Kind() == Value::Type::Unset)
                    Made(*f, in.a, in.b);
                else
                    target = &Statics(*f, host).values[in.a];
            }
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
            Value& x = constant ? sp[-1] : sp[-2];
            const Value& y = constant ? p->constants[in.b] : sp[-1];
            const bool slow = !(x.IsNumber() && y.IsNumber() &&
                                NumberOp(op, x.NumberValue(), y.NumberValue(), x));
            if (slow)
                ApplyBinaryInPlace(op, x, y);
            const bool holds = x.BooleanValue();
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
            Value read;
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
            Value& x = *sp;
            const bool slow = !(slot->IsNumber() && y.IsNumber() &&
                                NumberOp(op, slot->NumberValue(), y.NumberValue(), x));
            if (slow) {
                x = *slot;
                ApplyBinaryInPlace(op, x, y);
            }
            if (in.op == Op::LoadCompareConstJump) {
                const bool holds = x.BooleanValue();
                x.SetEmpty();
                if (holds && (in.sub & kEntersLoopBody))
                    sp[-1].SetEmpty();
                ip = holds ? ip + 1 : code + in.c;
                if (slow && worked())
                    return Outcome::Paused;
                break;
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
                site.function = host.FindFunction(site.name).get();
                site.generation = generation;
            }
            const Function* fn = site.function;
            Value* args = sp - in.a;
            if (!fn) {
                if (answered(args, HostCall(site.name, args, in.a, host)))
                    return Outcome::Paused;
                break;
            }
            if (!fn->error.isEmpty())
                Raise(kErrSyntax, fn->error);
            const Program& callee = *fn->program;
            if (in.a > callee.params.size())
                Raise(kErrWrongArguments, QStringLiteral("%1 takes %2 arguments, not %3")
                                              .arg(fn->name)
                                              .arg(callee.params.size())
                                              .arg(in.a));
            // The script's own frame is no call.
            if (m_frames.size() > kMaxDepth)
                Raise(kErrOutOfStack,
                      QStringLiteral("Out of stack space calling %1").arg(fn->name));
            // Entering a function is no step of its own: its statements and tests are.
            ++ip;
            sp = args; // the arguments become the callee's first vars
            leave();
            const size_t base = static_cast<size_t>(args - m_stack.data());
            const size_t slotCount = callee.slotCount;
            const int given = in.a;
            // Made in place: a frame built aside and moved in costs a stalled copy.
            Frame& next = m_frames.emplace_back();
            next.program = fn->program.get();
            // A handler may drop the function (a Reset) while it runs; a frame of
            // the same program below keeps it already.
            if (next.program != p)
                next.keep = fn->program;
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
            if (in.d == 0) {
                // A test on its own (no counting loop): done here, as the quick
                // steps would.
                if (budget <= 0) {
                    leave();
                    return Outcome::Paused;
                }
                const Value& x = vars[in.b];
                const Value& y = in.sub & kRightConst ? p->constants[in.c] : vars[in.c];
                if (m_clockCountdown <= 1 || !x.IsNumber() || !y.IsNumber()) {
                    ++ip; // the step's own instructions do it
                    break;
                }
                const bool holds = QuickComparison(static_cast<BinaryOp>(in.sub & kOpBits),
                                                   x.NumberValue(), y.NumberValue());
                if (holds && (in.sub & kEntersLoopBody))
                    sp[-1].SetEmpty();
                --budget;
                --m_clockCountdown;
                f->statement = in.statement;
                ip = code + (holds ? in.e : in.a);
                break;
            }
            [[fallthrough]];
        case Op::FastAssign: {
            // Out of steps: pause before the step, here, so that the next run
            // goes on the quick way.
            if (budget <= 0 && BeginsStep(in)) {
                leave();
                // The next run may go on the quick way without all of this.
                KeepQuickPlace(*f);
                return Outcome::Paused;
            }
            const QuickRun run = RunQuickSteps(code, ip, vars, sp, p->constants.data(),
                                               std::min(budget, m_clockCountdown - 1));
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
            if (m_frames.size() == 1) {
                m_result = std::move(sp[-1]);
                (--sp)->SetEmpty();
                m_done = true;
                leave();
                return Outcome::Finished;
            }
            Value result = std::move(sp[-1]);
            Value* bottom = vars;
            while (sp > bottom)
                (--sp)->SetEmpty();
            m_frames.pop_back();
            f = &m_frames.back();
            p = f->program;
            code = p->code.data();
            ip = code + f->pc;
            vars = m_stack.data() + f->base;
            sp = bottom;
            *sp++ = std::move(result);
            break;
        }
        default:
            // Every instruction is one the compiler made: no look at the range first.
            __builtin_unreachable();
        }
    }
}

} // namespace tesk
