// The bench's sample script, the four old macros, spell and event macros.
#include "runbench/sampleanswers.h"
#include "runbench/samplescript.h"
#include "scripthost.h"

#include <gtest/gtest.h>

namespace {

// Checks the bench's sample script against an expected text built here, once by direct evaluation
// and once as a stepped instance. SampleHost passes the interpreter's requests to the bench's own
// answer functions, so script and answers are tested together. The target chosen for a case
// reaches the script only through the data handler.
const QString kEnding = QStringLiteral(
    " tunic and utters a odd sound.  %1 skin grows coarse and \r\n"
    "takes on a bark like quality (AC is set to 5.  No Armor or Magic Benifits Apply.  All "
    "non-Spell \r\nsaves get a +1)");

struct SampleHost : ScriptHost {
    explicit SampleHost(TeskInterpreter& in, QString target) : ScriptHost(in) {
        // Captures target by copy, because the handler is called long after the constructor's
        // parameter is gone.
        onData = [target](const QString& name, QString& value, const QString&) {
            value = runbench::AnswerData(name, value, target);
        };
        onFunction = [](const QString& name, const QStringList& params, QString& value,
                        const QString&) { value = runbench::AnswerFunction(name, params, value); };
    }
};

TEST(SampleScript, IsTheBenchText) {
    EXPECT_EQ(runbench::kSampleScript.size(), 579);
    // Guards the CRLF line ends: with bare LFs this count would drop to 0 and the size to 564.
    EXPECT_EQ(runbench::kSampleScript.count(QStringLiteral("\r\n")), 15);
}

TEST(SampleScript, AnswersForEachTarget) {
    const QString name = runbench::kSampleCharacterName;
    const struct {
        QString target;
        QString sTarget;
    } cases[] = {
        {QString(), QStringLiteral("the target")},
        {QStringLiteral("Grumble"), QStringLiteral("Grumble's")},
        {name, QStringLiteral("their")},
    };
    for (const auto& c : cases) {
        // A fresh interpreter and host per case keep calls empty at the start.
        TeskInterpreter in;
        SampleHost host(in, c.target);
        // sTarget appears twice: for Grumble, "into Grumble's tunic" and "Grumble's skin".
        const QString expected = u'[' + name +
                                 QStringLiteral(" tucks a small peice of bark into ") + c.sTarget +
                                 kEnding.arg(c.sTarget);
        EXPECT_EQ(host.Eval(runbench::kSampleScript), expected) << c.target.toStdString();
        // Checked before the instance below runs, since that run adds to the same list.
        EXPECT_EQ(host.calls.size(), 1);
        EXPECT_TRUE(host.calls.value(0).startsWith(QStringLiteral("Send([")));

        // As an instance, and from the one-line form, the answer is the same.
        const QString id = in.StartInstance(runbench::ToScriptLineForm(runbench::kSampleScript));
        host.RunAll();
        EXPECT_EQ(host.results.value(id), expected);
        EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join(u'\n').toStdString();
    }
}

} // namespace
