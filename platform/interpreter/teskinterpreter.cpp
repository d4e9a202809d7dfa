#include "platform/interpreter/teskinterpreter.h"

#include "platform/interpreter/teskids.h"
#include "platform/interpreter/teskparser.h"
#include "platform/interpreter/teskprinter.h"

#include <QPointer>
#include <QScopeGuard>

using tesk::Machine;

// Hands the machine's requests to the interpreter's events, for one instance or
// one evaluation, and tells the machine when its run was abandoned.
class TeskInterpreter::EventHost : public tesk::MachineHost {
public:
    EventHost(TeskInterpreter& owner, QString id, std::shared_ptr<TeskInstance> instance)
        : m_owner(&owner), m_id(std::move(id)), m_instance(std::move(instance)) {}

    QString RequestData(const QString& name, const QString& passed) override {
        QString value = passed;
        if (m_owner)
            emit m_owner->RequestingData(name, value, m_id);
        return value;
    }

    QString RequestFunction(const QString& name, const QStringList& params,
                            const QString& passed) override {
        QString value = passed;
        if (m_owner)
            emit m_owner->RequestingFunction(name, params, static_cast<int>(params.size()), value,
                                             m_id);
        return value;
    }

    std::shared_ptr<const tesk::Function> FindFunction(const QString& name) override {
        return m_owner ? m_owner->FindFunction(name) : nullptr;
    }

    std::shared_ptr<tesk::StaticStore> StaticsFor(const QString& key) override {
        if (m_instance && m_owner)
            return m_owner->StaticsFor(key);
        // An evaluation keeps no Static values beyond itself.
        return tesk::StoreFor(m_ownStatics, key);
    }

    bool Abandoned() override { return !m_owner || (m_instance && !m_instance->m_live); }

private:
    QPointer<TeskInterpreter> m_owner;
    QString m_id;
    std::shared_ptr<TeskInstance> m_instance;
    tesk::StaticStores m_ownStatics;
};

TeskInterpreter::TeskInterpreter(QObject* parent) : QObject(parent) {}

TeskInterpreter::~TeskInterpreter() = default;

QString TeskInterpreter::QuoteText(const QString& text) {
    return tesk::QuoteText(text);
}

QString TeskInterpreter::StartInstance(const QString& script) {
    const QString id = tesk::NewId(QStringLiteral("Instance"));
    std::unique_ptr<Machine> machine;
    try {
        machine = std::make_unique<Machine>(tesk::CompileScript(tesk::ParseScript(script), script));
    } catch (const TeskScriptError& e) {
        machine = std::make_unique<Machine>(e, script);
    }
    m_instances.push_back(std::make_shared<TeskInstance>(id, script, std::move(machine)));
    return id;
}

void TeskInterpreter::Remove(const QString& id) {
    for (auto it = m_instances.begin(); it != m_instances.end(); ++it) {
        if ((*it)->m_id == id) {
            (*it)->m_live = false;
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

void TeskInterpreter::Run(int steps) {
    if (m_running)
        return;
    m_running = true;
    QPointer<TeskInterpreter> alive(this);
    // Clears the running flag on every way out, unless a handler destroyed us.
    const auto done = qScopeGuard([&] {
        if (alive)
            m_running = false;
    });
    const auto snapshot = m_instances;
    for (const std::shared_ptr<TeskInstance>& instance : snapshot) {
        if (!alive)
            return;
        if (!instance->m_live)
            continue;
        EventHost host(*this, instance->m_id, instance);
        Machine::Outcome outcome;
        try {
            outcome = instance->m_machine->Run(steps, host);
        } catch (const std::exception& e) {
            // A host handler threw: the instance cannot go on.
            if (alive)
                Remove(instance->m_id);
            throw TeskScriptError(-1, QString::fromStdString(e.what()), instance->m_id);
        }
        if (!alive)
            return;
        if (outcome == Machine::Outcome::Finished && instance->m_live) {
            Remove(instance->m_id);
            emit InstanceFinished(instance->m_id, instance->m_machine->Result().ToText());
        } else if (outcome == Machine::Outcome::Failed && instance->m_live) {
            Remove(instance->m_id);
            const TeskScriptError& error = *instance->m_machine->Error();
            emit InstanceError(instance->m_id, instance->m_machine->FailedExpression(),
                               static_cast<int>(error.Number()), error.Description());
        }
    }
}

void TeskInterpreter::Reset() {
    m_functions.clear();
}

bool TeskInterpreter::AddModule(const TeskCodeModule& module, QString* error) {
    TeskCodeModule::Parsed parsed = module.Parse();
    for (auto& fn : parsed.functions)
        m_functions.push_back(std::move(fn));
    if (error)
        *error = parsed.error;
    return parsed.error.isEmpty();
}

std::shared_ptr<const tesk::Function> TeskInterpreter::FindFunction(const QString& name) const {
    return tesk::FindFunctionIn(m_functions, name);
}

std::vector<std::shared_ptr<const TeskInstance>> TeskInterpreter::Instances() const {
    return {m_instances.begin(), m_instances.end()};
}

int TeskInterpreter::RunningCount() const {
    return static_cast<int>(m_instances.size());
}

std::shared_ptr<tesk::StaticStore> TeskInterpreter::StaticsFor(const QString& key) {
    return tesk::StoreFor(m_statics, key);
}

void TeskInterpreter::Evaluate(const QString& script, int mode, bool& bDone, QString& sResult) {
    EventHost host(*this, tesk::NewId(QStringLiteral("Evaluation")), nullptr);
    EvaluateWith(host, script, mode, bDone, sResult);
}

namespace {

// Runs a compiled script to its end within the evaluation budget.
Machine RunWhole(tesk::MachineHost& host, const tesk::Seq& seq, const QString& script) {
    Machine machine(tesk::CompileScript(seq, script));
    switch (machine.Run(TeskInterpreter::kEvaluateStepBudget, host)) {
    case Machine::Outcome::Finished:
        return machine;
    case Machine::Outcome::Paused:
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

// The state of a stepped script: its variables as leading literal statements.
QStringList CarriedVariables(const Machine& machine) {
    QStringList parts;
    for (const tesk::Variable& v : machine.ScriptVariables()) {
        if (v.isStatic || v.value.IsEmpty())
            parts << QStringLiteral("Static ") + v.name;
        if (!v.value.IsEmpty())
            parts << v.name + QStringLiteral(" = ") + v.value.ToLiteral();
    }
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
