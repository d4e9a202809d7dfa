// The macro guide of the help: each worked macro stands in the shipped pages
// as printed here, and runs in the interpreter as the guide says it does,
// against a room that answers as a chat room answers.
#include "guidemacros.h"
#include "platform/interpreter/teskinterpreter.h"
#include "platform/widgets/teskrichtextbox.h"
#include "tests/platform/interpreter/scripthost.h"

#include <gtest/gtest.h>

namespace {

// Loads the page through the program's own rich text box, so the tests compare what a reader sees
// and not the RTF markup. The file name is appended to a path joined at compile time, so
// VELD_SOURCE_APPDATA has to end with a slash. A failed load is recorded, but the test goes on
// with whatever text the box holds.
QString PageText(const QString& file) {
    TeskRichTextBox box;
    EXPECT_TRUE(box.LoadFile(QStringLiteral(VELD_SOURCE_APPDATA "Help/") + file));
    return box.toPlainText();
}

// A talking character Arlen (3 of 12 hit points, level 7, male) and a second
// character Brisa; every die rolls 2; a running item macro's wand.
struct Room : ScriptHost {
    // Both answerers capture this room and compare names in upper case, so a macro may spell
    // functions and data in any letter case. A name neither of them knows leaves the value as it
    // came.
    explicit Room(TeskInterpreter& in) : ScriptHost(in) {
        onFunction = [this](const QString& name, const QStringList& p, QString& value,
                            const QString&) {
            const QString upper = name.toUpper();
            // Only the number of dice counts: three dice give 6 whatever their sides, and a bonus
            // is left to the macro's own arithmetic.
            if (upper == u"ROLLDICE")
                value = QString::number(p.value(0).toInt() * 2);
            else if (upper == u"GETCHAR")
                value = p.value(0) == u"1" ? QStringLiteral("Arlen") : QStringLiteral("Brisa");
            else if (upper == u"NUMBEROFLOADEDCHARS")
                value = QStringLiteral("2");
            else if (upper == u"SEND" || upper == u"PREPARETOSEND" || upper == u"UPDATEITEMSTAT")
                value = QString(), said << upper + u':' + p.join(u'|');
        };
        onData = [this](const QString& name, QString& value, const QString&) {
            // The keys must be in upper case because the lookup converts the asked name first. The
            // pronoun is the one answer that brings its own quotation marks.
            static const QHash<QString, QString> answers{{"CURRENTCHAR", "Arlen"},
                                                         {"CURRENTCHAR.HP", "3"},
                                                         {"CURRENTCHAR.LEVEL1", "7"},
                                                         {"CURRENTCHAR.PRONOUN", "\"his\""},
                                                         {"ARLEN.HP", "3"},
                                                         {"ARLEN.MAXHP", "12"},
                                                         {"BRISA.HP", "8"},
                                                         {"BRISA.MAXHP", "9"},
                                                         {"CURRENTITEM.NAME", "Wand of Frost"}};
            // Answered from the member and not from the table, so that a test can change the
            // charges between two runs.
            if (name.toUpper() == u"CURRENTITEM.CHARGES")
                value = QString::number(charges);
            else if (answers.contains(name.toUpper()))
                value = answers.value(name.toUpper());
        };
    }
    // Empties only the record of what was said. Errors are not cleared here, so one check at the
    // end of a test covers all its runs.
    QStringList Run(const QString& script) {
        said.clear();
        in.StartInstance(script);
        RunAll();
        return said;
    }
    // One entry for each recorded call, in call order: the function's name in upper case, a colon,
    // and the parameters joined by bars, as in "UPDATEITEMSTAT:Charges|1".
    QStringList said;
    int charges = 2;
};

class MacroGuide : public ::testing::Test {
protected:
    // Declared before the room, which is built with a reference to it.
    TeskInterpreter in;
    Room room{in};
};

TEST_F(MacroGuide, EveryWorkedMacroStandsInTheHelpAsTested) {
    // This variable does not hide the namespace of the same name: before "::" the compiler passes
    // over variables, so guide::kButton still finds the macro.
    const QString guide = PageText(QStringLiteral("MacroGuide.rtf"));
    for (const QString& macro : {guide::kButton, guide::kParty, guide::kRound, guide::kJoin,
                                 guide::kSpell, guide::kWand, guide::kSpellOneLine})
        EXPECT_TRUE(guide.contains(macro)) << macro.toStdString();
    const QString traps = PageText(QStringLiteral("MacroTraps.rtf"));
    for (const QString& macro : {guide::kTrap1Wrong, guide::kTrap1Right, guide::kTrap2})
        EXPECT_TRUE(traps.contains(macro)) << macro.toStdString();
}

TEST_F(MacroGuide, TheButtonMacrosSpeakAndFillTheInputBox) {
    EXPECT_EQ(room.Run(guide::kButton),
              QStringList{"SEND:Arlen charges with a roar and deals 6 damage!"});
    EXPECT_EQ(room.Run(guide::kParty), (QStringList{"PREPARETOSEND:Arlen: 3 of 12 hit points",
                                                    "PREPARETOSEND:Brisa: 8 of 9 hit points"}));
    EXPECT_TRUE(room.errors.isEmpty()) << room.errors.join(u'\n').toStdString();
}

TEST_F(MacroGuide, TheEventMacrosRunAsTheRoomCallsThem) {
    // The room loads an event macro under the event's head with the talking
    // character's id, and fires the event with its values.
    TeskCodeModule round;
    // The head has to be added before the body, since together they form one definition.
    round.AddCode(QStringLiteral("Event_NextCombatRound12(nRound)"));
    round.AddCode(guide::kRound);
    ASSERT_TRUE(in.AddModule(round));
    TeskCodeModule join;
    join.AddCode(QStringLiteral("Event_PlayerJoinsChat12(sPlayersName)"));
    join.AddCode(guide::kJoin);
    ASSERT_TRUE(in.AddModule(join));
    // The modules stay loaded, so the event is fired by running a script that calls it by its
    // head. Rounds 1 and 3 show the macro's two different answers.
    EXPECT_EQ(room.Run(QStringLiteral("Event_NextCombatRound12(1)")),
              QStringList{"SEND:Arlen draws his sword."});
    EXPECT_EQ(room.Run(QStringLiteral("Event_NextCombatRound12(3)")),
              QStringList{"SEND:Arlen fights on in round 3."});
    // Quoted, so that the script receives the name as a text and not as a variable called Ann.
    EXPECT_EQ(room.Run(QStringLiteral("Event_PlayerJoinsChat12(") +
                       TeskInterpreter::QuoteText(QStringLiteral("Ann")) + u')'),
              QStringList{"SEND:Welcome, Ann! Arlen waves."});
    EXPECT_TRUE(room.errors.isEmpty()) << room.errors.join(u'\n').toStdString();
}

TEST_F(MacroGuide, TheItemMacroUsesItsChargesUp) {
    EXPECT_EQ(room.Run(guide::kWand),
              (QStringList{"UPDATEITEMSTAT:Charges|1",
                           "SEND:Arlen fires the Wand of Frost (1 charges left)."}));
    // The room only records UpdateItemStat and does not apply it, so the charges are still 2 here
    // and are set to zero by hand.
    room.charges = 0;
    EXPECT_EQ(room.Run(guide::kWand), QStringList{"PREPARETOSEND:The Wand of Frost is spent."});
    EXPECT_TRUE(room.errors.isEmpty()) << room.errors.join(u'\n').toStdString();
}

TEST_F(MacroGuide, TheSpellMacroRunsFromItsTableCellAsCastingPreparesIt) {
    // Casting decodes the cell, puts the targets in and, without automatic
    // sending, turns Send into PrepareToSend.
    QString script = guide::kSpellOneLine;
    script.replace(QStringLiteral("<CRLF>"), QStringLiteral("\r\n"));
    script.replace(QStringLiteral("<PAREN>"), QStringLiteral("\""));
    // Compared through a copy, because replace changes the string it is called on and the script
    // must keep its CRLF line ends. It comes before the targets go in, as the guide's text still
    // holds the placeholder.
    EXPECT_EQ(QString(script).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), guide::kSpell);
    script.replace(QStringLiteral("[SPELLTARGET]"), QStringLiteral("\"Bob, Cara\""));
    // Level 7: four missiles of 1d4+1, each die rolling 2.
    EXPECT_EQ(room.Run(script),
              QStringList{"SEND:[Arlen points at Bob, Cara: 4 missiles strike for 12 damage]"});
    // Do this only once: "PrepareToSend(" itself contains "Send(", so a second pass would spoil
    // the name.
    script.replace(QStringLiteral("Send("), QStringLiteral("PrepareToSend("));
    EXPECT_EQ(room.Run(script), QStringList{"PREPARETOSEND:[Arlen points at Bob, Cara: 4 "
                                            "missiles strike for 12 damage]"});
    EXPECT_TRUE(room.errors.isEmpty()) << room.errors.join(u'\n').toStdString();
}

TEST_F(MacroGuide, TheTwoTrapsBehaveAsTheGuideWarns) {
    EXPECT_TRUE(room.Run(guide::kTrap1Wrong).isEmpty());
    // Stops the test here if there is no error, as the next line reads the first entry.
    ASSERT_EQ(room.errors.size(), 1);
    EXPECT_TRUE(room.errors[0].contains(QStringLiteral("yntax"))) << room.errors[0].toStdString();
    // Cleared so that the check at the end speaks only for the later runs.
    room.errors.clear();
    EXPECT_EQ(room.Run(guide::kTrap1Right),
              (QStringList{"SEND:Arlen is bleeding!", "PREPARETOSEND:Retreat!"}));
    // The misspelt variable is asked of the room as data and comes back empty,
    // without any error.
    room.dataAsked.clear();
    // The two spaces are intended: the empty value stands between them.
    EXPECT_EQ(room.Run(guide::kTrap2), QStringList{"SEND:Arlen hits for  damage."});
    EXPECT_TRUE(room.dataAsked.contains(QStringLiteral("nDamge")));
    EXPECT_TRUE(room.errors.isEmpty()) << room.errors.join(u'\n').toStdString();
}

} // namespace
