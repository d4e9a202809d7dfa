#pragma once
// A running script of the interpreter.

#include <QString>
#include <memory>

namespace tesk {
class Machine;
}

class TeskInstance {
public:
    TeskInstance(QString id, QString script, std::unique_ptr<tesk::Machine> machine);
    ~TeskInstance();

    const QString& ID() const { return m_id; }
    const QString& Script() const { return m_script; }

private:
    friend class TeskInterpreter;
    QString m_id;
    QString m_script;
    std::unique_ptr<tesk::Machine> m_machine;
    bool m_live = true; // false once stopped, ended, finished or failed
};
