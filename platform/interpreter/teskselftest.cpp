// The interpreter's built-in regression table and the self test that runs it.
#include "platform/interpreter/teskinterpreter.h"

namespace tesk {

namespace {

// Fixed answers for the table: a character "Arlen" and a few functions.
class SelfTestHost : public MachineHost {
public:
    // Each host parses its own copy of the two module functions. Fact calls itself, so Fact(5) = 5
    // * 4 * 3 * 2 * 1 = 120 also tests nested calls.
    SelfTestHost() {
        TeskCodeModule module;
        module.AddCode(QStringLiteral("Function Double(n)\r\n  n + n\r\nEnd Function\r\n"
                                      "Function Fact(n)\r\n  if(n <= 1, 1, n * Fact(n - 1))\r\n"
                                      "End Function"));
        m_functions = module.Parse().functions;
    }

    // Names are matched in upper case, and an unknown name gets back what was passed. Answers are
    // in the form Value::FromAnswer reads: bare digits are a number, and only the outer quotes of
    // a text are taken off. In "h = Hero: h.HP + 1", Hero answers Arlen, h.HP then asks for
    // ARLEN.HP, and 15 + 1 gives 16.
    QString RequestData(const QString& name, const QString& passed) override {
        static const QHash<QString, QString> answers = {
            {QStringLiteral("HERO"), QStringLiteral("Arlen")},
            {QStringLiteral("HERO.LEVEL"), QStringLiteral("7")},
            {QStringLiteral("HERO.NAME"), QStringLiteral("\"Arlen\"")},
            {QStringLiteral("ARLEN.HP"), QStringLiteral("15")},
            {QStringLiteral("HERO.ACTIVE"), QStringLiteral("True")},
            {QStringLiteral("[TARGET]"), QStringLiteral("\"Bob \"the\" Bold\"")},
        };
        return answers.value(name.toUpper(), passed);
    }

    QString RequestFunction(const QString& name, const QStringList& params,
                            const QString& passed) override {
        const QString upper = name.toUpper();
        // The quotes make the joined parameters one text: Echo(1, "two", True) answers 1,two,True.
        if (upper == u"ECHO")
            return u'"' + params.join(u',') + u'"';
        if (upper == u"TWICE")
            return FormatNumber(params.value(0).toDouble() * 2);
        if (upper == u"ARLEN.GREET")
            return QStringLiteral("\"Hail, ") + params.value(0) + u'"';
        // An empty answer counts as answered here, unlike the passed text returned below, with
        // which the NoSuchFunction case must end in kErrUnknownFunction. This prefix is matched
        // with its letter case.
        if (name.startsWith(u"Event_"))
            return {};
        return passed;
    }

    std::shared_ptr<const Function> FindFunction(const QString& name) override {
        return FindFunctionIn(m_functions, name);
    }

    std::uint64_t FunctionGeneration() override { return m_generation; }

    std::shared_ptr<StaticStore> StaticsFor(const QString& key, int vars) override {
        return StoreFor(m_statics, key, vars);
    }

