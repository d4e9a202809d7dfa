#include "platform/interpreter/teskloopkernel.h"

#include "platform/interpreter/tesknumberarith.h"
#include "platform/interpreter/teskprogram.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace tesk {

namespace {

// The registers: the variables, the values kept on the stack (the loop's own
// first), the temporaries of an expression, the constants, and one that takes
// what nobody reads.
constexpr int kVarRegs = 64;
constexpr int kStackRegs = 64;
constexpr int kConstRegs = 112;
constexpr int kStackBase = kVarRegs;
constexpr int kTempBase = kStackBase + kStackRegs;
constexpr int kConstBase = kTempBase + kNumStack;
constexpr int kScratch = kConstBase + kConstRegs;
constexpr int kRegs = kScratch + 1;
// A loop longer than this keeps the step-by-step path.
constexpr int kMaxInstructions = 512;

// The empty value in a register. No number a register holds is NaN: every
// result is checked finite before it is kept, so NaN can mean empty, and any
// arithmetic on it gives NaN, which the check then hands to the general rules.
constexpr double kEmpty = std::numeric_limits<double>::quiet_NaN();

enum class KCode : std::uint8_t {
    Arith,      // dst := x op y (a temporary)
    Negate,     // dst := -x
    Floor,      // dst := FLOOR(x)
    Assign,     // dst := dst2 := x op y, a statement done
    AssignCopy, // dst := dst2 := x, a statement done
    Test,       // x op y (a comparison) decides between next and other
    TestValue,  // x decides: it holds unless 0
    Copy,       // dst := x (a value pushed or moved on the stack, a constant stored)
    CopyNote,   // as Copy, where a statement begins
    Count,      // the beginning of another step, or of a statement
    Jump,       // on at next
    Leave,      // the loop is over
};

constexpr std::uint8_t KOpCode(KCode code, BinaryOp op = BinaryOp::Add) {
    return static_cast<std::uint8_t>(static_cast<int>(code) * 16 + static_cast<int>(op));
}

// The number of the code that runs an operation: its place among the labels of
// RunLoopKernel.
std::uint8_t Handler(const KernelOp& k) {
    const auto kind = static_cast<KCode>(k.code >> 4);
    const int op = k.code & 0xf;
    // A statement's steps and where it goes on pick one of four of its codes.
    const int variant = (k.steps ? 2 : 0) + (k.jumps ? 1 : 0);
    switch (kind) {
    case KCode::Arith:
        return static_cast<std::uint8_t>(op);
    case KCode::Assign:
        return static_cast<std::uint8_t>(4 + op * 4 + variant);
    case KCode::Test:
        return static_cast<std::uint8_t>(20 + op - static_cast<int>(BinaryOp::Equal));
    case KCode::Negate:
        return 26;
    case KCode::Floor:
        return 27;
    case KCode::AssignCopy:
        return static_cast<std::uint8_t>(28 + variant);
    case KCode::TestValue:
        return 32;
    case KCode::Copy:
        return 33;
    case KCode::CopyNote:
        return 34;
    case KCode::Count:
        return 35;
    case KCode::Jump:
        return 36;
    case KCode::Leave:
        return 37;
    }
    return 37;
}

class Builder {
public:
    Builder(const Program& p, int head) : m_p(p), m_head(head) {}

    bool Build(LoopKernel& k) {
        Node(m_head, 1);
        if (m_failed)
            return false;
        // Every round passes a loop's test, so that no round runs unbudgeted.
        m_longest.assign(m_k.ops.size(), -1);
        for (size_t i = 0; i < m_k.ops.size(); ++i) {
            const KernelOp& op = m_k.ops[i];
            if (!m_heads[i])
                continue;
            Longest(static_cast<int>(i) + 1);
            Longest(op.other);
            if (m_failed)
                return false;
        }
        for (KernelOp& op : m_k.ops)
            op.handler = Handler(op);
        k = std::move(m_k);
        return true;
    }

private:
    int Fail() {
        m_failed = true;
        return 0;
    }

