// Event names of characters with a negative id (minions): the id and its minus
// sign stand between the event's name and its "(", in calls and module headers.
#include "scripthost.h"

#include <gtest/gtest.h>

namespace {

class MinionEvents : public ::testing::Test {
protected:
    MinionEvents() {
        // As the chat room answers: an event no macro handles does nothing.
        host.onFunction = [](const QString& name, const QStringList&, QString& value,
                             const QString&) {
            if (name.startsWith(QStringLiteral("Event_")))
                value.clear();
        };
    }

    // Runs the script as an instance: its result, or "#number" when it failed.
    QString RunInstance(const QString& script) {
        const QString id = in.StartInstance(script);
        host.RunAll();
        if (host.errorIds.contains(id))
            return u'#' + host.errors.last().section(u'|', 1, 1);
        return host.results.value(id, QStringLiteral("(running)"));
    }

    TeskInterpreter in;
    ScriptHost host{in};
};

TEST_F(MinionEvents, HeaderAndCallCarryTheMinusSign) {
    TeskCodeModule module;
    module.AddCode(QStringLiteral("Event_ReceivedIM-7(sCharFrom)"));
    module.AddCode(QStringLiteral("\"IM from \" + sCharFrom"));
    QString error;
    ASSERT_TRUE(in.AddModule(module, &error)) << error.toStdString();
    EXPECT_NE(in.FindFunction(QStringLiteral("Event_ReceivedIM-7")), nullptr);
    EXPECT_EQ(in.FindFunction(QStringLiteral("Event_ReceivedIM7")), nullptr);

    EXPECT_EQ(RunInstance(QStringLiteral("Event_ReceivedIM-7(\"Bob\")")),
              QStringLiteral("IM from Bob"));
    // Another character's event, defined by no module, finishes quietly.
    EXPECT_EQ(RunInstance(QStringLiteral("Event_ReceivedIM-8(\"Bob\")")), QString());
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("Event_ReceivedIM-8(Bob)")});
    EXPECT_TRUE(host.errors.isEmpty());
}

TEST_F(MinionEvents, FunctionsOfALibraryAndEveryEventKey) {
    TeskCodeModule library;
    library.AddCode(QStringLiteral("Function Event_RollInit-12(sInitText, nInitRolled)\r\n"
                                   "  sInitText + \"=\" + nInitRolled\r\nEnd Function\r\n"
                                   "Function Event_CombatBegins-12()\r\n  \"begun\""));
    ASSERT_TRUE(in.AddModule(library));
    EXPECT_EQ(RunInstance(QStringLiteral("Event_RollInit-12(\"d10\",7)")), QStringLiteral("d10=7"));
    EXPECT_EQ(RunInstance(QStringLiteral("Event_CombatBegins-12()")), QStringLiteral("begun"));
    EXPECT_EQ(RunInstance(QStringLiteral("Event_NextCombatRound-12(3)")), QString());
    EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join(u'\n').toStdString();
}

TEST_F(MinionEvents, MinusStaysSubtractionElsewhere) {
    host.data.insert(QStringLiteral("N"), QStringLiteral("10"));
    const struct {
        const char* script;
        const char* answer;
    } cases[] = {
        {"x = 9: x-7", "2"},
        {"N-7", "3"},
        {"n = 3: FLOOR(n-1)", "2"},
        {"x = 2: y = x-1 * (4)", "-2"},
        {"x = 2: x -7", "-5"},
        // Written back by the stepper as it was written.
        {"Event_ReceivedIM-7(\"Bob\")", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(host.Eval(QString::fromUtf8(c.script)), QString::fromUtf8(c.answer)) << c.script;
    bool done = false;
    QString printed;
    in.Evaluate(QStringLiteral("Event_ReceivedIM-7(\"Bob\")"), 0, done, printed);
    EXPECT_EQ(printed, QStringLiteral("Event_ReceivedIM-7(\"Bob\")"));
    // "-digits(" right after a name is the only new meaning: a blank keeps it apart.
    EXPECT_TRUE(host.Eval(QStringLiteral("x = 1: x -7(1)")).startsWith(u"#1001"));
}

} // namespace
