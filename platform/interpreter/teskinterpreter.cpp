#include "platform/interpreter/teskinterpreter.h"

#include "platform/interpreter/teskids.h"
#include "platform/interpreter/teskparser.h"
#include "platform/interpreter/teskprinter.h"

#include <QScopeGuard>

using tesk::Machine;

namespace {

// The script error that stands for the exception being handled: a script error
// as it is, anything else (a host handler's exception, memory running out) as
// one of its own, so that no other exception leaves the interpreter.
TeskScriptError CurrentAsScriptError(const QString& source = {}) {
    try {
        throw;
    } catch (const TeskScriptError& e) {
        return TeskScriptError(e.Number(), e.Description(), source.isEmpty() ? e.Source() : source);
    } catch (const std::bad_alloc&) {
        return TeskScriptError(tesk::kErrOutOfMemory, QStringLiteral("Out of memory"), source);
    } catch (const std::exception& e) {
        return TeskScriptError(-1, QString::fromLocal8Bit(e.what()), source);
    } catch (...) {
        return TeskScriptError(-1, QStringLiteral("Unknown error"), source);
    }
}

std::chrono::milliseconds Ms(int ms) {
    return std::chrono::milliseconds(ms);
}

} // namespace

// Keeps a LiveFlag on the interpreter's list while a Run or Evaluate lasts.
class TeskInterpreter::LiveGuard {
public:
    explicit LiveGuard(TeskInterpreter& owner) : m_owner(owner) {
        m_flag.outer = owner.m_liveFlags;
        owner.m_liveFlags = &m_flag;
    }
    ~LiveGuard() {
        if (m_flag.alive)
            m_owner.m_liveFlags = m_flag.outer;
    }
    LiveGuard(const LiveGuard&) = delete;
    LiveGuard& operator=(const LiveGuard&) = delete;

    const LiveFlag& Flag() const { return m_flag; }
    bool Alive() const { return m_flag.alive; }

private:
    TeskInterpreter& m_owner;
    LiveFlag m_flag;
};

// Hands the machine's requests to the interpreter's events, for one instance or
// one evaluation, and tells the machine when its run was abandoned. It lives
// inside the call that runs the machine, which keeps the instance alive.
class TeskInterpreter::EventHost : public tesk::MachineHost {
public:
    // An instance's host, whose Static values live in the interpreter.
    EventHost(TeskInterpreter& owner, const LiveFlag& flag, TeskInstance& instance)
        : m_owner(owner), m_flag(flag), m_id(instance.m_id), m_instance(&instance) {}
    // An evaluation's host, whose Static values live no longer than `statics`.
    EventHost(TeskInterpreter& owner, const LiveFlag& flag, const QString& id,
              tesk::StaticStores& statics)
        : m_owner(owner), m_flag(flag), m_id(id), m_ownStatics(&statics) {}

    QString RequestData(const QString& name, const QString& passed) override {
        QString value = passed;
        if (m_flag.alive)
            emit m_owner.RequestingData(name, value, m_id);
        return value;
    }

    QString RequestFunction(const QString& name, const QStringList& params,
                            const QString& passed) override {
        QString value = passed;
        if (m_flag.alive)
            emit m_owner.RequestingFunction(name, params, static_cast<int>(params.size()), value,
                                            m_id);
        return value;
    }

    std::shared_ptr<const tesk::Function> FindFunction(const QString& name) override {
        return m_flag.alive ? m_owner.FindFunction(name) : nullptr;
    }

    std::uint64_t FunctionGeneration() override { return m_flag.alive ? m_owner.m_generation : 0; }

    std::shared_ptr<tesk::StaticStore> StaticsFor(const QString& key, int vars) override {
        if (m_instance && m_flag.alive)
            return m_owner.StaticsFor(key, vars);
        // An evaluation keeps no Static values beyond itself.
        tesk::StaticStores none;
        return tesk::StoreFor(m_ownStatics ? *m_ownStatics : none, key, vars);
    }

    bool Abandoned() override { return !m_flag.alive || (m_instance && !m_instance->m_live); }

private:
    TeskInterpreter& m_owner; // only while m_flag is alive
    const LiveFlag& m_flag;
    const QString& m_id;
    TeskInstance* m_instance = nullptr;
    tesk::StaticStores* m_ownStatics = nullptr;
};

TeskInterpreter::TeskInterpreter(QObject* parent) : QObject(parent) {}

TeskInterpreter::~TeskInterpreter() {
    // A handler destroys us from inside a Run or Evaluate: those calls learn it,
    // and the outermost keeps the instances (one of them running) until it returns.
    LiveFlag* outermost = nullptr;
    for (LiveFlag* flag = m_liveFlags; flag; flag = flag->outer) {
        flag->alive = false;
        outermost = flag;
    }
    if (outermost)
        outermost->left = std::move(m_instances);
}

