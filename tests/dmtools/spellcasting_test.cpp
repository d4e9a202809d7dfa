// What the spell casting window lists, what spells cost, and how a spell's macro
// and chant are made ready for a room.
#include "dmtools/spellcasting.h"

#include "characters/clscharacter.h"
#include "platform/interpreter/teskinterpreter.h"
#include "refdata/clsspell.h"
#include "refdata/clstables.h"
#include "tests/core/programfolder.h"
#include "tests/dmtools/spellbookfixture.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

using namespace veld::dm;

namespace {

struct TargetCase {
    QString typed;
    QStringList chosen;
    QString text;
};

TEST(SpellCasting, TargetTextJoinsTypedThenChosenNames) {
    // The separator appears only between two parts: an empty typed text adds no leading comma, and
    // an empty choice adds no trailing one.
    const TargetCase cases[] = {
        {"", {"Kara", "Bors"}, "Kara, Bors"},
        {"the door", {}, "the door"},
        {"the door", {"Bors"}, "the door, Bors"},
        {"", {}, ""},
    };
    for (const TargetCase& c : cases)
        EXPECT_EQ(TargetText(c.typed, c.chosen), c.text) << c.typed.toStdString();
}

TEST(SpellCasting, ChantLineLeavesOutAnEmptyTarget) {
    EXPECT_EQ(ChantLine(QStringLiteral("Shield"), QString()),
              QStringLiteral("[Begins to chant and casts Shield]"));
    EXPECT_EQ(ChantLine(QStringLiteral("Sleep"), QStringLiteral("Orc, Bob")),
              QStringLiteral("[Begins to chant and casts Sleep on Orc, Bob]"));
}

TEST(SpellCasting, MacroMarkAndOrdinalWords) {
    // The mark depends on the placeholder's letter case: upper case gives "Tar", lower case "Yes",
    // and an empty macro no mark.
    EXPECT_EQ(MacroMark(QStringLiteral("Send(x + [SPELLTARGET])")), QStringLiteral("Tar"));
    EXPECT_EQ(MacroMark(QStringLiteral("Send(x + [spelltarget])")), QStringLiteral("Yes"));
    EXPECT_EQ(MacroMark(QString()), QString());
    // The index is the level, so the list needs eleven words for 0 to 10. Both ends lie outside
    // the nine spell levels and give "Error".
    const QStringList words = {"Error", "First",   "Second", "Third", "Fourth", "Fifth",
                               "Sixth", "Seventh", "Eighth", "Ninth", "Error"};
    for (int level = 0; level <= 10; ++level)
        EXPECT_EQ(NumberToSpellPronoun(level), words[level]) << level;
}

// With autoSend each call in the macro is expected as Send, without it as PrepareToSend, whichever
// the line held before.
struct MacroCase {
    QString line;
    QString targets;
    bool autoSend;
    QString script;
};

TEST(SpellCasting, MacroIsDecodedAndItsCallsFollowTheSendChoice) {
    // The target must not pass through the decoding or the renaming of calls, or the "Send(x)
    // <PAREN>" row would come out altered. It becomes a quoted literal with its own quotes
    // doubled: the four quotes in the last row's target turn into eight, plus the pair around the
    // whole.
    const MacroCase cases[] = {
        // One-line form: quotes and line breaks come back.
        {"Send(<PAREN>hi<PAREN>)<CRLF>x = 1", "", true, "Send(\"hi\")\r\nx = 1"},
        // Both calls end up as one kind, never a doubled name.
        {"Send(a):PrepareToSend(b)", "", true, "Send(a):Send(b)"},
        {"Send(a):PrepareToSend(b)", "", false, "PrepareToSend(a):PrepareToSend(b)"},
        // No target: an empty literal.
        {"Send([SPELLTARGET])", "", true, "Send(\"\")"},
        {"Send([SPELLTARGET])", "Orc, Bob", true, "Send(\"Orc, Bob\")"},
        // A target's own text is never rewritten or decoded.
        {"Send([SPELLTARGET])", "Send(x) <PAREN>", false, "PrepareToSend(\"Send(x) <PAREN>\")"},
        {"Send([SPELLTARGET])", "Bob\" : Send(\"x\") : \"", true,
         "Send(\"Bob\"\" : Send(\"\"x\"\") : \"\"\")"},
    };
    for (const MacroCase& c : cases)
        EXPECT_EQ(PrepareSpellMacro(c.line, c.targets, c.autoSend), c.script)
            << c.line.toStdString() << " / " << c.targets.toStdString();
}

// The interpreter reads a hostile target as the one text it is.
TEST(SpellCasting, HostileTargetRunsAsOneLiteral) {
    TeskInterpreter inter;
    QStringList sent;
    // The interpreter asks for functions through this signal. The handler notes the first
    // parameter of each Send and returns an empty quoted literal as the call's value. If the
    // target broke out of its literal, its inner Send would add a second entry, "x".
    QObject::connect(
        &inter, &TeskInterpreter::RequestingFunction,
        [&](const QString& name, const QStringList& params, int, QString& value, const QString&) {
            if (name.toUpper() == QStringLiteral("SEND"))
                sent << params.value(0);
            value = QStringLiteral("\"\"");
        });
    bool done = false;
    // Finishing and failing both set the flag, so the loop below stops either way. A script that
    // failed before its Send shows up as a missing entry in sent.
    QObject::connect(&inter, &TeskInterpreter::InstanceFinished,
                     [&](const QString&, const QString&) { done = true; });
    QObject::connect(&inter, &TeskInterpreter::InstanceError,
                     [&](const QString&, const QString&, int, const QString&) { done = true; });
    const QString target = QStringLiteral("Bob\" : Send(\"x\") : \"");
    inter.StartInstance(
        PrepareSpellMacro(QStringLiteral("Send(<PAREN>At <PAREN> + [SPELLTARGET])"), target, true));
    // The number of slices is bounded, so a script that never ends fails the assertion instead of
    // hanging the test.
    for (int slice = 0; slice < 100 && !done; ++slice)
        inter.Run(10);
    ASSERT_TRUE(done);
    EXPECT_EQ(sent, QStringList{QStringLiteral("At ") + target});
}

// Gives each test the shipped tables and a caster whose book holds memorised, used-up and unlisted
// spells.
class SpellTables : public ProgramFolder {
protected:
    void SetUp() override {
        ProgramFolder::SetUp();
        veldtest::UseShippedSpellTables();
        // An entry counts itself, so quantities 3, 1 and 2 leave 2, 0 and 1 memorised copies.
        // Shield is thus known but not memorised.
        Learn(1, "Mage", "Magic Missile", 3);
        Learn(1, "Mage", "Shield", 1);
        Learn(3, "Mage", "Fireball", 2);
        Learn(1, "Priest", "Cure Light Wounds", 2);
        Learn(2, "Mage", "Not In Any Table", 2);
    }
    void TearDown() override {
        // The tables were read from this test's folder, so they are dropped before the base class
        // tears down.
        g_oTables.Reset();
        ProgramFolder::TearDown();
    }
    void Learn(int level, const char* type, const char* name, int quantity) {
        veldtest::Learn(caster, level, type, name, quantity);
    }
    // Joins each entry's fields with "|" in the order FillSpellList reports them, so comparisons
    // also check the sequence.
    QStringList Listed(const SpellFilter& filter) {
        QStringList out;
        FillSpellList(filter, &caster, [&](const SpellListEntry& e) {
            out << QStringList{e.level, e.type, e.memorised, e.name, e.macro}.join(u'|');
        });
        return out;
    }
    clsCharacter caster;
};

TEST_F(SpellTables, BookListsFollowMemoryTypeAndLevel) {
    // The default filter lists memorised spells only, which leaves out Shield. A spell found in no
    // table is still listed, with "?" as its macro mark.
    SpellFilter memorised;
    EXPECT_EQ(Listed(memorised),
              (QStringList{"1|M|2|Magic Missile|Tar", "3|M|1|Fireball|Tar",
                           "1|P|1|Cure Light Wounds|Tar", "2|M|1|Not In Any Table|?"}));
    // Mode 2 lists the whole book, so Shield appears with 0 copies. The last two flags let in mage
    // and priest spells, in that order.
    SpellFilter book{2, {}, QStringLiteral("1"), true, false};
    EXPECT_EQ(Listed(book), (QStringList{"1|M|2|Magic Missile|Tar", "1|M|0|Shield|"}));
    SpellFilter none{2, {}, QStringLiteral("All"), false, false};
    EXPECT_EQ(Listed(none), QStringList{});
    // A level that is neither "All" nor a number matches nothing and raises no error.
    SpellFilter badLevel{2, {}, QStringLiteral("x"), true, true};
    EXPECT_EQ(Listed(badLevel), QStringList{});
}

TEST_F(SpellTables, TableListsFilterByLevelAndNamePrefix) {
    SpellFilter prefix{-1, QStringLiteral("mAg"), QStringLiteral("All"), true, true};
    const QStringList listed = Listed(prefix);
    EXPECT_EQ(listed.size(), 7); // four mage, three priest spells
    EXPECT_EQ(listed.first(), QStringLiteral("1|P||Magical Stone|Tar")); // priests first
    EXPECT_TRUE(listed.contains(QStringLiteral("1|M|2|Magic Missile|Tar")));
    // The typed text must be a prefix of the spell's name, not the reverse: one letter more than
    // "Magic Missile" finds nothing.
    SpellFilter tooLong{-1, QStringLiteral("Magic Missiles"), QStringLiteral("All"), true, true};
    EXPECT_EQ(Listed(tooLong), QStringList{});
    // In mode 0 the level alone filters and the name text has no effect.
    SpellFilter level3{0, QStringLiteral("ignored"), QStringLiteral("3"), true, true};
    EXPECT_EQ(Listed(level3).size(), 36 + 30);
    for (const QString& entry : Listed(level3))
        EXPECT_TRUE(entry.startsWith(QStringLiteral("3|"))) << entry.toStdString();
}

TEST_F(SpellTables, CostSumsTheTablesPointsAndNamesAMissingSpell) {
    EXPECT_EQ(
        SpellPointCost({QStringLiteral("1;Mage;Magic Missile"), QStringLiteral("3;Mage;Fireball")}),
        8);
    EXPECT_EQ(SpellPointCost({}), 0);
    // A missing spell must throw, not count as free. The failure line is reached only if nothing
    // was thrown.
    try {
        SpellPointCost({QStringLiteral("2;Mage;Not In Any Table")});
        ADD_FAILURE() << "no error";
    } catch (const veld::VeldError& e) {
        EXPECT_EQ(e.number(), -1);
        EXPECT_EQ(e.description(),
                  QStringLiteral("Unable to find spell <2;Mage;Not In Any Table>"));
    }
    caster.nSP = 6;
    caster.nMaxSP = 9;
    // 6 - 8 gives -2, which is shown as it is, not raised to zero. Only the label for the points
    // after casting turns red.
    const SpellPointLabels labels = SpellPointsOf(caster, 8);
    EXPECT_EQ(labels.current, QStringLiteral("Current Spell Points: 6 / 9"));
    EXPECT_FALSE(labels.currentRed);
    EXPECT_EQ(labels.after, QStringLiteral("Spell Points After Casting: -2 / 9"));
    EXPECT_TRUE(labels.afterRed);
}

} // namespace
