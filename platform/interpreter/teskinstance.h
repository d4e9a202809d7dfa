#pragma once
// A running script of the interpreter.

#include "platform/interpreter/teskmachine.h"

#include <QString>

class TeskInstance {
public:
    TeskInstance(QString id, QString script, tesk::Machine machine);

    const QString& ID() const { return m_id; }
    const QString& Script() const { return m_script; }

private:
    friend class TeskInterpreter;
    QString m_id;
    QString m_script;
    tesk::Machine m_machine; // held here, so that a run reaches it without another look-up
    bool m_live = true;      // false once stopped, ended, finished or failed
};