QString TeskInterpreter::QuoteText(const QString& text) {
    return tesk::QuoteText(text);
}

QString TeskInterpreter::StartInstance(const QString& script) {
    const QString id = tesk::NewId(QStringLiteral("Instance"));
    std::shared_ptr<TeskInstance> instance;
    try {
        instance = std::make_shared<TeskInstance>(id, script, Machine(Compiled(script)));
    } catch (...) {
        instance =
            std::make_shared<TeskInstance>(id, script, Machine(CurrentAsScriptError(), script));
    }
    m_instances.push_back(std::move(instance));
    return id;
}

std::shared_ptr<const tesk::Program> TeskInterpreter::Compiled(const QString& script) {
    // A program is never changed once made, and the same text always makes the
    // same one (with the same quick ways): a macro or event started again (the
    // everyday case) is not parsed and compiled again.
    const unsigned paths = tesk::FastPaths();
    if (paths != m_compiledPaths) {
        m_compiled.clear();
        m_compiledPaths = paths;
    }
    if (const auto known = m_compiled.constFind(script); known != m_compiled.cend())
        return *known;
    auto program = tesk::CompileScript(tesk::ParseScript(script), script);
    if (m_compiled.size() >= kCompiledKept)
        m_compiled.clear();
    m_compiled.insert(script, program);
    return program;
}

void TeskInterpreter::Remove(const QString& id) {
    for (auto it = m_instances.begin(); it != m_instances.end(); ++it) {
        if ((*it)->m_id == id && (*it)->m_live) {
            (*it)->m_live = false;
            if (m_running)
                ++m_gone; // the run drops it when it ends
            else
                m_instances.erase(it);
            return;
        }
    }
}

void TeskInterpreter::StopInstance(const QString& id) {
    Remove(id);
}

void TeskInterpreter::EndInstance(const QString& id) {
    Remove(id);
}

void TeskInterpreter::RunFrom(size_t first, int firstSteps, int steps) {
    m_running = true;
    LiveGuard live(*this);
    // Clears the running flag and drops the instances that ended, on every way
    // out, unless a handler destroyed us.
    const auto done = qScopeGuard([&] {
        if (!live.Alive())
            return;
        m_running = false;
        if (m_gone > 0) {
            std::erase_if(m_instances, [](const auto& instance) { return !instance->m_live; });
            m_gone = 0;
        }
    });
    // Instances started by a handler wait for the next run.
    const size_t count = m_instances.size();
    std::optional<tesk::Clock::time_point> start; // the run's first look at the clock
    for (size_t i = first; i < count; ++i) {
        TeskInstance* instance = m_instances[i].get();
        if (!instance->m_live)
            continue;
        // The first has what its quick steps left.
        const int left = i == first ? firstSteps : instance->m_machine.RunQuick(steps);
        if (left == Machine::kPausedQuick)
            continue;
        EventHost host(*this, live.Flag(), *instance);
        Machine::Outcome outcome;
        try {
            tesk::RunDeadline deadline(start, Ms(kRunSliceMs), Ms(kInstanceSliceMs));
            outcome = instance->m_machine.Run(left, host, deadline);
        } catch (...) {
            // A host handler threw: the instance cannot go on.
            const TeskScriptError error = CurrentAsScriptError(instance->m_id);
            if (live.Alive())
                Remove(instance->m_id);
            throw error;
        }
        if (!live.Alive())
            return;
        if (outcome == Machine::Outcome::Finished && instance->m_live) {
            Remove(instance->m_id);
            emit InstanceFinished(instance->m_id, instance->m_machine.Result().ToText());
        } else if (outcome == Machine::Outcome::Failed && instance->m_live) {
            Remove(instance->m_id);
            const TeskScriptError& error = *instance->m_machine.Error();
            emit InstanceError(instance->m_id, instance->m_machine.FailedExpression(),
                               static_cast<int>(error.Number()), error.Description());
        }
        if (!live.Alive())
            return;
    }
}

void TeskInterpreter::Reset() {
    m_functions.clear();
    m_generation = tesk::NewFunctionGeneration();
}

bool TeskInterpreter::AddModule(const TeskCodeModule& module, QString* error) {
    TeskCodeModule::Parsed parsed;
    try {
        parsed = module.Parse();
    } catch (...) {
        if (error)
            *error = CurrentAsScriptError().Description();
        return false;
    }
    for (auto& fn : parsed.functions)
        m_functions.push_back(std::move(fn));
    m_generation = tesk::NewFunctionGeneration();
    if (error)
        *error = parsed.error;
    return parsed.error.isEmpty();
}

