#pragma once
// The step machine: runs one compiled script with explicit frames (no threads,
// no C++ recursion across steps) and stops after a given number of steps.

#include "platform/interpreter/teskprogram.h"
#include "platform/interpreter/teskscripterror.h"

#include <QHash>
#include <memory>
#include <optional>

namespace tesk {

// The values of Static variables of one script or function, kept between runs.
using StaticStore = QHash<QString, Value>;
using StaticStores = QHash<QString, std::shared_ptr<StaticStore>>;

// The store under `key`, made empty on first use.
std::shared_ptr<StaticStore> StoreFor(StaticStores& stores, const QString& key);

// The first function of that name (letter case aside), or null.
std::shared_ptr<const Function>
FindFunctionIn(const std::vector<std::shared_ptr<const Function>>& functions, const QString& name);

// What the machine asks of whoever runs it.
class MachineHost {
public:
    virtual ~MachineHost() = default;
    // The answer for a data name; `passed` is the value handed in (unchanged means unknown).
    virtual QString RequestData(const QString& name, const QString& passed) = 0;
    virtual QString RequestFunction(const QString& name, const QStringList& params,
                                    const QString& passed) = 0;
    virtual std::shared_ptr<const Function> FindFunction(const QString& name) = 0;
    virtual std::shared_ptr<StaticStore> StaticsFor(const QString& key) = 0;
    // Asked after every request: true when the run must stop at once (the
    // instance was stopped or ended, or its interpreter is gone).
    virtual bool Abandoned() = 0;
};

struct Variable {
    QString name; // as first written
    Value value;
    bool isStatic = false;
};

class Machine {
public:
    enum class Outcome { Paused, Finished, Failed, Abandoned };

    explicit Machine(std::shared_ptr<const Program> program);
    // A machine that fails at its first run (a script that did not parse).
    Machine(const TeskScriptError& error, QString expression);

    Outcome Run(int steps, MachineHost& host);

    const Value& Result() const { return m_result; }
    const std::optional<TeskScriptError>& Error() const { return m_error; }
    // The statement that was running when the script failed.
    const QString& FailedExpression() const { return m_failedExpression; }
    // The variables of the script's own frame, in the order they were made.
    std::vector<Variable> ScriptVariables() const;

    static constexpr int kMaxDepth = 200;

private:
    struct Frame {
        std::shared_ptr<const Program> program;
        size_t pc = 0;
        std::vector<Value> stack;
        std::vector<Variable> vars;
        QHash<QString, size_t> index; // upper-cased name -> vars position
        std::shared_ptr<StaticStore> statics;
        int statement = -1;
    };

    // false when a step must be taken and none is left.
    bool TakeStep(int& budget, Frame& f, int statement);
    Variable* Find(Frame& f, const QString& name);
    Value Read(Frame& f, Variable& v);
    void Write(Frame& f, const QString& name, const Value& value);
    void DeclareStatic(Frame& f, const QString& name, MachineHost& host);
    Value Data(const QString& name, MachineHost& host);
    Value HostCall(const QString& name, std::vector<Value> args, MachineHost& host);
    Value Follow(Value v, const QStringList& members, MachineHost& host);
    std::vector<Value> PopArgs(Frame& f, int count);
    Value Pop(Frame& f);
    void Fail(const TeskScriptError& error);

    std::vector<Frame> m_frames;
    Value m_result;
    std::optional<TeskScriptError> m_error;
    QString m_failedExpression;
    bool m_done = false;
    bool m_abandoned = false;
};

} // namespace tesk
