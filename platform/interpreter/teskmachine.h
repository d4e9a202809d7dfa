#pragma once
// The step machine: runs one compiled script with explicit frames (no threads,
// no C++ recursion across steps) and stops after a given number of steps or at
// a deadline, whichever comes first.

#include "platform/interpreter/teskprogram.h"
#include "platform/interpreter/teskscripterror.h"

#include <QHash>
#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <time.h>

namespace tesk {

// The values of the Static variables of one script or function, kept between
// runs: one per slot of its program (the same text always compiles to the same slots).
struct StaticStore {
    std::vector<Value> values;
};
using StaticStores = QHash<QString, std::shared_ptr<StaticStore>>;

// The store under `key`, made empty on first use, with room for `vars` values.
std::shared_ptr<StaticStore> StoreFor(StaticStores& stores, const QString& key, int vars);

using Clock = std::chrono::steady_clock;

// The clock as the system last ticked it, on Clock's timeline: a few times cheaper
// to read than Clock::now(), and at most one tick (a few milliseconds) behind it.
inline Clock::time_point CoarseNow() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(
        std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec)));
}

// When a run must pause: a time known from the start, or one counted from the
// run's first look at the clock (made before its first request to the host, or
// after a few hundred steps), so that a short run of quick steps never reads
// the clock at all.
class RunDeadline {
public:
    explicit RunDeadline(Clock::time_point at) : m_at(at), m_known(true) {}
    // `slice` after the first look of any run sharing `start`, but at least
    // `least` after this run's own first look.
    RunDeadline(std::optional<Clock::time_point>& start, Clock::duration slice,
                Clock::duration least)
        : m_start(&start), m_slice(slice), m_least(least) {}

    // Fixes the deadline at `now` unless it is known.
    void StartAt(Clock::time_point now) {
        if (!m_known)
            Fix(now);
    }
    bool Passed() { return PassedAt(Clock::now()); }
    // The same with the clock read by the caller.
    bool PassedAt(Clock::time_point now) {
        if (!m_known)
            Fix(now);
        return now >= m_at;
    }

private:
    void Fix(Clock::time_point now) {
        if (!*m_start)
            *m_start = now;
        m_at = std::max(**m_start + m_slice, now + m_least);
        m_known = true;
    }

    Clock::time_point m_at;
    bool m_known = false;
    std::optional<Clock::time_point>* m_start = nullptr;
    Clock::duration m_slice{};
    Clock::duration m_least{};
};

// What the machine asks of whoever runs it.
class MachineHost {
public:
    virtual ~MachineHost() = default;
    // The answer for a data name; `passed` is the value handed in (unchanged means unknown).
    virtual QString RequestData(const QString& name, const QString& passed) = 0;
    virtual QString RequestFunction(const QString& name, const QStringList& params,
                                    const QString& passed) = 0;
    virtual std::shared_ptr<const Function> FindFunction(const QString& name) = 0;
    // Changes whenever the functions FindFunction knows change; a process-wide
    // unique number, so that a function found once is kept until then.
    virtual std::uint64_t FunctionGeneration() = 0;
    virtual std::shared_ptr<StaticStore> StaticsFor(const QString& key, int vars) = 0;
    // Asked after every request: true when the run must stop at once (the
    // instance was stopped or ended, or its interpreter is gone).
    virtual bool Abandoned() = 0;
};

// The first function of that name (letter case aside), or null.
std::shared_ptr<const Function>
FindFunctionIn(const std::vector<std::shared_ptr<const Function>>& functions, const QString& name);

// A new number for FunctionGeneration, never handed out before.
std::uint64_t NewFunctionGeneration();

struct Variable {
    QString name; // as written where it was made
    Value value;
    bool isStatic = false;
};

class Machine {
public:
    enum class Outcome { Paused, Finished, Failed, Abandoned };

    explicit Machine(std::shared_ptr<const Program> program);
    // A machine that fails at its first run (a script that did not parse).
    Machine(const TeskScriptError& error, QString expression);
    Machine(Machine&&) noexcept = default;
    Machine& operator=(Machine&&) noexcept = default;
    ~Machine();

    // Runs up to `steps` steps, and pauses (between or inside steps) once the
    // deadline has passed.
    Outcome Run(int steps, MachineHost& host, RunDeadline& deadline);
    Outcome Run(int steps, MachineHost& host, Clock::time_point deadline) {
        RunDeadline at(deadline);
        return Run(steps, host, at);
    }
    Outcome Run(int steps, MachineHost& host) { return Run(steps, host, Clock::time_point::max()); }
    // Runs the quick steps (numbers only, no request to the host) that the last
    // run paused at, out of `steps` (not below 0): kPausedQuick when this run
    // pauses there, its steps spent, else the steps left for Run.
    int RunQuick(int steps) { return m_quick.resume ? m_quick.resume(*this, steps) : steps; }
    static constexpr int kPausedQuick = -1;
    // The last pause came from the deadline, not from the steps.
    bool OutOfTime() const { return m_outOfTime; }

    const Value& Result() const { return m_result; }
    const std::optional<TeskScriptError>& Error() const { return m_error; }
    // The statement that was running when the script failed.
    const QString& FailedExpression() const { return m_failedExpression; }
    // The variables of the script's own frame, in the order they were made.
    std::vector<Variable> ScriptVariables() const;
    // The Static values of module functions that this machine used or set, that
    // are not empty: per function in the order first used, per variable by slot.
    struct FunctionStaticValue {
        QString function;
        QString variable;
        Value value;
    };
    std::vector<FunctionStaticValue> FunctionStatics() const;