    int Emit(KernelOp op, bool head = false) {
        m_k.ops.push_back(op);
        m_heads.push_back(head);
        return static_cast<int>(m_k.ops.size()) - 1;
    }

    std::uint16_t VarReg(int slot, bool written = false) {
        const auto it = std::find(m_k.varSlots.begin(), m_k.varSlots.end(), slot);
        size_t reg = static_cast<size_t>(it - m_k.varSlots.begin());
        if (it == m_k.varSlots.end()) {
            if (reg >= kVarRegs) {
                Fail();
                return kScratch;
            }
            m_k.varSlots.push_back(slot);
            m_k.varWritten.push_back(false);
        }
        if (written)
            m_k.varWritten[reg] = true;
        return static_cast<std::uint16_t>(reg);
    }

    std::uint16_t ConstReg(double k) {
        const auto bits = std::bit_cast<std::uint64_t>(k);
        for (size_t i = 0; i < m_k.constants.size(); ++i) {
            if (std::bit_cast<std::uint64_t>(m_k.constants[i]) == bits)
                return static_cast<std::uint16_t>(kConstBase + i);
        }
        if (m_k.constants.size() >= kConstRegs) {
            Fail();
            return kScratch;
        }
        m_k.constants.push_back(k);
        return static_cast<std::uint16_t>(kConstBase + m_k.constants.size() - 1);
    }

    // The register of a constant of the program, when it is a number or empty.
    bool ConstantReg(int index, std::uint16_t& reg) {
        const Value& v = m_p.constants[static_cast<size_t>(index)];
        if (v.IsNumber())
            reg = ConstReg(v.NumberValue());
        else if (v.IsEmpty())
            reg = ConstReg(kEmpty);
        else
            return false;
        return true;
    }

    static std::uint16_t StackReg(int index) {
        return static_cast<std::uint16_t>(kStackBase + index);
    }

    // The operations of a quick step's expression, up to its last one, which is
    // returned to be made the statement's own (or -1 when it has none); `result` is
    // the register of its value.
    int Expression(const NumExpr& e, int origin, int depth, std::uint16_t& result) {
        std::uint16_t stack[kNumStack];
        int top = 0;
        int last = -1;
        const auto temp = [](int at) { return static_cast<std::uint16_t>(kTempBase + at); };
        const auto arith = [&](std::uint8_t op, std::uint16_t x, std::uint16_t y) {
            if (top >= kNumStack) {
                Fail();
                return;
            }
            KernelOp k;
            k.code = KOpCode(KCode::Arith, static_cast<BinaryOp>(op));
            k.x = x;
            k.y = y;
            k.dst = temp(top);
            k.origin = origin;
            k.depth = depth;
            last = Emit(k);
            stack[top++] = k.dst;
        };
        const auto unary = [&](KCode code) {
            KernelOp k;
            k.code = KOpCode(code);
            k.x = stack[top - 1];
            k.dst = temp(top - 1);
            k.origin = origin;
            k.depth = depth;
            last = Emit(k);
            stack[top - 1] = k.dst;
        };
        for (const NumOp& o : e.ops) {
            if (m_failed)
                return -1;
            const std::uint8_t op = o.code & 0xf;
            switch (o.form) {
            case NumCode::Var:
            case NumCode::Const:
                if (top >= kNumStack)
                    return Fail();
                stack[top++] = o.form == NumCode::Var ? VarReg(o.slot) : ConstReg(o.k);
                break;
            case NumCode::Negate:
                unary(KCode::Negate);
                break;
            case NumCode::Floor:
                unary(KCode::Floor);
                break;
            case NumCode::Arith: {
                const std::uint16_t y = stack[--top];
                const std::uint16_t x = stack[--top];
                arith(op, x, y);
                break;
            }
            case NumCode::ArithVar: {
                const std::uint16_t x = stack[--top];
                arith(op, x, VarReg(o.slot));
                break;
            }
            case NumCode::ArithConst: {
                const std::uint16_t x = stack[--top];
                arith(op, x, ConstReg(o.k));
                break;
            }
            case NumCode::VarArithVar:
                arith(op, VarReg(o.slot), VarReg(o.slot2));
                break;
            case NumCode::VarArithConst:
                arith(op, VarReg(o.slot), ConstReg(o.k));
                break;
            case NumCode::ConstArithVar:
                arith(op, ConstReg(o.k), VarReg(o.slot));
                break;
            }
        }
        if (top != 1)
            return Fail();
        result = stack[0];
        return last;
    }

