#pragma once
// A test host for the interpreter: answers data names and functions from tables
// (or from handlers), records every request and event.

#include "platform/interpreter/teskinterpreter.h"

#include "tests/support/qtprinters.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QStringList>
#include <functional>

struct ScriptHost {
    explicit ScriptHost(TeskInterpreter& interpreter) : in(interpreter) {
        QObject::connect(&in, &TeskInterpreter::RequestingData,
                         [this](const QString& name, QString& value, const QString& id) {
                             dataAsked << name;
                             if (onData)
                                 onData(name, value, id);
                             else if (data.contains(name.toUpper()))
                                 value = data.value(name.toUpper());
                         });
        QObject::connect(&in, &TeskInterpreter::RequestingFunction,
                         [this](const QString& name, const QStringList& params, int count,
                                QString& value, const QString& id) {
                             EXPECT_EQ(count, params.size());
                             calls << name + u'(' + params.join(u'|') + u')';
                             if (onFunction)
                                 onFunction(name, params, value, id);
                             else if (functions.contains(name.toUpper()))
                                 value = functions.value(name.toUpper())(params);
                         });
        QObject::connect(&in, &TeskInterpreter::InstanceFinished,
                         [this](const QString& id, const QString& result) {
                             finished << id + u'=' + result;
                             results.insert(id, result);
                         });
        QObject::connect(
            &in, &TeskInterpreter::InstanceError,
            [this](const QString& id, const QString& expr, int number, const QString& text) {
                errors << QStringLiteral("%1|%2|%3").arg(expr).arg(number).arg(text);
                errorIds << id;
            });
    }

    // Mode -1 evaluation; a raised error comes back as "#number description".
    QString Eval(const QString& script) {
        bool done = false;
        QString result;
        try {
            in.Evaluate(script, -1, done, result);
        } catch (const TeskScriptError& e) {
            return QStringLiteral("#%1 %2").arg(e.Number()).arg(e.Description());
        }
        return result;
    }

    // Runs until no instance is left (at most `ticks` runs of `steps`).
    int RunAll(int steps = 10, int ticks = 10000) {
        int n = 0;
        while (in.RunningCount() > 0 && n < ticks) {
            in.Run(steps);
            ++n;
        }
        return n;
    }

    TeskInterpreter& in;
    QHash<QString, QString> data; // upper-cased name -> answer
    QHash<QString, std::function<QString(const QStringList&)>> functions;
    std::function<void(const QString&, QString&, const QString&)> onData;
    std::function<void(const QString&, const QStringList&, QString&, const QString&)> onFunction;
    QStringList dataAsked, calls, finished, errors, errorIds;
    QHash<QString, QString> results;
};

// How a script ended, and after how many runs of `slice` steps.
struct Ending {
    QString end; // "=answer", or "statement|number|text"
    int runs = 0;
    bool operator==(const Ending&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Ending& e) {
    return os << e.end.toStdString() << " after " << e.runs << " runs";
}

// Runs the script as an instance in runs of `slice` steps until it ends.
inline Ending RunIn(TeskInterpreter& in, ScriptHost& host, const QString& script, int slice) {
    host.errors.clear();
    host.errorIds.clear();
    const QString id = in.StartInstance(script);
    int runs = 0;
    while (in.RunningCount() > 0 && runs < 100000) {
        in.Run(slice);
        ++runs;
    }
    if (!host.errors.isEmpty())
        return {host.errors.first(), runs};
    return {QStringLiteral("=") + host.results.value(id), runs};
}
