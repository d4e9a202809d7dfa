// Evaluate's three modes, the stepping invariant and the built-in self test.
#include "runbench/sampleanswers.h"
#include "runbench/samplescript.h"
#include "scripthost.h"

#include <gtest/gtest.h>

namespace {

// Runs scripts with the sample answers standing in for the host's data and functions. A test can
// compare a straight run with a stepped one, since both ask the same handlers.
class Evaluate : public ::testing::Test {
protected:
    Evaluate() {
        // The lambda holds this, not a copy of target, so setting target between two runs changes
        // the answers of the next one.
        host.onData = [this](const QString& name, QString& value, const QString&) {
            value = runbench::AnswerData(name, value, target);
        };
        host.onFunction = [](const QString& name, const QStringList& p, QString& value,
                             const QString&) { value = runbench::AnswerFunction(name, p, value); };
    }

    // Every mode-1 result, until done (at most `limit` calls).
    QStringList Steps(const QString& script, int limit = 200) {
        // Feeds each result back in as the next script, so all state between steps travels in the
        // text itself. The limit stops a script that never gets done, and the check after the loop
        // then fails.
        QStringList steps;
        QString current = script;
        bool done = false;
        while (!done && steps.size() < limit) {
            QString next;
            in.Evaluate(current, 1, done, next);
            steps << next;
            current = next;
        }
        EXPECT_TRUE(done) << script.toStdString();
        return steps;
    }