    static bool IsComparison(const KernelOp& k) {
        return k.code >> 4 == static_cast<int>(KCode::Arith) &&
               static_cast<BinaryOp>(k.code & 0xf) >= BinaryOp::Equal;
    }

    // Makes the instruction at `at` follow the operation made last: its operations
    // come next, or a jump to them where they were made before.
    void Sequel(int at, int depth) {
        const int here = static_cast<int>(m_k.ops.size());
        const int first = Node(at, depth);
        if (first == here || m_failed)
            return;
        // A statement done goes on where it must at once.
        KernelOp& done = m_k.ops.back();
        const auto kind = static_cast<KCode>(done.code >> 4);
        if (kind == KCode::Assign || kind == KCode::AssignCopy) {
            done.jumps = 1;
            done.next = first;
            return;
        }
        KernelOp jump;
        jump.code = KOpCode(KCode::Jump);
        jump.next = first;
        jump.origin = at;
        jump.depth = depth;
        Emit(jump);
    }

    // The first operation of the instruction at `at`, reached with `depth` values
    // kept on the stack; made once, with what follows it.
    int Node(int at, int depth) {
        if (m_failed)
            return 0;
        if (depth < 1 || depth >= kStackRegs)
            return Fail();
        const Instr& in = m_p.code[static_cast<size_t>(at)];
        if (in.op == Op::Jump)
            return Node(in.a, depth);
        if (in.op == Op::Pop)
            return Node(at + 1, depth - 1);
        if (const auto it = m_memo.find(at); it != m_memo.end()) {
            if (it->second.second != depth)
                return Fail();
            return it->second.first;
        }
        if (++m_visits > kMaxInstructions)
            return Fail();
        const auto note = [&](int first) { m_memo.emplace(at, std::make_pair(first, depth)); };
        KernelOp k;
        k.origin = at;
        k.depth = depth;
        switch (in.op) {
        case Op::Push: {
            if (!ConstantReg(in.a, k.x))
                return Fail();
            k.code = KOpCode(KCode::Copy);
            k.dst = StackReg(depth);
            const int op = Emit(k);
            note(op);
            Sequel(at + 1, depth + 1);
            return op;
        }
        case Op::ReplaceUnder: {
            if (depth < 2)
                return Fail();
            k.code = KOpCode(KCode::Copy);
            k.x = StackReg(depth - 1);
            k.dst = StackReg(depth - 2);
            const int op = Emit(k);
            note(op);
            Sequel(at + 1, depth - 1);
            return op;
        }
        case Op::Step:
        case Op::TestStep:
        case Op::Mark: {
            k.code = KOpCode(KCode::Count);
            k.steps = in.op == Op::Mark ? 0 : 1;
            const int op = Emit(k);
            note(op);
            Sequel(at + 1, depth);
            return op;
        }
        case Op::StoreConst: {
            if (!ConstantReg(in.a, k.x))
                return Fail();
            k.code = KOpCode(in.d >= 0 ? KCode::CopyNote : KCode::Copy);
            k.dst = VarReg(in.b, true);
            const int op = Emit(k);
            note(op);
            Sequel(in.e, depth);
            return op;
        }
        case Op::Store:
        case Op::StorePop:
        case Op::StoreUnder: {
            // A variable's value worked out by the general instructions before it.
            if (in.op == Op::StoreUnder && depth < 2)
                return Fail();
            k.code = KOpCode(KCode::Copy);
            k.x = StackReg(depth - 1);
            k.dst = VarReg(in.a, true);
            const int op = Emit(k);
            note(op);
            if (in.op == Op::Store) {
                Sequel(at + 1, depth);
            } else if (in.op == Op::StorePop) {
                Sequel(at + 1, depth - 1);
            } else {
                KernelOp under = k;
                under.dst = StackReg(depth - 2);
                Emit(under);
                Sequel(at + 1, depth - 1);
            }
            return op;
        }
        case Op::FastAssign:
        case Op::FastTest:
            return Quick(in, at, depth, note);
        default:
            return Fail();
        }
    }