    // Nothing stops a run from outside, so the endless "for(, True, , )" has to end through the
    // step limit.
    bool Abandoned() override { return false; }

private:
    std::vector<std::shared_ptr<const Function>> m_functions;
    // Taken once, because m_functions does not change after the constructor. A CallSite trusts its
    // kept function pointer while the generation matches, so a change to the functions would need
    // a new number.
    std::uint64_t m_generation = NewFunctionGeneration();
    // Static variables live as long as the host, so a new host starts without those of an earlier
    // case.
    StaticStores m_statics;
};

} // namespace

// Each row is a script, the expected answer and, when it must fail, the error number. Rows without
// a number are the ones that must answer. An expected QString() matches an empty answer, as Qt
// compares null and empty texts as equal.
const std::vector<RegressionCase>& RegressionCases() {
    // Some rows depend on order: "a" + 1 + 2 joins from the left to a12, while 1 + 2 + "a" adds
    // first and gives 3a. The last row doubles a text of one character 40 times, which would reach
    // 2^40 characters, so the length limit must stop it.
    static const std::vector<RegressionCase> cases = {
        // precedence and arithmetic
        {QStringLiteral("1 + 2 * 3"), QStringLiteral("7")},
        {QStringLiteral("(1 + 2) * 3"), QStringLiteral("9")},
        {QStringLiteral("10 - 4 - 3"), QStringLiteral("3")},
        {QStringLiteral("-2 * 3 + 10 / 4"), QStringLiteral("-3.5")},
        {QStringLiteral("FLOOR(7 / 4) + 4"), QStringLiteral("5")},
        {QStringLiteral("floor(-0.5)"), QStringLiteral("-1")},
        // coercions
        {QStringLiteral("\"a\" + 1 + 2"), QStringLiteral("a12")},
        {QStringLiteral("1 + 2 + \"a\""), QStringLiteral("3a")},
        {QStringLiteral("\"5\" * 2"), QStringLiteral("10")},
        {QStringLiteral("x = \"5\": x == 5"), QStringLiteral("True")},
        {QStringLiteral("\"abc\" < \"abd\""), QStringLiteral("True")},
        {QStringLiteral("3 <> 3"), QStringLiteral("False")},
        {QStringLiteral("Static n: n = n + 1: n + 1"), QStringLiteral("2")},
        {QStringLiteral("x = Nothing: x = 5: Static x: x"), QString()},
        {QStringLiteral("if(\"\", 1, 2)"), QStringLiteral("2")},
        // texts, marks, comments and separators
        {QStringLiteral("s = \"He said \"\"hi\"\"\": s"), QStringLiteral("He said \"hi\"")},
        {QStringLiteral("<PAREN>a<PAREN> + <PAREN>b:(<PAREN>"), QStringLiteral("ab:(")},
        {QStringLiteral("x = 1<CRLF>y = 2<CRLF>x + y"), QStringLiteral("3")},
        {QStringLiteral("\"<PAREN>\" + \"<CRLF>\""), QStringLiteral("<PAREN><CRLF>")},
        {QStringLiteral("x = 1 ' x = 2\r\nx"), QStringLiteral("1")},
        {QStringLiteral("a = 1; b = 2: a + b;"), QStringLiteral("3")},
        {QStringLiteral("t = \"one\r\ntwo\": t"), QStringLiteral("one\r\ntwo")},
        // if, for
        {QStringLiteral("if(1 < 2, \"yes\", \"no\")"), QStringLiteral("yes")},
        {QStringLiteral("if(1 > 2, \"yes\",)"), QString()},
        {QStringLiteral("s = \"\": if(s == \"\", s = \"a\":, s = \"b\"): s"), QStringLiteral("a")},
        {QStringLiteral("t = 0: for(i = 1, i <= 4, i = i + 1,\r\n  t = t + i;\r\n): t"),
         QStringLiteral("10")},
        {QStringLiteral("for(i = 1, i <= 3, i = i + 1, i * 10)"), QStringLiteral("30")},
        // data names and functions answered by the host
        {QStringLiteral("Hero.Level * 2"), QStringLiteral("14")},
        {QStringLiteral("Hero.Name + \"!\""), QStringLiteral("Arlen!")},
        {QStringLiteral("h = Hero: h.HP + 1"), QStringLiteral("16")},
        {QStringLiteral("Hero.Active == True"), QStringLiteral("True")},
        {QStringLiteral("[TARGET] + \"'s\""), QStringLiteral("Bob \"the\" Bold's")},
        {QStringLiteral("Unknown.Thing"), QString()},
        {QStringLiteral("Echo(1, \"two\", True)"), QStringLiteral("1,two,True")},
        {QStringLiteral("Twice(4) + 1"), QStringLiteral("9")},
        {QStringLiteral("h = Hero: h.Greet(\"friend\")"), QStringLiteral("Hail, friend")},
        {QStringLiteral("Double(21)"), QStringLiteral("42")},
        {QStringLiteral("Fact(5)"), QStringLiteral("120")},
        {QStringLiteral("Event_Nothing12(\"x\")"), QString()},
        {QStringLiteral("Event_Nothing-7(\"x\")"), QString()},
        {QStringLiteral("1") + QStringLiteral(" + 1").repeated(999), QStringLiteral("1000")},
        // errors
        {QStringLiteral("NoSuchFunction(1)"), {}, kErrUnknownFunction},
        {QStringLiteral("1 / 0"), {}, kErrDivisionByZero},
        {QStringLiteral("\"a\" * 2"), {}, kErrTypeMismatch},
        {QStringLiteral("x = (1 + 2"), {}, kErrSyntax},
        {QStringLiteral("if(x = 1, 2)"), {}, kErrSyntax},
        {QStringLiteral("for(, True, , )"), {}, kErrStepLimit},
        {QStringLiteral("s = \"x\": for(i = 0, i < 40, i = i + 1, s = s + s)"),
         {},
         kErrOutOfStringSpace},
    };
    return cases;
}

} // namespace tesk

