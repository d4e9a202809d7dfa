#include "platform/interpreter/teskcodemodule.h"

#include "platform/interpreter/teskids.h"
#include "platform/interpreter/teskparser.h"
#include "platform/interpreter/teskscripterror.h"

TeskCodeModule::TeskCodeModule() : m_id(tesk::NewId(QStringLiteral("Module"))) {}

void TeskCodeModule::AddCode(const QString& code) {
    m_code.append(code);
}

TeskCodeModule::Parsed TeskCodeModule::Parse() const {
    const QStringList& texts = m_code;
    Parsed parsed;
    tesk::FunctionDef header;
    const bool hasHeader =
        texts.size() >= 2 && tesk::ParseHeader(texts.first(), &header.name, &header.params);
    const QString code = (hasHeader ? texts.mid(1) : texts).join(QStringLiteral("\r\n"));
    try {
        for (const tesk::FunctionDef& def :
             tesk::ParseFunctions(code, hasHeader ? &header : nullptr))
            parsed.functions.push_back(tesk::CompileFunction(def));
    } catch (const TeskScriptError& e) {
        parsed.error = e.Description();
        if (hasHeader) {
            auto broken = std::make_shared<tesk::Function>();
            broken->name = header.name;
            broken->error = e.Description();
            parsed.functions = {broken};
        }
    }
    return parsed;
}