    template <typename Note> int Quick(const Instr& in, int at, int depth, const Note& note) {
        const int first = static_cast<int>(m_k.ops.size());
        std::uint16_t result = 0;
        const int last = Expression(m_p.numExprs[static_cast<size_t>(in.b)], at, depth, result);
        if (m_failed)
            return 0;
        for (int i = first; i < last; ++i) {
            if (IsComparison(m_k.ops[static_cast<size_t>(i)]))
                return Fail();
        }
        // The expression's last operation becomes the statement's own: an
        // assignment's arithmetic, a test's comparison. A test of any other value
        // reads the value whole (it holds unless 0), its last operation kept.
        KernelOp k;
        const bool folds =
            last >= 0 &&
            m_k.ops[static_cast<size_t>(last)].code >> 4 == static_cast<int>(KCode::Arith) &&
            (in.op != Op::FastTest || IsComparison(m_k.ops.back()));
        if (folds) {
            k = m_k.ops.back();
            m_k.ops.pop_back();
            m_heads.pop_back();
        } else {
            k.x = result;
            k.origin = at;
            k.depth = depth;
        }
        note(first);
        if (in.op == Op::FastTest) {
            const bool compares = folds && IsComparison(k);
            k.code = compares ? KOpCode(KCode::Test, static_cast<BinaryOp>(k.code & 0xf))
                              : KOpCode(KCode::TestValue);
            k.steps = 1;
            const bool head = (in.sub & kEntersLoopBody) != 0;
            const int op = Emit(k, head);
            Sequel(in.e, depth);
            int other = 0;
            if (at == m_head) {
                KernelOp leave;
                leave.code = KOpCode(KCode::Leave);
                leave.origin = in.a;
                leave.depth = depth;
                other = Emit(leave);
            } else {
                other = Node(in.a, depth);
            }
            m_k.ops[static_cast<size_t>(op)].other = other;
            return first;
        }
        if (folds && IsComparison(k))
            return Fail();
        k.code = folds ? KOpCode(KCode::Assign, static_cast<BinaryOp>(k.code & 0xf))
                       : KOpCode(KCode::AssignCopy);
        k.steps = (in.d & kFastLed) ? 0 : 1;
        k.dst = in.a == kNoVariable ? kScratch : VarReg(in.a, true);
        int after = depth;
        switch (in.d & kFastResultBits) {
        case kFastUnder:
            k.dst2 = StackReg(depth - 1);
            break;
        case kFastKeep:
            k.dst2 = StackReg(depth);
            ++after;
            break;
        default:
            k.dst2 = kScratch;
            break;
        }
        Emit(k);
        Sequel(in.e, after);
        return first;
    }

