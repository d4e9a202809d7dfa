#include "platform/interpreter/teskmachine.h"

#include <cmath>

namespace tesk {

namespace {

// Thrown past the instructions when the host abandoned the run inside a request.
struct AbandonedRun {};

QString Key(const QString& name) {
    return name.toUpper();
}

} // namespace

std::shared_ptr<StaticStore> StoreFor(StaticStores& stores, const QString& key) {
    auto& store = stores[key];
    if (!store)
        store = std::make_shared<StaticStore>();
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
    Frame f;
    f.program = std::move(program);
    m_frames.push_back(std::move(f));
}

Machine::Machine(const TeskScriptError& error, QString expression)
    : m_error(error), m_failedExpression(std::move(expression)) {}

std::vector<Variable> Machine::ScriptVariables() const {
    std::vector<Variable> vars;
    if (m_frames.empty())
        return vars;
    const Frame& f = m_frames.front();
    for (const Variable& v : f.vars) {
        Variable copy = v;
        if (v.isStatic && f.statics)
            copy.value = f.statics->value(Key(v.name));
        vars.push_back(std::move(copy));
    }
    return vars;
}

bool Machine::TakeStep(int& budget, Frame& f, int statement) {
    if (budget <= 0)
        return false;
    --budget;
    f.statement = statement;
    return true;
}

Variable* Machine::Find(Frame& f, const QString& name) {
    const auto it = f.index.constFind(Key(name));
    return it == f.index.cend() ? nullptr : &f.vars[*it];
}

Value Machine::Read(Frame& f, Variable& v) {
    if (v.isStatic && f.statics)
        return f.statics->value(Key(v.name));
    return v.value;
}

void Machine::Write(Frame& f, const QString& name, const Value& value) {
    Variable* v = Find(f, name);
    if (!v) {
        f.index.insert(Key(name), f.vars.size());
        f.vars.push_back(Variable{name, value, false});
        return;
    }
    v->value = value;
    if (v->isStatic && f.statics)
        f.statics->insert(Key(name), value);
}

void Machine::DeclareStatic(Frame& f, const QString& name, MachineHost& host) {
    if (!f.statics)
        f.statics = host.StaticsFor(f.program->staticsKey);
    Variable* v = Find(f, name);
    if (!v) {
        f.index.insert(Key(name), f.vars.size());
        f.vars.push_back(Variable{name, Value(), true});
        v = &f.vars.back();
    }
    v->isStatic = true;
    v->value = f.statics->value(Key(name));
}

Value Machine::Data(const QString& name, MachineHost& host) {
    const QString answer = host.RequestData(name, name);
    if (host.Abandoned())
        throw AbandonedRun{};
    return answer == name ? Value() : Value::FromAnswer(answer);
}

Value Machine::HostCall(const QString& name, std::vector<Value> args, MachineHost& host) {
    QStringList params;
    for (const Value& a : args)
        params << a.ToText();
    const QString passed = name + u'(' + params.join(u',') + u')';
    const QString answer = host.RequestFunction(name, params, passed);
    if (host.Abandoned())
        throw AbandonedRun{};
    if (answer == passed)
        Raise(kErrUnknownFunction, QStringLiteral("Unknown function %1").arg(name));
    return Value::FromAnswer(answer);
}

Value Machine::Follow(Value v, const QStringList& members, MachineHost& host) {
    for (const QString& member : members) {
        if (v.IsEmpty())
            Raise(kErrObjectRequired, QStringLiteral("Object required for .%1").arg(member));
        v = Data(v.ToText() + u'.' + member, host);
    }
    return v;
}

Value Machine::Pop(Frame& f) {
    Value v = std::move(f.stack.back());
    f.stack.pop_back();
    return v;
}

std::vector<Value> Machine::PopArgs(Frame& f, int count) {
    std::vector<Value> args(f.stack.end() - count, f.stack.end());
    f.stack.resize(f.stack.size() - count);
    return args;
}

void Machine::Fail(const TeskScriptError& error) {
    m_error = error;
    if (!m_frames.empty()) {
        const Frame& f = m_frames.back();
        if (f.statement >= 0)
            m_failedExpression = f.program->statements.value(f.statement);
    }
}

Machine::Outcome Machine::Run(int steps, MachineHost& host) {
    if (m_error)
        return Outcome::Failed;
    if (m_done)
        return Outcome::Finished;
    if (m_abandoned)
        return Outcome::Abandoned;
    int budget = steps;
    try {
        while (true) {
            Frame& f = m_frames.back();
            const Instr& in = f.program->code[f.pc];
            switch (in.op) {
            case Op::Step:
            case Op::TestStep:
                if (!TakeStep(budget, f, in.a))
                    return Outcome::Paused;
                ++f.pc;
                break;
            case Op::Push:
                f.stack.push_back(in.v);
                ++f.pc;
                break;
            case Op::Load: {
                Variable* v = Find(f, in.s);
                f.stack.push_back(v ? Read(f, *v) : Data(in.s, host));
                ++f.pc;
                break;
            }
            case Op::LoadPath: {
                Variable* v = Find(f, in.path.first());
                f.stack.push_back(v ? Follow(Read(f, *v), in.path.mid(1), host) : Data(in.s, host));
                ++f.pc;
                break;
            }
            case Op::Store:
                Write(f, in.s, f.stack.back());
                ++f.pc;
                break;
            case Op::Static:
                DeclareStatic(f, in.s, host);
                ++f.pc;
                break;
            case Op::Pop:
                f.stack.pop_back();
                ++f.pc;
                break;
            case Op::Binary: {
                const Value b = Pop(f);
                const Value a = Pop(f);
                f.stack.push_back(ApplyBinary(static_cast<BinaryOp>(in.a), a, b));
                ++f.pc;
                break;
            }
            case Op::Negate:
                f.stack.back() = tesk::Negate(f.stack.back());
                ++f.pc;
                break;
            case Op::Member: {
                const Value base = Pop(f);
                f.stack.push_back(Follow(base, {in.s}, host));
                ++f.pc;
                break;
            }
            case Op::CallMember: {
                std::vector<Value> args = PopArgs(f, in.a);
                const Value base = Pop(f);
                if (base.IsEmpty())
                    Raise(kErrObjectRequired,
                          QStringLiteral("Object required for .%1()").arg(in.s));
                f.stack.push_back(HostCall(base.ToText() + u'.' + in.s, std::move(args), host));
                ++f.pc;
                break;
            }
            case Op::CallPath: {
                std::vector<Value> args = PopArgs(f, in.a);
                Variable* v = Find(f, in.path.first());
                QString name = in.s;
                if (v) {
                    const Value base =
                        Follow(Read(f, *v), in.path.mid(1, in.path.size() - 2), host);
                    if (base.IsEmpty())
                        Raise(kErrObjectRequired,
                              QStringLiteral("Object required for .%1()").arg(in.path.last()));
                    name = base.ToText() + u'.' + in.path.last();
                }
                f.stack.push_back(HostCall(name, std::move(args), host));
                ++f.pc;
                break;
            }
            case Op::Call: {
                if (in.s.compare(u"FLOOR", Qt::CaseInsensitive) == 0) {
                    if (in.a != 1)
                        Raise(kErrWrongArguments, QStringLiteral("FLOOR takes one argument"));
                    f.stack.back() = Value::Number(std::floor(f.stack.back().ToNumber()));
                    ++f.pc;
                    break;
                }
                const std::shared_ptr<const Function> fn = host.FindFunction(in.s);
                if (!fn) {
                    std::vector<Value> args = PopArgs(f, in.a);
                    f.stack.push_back(HostCall(in.s, std::move(args), host));
                    ++f.pc;
                    break;
                }
                if (!fn->error.isEmpty())
                    Raise(kErrSyntax, fn->error);
                const QStringList& params = fn->program->params;
                if (in.a > params.size())
                    Raise(kErrWrongArguments, QStringLiteral("%1 takes %2 arguments, not %3")
                                                  .arg(fn->name)
                                                  .arg(params.size())
                                                  .arg(in.a));
                if (m_frames.size() >= kMaxDepth)
                    Raise(kErrOutOfStack,
                          QStringLiteral("Out of stack space calling %1").arg(fn->name));
                if (!TakeStep(budget, f, f.statement))
                    return Outcome::Paused;
                std::vector<Value> args = PopArgs(f, in.a);
                ++f.pc;
                Frame callee;
                callee.program = fn->program;
                for (qsizetype i = 0; i < params.size(); ++i)
                    Write(callee, params[i], i < in.a ? args[i] : Value());
                m_frames.push_back(std::move(callee)); // f is no longer valid
                break;
            }
            case Op::Jump:
                f.pc = in.a;
                break;
            case Op::JumpIfFalse:
                f.pc = Pop(f).ToCondition() ? f.pc + 1 : in.a;
                break;
            case Op::ReplaceUnder: {
                Value v = Pop(f);
                f.stack.back() = std::move(v);
                ++f.pc;
                break;
            }
            case Op::Return: {
                if (m_frames.size() == 1) {
                    m_result = Pop(f);
                    m_done = true;
                    return Outcome::Finished;
                }
                if (!TakeStep(budget, f, f.statement))
                    return Outcome::Paused;
                Value v = Pop(f);
                m_frames.pop_back();
                m_frames.back().stack.push_back(std::move(v));
                break;
            }
            }
        }
    } catch (const AbandonedRun&) {
        m_abandoned = true;
        return Outcome::Abandoned;
    } catch (const TeskScriptError& e) {
        Fail(e);
        return Outcome::Failed;
    }
}

} // namespace tesk