std::shared_ptr<const tesk::Function> TeskInterpreter::FindFunction(const QString& name) const {
    return tesk::FindFunctionIn(m_functions, name);
}

std::vector<std::shared_ptr<const TeskInstance>> TeskInterpreter::Instances() const {
    std::vector<std::shared_ptr<const TeskInstance>> live;
    live.reserve(m_instances.size());
    for (const auto& instance : m_instances) {
        if (instance->m_live)
            live.push_back(instance);
    }
    return live;
}

std::shared_ptr<tesk::StaticStore> TeskInterpreter::StaticsFor(const QString& key, int vars) {
    return tesk::StoreFor(m_statics, key, vars);
}

void TeskInterpreter::Evaluate(const QString& script, int mode, bool& bDone, QString& sResult) {
    try {
        LiveGuard live(*this);
        const QString id = tesk::NewId(QStringLiteral("Evaluation"));
        tesk::StaticStores statics;
        EventHost host(*this, live.Flag(), id, statics);
        EvaluateWith(host, script, mode, bDone, sResult);
    } catch (...) {
        throw CurrentAsScriptError();
    }
}

namespace {

// Runs a compiled script to its end within the evaluation budget.
Machine RunWhole(tesk::MachineHost& host, const tesk::Seq& seq, const QString& script) {
    Machine machine(tesk::CompileScript(seq, script));
    const auto deadline = tesk::Clock::now() + Ms(TeskInterpreter::kEvaluateTimeBudgetMs);
    switch (machine.Run(TeskInterpreter::kEvaluateStepBudget, host, deadline)) {
    case Machine::Outcome::Finished:
        return machine;
    case Machine::Outcome::Paused:
        if (machine.OutOfTime())
            throw TeskScriptError(tesk::kErrStepLimit,
                                  QStringLiteral("The script ran longer than %1 ms")
                                      .arg(TeskInterpreter::kEvaluateTimeBudgetMs));
        throw TeskScriptError(tesk::kErrStepLimit,
                              QStringLiteral("The script ran more than %1 steps")
                                  .arg(TeskInterpreter::kEvaluateStepBudget));
    case Machine::Outcome::Abandoned:
        throw TeskScriptError(tesk::kErrStepLimit, QStringLiteral("The evaluation was abandoned"));
    case Machine::Outcome::Failed:
        break;
    }
    throw *machine.Error();
}

// The state of a stepped script: its variables as leading literal statements. A
// variable that is not static but empty is written with the empty value's
// expression, so that a later "Static x" finds it as the straight run does.
QStringList CarriedVariables(const Machine& machine) {
    QStringList parts;
    for (const tesk::Variable& v : machine.ScriptVariables()) {
        if (v.isStatic)
            parts << QStringLiteral("Static ") + v.name;
        if (!v.value.IsEmpty())
            parts << v.name + QStringLiteral(" = ") + v.value.ToLiteral();
        else if (!v.isStatic)
            parts << v.name + QStringLiteral(" = ") + tesk::kEmptyValueText;
    }
    // The module functions' Static values, which an evaluation keeps no longer.
    for (const auto& s : machine.FunctionStatics())
        parts << QStringLiteral("Static %1().%2 = %3")
                     .arg(s.function, s.variable, s.value.ToLiteral());
    return parts;
}

} // namespace

void TeskInterpreter::EvaluateWith(tesk::MachineHost& host, const QString& script, int mode,
                                   bool& bDone, QString& sResult) {
    tesk::Seq seq = tesk::ParseScript(script);
    switch (mode) {
    case -1:
        sResult = RunWhole(host, seq, script).Result().ToText();
        bDone = true;
        return;
    case 0:
        sResult = tesk::PrintSeq(seq);
        bDone = seq.empty();
        return;
    case 1: {
        // The carried state runs with the next real statement, so one call is one step.
        size_t count = 0;
        while (count < seq.size() && tesk::IsCarriedState(seq[count]))
            ++count;
        count = std::min(count + 1, seq.size());
        tesk::Seq rest;
        std::move(seq.begin() + static_cast<std::ptrdiff_t>(count), seq.end(),
                  std::back_inserter(rest));
        seq.resize(count);
        const Machine machine = RunWhole(host, seq, script);
        QStringList parts = CarriedVariables(machine);
        bDone = rest.empty();
        parts << (bDone ? machine.Result().ToLiteral() : tesk::PrintSeq(rest));
        sResult = parts.join(QStringLiteral(": "));
        return;
    }
    default:
        throw TeskScriptError(tesk::kErrWrongArguments,
                              QStringLiteral("Evaluate mode %1 is not -1, 0 or 1").arg(mode));
    }
}