    // The most steps from the operation up to a loop's test or the loop's end.
    int Longest(int at) {
        if (m_failed)
            return 0;
        const KernelOp& op = m_k.ops[static_cast<size_t>(at)];
        if (m_heads[static_cast<size_t>(at)] || op.code == KOpCode(KCode::Leave))
            return 0;
        int& known = m_longest[static_cast<size_t>(at)];
        if (known == -2)
            return Fail(); // a round that passes no loop test: not one this compiler makes
        if (known >= 0)
            return known;
        known = -2;
        const KCode code = static_cast<KCode>(op.code >> 4);
        int most = Longest(code == KCode::Jump || op.jumps ? op.next : at + 1);
        if (code == KCode::Test || code == KCode::TestValue)
            most = std::max(most, Longest(op.other));
        m_longest[static_cast<size_t>(at)] = op.steps + most;
        return op.steps + most;
    }

    const Program& m_p;
    const int m_head;
    LoopKernel m_k;
    std::vector<bool> m_heads; // per operation: a loop's test, where rounds are counted
    std::unordered_map<int, std::pair<int, int>> m_memo; // instruction -> (operation, depth)
    std::vector<int> m_longest;
    int m_visits = 0;
    bool m_failed = false;
};

// Whether each slot can hold a number of a loop's routine: one that is never
// given a value is a request to the host wherever it is read, and a Static one
// lives in its store, not in the frame.
std::vector<bool> PlainSlots(const Program& p) {
    std::vector<bool> assigned(static_cast<size_t>(p.slotCount), false);
    std::vector<bool> isStatic(static_cast<size_t>(p.slotCount), false);
    const auto mark = [&](std::vector<bool>& marks, int slot) {
        if (slot >= 0 && slot < p.slotCount)
            marks[static_cast<size_t>(slot)] = true;
    };
    for (qsizetype i = 0; i < p.params.size(); ++i)
        mark(assigned, static_cast<int>(i));
    for (const Instr& in : p.code) {
        switch (in.op) {
        case Op::Store:
        case Op::StorePop:
        case Op::StoreUnder:
            mark(assigned, in.a);
            break;
        case Op::Static:
            mark(isStatic, in.a);
            break;
        case Op::StoreConst:
            mark(assigned, in.b);
            break;
        case Op::FastAssign:
            if (in.a != kNoVariable)
                mark(assigned, in.a);
            break;
        default:
            break;
        }
    }
    for (size_t i = 0; i < assigned.size(); ++i)
        assigned[i] = assigned[i] && !isStatic[i];
    return assigned;
}

} // namespace

void BuildLoopKernels(Program& p) {
    std::vector<bool> plain;
    for (size_t at = 0; at < p.code.size(); ++at) {
        Instr& in = p.code[at];
        if (in.op != Op::FastTest || !(in.sub & kEntersLoopBody))
            continue;
        LoopKernel k;
        if (!Builder(p, static_cast<int>(at)).Build(k))
            continue;
        if (plain.empty())
            plain = PlainSlots(p);
        if (std::any_of(k.varSlots.begin(), k.varSlots.end(),
                        [&](int slot) { return !plain[static_cast<size_t>(slot)]; }))
            continue;
        p.kernels.push_back(std::move(k));
        in.c = static_cast<int>(p.kernels.size());
    }
}

