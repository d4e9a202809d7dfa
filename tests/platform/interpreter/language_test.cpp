// The language: precedence, coercions, texts and quoting, comments, separators,
// if/for/Static, data names and functions answered by the host.
#include "scripthost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// A script with the text its evaluation should give. An expected error is written as the host
// reports it, "#" then its number and message. One table further down reuses the second field for
// the call that the host is handed.
struct Case {
    const char* script;
    const char* expected;
};

// The checks are EXPECT ones, so a failing row is reported with its script and the rows after it
// still run. All rows share one host and one interpreter, so requests and calls recorded by one
// row are still there for the next.
void ExpectAnswers(ScriptHost& host, std::initializer_list<Case> cases) {
    for (const Case& c : cases)
        EXPECT_EQ(host.Eval(QString::fromUtf8(c.script)), QString::fromUtf8(c.expected))
            << c.script;
}

class Language : public ::testing::Test {
protected:
    TeskInterpreter in;
    // Declared after the interpreter because it is built on it. Members are destroyed in reverse
    // order, so the host goes before the interpreter it refers to.
    ScriptHost host{in};
};

// Several rows can only hold with one grouping. 10 - 4 - 3 is 3 from the left but would be 9 from
// the right, and 12 / 2 / 3 would be 18. Comparisons bind looser than sums, so 1 + 2 == 3 compares
// 3 with 3. Floor goes to the lower number, not towards zero, so -1.5 gives -2.
TEST_F(Language, PrecedenceAndArithmetic) {
    ExpectAnswers(host, {
                            {"1 + 2 * 3", "7"},
                            {"(1 + 2) * 3", "9"},
                            {"10 - 4 - 3", "3"},
                            {"12 / 2 / 3", "2"},
                            {"-2 * -3", "6"},
                            {"- (2 + 3) * 2", "-10"},
                            {"1 + 2 == 3", "True"},
                            {"2 * 3 > 5 + 0", "True"},
                            {"7 / 2", "3.5"},
                            {"1 / 3 * 3", "1"},
                            {"FLOOR( 7 / 4 ) + 4", "5"},
                            {"Floor(-1.5)", "-2"},
                            {"0.1 + 0.2", "0.3"},
                            {"2.5e3 + 1", "2501"},
                        });
}

// A number becomes text by one rule wherever it does (an answer, a join, a host's
// argument, a data name, a Run's result): at most 15 significant digits, rounded,
// in decimal, without needless zeros or point.
TEST_F(Language, NumbersBecomeTextByOneRule) {
    // The text is a std::string because the last row is put together at run time, a 1 with 308
    // zeros. In 12345678901234567890 the sixteenth digit is a 6, so the fifteenth rounds up from 5
    // to 6 and zeros fill the remaining places. In 999999999999999.9 the rounding carries through
    // all the digits and gives 1000000000000000.
    const struct {
        const char* number;
        std::string text;
    } cases[] = {
        {"1e15", "1000000000000000"},
        {"1e15 + 0.5", "1000000000000000"},
        {"12345678901234567890", "12345678901234600000"},
        {"1 / 10000", "0.0001"},
        {"0.00012", "0.00012"},
        {"1e-20", "0.00000000000000000001"},
        {"0.1 + 0.2", "0.3"},
        {"1 / 3", "0.333333333333333"},
        {"-2 / 3", "-0.666666666666667"},
        {"123456.7890123456", "123456.789012346"},
        {"999999999999999.9", "1000000000000000"},
        {"-2e20", "-200000000000000000000"},
        {"7 / 2", "3.5"},
        {"2.5e3 + 1", "2501"},
        {"-0", "0"},
        {"1e300 * 1e8", "1" + std::string(308, '0')},
    };
    // The argument goes back quoted, so the interpreter reads it as a text. Unquoted it would be
    // read as a number and written out again, and the check would no longer show what the host was
    // handed.
    host.functions.insert(QStringLiteral("ECHO"), [](const QStringList& p) {
        return TeskInterpreter::QuoteText(p.value(0));
    });
    for (const auto& c : cases) {
        const QString number = QString::fromUtf8(c.number);
        const QString text = QString::fromStdString(c.text);
        EXPECT_EQ(host.Eval(number), text) << "the answer of " << c.number;
        // The brackets make the number's expression finish before the join. Without them 0.1 + 0.2
        // would be joined operand by operand, from the left, as <0.10.2>.
        EXPECT_EQ(host.Eval(QStringLiteral("\"<\" + (%1) + \">\"").arg(number)), u'<' + text + u'>')
            << "a join of " << c.number;
        EXPECT_EQ(host.Eval(QStringLiteral("s = \"\": s = s + (%1): s").arg(number)), text)
            << "a text grown by " << c.number;
        EXPECT_EQ(host.Eval(QStringLiteral("ECHO(%1)").arg(number)), text)
            << "the argument " << c.number;
        // Cleared so that the list holds just the request made by this script. The variable v is
        // replaced by its value in the name, so v = 7 / 2 asks for 3.5.Size, and v itself is not
        // asked for.
        host.dataAsked.clear();
        host.Eval(QStringLiteral("v = %1: v.Size").arg(number));
        EXPECT_EQ(host.dataAsked, QStringList{text + QStringLiteral(".Size")})
            << "the data name of " << c.number;
        // This goes through an instance and its finishing event instead of Eval. An entry reads
        // "id=result", so the part after the first "=" is the result, and the list is emptied
        // first so that its single entry belongs to this number.
        host.finished.clear();
        in.StartInstance(number);
        host.RunAll();
        ASSERT_EQ(host.finished.size(), 1);
        EXPECT_EQ(host.finished.first().section(u'=', 1), text) << "a Run's result " << c.number;
    }
}