namespace {

QString Describe(const tesk::RegressionCase& c) {
    return QStringLiteral("Script %1: ").arg(tesk::QuoteText(c.script));
}

} // namespace

// True means failure here, with the reason in sMessage; false means that the whole table passed.
bool TeskInterpreter::SelfTest(QString& sMessage) {
    return SelfTestWith(tesk::RegressionCases(), sMessage);
}

// Runs each case straight through and then, if it has to answer, once more step by step. Stops at
// the first case that fails, so sMessage describes just that one. Exceptions other than
// TeskScriptError pass through to the caller.
bool TeskInterpreter::SelfTestWith(const std::vector<tesk::RegressionCase>& cases,
                                   QString& sMessage) {
    for (const tesk::RegressionCase& c : cases) {
        // A host for each case keeps static variables from leaking into the next one.
        tesk::SelfTestHost host;
        bool done = false;
        QString answer;
        try {
            // The count -1 runs the script to its end; the stepped check below passes 1 to do a
            // single step.
            EvaluateWith(host, c.script, -1, done, answer);
        } catch (const TeskScriptError& e) {
            // The expected error passes the case, which then skips the stepped check. For a case
            // that must answer, c.error is 0 and the error is reported.
            if (e.Number() == c.error)
                continue;
            sMessage =
                Describe(c) +
                QStringLiteral("failed with error %1 (%2)").arg(e.Number()).arg(e.Description());
            return true;
        }
        // The script answered although an error was expected.
        if (c.error != 0) {
            sMessage = Describe(c) + QStringLiteral("answered %1 instead of error %2")
                                         .arg(tesk::QuoteText(answer))
                                         .arg(c.error);
            return true;
        }
        if (answer != c.expected) {
            // Both texts go into one arg call, so a "%2" inside the answer is not taken for a
            // placeholder.
            sMessage = Describe(c) + QStringLiteral("answered %1 instead of %2")
                                         .arg(tesk::QuoteText(answer), tesk::QuoteText(c.expected));
            return true;
        }
        // The stepped form must give the same answer as the straight run.
        tesk::SelfTestHost stepHost;
        QString stepped = c.script;
        // The straight run may have left this true, and the loop below would then not take a
        // single step.
        done = false;
        try {
            // Each round runs one step and gets back the rest of the script as text, which is the
            // next round's script. The same host serves all rounds, so its static variables last
            // from step to step. At most 1000 steps are taken.
            for (int step = 0; step < 1000 && !done; ++step) {
                QString next;
                EvaluateWith(stepHost, stepped, 1, done, next);
                stepped = next;
            }
            // Running what the steps left gives the final answer, whether they finished the script
            // or the loop reached its limit.
            EvaluateWith(stepHost, stepped, -1, done, answer);
        } catch (const TeskScriptError& e) {
            // Only cases that already answered correctly get here, so an error of any number is a
            // failure.
            sMessage = Describe(c) + QStringLiteral("failed when stepped: %1").arg(e.Description());
            return true;
        }
        if (answer != c.expected) {
            // The message includes the last stepped text, which shows where the two ways parted.
            sMessage = Describe(c) + QStringLiteral("stepped to %1, answering %2 instead of %3")
                                         .arg(tesk::QuoteText(stepped), tesk::QuoteText(answer),
                                              tesk::QuoteText(c.expected));
            return true;
        }
    }
    // Clears any text the caller's string held before, so that success leaves no message.
    sMessage.clear();
    return false;
}