KernelRun RunLoopKernel(const LoopKernel& k, Value* vars, Value*& sp, int most) {
    KernelRun run;
    if (most < 1)
        return run;
    double r[kRegs];
    const size_t count = k.varSlots.size();
    for (size_t i = 0; i < count; ++i) {
        const Value& v = vars[k.varSlots[i]];
        if (!v.IsNumber())
            return run;
        r[i] = v.NumberValue();
    }
    Value* const base = sp - 1; // the loop's value
    if (base->IsNumber())
        r[kStackBase] = base->NumberValue();
    else if (base->IsEmpty())
        r[kStackBase] = kEmpty;
    else
        return run;
    // One by one: a routine entered every few steps (a slice of ten) must not pay
    // for a call that copies a block, nor wait for its stores before its first read.
    const double* constants = k.constants.data();
    for (size_t i = 0, n = k.constants.size(); i < n; ++i) {
        r[kConstBase + i] = constants[i];
        asm("" ::: "memory"); // keeps the loop a loop, not a call to copy memory
    }

    const KernelOp* const ops = k.ops.data();
    const KernelOp* o = ops;
    int n = 0;
    const KernelOp* last = nullptr; // the operation whose statement ran last
    // Every operation goes on at the one after it but a jump and a test that fails,
    // so that the next one is known without reading where it is; each jumps to the
    // next one's code on its own, so that each of these jumps is foreseen apart.
    // In the order of Handler's numbers.
    static void* const labels[] = {&&arithAdd,
                                   &&arithSubtract,
                                   &&arithMultiply,
                                   &&arithDivide,
                                   &&assignAdd00,
                                   &&assignAdd01,
                                   &&assignAdd10,
                                   &&assignAdd11,
                                   &&assignSubtract00,
                                   &&assignSubtract01,
                                   &&assignSubtract10,
                                   &&assignSubtract11,
                                   &&assignMultiply00,
                                   &&assignMultiply01,
                                   &&assignMultiply10,
                                   &&assignMultiply11,
                                   &&assignDivide00,
                                   &&assignDivide01,
                                   &&assignDivide10,
                                   &&assignDivide11,
                                   &&testEqual,
                                   &&testNotEqual,
                                   &&testLess,
                                   &&testLessEqual,
                                   &&testGreater,
                                   &&testGreaterEqual,
                                   &&negate,
                                   &&floor,
                                   &&assignCopy00,
                                   &&assignCopy01,
                                   &&assignCopy10,
                                   &&assignCopy11,
                                   &&testValue,
                                   &&copy,
                                   &&copyNote,
                                   &&count,
                                   &&jump,
                                   &&leave};
#define TESK_NEXT goto* labels[o->handler]
    TESK_NEXT;

// A statement that begins a step leaves (before it writes anything) once the
// budget is spent, so that any budget is spent exactly, a slice of a few steps too.
#define TESK_KERNEL_BUDGET(STEPS)                                                                  \
    if (STEPS && n >= most)                                                                        \
        goto leave;
// v := x op y, or on to leave where the general rules must decide.
#define TESK_KERNEL_RESULT(OP)                                                                     \
    double v = r[o->x];                                                                            \
    if (!NumberArith<OP>(v, r[o->y]))                                                              \
        goto leave;
// A statement has assigned v: its steps are done, and it goes on.
#define TESK_KERNEL_DONE(STEPS, JUMPS)                                                             \
    r[o->dst] = v;                                                                                 \
    r[o->dst2] = v;                                                                                \
    n += STEPS;                                                                                    \
    last = o;                                                                                      \
    o = JUMPS ? ops + o->next : o + 1;                                                             \
    TESK_NEXT;
#define TESK_KERNEL_ASSIGN(OP, NAME, STEPS, JUMPS)                                                 \
    assign##NAME##STEPS##JUMPS                                                                     \
        : {TESK_KERNEL_BUDGET(STEPS) TESK_KERNEL_RESULT(OP) TESK_KERNEL_DONE(STEPS, JUMPS)}
#define TESK_KERNEL_ARITH(OP, NAME)                                                                \
    arith##NAME : {                                                                                \
        TESK_KERNEL_RESULT(OP)                                                                     \
        r[o->dst] = v;                                                                             \
        ++o;                                                                                       \
        TESK_NEXT;                                                                                 \
    }                                                                                              \
    TESK_KERNEL_ASSIGN(OP, NAME, 0, 0)                                                             \
    TESK_KERNEL_ASSIGN(OP, NAME, 0, 1)                                                             \
    TESK_KERNEL_ASSIGN(OP, NAME, 1, 0)                                                             \
    TESK_KERNEL_ASSIGN(OP, NAME, 1, 1)
    TESK_KERNEL_ARITH(BinaryOp::Add, Add)
    TESK_KERNEL_ARITH(BinaryOp::Subtract, Subtract)
    TESK_KERNEL_ARITH(BinaryOp::Multiply, Multiply)
    TESK_KERNEL_ARITH(BinaryOp::Divide, Divide)
