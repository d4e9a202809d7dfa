#include "platform/interpreter/teskinstance.h"

#include "platform/interpreter/teskmachine.h"

TeskInstance::TeskInstance(QString id, QString script, std::unique_ptr<tesk::Machine> machine)
    : m_id(std::move(id)), m_script(std::move(script)), m_machine(std::move(machine)) {}

TeskInstance::~TeskInstance() = default;