    static constexpr int kMaxDepth = 200; // nested calls
    // All texts of one running script together, in characters.
    static constexpr qsizetype kStringSpace = 4 * kMaxTextLength;

private:
    struct Frame {
        const Program* program = nullptr;
        // The frame's share of its program, taken only when the program could be
        // dropped while the frame lives (see Pin): a call takes none.
        std::shared_ptr<const Program> keep;
        size_t pc = 0;
        size_t base = 0; // its first slot in m_stack
        size_t top = 0;  // one past its last value in m_stack, while it is not running
        std::shared_ptr<StaticStore> statics;
        int statement = -1;
    };

    // Runs the quick steps the run resumes at, out of `steps`: kPausedQuick when
    // the run pauses there (its steps spent), its state saved as Execute would.
    static int QuickResume(Machine& m, int steps);
    [[gnu::noinline]] int QuickSteps(int steps);
    // Remembers where the frame stands (paused at a quick step, for its steps, not
    // its time) for QuickResume.
    void KeepQuickPlace(Frame& f);
    Outcome Execute(int budget, MachineHost& host);
    // Makes every frame keep its program. A frame's function stays in its
    // interpreter's present functions until a host's handler drops them (a Reset,
    // inside a request or between two runs): this runs before every request and
    // whenever a run pauses. Frames are pinned from the top down, so a pinned
    // frame has only pinned ones below it.
    void Pin();
    void Room(size_t needed) {
        if (m_stack.size() < needed)
            Grow(needed);
    }
    void Grow(size_t needed);
    Value Data(const QString& name, MachineHost& host);
    Value HostCall(const QString& name, Value* args, int count, MachineHost& host);
    Value Follow(Value v, const QStringList& members, qsizetype from, qsizetype to,
                 MachineHost& host);
    // The host function "base.member", or Object required when base is empty.
    static QString MemberName(const Value& base, const QString& member);
    StaticStore& Statics(Frame& f, MachineHost& host);
    // Notes a module function's store of Static values for FunctionStatics.
    void UsedFunctionStatics(const Program& function, const std::shared_ptr<StaticStore>& store);
    struct UsedStatics {
        QString function;
        QStringList slotNames;
        std::shared_ptr<StaticStore> store;
    };
    std::vector<UsedStatics> m_usedStatics;
    void Made(const Frame& f, int slot, int name);
    // Raises Out of string space when the texts the script holds are too many.
    void CheckStringSpace(const Value* top) const;
    // Takes the text work done since the last look (a step per 4,096 characters off
    // the steps until the next look at the clock), and looks when they are used up:
    // true when the deadline has passed (the run pauses).
    [[gnu::noinline]] bool WorkedLate();
    void Fail(const TeskScriptError& error);

    // Where the last run paused in a row of quick steps, with what they work on, so
    // that the next run resumes there without looking it up (null when unknown).
    struct QuickPlace {
        const Instr* at = nullptr;
        const Instr* code = nullptr;
        const NumExpr* exprs = nullptr;
        const Value* constants = nullptr;
        const LoopKernel* kernels = nullptr;
        Frame* frame = nullptr;
        Value* vars = nullptr;
        Value* sp = nullptr;
        // Resumes here (null: no quick place).
        int (*resume)(Machine&, int) = nullptr;
    };
    QuickPlace m_quick;

    std::vector<Frame> m_frames;
    std::vector<Value> m_stack; // every frame's slots and values, one frame above another
    std::vector<std::pair<int, int>> m_made; // the script frame's (slot, name) in order made
    Value m_result;
    std::optional<TeskScriptError> m_error;
    QString m_failedExpression;
    bool m_done = false;
    bool m_abandoned = false;
    bool m_outOfTime = false;
    // Steps until the clock is looked at; it runs on from one run to the next.
    int m_clockCountdown = 0;
    // Looks at the clock (see m_clockCountdown): true when the deadline has passed.
    [[gnu::noinline]] bool Look();
    // After a request to the host, which may take it any time: a look comes at the
    // next step, unless the looks after the last requests found them quick; then
    // a request counts as m_requestCharge steps towards the next look. Requests
    // that turn slow are caught by the cheap clock before the next one, so that a
    // look comes at the next step again at once.
    // Made before each request: the deadline counts from the first request of a
    // run at the latest, and so do the looks' judgements of requests.
    void Requested() {
        Pin(); // the handler may drop the functions that frames run
        if (!m_lastLook) {
            m_lastLook = Clock::now();
            m_deadline->StartAt(*m_lastLook);
        } else if (m_requestsUnlooked > 0 && CoarseNow() - *m_lastLook >= kSlowRequests) {
            m_requestCharge = kRequestChargeMost;
        }
        ++m_requestsUnlooked;
        m_clockCountdown -= m_requestCharge;
    }
    // After a request asked at `asked` (by CoarseNow): one that took long is looked
    // at once, at the end of the instruction that made it (past the deadline, the
    // run pauses there), whatever it carried and however quick the ones before it
    // were.
    void Answered(Clock::time_point asked);
    int m_requestCharge = kRequestChargeMost;
    int m_requestsUnlooked = 0;
    std::optional<Clock::time_point> m_lastLook;   // in this run
    static constexpr int kRequestChargeMost = 256; // as many steps as between two looks
    static constexpr int kRequestChargeLeast = 8;
    // Requests since the last look that took this long together are slow.
    static constexpr Clock::duration kSlowRequests = std::chrono::milliseconds(1);
    RunDeadline* m_deadline = nullptr; // while a run lasts
    std::uint64_t m_generation = 0;    // the host's FunctionGeneration
};

} // namespace tesk
