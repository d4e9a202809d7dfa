#pragma once
// A code module: texts added in order (a header line, then the code) that define
// functions which later instances of the interpreter can call.

#include "platform/interpreter/teskprogram.h"

#include <QStringList>

class TeskCodeModule {
public:
    TeskCodeModule();

    void AddCode(const QString& code);
    const QString& ID() const { return m_id; }
    const QStringList& Code() const { return m_code; }

    // The functions the texts define, and the syntax error of the code (empty when
    // it parses). With an error, the header's function (when there is a header)
    // raises it when called.
    struct Parsed {
        std::vector<std::shared_ptr<const tesk::Function>> functions;
        QString error;
    };
    Parsed Parse() const;

private:
    QString m_id;
    QStringList m_code;
};
