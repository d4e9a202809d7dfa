#pragma once
// The script interpreter: runs scripts as instances that the host advances in
// bounded steps with Run, and asks the host for data names and unknown functions
// through its events. Everything happens on the caller's thread; a host may call
// back into the interpreter from inside any event (a nested Run returns at once).

#include "platform/interpreter/teskcodemodule.h"
#include "platform/interpreter/teskinstance.h"
#include "platform/interpreter/teskmachine.h"
#include "platform/interpreter/teskscripterror.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <vector>

namespace tesk {
// One case of the regression table: a script, its answer, or the error number it must raise.
struct RegressionCase {
    QString script;
    QString expected;
    long error = 0;
};
const std::vector<RegressionCase>& RegressionCases();
} // namespace tesk

class TeskInterpreter : public QObject {
    Q_OBJECT
public:
    explicit TeskInterpreter(QObject* parent = nullptr);
    ~TeskInterpreter() override;

    // Starts an instance of the script and returns its new id. A script that does
    // not parse still gets an id; its first Run reports the syntax error.
    QString StartInstance(const QString& script);
    // Advances every running instance by up to `steps` steps, and for no longer than
    // a short slice of time, however much each step does.
    void Run(int steps) {
        if (m_running)
            return;
        steps = std::max(steps, 0); // fewer than none are none
        // Instances paused among quick steps, which ask nothing of the host and raise
        // no event, often spend the whole run there: then nothing else is needed, and
        // this much is written here so that a host's call of it costs no further call.
        // Quick steps start, stop or end no instance: the list stays as it is meanwhile.
        const std::shared_ptr<TeskInstance>* const first = m_instances.data();
        const std::shared_ptr<TeskInstance>* const end = first + m_instances.size();
        for (auto* it = first; it != end; ++it) {
            if (!(*it)->m_live)
                continue;
            const int left = (*it)->m_machine.RunQuick(steps);
            if (left != tesk::Machine::kPausedQuick)
                return RunFrom(static_cast<size_t>(it - first), left, steps);
        }
    }
    static constexpr int kRunSliceMs = 20;     // one Run, all instances together
    static constexpr int kInstanceSliceMs = 2; // the least each instance gets of a Run
    // Both drop the instance at once, without InstanceFinished; an unknown id does nothing.
    void StopInstance(const QString& id);
    void EndInstance(const QString& id);
    // Drops the added code modules; running instances keep running.
    void Reset();
    // Later instances can call the module's functions. False (with the error in
    // *error) when its code does not parse.
    bool AddModule(const TeskCodeModule& module, QString* error = nullptr);
    std::shared_ptr<const tesk::Function> FindFunction(const QString& name) const;
    std::vector<std::shared_ptr<const TeskInstance>> Instances() const;
    int RunningCount() const { return static_cast<int>(m_instances.size()) - m_gone; }

    // Evaluates a script at once. Mode -1: sResult is the script's answer. Mode 0:
    // sResult is the script as the stepper writes it. Mode 1: runs the script's next
    // top-level statement and gives back the script that remains, its variables
    // written first as literal assignments; bDone tells that nothing remains. Raises
    // TeskScriptError on a syntax or run-time error and past the step or time budget.
    // No other exception leaves it.
    void Evaluate(const QString& script, int mode, bool& bDone, QString& sResult);
    static constexpr int kEvaluateStepBudget = 100000;
    static constexpr int kEvaluateTimeBudgetMs = 1000;

    // Runs the built-in regression table; true when a case failed (sMessage tells which).
    bool SelfTest(QString& sMessage);
    static bool SelfTestWith(const std::vector<tesk::RegressionCase>& cases, QString& sMessage);

    // A text as one text literal of the script language, whatever it holds
    // (quotes, colons, parentheses, line breaks, the one-line form's marks).
    static QString QuoteText(const QString& text);

signals:
    void InstanceError(const QString& sInstanceGUID, const QString& sExpr, int nErrorNumber,
                       const QString& sError);
    void InstanceFinished(const QString& sInstanceGUID, const QString& sResult);
    // vaParamaters[0] is the first argument; nNumberOfParamaters is their count.
    void RequestingFunction(const QString& sFunctionName, const QStringList& vaParamaters,
                            int nNumberOfParamaters, QString& sValue, const QString& sInstanceGUID);
    void RequestingData(const QString& sExpr, QString& sValue, const QString& sInstanceGUID);

private:
    class EventHost;
    friend class EventHost;
    // Tells a Run or Evaluate on the stack whether the interpreter still lives
    // (a host handler may destroy it); one per call, the innermost first.
    struct LiveFlag {
        bool alive = true;
        LiveFlag* outer = nullptr;
        // What a destroyed interpreter leaves to the running call: its instances,
        // one of which is running.
        std::vector<std::shared_ptr<TeskInstance>> left;
    };
    class LiveGuard;

    // Run from the instance `first` on, which has `firstSteps` left.
    void RunFrom(size_t first, int firstSteps, int steps);
    void Remove(const QString& id);
    // The script's program, compiled once for the scripts started lately.
    std::shared_ptr<const tesk::Program> Compiled(const QString& script);
    static constexpr qsizetype kCompiledKept = 256;
    std::shared_ptr<tesk::StaticStore> StaticsFor(const QString& key, int vars);
    void Fail(const std::shared_ptr<TeskInstance>& instance, const TeskScriptError& error);
    static void EvaluateWith(tesk::MachineHost& host, const QString& script, int mode, bool& bDone,
                             QString& sResult);

    // While a Run lasts, a stopped or finished instance stays here, no longer live,
    // so that the run's order stays put; the run drops them when it ends.
    std::vector<std::shared_ptr<TeskInstance>> m_instances;
    int m_gone = 0; // such instances
    LiveFlag* m_liveFlags = nullptr;
    std::vector<std::shared_ptr<const tesk::Function>> m_functions;
    std::uint64_t m_generation = tesk::NewFunctionGeneration();
    tesk::StaticStores m_statics;
    bool m_running = false;
    QHash<QString, std::shared_ptr<const tesk::Program>> m_compiled;
    unsigned m_compiledPaths = tesk::kEveryFastPath;
};
