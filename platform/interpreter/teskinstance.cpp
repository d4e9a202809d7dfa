/*
 * Takes over a machine made beforehand, compiled or holding its error; runs nothing.
 */
#include "platform/interpreter/teskinstance.h"

TeskInstance::TeskInstance(QString id, QString script, tesk::Machine machine)
    : m_id(std::move(id)), m_script(std::move(script)), m_machine(std::move(machine)) {}