// A text appended to where it stands (its own, with room after it) leaves every
// other holder of its characters alone: a variable it was copied to, a loop's
// value, a host's answer, and itself appended to itself.
TEST_F(Language, TextsGrownInPlaceLeaveTheirOtherHoldersAlone) {
    host.data.insert(QStringLiteral("NAME"), QStringLiteral("Bob"));
    // As long as the text that the second script builds in its 40 rounds, so t must still be these
    // 40 characters after s has been doubled to 80.
    const QString x40(40, u'x');
    // Each script takes a second hold on a text, grows the first, then shows both. In the third, x
    // gets the loop's value, which is the text s got in the last round, ababab; adding "!" to s
    // must not reach x. The last script doubles "a" 12 times to 4096 characters and answers with
    // two comparisons, which keeps the expected text short.
    const struct {
        QString script;
        QString expected;
    } cases[] = {
        {QStringLiteral("s = \"ab\": t = s: s = s + \"c\": t + \"|\" + s"),
         QStringLiteral("ab|abc")},
        {QStringLiteral("s = \"\": for(i = 1, i <= 40, i = i + 1, s = s + \"x\"): t = s: "
                        "s = s + s: t + \"|\" + s"),
         x40 + u'|' + x40 + x40},
        {QStringLiteral("s = \"\": x = for(i = 1, i <= 3, i = i + 1, s = s + \"ab\"): "
                        "s = s + \"!\": x + \"|\" + s"),
         QStringLiteral("ababab|ababab!")},
        {QStringLiteral("s = \"ab\": u = for(i = 1, i <= 3, i = i + 1, s = s + i): "
                        "s = s + \"z\": u + \"|\" + s"),
         QStringLiteral("ab123|ab123z")},
        {QStringLiteral("a = Name: b = a: a = a + \"!\": b + a"), QStringLiteral("BobBob!")},
        {QStringLiteral("s = \"\": for(i = -3, i <= 3, i = i + 1, s = s + i): s"),
         QStringLiteral("-3-2-10123")},
        {QStringLiteral(
             "s = \"x\": s = s + 0.5 + -0 + 1e15 + 123456789012345 + -2e20 + (1 / 3): s"),
         QStringLiteral("x0.501000000000000000123456789012345-200000000000000000000"
                        "0.333333333333333")},
        {QStringLiteral("s = \"ab\": t = s: s = s + 7: t + \"|\" + s"), QStringLiteral("ab|ab7")},
        {QStringLiteral("s = \"a\": for(i = 1, i <= 12, i = i + 1, s = s + s): t = s: "
                        "s = s + \"b\": (t + \"b\" == s) + \"|\" + (t == s)"),
         QStringLiteral("True|False")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(host.Eval(c.script), c.expected) << c.script.toStdString();
}

// A + joins as soon as one side is a text or True/False, while - and * read a text as a number:
// "5" + 1 is 51 but "5" - 1 is 4. It works from the left, so 1 + 2 + "a" adds first and gives 3a.
// An unset variable counts as 0 beside a number and as nothing beside a text. Two texts compare by
// their characters, so "10" > "9" is False although 10 > 9 is True.
TEST_F(Language, Coercions) {
    ExpectAnswers(host, {
                            {"\"Dusty\" + 1", "Dusty1"},
                            {"1 + 2 + \"a\"", "3a"},
                            {"\"a\" + 1 + 2", "a12"},
                            {"\"5\" + 1", "51"},
                            {"\"5\" - 1", "4"},
                            {"\" 6 \" * 2", "12"},
                            {"Static n: n + 1", "1"},
                            {"Static n: n + \"x\"", "x"},
                            {"\"5\" == 5", "True"},
                            {"\"05\" == \"5\"", "False"},
                            {"\"abc\" == \"ABC\"", "False"},
                            {"\"abc\" == \"abd\"", "False"},
                            {"\"abc\" != \"abd\"", "True"},
                            {"\"abc\" <> \"ab\"", "True"},
                            {"\"ab\" == \"abc\"", "False"},
                            {"\"\" == \"\"", "True"},
                            {"\"\" != \"\"", "False"},
                            {"s = \"ab\" + \"c\": s == \"abc\"", "True"},
                            {"s = \"abc\": t = s: s != t", "False"},
                            {"s = \"ab\" + \"c\": if(s == \"abc\", 1, 2)", "1"},
                            {"for(s = \"abd\", s != \"abc\", s = \"abc\", )", ""},
                            {"\"abc\" < \"abd\"", "True"},
                            {"10 > 9", "True"},
                            {"\"10\" > \"9\"", "False"},
                            {"True + 1", "True1"},
                            {"True == True", "True"},
                            {"if(\"true\", 1, 2)", "1"},
                            {"if(0, 1, 2)", "2"},
                            {"if(\"\", 1, 2)", "2"},
                        });
    // Eval hands an error back as text that starts with "#" and the number, so these checks look
    // at the beginning. A product beyond the range of numbers is error 6 and not an infinite
    // value.
    const QString mismatch = host.Eval(QStringLiteral("\"abc\" * 2"));
    EXPECT_TRUE(mismatch.startsWith(QStringLiteral("#13 Type mismatch"))) << mismatch.toStdString();
    EXPECT_TRUE(host.Eval(QStringLiteral("if(\"maybe\", 1, 2)")).startsWith(u"#13"));
    EXPECT_TRUE(host.Eval(QStringLiteral("1 / 0")).startsWith(u"#11"));
    EXPECT_TRUE(host.Eval(QStringLiteral("1e300 * 1e300")).startsWith(u"#6"));
}

// An apostrophe comments out the rest of its line, separators included, so x = 2 and x = 3 in the
// fourth row do not run. Outside plain quotes <CRLF> is a line break, which also ends a comment,
// and <PAREN> is a quotation mark, two of them in a text giving one. Between plain quotes both
// marks stay as typed.
TEST_F(Language, TextsMarksCommentsAndSeparators) {
    ExpectAnswers(host, {
                            {"\"He said \"\"hi\"\"\"", "He said \"hi\""},
                            {"\"a: (b), 'c'\"", "a: (b), 'c'"},
                            {"\"two\r\nlines\"", "two\r\nlines"},
                            {"x = 1 ' x = 2: x = 3\r\nx", "1"},
                            {"'only a comment", ""},
                            {"a = 1: b = 2; c = 3\nd = 4\r\na + b + c + d", "10"},
                            {"x = 1:: ;\r\n\r\n; x", "1"},
                            {"x = 1<CRLF>x + 1", "2"},
                            {"<PAREN>say <PAREN><PAREN>hi<PAREN><PAREN><PAREN>", "say \"hi\""},
                            {"<PAREN>a<CRLF>b<PAREN>", "a\r\nb"},
                            {"'note<CRLF>5", "5"},
                            {"\"<PAREN>:<CRLF>\"", "<PAREN>:<CRLF>"},
                        });
    EXPECT_TRUE(host.Eval(QStringLiteral("x = \"open")).startsWith(u"#1001"));
    // A line break ends the statement here, so the 2 below does not complete the sum. The other
    // three scripts leave a quote or a bracket open, or use a character the language does not
    // have.
    EXPECT_TRUE(host.Eval(QStringLiteral("x = 1 +\r\n2")).startsWith(u"#1001"));
    EXPECT_TRUE(host.Eval(QStringLiteral("x = [open")).startsWith(u"#1001"));
    EXPECT_TRUE(host.Eval(QStringLiteral("x = 1 $")).startsWith(u"#1001"));
}

TEST_F(Language, DeepNestingIsASyntaxErrorNotACrash) {
    const int n = 100000;
    // One script for each way to nest: brackets, signs, if branches, call arguments and the right
    // side of a sum. All must stop at the nesting limit with the same message, whichever construct
    // leads there.
    const QString cases[] = {
        QString(n, u'(') + u'1' + QString(n, u')'),
        QString(n, u'-') + u'1',
        QStringLiteral("if(1, ").repeated(n) + u'1' + QString(n, u')'),
        QStringLiteral("f(").repeated(n) + QString(n, u')'),
        QStringLiteral("1 + (").repeated(n) + u'1' + QString(n, u')'),
    };
    for (const QString& script : cases) {
        const QString answer = host.Eval(script);
        EXPECT_EQ(answer, QStringLiteral("#1001 Syntax error in line 1: the expression is nested "
                                         "too deeply"));
    }
    // Flat chains are one level, however long.
    EXPECT_EQ(host.Eval(QStringLiteral("1") + QStringLiteral(" + 1").repeated(n)),
              QString::number(n + 1));
    // The products and quotients leave 2, and the first == 2 gives True. From then on a truth
    // value is compared with 2, which is False and stays False to the end of the chain.
    EXPECT_EQ(host.Eval(QStringLiteral("2") + QStringLiteral(" * 1 / 1").repeated(1000) +
                        QStringLiteral(" == 2").repeated(1000)),
              QStringLiteral("False"));
    // A thousand members on a name that is no variable make a single data name. The host's table
    // is keyed in upper case, while its record of requests keeps the spelling of the script, so
    // the two checks below use different forms.
    const QString members = QStringLiteral(".b").repeated(1000);
    host.data.insert(QStringLiteral("A") + members.toUpper(), QStringLiteral("\"deep\""));
    EXPECT_EQ(host.Eval(QStringLiteral("A") + members), QStringLiteral("deep"));
    EXPECT_EQ(host.dataAsked.last(), QStringLiteral("A") + members);
    // Here x is a variable, so its members are taken from its value. Nothing answers 1.b, which
    // leaves an empty value, and the next .b then has no object to belong to.
    EXPECT_EQ(host.Eval(QStringLiteral("x = 1: x") + members),
              QStringLiteral("#424 Object required for .b"));
    // Nesting well within the limit still works.
    EXPECT_EQ(host.Eval(QString(100, u'(') + u'1' + QString(100, u')') +
                        QStringLiteral(" + 1").repeated(300)),
              QStringLiteral("301"));
}

TEST_F(Language, QuotedTextStaysOneLiteral) {
    // Holds what could end or split a literal: quotes single and doubled, brackets, the
    // separators, an apostrophe, a real line break and both marks. Evaluating the quoted form must
    // give back exactly this text.
    const QString nasty =
        QStringLiteral("Bob \"the\" (Bold): ; , '\r\nline <PAREN> <CRLF> \"\" [x]");
    EXPECT_EQ(host.Eval(TeskInterpreter::QuoteText(nasty)), nasty);

    // An event call built from a typed name reaches the function as one argument.
    TeskCodeModule module;
    // The first piece of code is the header with the function's name and parameter, without the
    // word Function, and the second is the body.
    module.AddCode(QStringLiteral("Event_ReceivedIM12(sCharFrom)"));
    module.AddCode(QStringLiteral("\"From \" + sCharFrom"));
    ASSERT_TRUE(in.AddModule(module));
    EXPECT_EQ(
        host.Eval(QStringLiteral("Event_ReceivedIM12(") + TeskInterpreter::QuoteText(nasty) + u')'),
        QStringLiteral("From ") + nasty);
    // No recorded call means that the module's function answered and the host was not asked for
    // it.
    EXPECT_TRUE(host.calls.isEmpty());
}

// Both if and for have a value, that of the last statement they ran, or empty when none ran. So if
// can stand inside a sum, 10 + 1 giving 11, and the nested loops end with i = 2 and j = 1, which
// makes k 21. The start and the step of a for may be left empty, and its parts may run over
// several lines.
TEST_F(Language, IfForAndStatic) {
    ExpectAnswers(
        host,
        {
            {"if(1 < 2, \"yes\", \"no\")", "yes"},
            {"if(1 > 2, \"yes\", \"no\")", "no"},
            {"if(1 > 2, \"yes\")", ""},
            {"if(1 > 2, \"yes\",)", ""},
            {"s = \"\": if(s == \"\", s = \"a\":, s = \"b\"): s", "a"},
            {"if(1, a = 1: b = 2, ): a + b", "3"},
            {"x = if(2 > 1, 10, 20) + 1", "11"},
            {"t = 0: for(i = 1, i <= 4, i = i + 1,\r\n  t = t + i;\r\n): t", "10"},
            {"for(i = 1, i <= 3, i = i + 1, i * 10)", "30"},
            {"for(i = 1, i > 3, i = i + 1, i)", ""},
            {"n = 0: for(, n < 3, , n = n + 1)", "3"},
            {"for(i = 0, i < 3, i = i + 1, for(j = 0, j < 2, j = j + 1, k = i * 10 + j))", "21"},
            {"Static a, b: a = 1: b", ""},
        });
    // Within a condition = is no comparison, so this does not parse. A for needs its fourth part
    // even when the body is empty, which means a closing comma, and Static needs a name.
    EXPECT_TRUE(host.Eval(QStringLiteral("if(x = 1, 2)")).startsWith(u"#1001"));
    EXPECT_TRUE(host.Eval(QStringLiteral("for(i = 1, i < 2, i = i + 1)")).startsWith(u"#1001"));
    EXPECT_TRUE(host.Eval(QStringLiteral("Static 5")).startsWith(u"#1001"));
}

TEST_F(Language, StaticKeepsItsValueBetweenRunsOfTheSameScript) {
    const QString script = QStringLiteral("Static n;\r\nn = n + 1;\r\nn");
    const QString first = in.StartInstance(script);
    host.RunAll();
    // Started after the first run has finished, from the same text, so it finds n at 1 and answers
    // 2. The next script differs in its text and has an n of its own: 0 + 1, then + 100, gives
    // 101.
    const QString second = in.StartInstance(script);
    const QString other = in.StartInstance(QStringLiteral("Static n: n = n + 1: n + 100"));
    host.RunAll();
    EXPECT_EQ(host.results.value(first), QStringLiteral("1"));
    EXPECT_EQ(host.results.value(second), QStringLiteral("2"));
    EXPECT_EQ(host.results.value(other), QStringLiteral("101"));
    // An evaluation keeps nothing.
    EXPECT_EQ(host.Eval(script), QStringLiteral("1"));
    // Evaluated twice on purpose: the first shows that the 2 kept by the instances is not read,
    // the second that an evaluation leaves nothing behind for the next.
    EXPECT_EQ(host.Eval(script), QStringLiteral("1"));
}

TEST_F(Language, DataNamesAndMembers) {
    // Keys are in upper case and a bracketed name keeps its brackets. A quoted answer loses its
    // outer quotes and keeps the inner ones, which need no doubling. With c = CurrentChar the
    // variable holds Arlen, so c.HP asks for Arlen.HP and gets 15, and adding 1 gives 16.
    host.data = {{QStringLiteral("CURRENTCHAR"), QStringLiteral("Arlen")},
                 {QStringLiteral("CURRENTCHAR.LEVEL1"), QStringLiteral("7")},
                 {QStringLiteral("ARLEN.NAME"), QStringLiteral("\"Arlen\"")},
                 {QStringLiteral("ARLEN.HP"), QStringLiteral("15")},
                 {QStringLiteral("[SPELLTARGET]"), QStringLiteral("\"Bob \"Two\" Toes\"")},
                 {QStringLiteral("EQUIPEDITEM.ACTIVE"), QStringLiteral("False")},
                 {QStringLiteral("EQUIPEDITEM.WEAPON_TEXT"), QStringLiteral("Sword of 1+2")}};
    ExpectAnswers(host, {
                            {"CurrentChar.Level1 * 2", "14"},
                            {"c = CurrentChar: c.HP + 1", "16"},
                            {"c = CurrentChar: c.Name", "Arlen"},
                            {"[SPELLTARGET] + \"'s\"", "Bob \"Two\" Toes's"},
                            {"EquipedItem.Active == False", "True"},
                            {"EquipedItem.Weapon_Text", "Sword of 1+2"},
                            {"Nobody.Knows + 1", "1"},
                            {"unsetName", ""},
                        });
    // A host answer is never read as script.
    EXPECT_EQ(host.Eval(QStringLiteral("EquipedItem.Weapon_Text + 1")),
              QStringLiteral("Sword of 1+21"));
    EXPECT_TRUE(host.dataAsked.contains(QStringLiteral("CurrentChar.Level1")));
    EXPECT_TRUE(host.dataAsked.contains(QStringLiteral("Arlen.HP")));
    // The name c is assigned before it is read, so it is a variable and must not be asked of the
    // host.
    EXPECT_FALSE(host.dataAsked.contains(QStringLiteral("c")));
    // A member of an empty value is an error, not a request.
    EXPECT_TRUE(host.Eval(QStringLiteral("Static c: c.Name")).startsWith(u"#424"));
}

// One data name answered differently at each request of a loop: every answer is
// read for what it is, whatever the answer before it was, and one left unchanged
// (the name handed in) is empty.
TEST_F(Language, EachRequestReadsItsOwnAnswer) {
    // Each answer has 1 added to it, which shows how it was read. A quoted 7 is a text and gives
    // 71, a plain 7 or 007 is a number and gives 8, and 12a is a text and gives 12a1.
    // 1234567890123456 becomes ...457 and is then rounded to 15 digits, ending in 460. Level is
    // the very name that was asked for, so it counts as empty and gives 1.
    const QStringList answers = {
        QStringLiteral("\"7\""),
        QStringLiteral("7"),
        QStringLiteral("abc"),
        QString(),
        QStringLiteral("007"),
        QStringLiteral("-3"),
        QStringLiteral("1e3"),
        QStringLiteral("123456789012345"),
        QStringLiteral("1234567890123456"),
        QStringLiteral("True"),
        QStringLiteral("2.5"),
        QStringLiteral("Level"),
        QStringLiteral("12a"),
        QStringLiteral("\"\""),
        QStringLiteral("0"),
    };
    qsizetype asked = 0;
    host.onData = [&](const QString&, QString& value, const QString&) {
        value = answers.value(asked++);
    };
    const QString script = QStringLiteral("t = \"\": for(k = 1, k <= %1, k = k + 1, "
                                          "v = Level: t = t + \"|\" + (v + 1)): t")
                               .arg(answers.size());
    EXPECT_EQ(host.Eval(script), QStringLiteral("|71|8|abc1|1|8|-2|1001|123456789012346|"
                                                "1234567890123460|True1|3.5|1|12a1|1|1"));
    // The loop has as many rounds as there are answers, so an equal count shows one request a
    // round, with no answer reused from an earlier round.
    EXPECT_EQ(asked, answers.size());
}

// A host function is handed the call as written, name(arg1,arg2) with every
// argument as its plain text; an answer that leaves it so is no answer, one of
// the same length that differs is.
TEST_F(Language, AHostFunctionIsHandedTheCallAsWritten) {
    // Arguments are written by the rules for texts and numbers: -0 becomes 0, and 1e20 + 12 rounds
    // back to 1e20. Texts lose their quotes, so a comma inside one looks like a separator here.
    const Case cases[] = {
        // the script, and the call it hands the host
        {"Zero()", "Zero()"},
        {"One(7)", "One(7)"},
        {"Two(-1.5, \"a,b\")", "Two(-1.5,a,b)"},
        {"x = 12: Three(\"\", True, 1e20 + x)", "Three(,True,100000000000000000000)"},
        {"A.B.F(123456789012345, -0)", "A.B.F(123456789012345,0)"},
        {"Four(1, 2, 3, \"four\")", "Four(1,2,3,four)"},
    };
    for (const auto& c : cases) {
        QString handed;
        // Reads the call and leaves it unchanged, so the interpreter must report an unknown
        // function. The message carries just the part before the bracket, dotted names included.
        host.onFunction = [&](const QString&, const QStringList&, QString& value, const QString&) {
            handed = value;
        };
        EXPECT_EQ(host.Eval(QString::fromUtf8(c.script)),
                  QStringLiteral("#1002 Unknown function ") +
                      QString::fromUtf8(c.expected).section(u'(', 0, 0))
            << c.script;
        EXPECT_EQ(handed, QString::fromUtf8(c.expected)) << c.script;
        host.onFunction = [&](const QString&, const QStringList&, QString& value, const QString&) {
            std::reverse(value.begin(), value.end()); // as long, not the same
        };
        QString reversed = QString::fromUtf8(c.expected);
        std::reverse(reversed.begin(), reversed.end());
        EXPECT_EQ(host.Eval(QString::fromUtf8(c.script)), reversed) << c.script;
    }
}

TEST_F(Language, FunctionsAnsweredByTheHost) {
    // Keys are in upper case while scripts may spell the name otherwise. The dice are replaced by
    // a product so that the answer is fixed: 2 * 8 + 1 is 17.
    host.functions.insert(QStringLiteral("ROLLDICE"), [](const QStringList& p) {
        return QString::number(p.value(0).toInt() * p.value(1).toInt());
    });
    host.functions.insert(QStringLiteral("FIRSTUP"),
                          [](const QStringList& p) { return p.value(0).toUpper(); });
    host.functions.insert(QStringLiteral("GETCHAR"), [](const QStringList& p) {
        return p.value(0) == u"1" ? QStringLiteral("Arlen") : p.value(0);
    });
    // A member function is looked up under its object's value. GetChar(1) answers Arlen, so
    // .RollStat on it is asked for as Arlen.RollStat.
    host.functions.insert(QStringLiteral("ARLEN.ROLLSTAT"),
                          [](const QStringList& p) { return u'"' + p.join(u'/') + u'"'; });
    // An empty answer differs from the call that was handed in, so it counts as an answer and the
    // result is empty, not an unknown function.
    host.functions.insert(QStringLiteral("NOTHING"), [](const QStringList&) { return QString(); });
    ExpectAnswers(host, {
                            {"RollDice( 2,8 )+1", "17"},
                            {"FirstUp(\"abc\") + \"!\"", "ABC!"},
                            {"GetChar(1).RollStat(\"Str\", 1 + 1, True)", "Str/2/True"},
                            {"c = GetChar(1): c.RollStat(\"Dex\")", "Dex"},
                            {"Nothing()", ""},
                        });
    EXPECT_TRUE(host.calls.contains(QStringLiteral("RollDice(2|8)")));
    EXPECT_TRUE(host.calls.contains(QStringLiteral("Arlen.RollStat(Str|2|True)")));

    const QString unknown = host.Eval(QStringLiteral("x = 1: Bogus(x, \"y\")"));
    EXPECT_EQ(unknown, QStringLiteral("#1002 Unknown function Bogus"));
    EXPECT_TRUE(host.Eval(QStringLiteral("Static c: c.RollAttack()")).startsWith(u"#424"));
}

TEST_F(Language, ModuleFunctions) {
    TeskCodeModule module;
    // Fact and Greet have no End Function: the next Function line or the end of the code closes
    // them. A parameter that is not given is empty, so Greet("x") gives x&, whereas one argument
    // too many is error 1004. Recursion without enough room ends in error 28.
    module.AddCode(QStringLiteral("Function Twice(n)\r\n  n * 2\r\nEnd Function\r\n"
                                  "Function Fact(n)\r\n  if(n <= 1, 1, n * Fact(n - 1))\r\n"
                                  "Function Greet(a, b)\r\n  a + \"&\" + b"));
    ASSERT_TRUE(in.AddModule(module));
    ExpectAnswers(host, {
                            {"Twice(21)", "42"},
                            {"twice(Twice(2))", "8"},
                            {"Fact(6)", "720"},
                            {"Greet(\"x\")", "x&"},
                        });
    EXPECT_TRUE(host.Eval(QStringLiteral("Twice(1, 2)")).startsWith(u"#1004"));
    EXPECT_TRUE(host.Eval(QStringLiteral("Fact(100000)")).startsWith(u"#28"));
    EXPECT_NE(in.FindFunction(QStringLiteral("FACT")), nullptr);
    EXPECT_EQ(in.FindFunction(QStringLiteral("Missing")), nullptr);
    in.Reset();
    EXPECT_EQ(in.FindFunction(QStringLiteral("Fact")), nullptr);
}

TEST_F(Language, ModuleWithASyntaxErrorReportsItWhenCalled) {
    TeskCodeModule broken;
    broken.AddCode(QStringLiteral("Event_CombatBegins12()"));
    broken.AddCode(QStringLiteral("x = (1 +"));
    QString error;
    // AddModule returns false and gives the message, yet the function stays known by its name.
    // Calling it therefore raises the syntax error instead of asking the host.
    EXPECT_FALSE(in.AddModule(broken, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Syntax error"))) << error.toStdString();
    EXPECT_TRUE(
        host.Eval(QStringLiteral("Event_CombatBegins12()")).startsWith(u"#1001 Syntax error"));

    TeskCodeModule loose;
    // A statement with neither a header nor a Function line around it belongs to no function, so
    // the module is refused with a message of its own.
    loose.AddCode(QStringLiteral("x = 1"));
    EXPECT_FALSE(in.AddModule(loose, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("outside a function")));
}

// A function library (a module without header) that does not parse: each function
// it declares raises the syntax error, instead of passing for a host function.
TEST_F(Language, BrokenFunctionLibraryReportsItsSyntaxError) {
    TeskCodeModule library;
    // Just Harm is malformed, with a bracket opened on the fifth line and still waiting for an
    // operand when End Function comes on the sixth, which is the line reported. Harm's indented,
    // lower-case keyword and the minus in the third name must still be recognised when the names
    // are collected.
    library.AddCode(QStringLiteral("Function Heal(n)\r\n  n + 1\r\nEnd Function\r\n"
                                   "  function Harm(n, m)\r\n  x = (n -\r\nEnd Function\r\n"
                                   "Function Event_ReceivedIM-7(s)\r\n  s\r\nEnd Function"));
    QString error;
    EXPECT_FALSE(in.AddModule(library, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Syntax error in line 6"))) << error.toStdString();
    for (const char* call : {"Heal(1)", "harm(1, 2)", "Event_ReceivedIM-7(\"Bob\")"}) {
        // Heal and the event function are well formed, but they share the library's error. The
        // call is tried as an evaluation and then as an instance, whose error must carry the id of
        // the instance that made it.
        EXPECT_EQ(host.Eval(QString::fromUtf8(call)), QStringLiteral("#1001 ") + error) << call;
        const QString id = in.StartInstance(QString::fromUtf8(call));
        host.RunAll();
        EXPECT_EQ(host.errorIds.last(), id);
        EXPECT_TRUE(host.errors.last().contains(QStringLiteral("|1001|Syntax error in line 6")));
    }
    EXPECT_TRUE(host.calls.isEmpty());
    // A name the library does not declare keeps the usual error, so the syntax error is not spread
    // to unrelated calls.
    EXPECT_EQ(host.Eval(QStringLiteral("Other(1)")),
              QStringLiteral("#1002 Unknown function Other"));
}

// An empty text is false, as empty is; blanks and letter case around True/False
// and digits do not matter; any other text is no condition.
TEST_F(Language, TextsAsConditions) {
    host.data.insert(QStringLiteral("BLANK"), QStringLiteral("\"\""));
    // Blanks around a text are dropped before it is read, so one of blanks alone is false like an
    // empty one, and "-2.5" is true because it is not zero. In the loop s is "x" at the first
    // test, which raises the error before the body has run once.
    ExpectAnswers(host, {
                            {"if(\"\", 1, 2)", "2"},
                            {"if(Blank, 1, 2)", "2"},
                            {"if(\"  \", 1, 2)", "2"},
                            {"if(\" true \", 1, 2)", "1"},
                            {"if(\"FALSE\", 1, 2)", "2"},
                            {"if(\" 0 \", 1, 2)", "2"},
                            {"if(\"-2.5\", 1, 2)", "1"},
                            {"n = 0: for(s = \"x\", s, s = \"\", n = n + 1): n",
                             "#13 Type mismatch: \"x\" is not a condition"},
                            {"if(\"yes\", 1, 2)", "#13 Type mismatch: \"yes\" is not a condition"},
                        });
}

} // namespace
