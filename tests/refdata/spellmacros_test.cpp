// Every macro of the shipped spell tables runs, in its one-line form, as a
// chat room runs it: without an error, and sends one line with the rolled number.
#include "core/globals.h"
#include "refdata/clstables.h"
#include "tests/platform/interpreter/scripthost.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Points the global table cache at the shipped Data folder instead of a scratch one, and puts the
// former path back afterwards.
class ShippedSpellMacros : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedData = g_sDataPath;
        g_sDataPath = QStringLiteral(VELD_SOURCE_APPDATA) + QStringLiteral("Data/");
        // Dropping the cache after the path change makes the next use read the index and tables
        // from the new folder.
        g_oTables.Reset();
    }
    void TearDown() override {
        g_oTables.Reset();
        g_sDataPath = m_savedData;
    }
    QString m_savedData;
};

TEST_F(ShippedSpellMacros, EveryMacroRunsAndSendsItsRoll) {
    int macros = 0;
    for (const QString& file :
         {QStringLiteral("MageSpells.DAT"), QStringLiteral("PriestSpells.DAT")}) {
        const clsTable& t = *g_oTables->GetTableByFile(file);
        const int macroCol = t.FindColumn(QStringLiteral("Macro"), 1);
        // Row 1 holds the column names that FindColumn has just searched, so the spells start at
        // row 2.
        for (int row = 2; row <= t.Rows(); ++row) {
            const QString macro = t.Data(macroCol, row);
            if (macro.isEmpty())
                continue;
            ++macros;
            SCOPED_TRACE(t.Data(2, row).toStdString());
            // Each level gets a new interpreter and host, so no state from one run can reach the
            // next.
            for (const int level : {1, 9, 20}) {
                TeskInterpreter in;
                ScriptHost host(in);
                QStringList sent;
                // Stands in for the chat room's functions. Names are compared in upper case, and a
                // fixed result replaces chance: 4 dice give 12. The cast cuts 4.5 to 4, which
                // equals the floor for values that are not negative. Sent text is collected with
                // its parameters joined by a bar, one entry for each call.
                host.onFunction = [&](const QString& name, const QStringList& p, QString& value,
                                      const QString&) {
                    const QString upper = name.toUpper();
                    if (upper == u"ROLLDICE")
                        value = QString::number(p.value(0).toInt() * 3); // three a die
                    else if (upper == u"FLOOR")
                        value = QString::number(static_cast<int>(p.value(0).toDouble()));
                    else if (upper == u"SEND" || upper == u"PREPARETOSEND")
                        value = QString(), sent << p.join(u'|');
                };
                // The target's value carries its own quotation marks, so the macro receives it as
                // a quoted string, not as bare words.
                host.onData = [&](const QString& name, QString& value, const QString&) {
                    if (name.compare(QStringLiteral("CurrentChar.Level1"), Qt::CaseInsensitive) ==
                        0)
                        value = QString::number(level);
                    else if (name.contains(QStringLiteral("SPELLTARGET"), Qt::CaseInsensitive))
                        value = QStringLiteral("\"the ogre\"");
                };
                in.StartInstance(macro);
                host.RunAll(10);
                EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join(u'\n').toStdString();
                // This must stop the test on failure, because the checks below read sent[0].
                ASSERT_EQ(sent.size(), 1) << level;
                EXPECT_TRUE(sent[0].contains(QStringLiteral("the ogre"))) << sent[0].toStdString();
                // The word boundaries ask for a number standing alone: "12" matches, but the digit
                // in "d6" does not. Being static, the pattern is built once for all runs.
                static const QRegularExpression number(QStringLiteral("\\b\\d+\\b"));
                EXPECT_TRUE(number.match(sent[0]).hasMatch()) << sent[0].toStdString();
            }
        }
    }
    // Without a lower limit the test would also pass if no macro were found and the loops checked
    // nothing.
    EXPECT_GE(macros, 20);
}

} // namespace
