#include "platform/interpreter/teskcodemodule.h"

#include "platform/interpreter/teskids.h"
#include "platform/interpreter/teskparser.h"
#include "platform/interpreter/teskscripterror.h"

#include <QRegularExpression>

TeskCodeModule::TeskCodeModule() : m_id(tesk::NewId(QStringLiteral("Module"))) {}

void TeskCodeModule::AddCode(const QString& code) {
    m_code.append(code);
}

namespace {

// The names of the functions that code declares with "Function Name(", found line
// by line, so that a library that does not parse still names what it meant to define.
QStringList DeclaredNames(const QString& code) {
    static const QRegularExpression declaration(
        QStringLiteral(R"(^[ \t]*Function[ \t]+([\p{L}_][\p{L}\p{N}_]*(?:-\d+)?)[ \t]*\()"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    QStringList names;
    auto it = declaration.globalMatch(code);
    while (it.hasNext()) {
        const QString name = it.next().captured(1);
        if (!names.contains(name, Qt::CaseInsensitive))
            names << name;
    }
    return names;
}

std::shared_ptr<const tesk::Function> Broken(const QString& name, const QString& error) {
    auto broken = std::make_shared<tesk::Function>();
    broken->name = name;
    broken->error = error;
    return broken;
}

} // namespace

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
        // Every function the module meant to define raises its syntax error when
        // called, rather than passing for a function the host does not know.
        parsed.error = e.Description();
        parsed.functions.clear();
        if (hasHeader)
            parsed.functions.push_back(Broken(header.name, e.Description()));
        for (const QString& name : DeclaredNames(code))
            parsed.functions.push_back(Broken(name, e.Description()));
    }
    return parsed;
}
