// The old macros, a spell macro in the one-line form and event macros, run
// against a stub host as a chat room would answer them.
#include "runbench/sampleanswers.h"
#include "scripthost.h"

#include <gtest/gtest.h>

namespace {

// Runs whole scripts through the interpreter and compares what reaches the stub host with literal
// expectations. Longer scripts are joined with CRLF line ends; RunInstance starts a script and
// steps it until no instance is left. On the way the interpreter asks RoomHost for data and
// functions, and its handlers both answer and log sends, rolls and minions in lists the tests then
// read. Those lists, like ScriptHost's calls and errors, grow over the life of a fixture unless
// cleared, so a test with several runs sees them together.
QString Lines(std::initializer_list<const char*> lines) {
    QStringList joined;
    for (const char* l : lines)
        joined << QString::fromUtf8(l);
    return joined.join(QStringLiteral("\r\n"));
}

// A stub chat room: two own characters, a talking character, minions made by CreateMinion.
struct RoomHost : ScriptHost {
    // Only the two handlers are installed here; the base has already connected the signals and
    // logs each request in calls before a handler sees it. A function name that matches no branch
    // leaves value as the interpreter passed it.
    explicit RoomHost(TeskInterpreter& in) : ScriptHost(in) {
        onFunction = [this](const QString& name, const QStringList& p, QString& value,
                            const QString&) {
            // Built-in names are matched without regard to case, while the Event_ test below looks
            // at the name as written.
            const QString upper = name.toUpper();
            if (upper == u"NUMBEROFLOADEDCHARS")
                value = QString::number(chars.size());
            else if (upper == u"GETCHAR")
                value = p.value(0) == u"1" || p.value(0) == u"2"
                            ? chars.value(p.value(0).toInt() - 1)
                            : p.value(0);
            else if (upper == u"ROLLDICE")
                value = QStringLiteral("7"); // fixed roll
            else if (upper == u"CREATEMINION")
                value = QString(), minions << p.value(1);
            else if (upper == u"PREPARETOSEND" || upper == u"SEND")
                value = QString(), sent << upper + u':' + p.join(u'|');
            else if (upper.endsWith(u".ROLLATTACK") || upper.endsWith(u".ROLLINIT") ||
                     upper.endsWith(u".ROLLSTAT"))
                value = QStringLiteral("\"rolled\""), rolls << name;
            else if (name.startsWith(u"Event_"))
                value = QString();
        };
        onData = [this](const QString& name, QString& value, const QString&) {
            if (name.endsWith(u".Name"))
                value = u'"' + name.section(u'.', 0, 0) + u'"';
            else if (name.endsWith(u".HP"))
                value = name.startsWith(u"Arlen") ? QStringLiteral("12") : QStringLiteral("8");
        };
    }
    QStringList chars{QStringLiteral("Arlen"), QStringLiteral("Brisa")};
    QStringList minions, sent, rolls;
};

class OldMacros : public ::testing::Test {
protected:
    // Runs the script as a chat room does: an instance advanced 10 steps a tick.
    QString RunInstance(const QString& script) {
        // The id is kept because results are stored by instance, which lets a test run several
        // scripts on one host and still get the right answer back.
        const QString id = in.StartInstance(script);
        host.RunAll(10);
        EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join(u'\n').toStdString();
        return host.results.value(id);
    }
    // Must stay declared before host, whose constructor takes a reference to it and connects to
    // its signals.
    TeskInterpreter in;
    RoomHost host{in};
};

TEST_F(OldMacros, CureSeriousWounds) {
    const QString script = Lines({
        "'Calculate The Healing:",
        "nHeal = RollDice( 2,8 )+1:",
        "",
        "'Prepare our description:",
        "sDesc = \"[Begins to chant and reaching up holds onto their holy symbol.  A strong glow "
        "envolopes their hand and reaching out, they touch the wound.  Quickly the wound closes, "
        "and "
        "all trace of the \" + nHeal + \" damage is gone]\":",
        "",
        "'Now send it off!:",
        "Send(sDesc)",
    });
    RunInstance(script);
    // Stops the test here if nothing was sent, since the next lines index the first entry.
    ASSERT_EQ(host.sent.size(), 1);
    EXPECT_TRUE(host.sent[0].startsWith(QStringLiteral("SEND:[Begins to chant")));
    // The fixed roll of 7 plus 1 gives 8, joined into the text as a number without quotes. The
    // colons that end the script's lines must not disturb this.
    EXPECT_TRUE(host.sent[0].endsWith(QStringLiteral("all trace of the 8 damage is gone]")));
    EXPECT_TRUE(host.calls.contains(QStringLiteral("RollDice(2|8)")));
}

TEST_F(OldMacros, LoadedCharList) {
    const QString script = Lines({
        "'Get the number of characters currently loaded",
        "nNum = NumberOfLoadedChars();",
        "sMsg = \"\";",
        "",
        "'Now walk the list of all the chars loaded",
        "for( i = 1 , i <= nNum , i = i + 1 ,",
        "          sMsg = sMsg + \", \" + GetChar( i ).Name + \" - \" + GetChar( i ).HP;",
        "    )",
        "",
        "'Now show the message",
        "PrepareToSend( sMsg );",
    });
    RunInstance(script);
    // sMsg starts empty and each pass adds the separator first, hence the leading comma: pass 1
    // gives ", Arlen - 12", pass 2 appends ", Brisa - 8", and the loop ends when i reaches 3.
    EXPECT_EQ(host.sent, QStringList{QStringLiteral("PREPARETOSEND:, Arlen - 12, Brisa - 8")});
}

TEST_F(OldMacros, RollAttackTest) {
    const QString script = Lines({
        "'Get the number of characters currently loaded",
        "nNum = NumberOfLoadedChars();",
        "sMsg = \"\";",
        "",
        "'Now walk the list of all the chars loaded",
        "for( i = 1 , i <= nNum , i = i + 1 ,",
        "          GetChar( i ).RollAttack();",
        "          GetChar( i ).RollInit();",
        "          GetChar( i ).RollStat(\"Str\",\"Testing\");",
        "          sMsg = sMsg + GetChar( i ).Name + \" was here.  \";",
        "    )",
        "",
        "'Send it off",
        "PrepareToSend( sMsg );",
    });
    RunInstance(script);
    // The order matters: all three statements of the loop body run for character 1 before i moves
    // on to 2.
    EXPECT_EQ(host.rolls, (QStringList{"Arlen.RollAttack", "Arlen.RollInit", "Arlen.RollStat",
                                       "Brisa.RollAttack", "Brisa.RollInit", "Brisa.RollStat"}));
    EXPECT_TRUE(host.calls.contains(QStringLiteral("Brisa.RollStat(Str|Testing)")));
    EXPECT_EQ(host.sent,
              QStringList{QStringLiteral("PREPARETOSEND:Arlen was here.  Brisa was here.  ")});
}

TEST_F(OldMacros, CreateDustDevilCountsWithItsStatic) {
    const QString script = Lines({
        "'Create the minion.  We use a static variable to keep track of ",
        "'our raising number.  That way we never duplicate the name.",
        "Static nNameItteration;",
        "nNameItteration = nNameItteration + 1;",
        "sName = \"Dusty\" + nNameItteration;",
        "",
        "'Now create the minion with our custom name",
        "CreateMinion( \"Dust Devil\", sName );",
        "",
        "'Now have our new minion attack automatically",
        "GetChar( sName ).RollAttack();",
    });
    RunInstance(script);
    // The same text runs as a second instance on the same interpreter. The static must outlive the
    // first one: it goes from unset to 1, then to 2, so the names come out as Dusty1 and Dusty2.
    RunInstance(script);
    EXPECT_EQ(host.minions, (QStringList{"Dusty1", "Dusty2"}));
    EXPECT_EQ(host.rolls, (QStringList{"Dusty1.RollAttack", "Dusty2.RollAttack"}));
    EXPECT_TRUE(host.calls.contains(QStringLiteral("CreateMinion(Dust Devil|Dusty1)")));
}

TEST_F(OldMacros, SpellMacroInTheOneLineForm) {
    // As a spell table holds it, with the target put in by the caster as a literal.
    const QString line = runbench::ToScriptLineForm(Lines({
        "sMsg = \"[Points at \" + [SPELLTARGET] + \": \" + CurrentChar.Name + \" casts]\"",
        "PrepareToSend(sMsg)",
    }));
    EXPECT_FALSE(line.contains(u'"'));
    QString script = runbench::FromScriptLineForm(line);
    // The target goes in after the quotes are restored, as a quoted literal. Its inner quotes and
    // comma must stay part of the text instead of ending the string or splitting the arguments.
    script.replace(QStringLiteral("[SPELLTARGET]"),
                   TeskInterpreter::QuoteText(QStringLiteral("Bob \"Two\" Toes, Ann")));
    RunInstance(script);
    EXPECT_EQ(host.sent,
              QStringList{QStringLiteral(
                  "PREPARETOSEND:[Points at Bob \"Two\" Toes, Ann: CurrentChar casts]")});
    // The one-line form runs as it stands too.
    host.sent.clear();
    // Here the marker was never replaced, and it adds nothing to the message, leaving "at : ".
    RunInstance(line);
    EXPECT_EQ(host.sent,
              QStringList{QStringLiteral("PREPARETOSEND:[Points at : CurrentChar casts]")});
}

TEST_F(OldMacros, EventMacrosAsModules) {
    // The header line names the talking character's event; unknown events answer empty.
    TeskCodeModule module;
    // A header without the Function keyword; the next AddCode call supplies the body. The digits
    // belong to the name, so this module answers for 12 and not for 13.
    module.AddCode(QStringLiteral("Event_RollStat12(sStatName,nStatScore,sStatRollText)"));
    module.AddCode(QStringLiteral("Send(sStatName + \" \" + nStatScore + \": \" + sStatRollText)"));
    ASSERT_TRUE(in.AddModule(module));
    TeskCodeModule functions;
    functions.AddCode(QStringLiteral("Function Shout(s)\r\n  FirstUp(s) + \"!\"\r\nEnd Function"));
    ASSERT_TRUE(in.AddModule(functions));
    // Wraps the room's handler to add FirstUp. The capture copies the old handler before the
    // assignment replaces it, so inner reaches the original and does not call itself.
    host.onFunction = [inner = host.onFunction](const QString& name, const QStringList& p,
                                                QString& value, const QString& id) {
        if (name.compare(u"FirstUp", Qt::CaseInsensitive) == 0)
            value = runbench::AnswerFunction(name, p, value);
        else
            inner(name, p, value, id);
    };

    EXPECT_NE(in.FindFunction(QStringLiteral("Event_RollStat12")), nullptr);
    EXPECT_EQ(in.FindFunction(QStringLiteral("Event_RollStat13")), nullptr);
    RunInstance(QStringLiteral("Event_RollStat12(\"Str\",17,\"rolled (12)\")"));
    // No module defines this event, so the host's Event_ branch answers it with an empty value,
    // and RunInstance checks that no error was raised.
    RunInstance(QStringLiteral("Event_CombatBegins12()"));
    // The function's last expression is its result: FirstUp turns "hey" into "Hey" and the script
    // adds "!".
    EXPECT_EQ(RunInstance(QStringLiteral("Shout(\"hey\")")), QStringLiteral("Hey!"));
    // Covers all three runs: only the module's body sent anything.
    EXPECT_EQ(host.sent, QStringList{QStringLiteral("SEND:Str 17: rolled (12)")});
}

} // namespace