#undef TESK_KERNEL_ARITH
#undef TESK_KERNEL_ASSIGN
#undef TESK_KERNEL_RESULT
#define TESK_KERNEL_TEST(NAME, EXPR)                                                               \
    test##NAME : {                                                                                 \
        TESK_KERNEL_BUDGET(1)                                                                      \
        const double x = r[o->x];                                                                  \
        const double y = r[o->y];                                                                  \
        if (std::isunordered(x, y))                                                                \
            goto leave;                                                                            \
        ++n;                                                                                       \
        last = o;                                                                                  \
        if (EXPR) {                                                                                \
            ++o;                                                                                   \
            TESK_NEXT;                                                                             \
        }                                                                                          \
        o = ops + o->other;                                                                        \
        TESK_NEXT;                                                                                 \
    }
    TESK_KERNEL_TEST(Equal, x == y)
    TESK_KERNEL_TEST(NotEqual, x != y)
    TESK_KERNEL_TEST(Less, x < y)
    TESK_KERNEL_TEST(LessEqual, x <= y)
    TESK_KERNEL_TEST(Greater, x > y)
    TESK_KERNEL_TEST(GreaterEqual, x >= y)
#undef TESK_KERNEL_TEST
negate:
    r[o->dst] = -r[o->x];
    ++o;
    TESK_NEXT;
floor:
    r[o->dst] = std::floor(r[o->x]);
    ++o;
    TESK_NEXT;
#define TESK_KERNEL_COPY(STEPS, JUMPS)                                                             \
    assignCopy##STEPS##JUMPS : {                                                                   \
        TESK_KERNEL_BUDGET(STEPS)                                                                  \
        const double v = r[o->x];                                                                  \
        if (!std::isfinite(v))                                                                     \
            goto leave;                                                                            \
        TESK_KERNEL_DONE(STEPS, JUMPS)                                                             \
    }
    TESK_KERNEL_COPY(0, 0)
    TESK_KERNEL_COPY(0, 1)
    TESK_KERNEL_COPY(1, 0)
    TESK_KERNEL_COPY(1, 1)
#undef TESK_KERNEL_COPY
testValue : {
    TESK_KERNEL_BUDGET(1)
    const double x = r[o->x];
    if (std::isnan(x))
        goto leave;
    ++n;
    last = o;
    if (x != 0) {
        ++o;
        TESK_NEXT;
    }
    o = ops + o->other;
    TESK_NEXT;
}
copy:
    r[o->dst] = r[o->x];
    ++o;
    TESK_NEXT;
copyNote:
    r[o->dst] = r[o->x];
    last = o;
    ++o;
    TESK_NEXT;
count:
    if (n + o->steps > most)
        goto leave;
    n += o->steps;
    last = o;
    ++o;
    TESK_NEXT;
jump:
    o = ops + o->next;
    TESK_NEXT;
#undef TESK_KERNEL_DONE
#undef TESK_KERNEL_BUDGET
#undef TESK_NEXT
leave:
    for (size_t i = 0; i < count; ++i) {
        if (!k.varWritten[i])
            continue;
        Value& v = vars[k.varSlots[i]];
        if (std::isnan(r[i]))
            v.SetEmpty();
        else
            v.SetNumberOverScalar(r[i]);
    }
    for (int i = 0; i < o->depth; ++i) {
        const double v = r[kStackBase + i];
        if (std::isnan(v))
            base[i].SetEmpty();
        else
            base[i].SetNumber(v);
    }
    sp = base + o->depth;
    run.next = o->origin;
    run.steps = n;
    run.last = last ? last->origin : -1;
    return run;
}

} // namespace tesk