    // Declared before host, which is built with a reference to it.
    TeskInterpreter in;
    ScriptHost host{in};
    QString target;
};

TEST_F(Evaluate, StepsCarryTheVariablesAsLiterals) {
    const QString script =
        QStringLiteral("' start\r\nx = 2 * 3\r\ny = x + \"!\"\r\nStatic z\r\nx + 1");
    bool done = true;
    QString result;
    // Mode 0 runs nothing: it drops the comment and joins the lines with colons. done was preset
    // to true, so the call must clear it.
    in.Evaluate(script, 0, done, result);
    EXPECT_EQ(result, QStringLiteral("x = 2 * 3: y = x + \"!\": Static z: x + 1"));
    EXPECT_FALSE(done);
    // Each step replaces one expression by its value: 2 * 3 by 6, then x + "!" by "6!". Static z
    // has nothing to work out, so the third step passes over it and turns x + 1 into 7.
    EXPECT_EQ(Steps(script), (QStringList{
                                 "x = 6: y = x + \"!\": Static z: x + 1",
                                 "x = 6: y = \"6!\": Static z: x + 1",
                                 "x = 6: y = \"6!\": Static z: 7",
                             }));
}

TEST_F(Evaluate, EmptyScriptIsDoneAtOnce) {
    bool done = false;
    QString result = QStringLiteral("x");
    // Both outputs hold wrong values beforehand, so the call must set done and empty the result.
    in.Evaluate(QStringLiteral("' nothing\r\n"), 0, done, result);
    EXPECT_TRUE(done);
    EXPECT_EQ(result, QString());
    // Mode 1 returns a script, so the empty answer comes back as the literal "", where mode 0
    // gives no text at all.
    EXPECT_EQ(Steps(QString()), QStringList{QStringLiteral("\"\"")});
}

TEST_F(Evaluate, SteppedFormGivesTheSameAnswer) {
    // Values must survive being written out and read again: quotes inside a text, line breaks,
    // negative numbers, very large ones. The loop adds 1 to 4, so the third script answers 10
    // followed by a"b.
    const QString scripts[] = {
        runbench::kSampleScript,
        runbench::ToScriptLineForm(runbench::kSampleScript),
        QStringLiteral("t = 0: for(i = 1, i <= 4, i = i + 1, t = t + i): s = \"a\"\"b\": t + s"),
        QStringLiteral("Static n: n = n + 1: m = n / 3: m * 3"),
        QStringLiteral("x = Send(\"a\", 1): if(x == \"a,1\", y = True,): y"),
        QStringLiteral("neg = -5: z = neg - -2: z"),
        QStringLiteral("e = 1e300 * 10: e"),
        QStringLiteral("s = \"line\r\nbreak <PAREN>\": s + FirstUp(\"x\")"),
        // Minus signs as deep as a script may nest them, written back no deeper.
        QStringLiteral("x = D7: ") + QString(201, u'-') + QStringLiteral("x"),
        QStringLiteral("x = 7: y = ") + QString(399, u'-') + QStringLiteral("x: y"),
        QStringLiteral("x = -(-(-2) - -3): x"),
        // Numbers carried as literals keep every digit they have.
        QStringLiteral("x = 0.1 + 0.2: x * 10"),
        QStringLiteral("x = 1 / 3: y = x * 3: (y == 1) + \"|\" + (x * 3 - 1)"),
        QStringLiteral("x = 12345678901234567890: x - 12345678901234567000"),
    };
    for (const QString& target_ :
         {QString(), QStringLiteral("Grumble"), runbench::kSampleCharacterName}) {
        // Set before either run, so the straight and the stepped evaluation see the same target.
        target = target_;
        for (const QString& script : scripts) {
            const QString straight = host.Eval(script);
            const QStringList steps = Steps(script);
            ASSERT_FALSE(steps.isEmpty());
            EXPECT_EQ(host.Eval(steps.last()), straight) << script.toStdString();
            // Every intermediate form answers the same as well.
            for (const QString& step : steps)
                EXPECT_EQ(host.Eval(step), straight) << step.toStdString();
        }
    }
}

// A variable that exists, empty, without being static, keeps that state from
// step to step: a later "Static x" then finds it as the straight run does.
TEST_F(Evaluate, SteppingKeepsEmptyVariablesApartFromStaticOnes) {
    // Static on an ordinary variable empties it, while on one that is static already it keeps the
    // value. The first case therefore loses its 5, and the second keeps it. In the third, y
    // becomes 1 while x is empty, and 1 + 2 gives 3.
    const struct {
        const char* script;
        const char* answer;
    } cases[] = {
        {"x = Nothing: x = 5: Static x: x", ""},
        {"Static x: x = 5: y = Nothing: Static x: x", "5"},
        {"x = Nothing: y = x + 1: Static x: x = 2: Static x: y + x", "3"},
        {"x = Nothing: Static x: x = 4: Static x: x", "4"},
    };
    for (const auto& c : cases) {
        const QString script = QString::fromUtf8(c.script);
        EXPECT_EQ(host.Eval(script), QString::fromUtf8(c.answer)) << c.script;
        const QStringList steps = Steps(script);
        ASSERT_FALSE(steps.isEmpty());
        for (const QString& step : steps)
            EXPECT_EQ(host.Eval(step), QString::fromUtf8(c.answer))
                << c.script << " stepped to " << step.toStdString();
    }
    // The empty variable is written as an if that chooses nothing, so the next step creates x
    // again, empty and not static.
    EXPECT_EQ(Steps(QStringLiteral("x = Nothing: x = 5: Static x: x")).first(),
              QStringLiteral("x = if(False, ): x = 5: Static x: x"));
}

TEST_F(Evaluate, SampleScriptStepsOneStatementAtATime) {
    const QStringList steps = Steps(runbench::kSampleScript);
    ASSERT_EQ(steps.size(), 6);
    // After one step nAC is already a number while the expression for sDesc still stands
    // unevaluated.
    EXPECT_TRUE(steps[0].startsWith(QStringLiteral("nAC = 5: sDesc = \"[\" + CurrentChar.Name")));
    EXPECT_TRUE(steps.last().endsWith(QStringLiteral("saves get a +1)\"")));
}

TEST_F(Evaluate, ModeMinusOneHasAStepBudget) {
    // The condition is always True, so nothing but the budget ends this loop. Eval hands the error
    // back as text, with its number after a #.
    const QString answer = host.Eval(QStringLiteral("n = 0: for(, True, , n = n + 1)"));
    EXPECT_TRUE(answer.startsWith(QStringLiteral("#1003 The script ran more than 100000 steps")))
        << answer.toStdString();
    bool done = false;
    QString result;
    // The endless loop is a single statement, so even one step in mode 1 must give up with an
    // error instead of never returning. The call below is refused for its mode, 2.
    EXPECT_THROW(in.Evaluate(QStringLiteral("for(, 1, , )"), 1, done, result), TeskScriptError);
    EXPECT_THROW(in.Evaluate(QStringLiteral("1"), 2, done, result), TeskScriptError);
}

TEST_F(Evaluate, RequestsCarryAnEvaluationId) {
    QStringList ids;
    host.onData = [&](const QString&, QString&, const QString& id) { ids << id; };
    host.Eval(QStringLiteral("a = X: b = Y"));
    host.Eval(QStringLiteral("Z"));
    // X and Y are asked for by one evaluation and share an id; Z belongs to the next one and gets
    // another.
    ASSERT_EQ(ids.size(), 3);
    EXPECT_EQ(ids[0], ids[1]);
    EXPECT_NE(ids[1], ids[2]);
}

TEST(SelfTest, PassesAndFailsWhenACaseIsBroken) {
    TeskInterpreter in;
    QString message = QStringLiteral("stale");
    // The result is true when a case failed, so false means all passed. The stale text shows that
    // success clears the message.
    EXPECT_FALSE(in.SelfTest(message)) << message.toStdString();
    EXPECT_TRUE(message.isEmpty());

    std::vector<tesk::RegressionCase> cases = tesk::RegressionCases();
    cases.push_back({QStringLiteral("2 + 2"), QStringLiteral("5")});
    EXPECT_TRUE(TeskInterpreter::SelfTestWith(cases, message));
    EXPECT_EQ(message, QStringLiteral("Script \"2 + 2\": answered \"4\" instead of \"5\""));

    // The third field is the error a case expects. The broken case is replaced each time, not
    // added to, so the message can be about this one alone: first an answer where an error was
    // due, then an error in place of an answer.
    cases.back() = {QStringLiteral("2 + 2"), {}, tesk::kErrDivisionByZero};
    EXPECT_TRUE(TeskInterpreter::SelfTestWith(cases, message));
    EXPECT_TRUE(message.contains(QStringLiteral("instead of error 11")));

    cases.back() = {QStringLiteral("1 / 0"), QStringLiteral("1")};
    EXPECT_TRUE(TeskInterpreter::SelfTestWith(cases, message));
    EXPECT_TRUE(message.contains(QStringLiteral("failed with error 11")));
}

TEST(SelfTest, RaisesNoEvents) {
    TeskInterpreter in;
    int events = 0;
    // Both kinds of request are counted on the very object that runs the self test, so a handler
    // already connected must not notice the run.
    QObject::connect(&in, &TeskInterpreter::RequestingData,
                     [&](const QString&, QString&, const QString&) { ++events; });
    QObject::connect(
        &in, &TeskInterpreter::RequestingFunction,
        [&](const QString&, const QStringList&, int, QString&, const QString&) { ++events; });
    QString message;
    EXPECT_FALSE(in.SelfTest(message));
    EXPECT_EQ(events, 0);
}

} // namespace
