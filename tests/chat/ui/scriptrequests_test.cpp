// The game's answers to scripts: functions and data names run through a real
// interpreter whose requests go to the answering code, with a room double that
// records what the room is asked to report. Sending goes through the session
// of the chat-room fixture, so the other copy hears what a script sends.
#include "chat/scriptroom.h"
#include "chatroomfixture.h"
#include "core/playerdbschema.h"
#include "network/messagecodes.h"
#include "platform/database.h"
#include "platform/interpreter/teskinterpreter.h"
#include "refdata/clsitem.h"

#include <QElapsedTimer>
#include <QFile>

namespace codes = veld::codes;

namespace {

// The room side: the talking character, the item-macro instances, the
// reported errors and the input box.
class FakeRoom : public veld::chat::ScriptRoom {
public:
    // The character that CurrentChar and a Send() without a name refer to; a test may replace it.
    std::shared_ptr<clsCharacter> talking;
    QHash<QString, QString> itemTags; // instance id -> button tag
    QStringList errors;               // "expr | message"
    QString input;
    // Pauses minus resumes: 1 while scripts are held, 0 again once every pause was undone.
    int pauses = 0;

    std::shared_ptr<clsCharacter> TalkingChar() const override { return talking; }
    QString RoomName() const override { return QStringLiteral("Tavern"); }
    // An unknown id yields an empty tag, which marks an instance that is not an item macro.
    QString ItemMacroTagOf(const QString& id) const override { return itemTags.value(id); }
    // Drops the first argument and keeps expression and message in one string, so a test can
    // compare all reports, and their order, with a single list.
    void ReportScriptError(const QString&, const QString& expr, const QString& error) override {
        errors << expr + QStringLiteral(" | ") + error;
    }
    // Puts a line break between texts but none before the first, so "one" and "two" give
    // "one\r\ntwo".
    void PrepareToSend(const QString& text) override {
        input += (input.isEmpty() ? QString() : QStringLiteral("\r\n")) + text;
    }
    void PauseScripts(bool pause) override { pauses += pause ? 1 : -1; }
    void RunQuery(const QString&) override {}
};

// Runs scripts without a window or timer: the interpreter's requests are wired to the answering
// functions, and Run() turns the interpreter by hand. Reported errors end up in two places,
// room.errors for what the game's answers refuse and scriptErrors for what the interpreter itself
// raises.
class ScriptRequests : public ChatRoomTest {
protected:
    // The base comes first, as Kara and Bors are its characters. The database is opened for the
    // scripts that store a character.
    void SetUp() override {
        ChatRoomTest::SetUp();
        OpenPlayerDatabase();
        kara->sSex = QStringLiteral("Woman");
        bors->sSex = QStringLiteral("Man");
        room.talking = kara;
        // The answer is written into value by reference while the signal is being delivered, so
        // these connections must stay direct; a queued one would answer too late.
        QObject::connect(&inter, &TeskInterpreter::RequestingFunction,
                         [this](const QString& name, const QStringList& params, int n,
                                QString& value, const QString& id) {
                             veld::chat::AnswerFunction(room, name, params, n, value, id);
                         });
        QObject::connect(&inter, &TeskInterpreter::RequestingData,
                         [this](const QString& name, QString& value, const QString& id) {
                             veld::chat::AnswerData(room, name, value, id);
                         });
        // Keeps number and text as "1002 ...", so that a test can check the number by the
        // beginning alone.
        QObject::connect(&inter, &TeskInterpreter::InstanceError,
                         [this](const QString&, const QString&, int n, const QString& error) {
                             scriptErrors << QStringLiteral("%1 %2").arg(n).arg(error);
                         });
        // Comes only for scripts that end normally. After an error finished stays false and answer
        // stays empty.
        QObject::connect(&inter, &TeskInterpreter::InstanceFinished,
                         [this](const QString&, const QString& result) {
                             answer = result;
                             finished = true;
                         });
    }
    void TearDown() override {
        g_oDB.reset();
        ChatRoomTest::TearDown();
    }

    // Runs the script to its end (as an item macro of that tag when given) and
    // answers its result.
    QString Run(const QString& script, const QString& itemTag = {}) {
        // Resets the state of the previous script but not room.errors, which gathers over several
        // runs until a test clears it.
        finished = false;
        answer.clear();
        // The id is known only once the instance exists, and the tag is stored before the first
        // step below, so a request for CurrentItem already finds it.
        const QString id = inter.StartInstance(script);
        if (!itemTag.isEmpty())
            room.itemTags.insert(id, itemTag);
        // Ends when the script finishes, when an error has removed its instance, or after 1000
        // turns, which keeps an endless script from hanging the test.
        for (int i = 0; i < 1000 && !finished && inter.RunningCount() > 0; ++i)
            inter.Run(10);
        // Empty after an error too, so an empty result alone does not prove success.
        return answer;
    }

    // Type 2 makes the item a weapon for the scripts, type 0 something else. Each item gets an id
    // of its own, from 101 upwards, because the weapon slots refer to items by id.
    std::shared_ptr<clsItem> AddItem(clsCharacter& who, const QString& name, bool weapon) {
        auto item = std::make_shared<clsItem>();
        item->m_sIdentifiedName = name;
        item->m_nType = weapon ? 2 : 0;
        item->m_nItemID = ++itemIDs;
        who.m_oItems.Add(item);
        return item;
    }

    TeskInterpreter inter;
    FakeRoom room;
    QStringList scriptErrors;
    QString answer;
    bool finished = false;
    int itemIDs = 100;
};

TEST_F(ScriptRequests, AcceptanceAnswersOfFunctions) {
    EXPECT_EQ(Run(QStringLiteral("FirstUp(\"abc\")")), QStringLiteral("Abc"));
    // Compared inside the script, because an empty answer from Run() could also mean that the
    // script failed; "True" cannot.
    EXPECT_EQ(Run(QStringLiteral("x = FirstUp(\"\"): x == \"\"")), QStringLiteral("True"));
    EXPECT_EQ(Run(QStringLiteral("GetChar(1)")), QStringLiteral("Kara"));
    EXPECT_EQ(Run(QStringLiteral("GetChar(2).Name")), QStringLiteral("Bors"));
    EXPECT_EQ(Run(QStringLiteral("NumberOfLoadedChars()")), QStringLiteral("2"));
    EXPECT_TRUE(room.errors.isEmpty()) << room.errors.join(u'\n').toStdString();
    // One below and one above the valid numbers, which run from 1 to the two loaded characters.
    for (const char* n : {"0", "3"}) {
        room.errors.clear();
        Run(QStringLiteral("GetChar(%1)").arg(QLatin1StringView(n)));
        // The report shows the function's name in capitals, however the script wrote it.
        EXPECT_EQ(room.errors,
                  QStringList{QStringLiteral("GETCHAR(%1) | Unable to locate character "
                                             "number <%1>")
                                  .arg(QLatin1StringView(n))});
    }
    room.errors.clear();
    // A text that is not a number is taken as a character's name, so the message differs from the
    // one for a number out of range.
    Run(QStringLiteral("GetChar(\"Nobody\")"));
    EXPECT_EQ(room.errors, QStringList{"GETCHAR(Nobody) | Character selected is not a valid number "
                                       "or character name <Nobody>"});
}

// Two different attack texts make the chosen weapon visible in the result. Only a lone parameter 2
// selects the second: RollAttack(2, 5) falls back to the first, as does a call without parameters.
TEST_F(ScriptRequests, RollAttackUsesWeaponTwoOnlyForTheSingleParameterTwo) {
    kara->SetAttackText1(QStringLiteral("swings at"));
    kara->SetAttackText2(QStringLiteral("stabs at"));
    const struct {
        const char* script;
        const char* starts;
    } cases[] = {
        {"Kara.RollAttack(2)", "stabs at "},     {"Kara.RollAttack()", "swings at "},
        {"Kara.RollAttack(2, 5)", "swings at "}, {"CurrentChar.RollAttack(2)", "stabs at "},
        {"\"Kara\".RollAttack(2)", "stabs at "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        // Only the beginning is compared, since what follows depends on the roll.
        EXPECT_TRUE(Run(QString::fromLatin1(c.script)).startsWith(QLatin1StringView(c.starts)));
    }
    EXPECT_TRUE(room.errors.isEmpty());
    // The character is looked up before the function's name, so an unknown character and an
    // unknown function of a known one give different messages.
    Run(QStringLiteral("Nobody.RollAttack(2)"));
    Run(QStringLiteral("Kara.Dance()"));
    EXPECT_EQ(room.errors,
              (QStringList{"Nobody.RollAttack(2) | Character not found with the name <Nobody>",
                           "Kara.Dance() | Unable to locate player stat called <Dance>"}));
}

// A handler that does not exist is normal, as events are fired for characters without a macro for
// them too. Any other unknown name is an error of the script.
TEST_F(ScriptRequests, UndefinedEventsEndQuietlyOtherFunctionsAreReported) {
    Run(QStringLiteral("Event_Foo12()"));
    EXPECT_TRUE(finished);
    EXPECT_TRUE(scriptErrors.isEmpty());
    Run(QStringLiteral("Foo()"));
    // The error ended the instance, so no normal end was signalled.
    EXPECT_FALSE(finished);
    ASSERT_EQ(scriptErrors.size(), 1);
    EXPECT_TRUE(scriptErrors[0].startsWith(QStringLiteral("1002 ")))
        << scriptErrors[0].toStdString();
    // The interpreter raised the error itself; the room is not asked to report it.
    EXPECT_TRUE(room.errors.isEmpty());
}

TEST_F(ScriptRequests, CharacterDataNamesAndPronouns) {
    kara->nHP = 12;
    EXPECT_EQ(Run(QStringLiteral("CurrentChar.Name")), QStringLiteral("Kara"));
    // The case of a character's data name does not matter, and the value takes part in arithmetic:
    // 12 + 1 gives 13, not "121".
    EXPECT_EQ(Run(QStringLiteral("CurrentChar.hp + 1")), QStringLiteral("13"));
    // Without a data name the character stands for his name.
    EXPECT_EQ(Run(QStringLiteral("CurrentChar")), QStringLiteral("Kara"));
    EXPECT_EQ(Run(QStringLiteral("CURRENTCHARacter")), QStringLiteral("Kara"));
    EXPECT_EQ(Run(QStringLiteral("Bors.Level")), QStringLiteral("1"));
    // The stored sex is free text, so "Woman" and "male" both have to be understood; an empty one
    // takes the neutral forms.
    const struct {
        QString who;
        const char* he;
        const char* him;
        const char* his;
    } sexes[] = {{QStringLiteral("Woman"), "she", "her", "her"},
                 {QStringLiteral("male"), "he", "him", "his"},
                 {QString(), "it", "them", "theirs"}};
    for (const auto& s : sexes) {
        kara->sSex = s.who;
        EXPECT_EQ(Run(QStringLiteral("Kara.Pronoun_He")), QLatin1StringView(s.he));
        EXPECT_EQ(Run(QStringLiteral("Kara.pronoun_him")), QLatin1StringView(s.him));
        // Pronoun without a suffix is the possessive form.
        EXPECT_EQ(Run(QStringLiteral("Kara.Pronoun")), QLatin1StringView(s.his));
    }
    EXPECT_TRUE(room.errors.isEmpty()) << room.errors.join(u'\n').toStdString();
    Run(QStringLiteral("CurrentChar.CombatAIOn"));
    Run(QStringLiteral("Nobody.Name"));
    EXPECT_EQ(
        room.errors,
        (QStringList{"CurrentChar.CombatAIOn | Unable to locate player stat called <CombatAIOn>",
                     "Nobody.Name | Character not found with the name <Nobody>"}));
}

TEST_F(ScriptRequests, ItemDataNamesOfTheWeaponSlotsAndOfTheRunningItemMacro) {
    const auto sword = AddItem(*kara, QStringLiteral("Sword"), true);
    // A slot holds the id of an item, not the item, so the name is found through the character's
    // items.
    kara->nWeaponID1 = sword->m_nItemID;
    EXPECT_EQ(Run(QStringLiteral("EquipedItem1.Name")), QStringLiteral("Sword"));
    // Without a number slot 1 is meant.
    EXPECT_EQ(Run(QStringLiteral("EquipedItem.Name")), QStringLiteral("Sword"));
    // The tag has the form the room gives its item buttons, GUID and position, so the item is
    // found through the running instance and not through a slot.
    EXPECT_EQ(Run(QStringLiteral("CurrentItem.Name"), sword->m_sGUID + u'0'),
              QStringLiteral("Sword"));
    EXPECT_TRUE(room.errors.isEmpty());
    // Item data names are matched by case, unlike those of characters: "name" is unknown where
    // "Name" works. The script goes on with an empty value while the error is reported.
    EXPECT_EQ(Run(QStringLiteral("x = EquipedItem1.name: x == \"\"")), QStringLiteral("True"));
    // An empty slot likewise gives an empty value and a report, not the end of the script.
    EXPECT_EQ(Run(QStringLiteral("x = EquipedItem2.Name: x == \"\"")), QStringLiteral("True"));
    // Run without a tag, so there is no item that CurrentItem could mean.
    Run(QStringLiteral("CurrentItem.Name"));
    EXPECT_EQ(room.errors,
              (QStringList{" | Unable to locate item stat called <name>",
                           "EquipedItem2.Name | Their is no weapon equiped in slot 2",
                           "CurrentItem.Name | CurrentItem can only be used in item macros.  Use "
                           "EquipedItem{1,2} for non-item macros."}));
}

TEST_F(ScriptRequests, EquipWeaponRefusesTheSameWeaponInBothSlots) {
    const auto sword = AddItem(*kara, QStringLiteral("Sword"), true);
    const auto dagger = AddItem(*kara, QStringLiteral("Dagger"), true);
    AddItem(*kara, QStringLiteral("Rope"), false);
    // Leaving out the slot equips slot 1.
    Run(QStringLiteral("Kara.EquipWeapon(\"Sword\")"));
    Run(QStringLiteral("Kara.EquipWeapon(\"Dagger\", 2)"));
    EXPECT_EQ(kara->nWeaponID1, sword->m_nItemID);
    EXPECT_EQ(kara->nWeaponID2, dagger->m_nItemID);
    Run(QStringLiteral("Kara.EquipWeapon(\"Sword\", 2)"));
    // Slot 2 is emptied and does not go back to the dagger; slot 1 keeps the sword.
    EXPECT_EQ(kara->nWeaponID2, 0);
    // Kara does own a rope, but it is not a weapon, so the search by name passes it over.
    Run(QStringLiteral("Kara.EquipWeapon(\"Rope\")"));
    EXPECT_EQ(room.errors,
              (QStringList{"Sword | The same weapon <Sword> is equiped for both slot 1 "
                           "and 2.  Slot 2 has been disabled.",
                           "Rope | Unable to find a weapon with the name of <Rope>"}));
}

TEST_F(ScriptRequests, CharacterFileRoundTripKeepsWhoTheCharacterIs) {
    // Line breaks inside and at the end would be lost by a file format that treats them as
    // separators or trims them.
    kara->sMarks = QStringLiteral("scar\r\nacross the cheek\r\n");
    kara->nStr = 17;
    kara->nCharID = 12;
    kara->nClassID1 = 2;
    Run(QStringLiteral("Kara.SaveCharToFile(\"kara.chr\")"));
    ASSERT_TRUE(room.errors.isEmpty()) << room.errors.join(u'\n').toStdString();
    ASSERT_TRUE(exists(QStringLiteral("Characters/kara.chr")));
    // Taken right after saving, while character and file agree, to be compared with the state
    // after loading.
    const QString record = kara->Serialize(false);

    // Changed since: the file's values come back, the character's own stay.
    kara->nStr = 3;
    kara->sMarks.clear();
    kara->sNotes = QStringLiteral("new notes");
    kara->nHP = 5;
    // Without a second argument the current hit points are kept, and so are the notes.
    Run(QStringLiteral("Kara.LoadCharFromFile(\"kara.chr\")"));
    EXPECT_TRUE(room.errors.isEmpty()) << room.errors.join(u'\n').toStdString();
    EXPECT_EQ(kara->nStr, 17);
    EXPECT_EQ(kara->sMarks, QStringLiteral("scar\r\nacross the cheek\r\n"));
    EXPECT_EQ(kara->sNotes, QStringLiteral("new notes"));
    EXPECT_EQ(kara->nHP, 5);
    // Undoes the two differences that loading leaves on purpose; everything else must then match
    // the record, ids included.
    kara->sNotes.clear();
    kara->nHP = 12;
    EXPECT_EQ(kara->Serialize(false), record);
    // Sent to the session as the owner's record.
    const auto sent = HeardWithCode(codes::kPlayerAllStats);
    // One message in all: loading sends the character, saving to a file does not.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].Value(2), kara->sGUID);

    // Bors loading Kara's file stays Bors: GUID, id, owner and classes.
    ASSERT_TRUE(bors->Save(g_oDB));
    const std::int32_t borsID = bors->nCharID;
    const QString borsGUID = bors->sGUID;
    // True asks for the file's hit points as well. The name is read from the file too, so from
    // here on Bors is called Kara.
    Run(QStringLiteral("Bors.LoadCharFromFile(\"kara.chr\", True)"));
    EXPECT_EQ(bors->sName, QStringLiteral("Kara"));
    EXPECT_EQ(bors->sGUID, borsGUID);
    EXPECT_EQ(bors->nCharID, borsID);
    // Still 1, although the file was saved with class 2.
    EXPECT_EQ(bors->nClassID1, 1);
    EXPECT_EQ(bors->nOwnerNumber, g_nMyPlayerNumber);
    EXPECT_EQ(bors->nHP, 12) << "hit points from the file when asked for";
}

// The refused names include ones that leave the folder or name a subfolder, ones with the
// program's own kinds of files, and the empty name. Each refusal gives exactly one report; the
// plain name gives none.
TEST_F(ScriptRequests, CharacterFilesAreBareNamesOfBoundedSizeAndOnlyForOwnCharacters) {
    const struct {
        const char* name;
        bool refused;
    } names[] = {{"../x", true},          {"..", true},        {"sub/x", true},   {"a\\\\b", true},
                 {"Veldmoran.INI", true}, {"error.out", true}, {"Ann.PL2", true}, {"", true},
                 {"ok.txt", false}};
    for (const auto& n : names) {
        SCOPED_TRACE(n.name);
        room.errors.clear();
        Run(QStringLiteral("Kara.SaveCharToFile(\"%1\")").arg(QLatin1StringView(n.name)));
        EXPECT_EQ(room.errors.size(), n.refused ? 1 : 0);
    }
    // Where "../x" would have ended up from the Characters folder, had it been followed.
    EXPECT_FALSE(QFile::exists(g_sAppPath + QStringLiteral("x")));

    // Too large, or not a character: refused and nothing changes.
    write(QStringLiteral("Characters/big.chr"),
          QString(veld::chat::kMaxCharacterFileBytes + 1, u'x'));
    // Small enough to be read, so it is the content that has to be refused here.
    write(QStringLiteral("Characters/junk.chr"), QStringLiteral("not a record"));
    // Comparing the whole record shows that a refused load does not leave the character half
    // changed.
    const QString before = kara->Serialize(false);
    room.errors.clear();
    Run(QStringLiteral("Kara.LoadCharFromFile(\"big.chr\")"));
    Run(QStringLiteral("Kara.LoadCharFromFile(\"junk.chr\")"));
    EXPECT_EQ(room.errors.size(), 2);
    EXPECT_EQ(kara->Serialize(false), before);

    // Another player's character, and a minion.
    const auto zara = OthersCharacter(QStringLiteral("Zara"));
    room.errors.clear();
    // ok.txt was written by the last name in the table above, so the refusal comes from the owner
    // and not from a missing file.
    Run(QStringLiteral("Zara.LoadCharFromFile(\"ok.txt\")"));
    EXPECT_EQ(room.errors, QStringList{"ok.txt | Character <Zara> is not your character and cannot "
                                       "be changed."});
}

TEST_F(ScriptRequests, UpdateStatChangesOnlyOwnCharactersAndSavesAndSends) {
    const auto zara = OthersCharacter(QStringLiteral("Zara"));
    zara->nHP = 9;

    Run(QStringLiteral("UpdateStat(\"Zara\", \"hp\", 1)"));
    EXPECT_EQ(zara->nHP, 9);
    EXPECT_EQ(room.errors,
              QStringList{"Zara | Character <Zara> is not your character and cannot be "
                          "changed."});
    // A refused change is not sent either.
    EXPECT_TRUE(HeardWithCode(codes::kPlayerAllStats).isEmpty());

    room.errors.clear();
    Run(QStringLiteral("UpdateStat(\"Kara\", \"hp\", 4)"));
    // Inside a script's string a doubled quote stands for one, so the stored text is a "quote"
    // with its quotes.
    Run(QStringLiteral("UpdateStat(\"Kara\", \"Marks\", \"a \"\"quote\"\"\")"));
    Run(QStringLiteral("UpdateStat(\"Kara\", \"Wings\", 1)"));
    EXPECT_EQ(kara->nHP, 4);
    EXPECT_EQ(kara->sMarks, QStringLiteral("a \"quote\""));
    // For an unknown stat the report repeats the whole call, not just the character's name.
    EXPECT_EQ(
        room.errors,
        QStringList{"UpdateStat(Kara,Wings,1) | Unable to locate player stat called <Wings>"});
    EXPECT_GT(kara->nCharID, 0) << "stored in the player's database";
    // Reads the row itself, so the change is known to have reached the database and not only the
    // object.
    EXPECT_EQ(g_oDB
                  ->Select(QStringLiteral("SELECT HP FROM CharacterInfo WHERE CharacterID = ?"),
                           {kara->nCharID})
                  .at(0)
                  .value(0)
                  .toInt(),
              4);
    // One message for each of the two accepted changes, none for Wings.
    EXPECT_EQ(HeardWithCode(codes::kPlayerAllStats).size(), 2);
}

TEST_F(ScriptRequests, SendAndPrepareToSendAndDice) {
    Run(QStringLiteral("Send(\"hello\")"));
    // With two arguments the first names the speaker, who need not be the talking character.
    Run(QStringLiteral("Send(\"Bors\", \"hi\")"));
    Run(QStringLiteral("PrepareToSend(\"one\"): PrepareToSend(\"two\")"));
    const auto lines = HeardWithCode(codes::kSendChatMsg);
    ASSERT_EQ(lines.size(), 2);
    // In the message, value 1 is the speaker's GUID, value 2 the room and value 3 the text.
    EXPECT_EQ(lines[0].Value(1), kara->sGUID);
    EXPECT_EQ(lines[0].Value(2), QStringLiteral("Tavern"));
    // The two forms differ at the end of the text: the one with a speaker's name adds a line
    // break, the short one does not.
    EXPECT_FALSE(lines[0].Value(3).endsWith(QStringLiteral("\r\n")));
    EXPECT_EQ(lines[1].Value(1), bors->sGUID);
    EXPECT_TRUE(lines[1].Value(3).endsWith(QStringLiteral("\r\n")));
    EXPECT_EQ(room.input, QStringLiteral("one\r\ntwo"));
    // Rolls are random, so the bounds are tried repeatedly: two dice give at least 1 + 1 and at
    // most 6 + 6.
    for (int i = 0; i < 20; ++i) {
        const int total = Run(QStringLiteral("RollDice(2, 6)")).toInt();
        EXPECT_GE(total, 2);
        EXPECT_LE(total, 12);
    }
    EXPECT_EQ(Run(QStringLiteral("RollDice(0, 6)")), QStringLiteral("0"));
    // The largest count still accepted; the sum lies between all ones, 10000, and all sixes,
    // 60000.
    const int most = Run(QStringLiteral("RollDice(10000, 6)")).toInt();
    EXPECT_GE(most, 10000);
    EXPECT_LE(most, 60000);
    EXPECT_TRUE(room.errors.isEmpty()) << room.errors.join(u'\n').toStdString();
    Run(QStringLiteral("Send()"));
    EXPECT_EQ(room.errors, QStringList{"Send() | Wrong number of paramaters to function "
                                       "SEND([<FromCharName>],<Message>)"});
}

TEST_F(ScriptRequests, CreateMinionHoldsTheRoomsScriptsWhileItsBoxIsUp) {
    // Stays -1 if the service is never called, which neither a held nor a running room would give.
    int pausesSeen = -1;
    veld::chat::Services().CreateMonsterousMinion = [&](const QString& monster, const QString& name,
                                                        bool) {
        // Read in the middle of the call, when the pause must already be in force.
        pausesSeen = room.pauses;
        auto minion = std::make_shared<clsCharacter>();
        minion->sName = name.isEmpty() ? monster : name;
        return minion;
    };
    Run(QStringLiteral("CreateMinion(\"Orc\", \"Grub\")"));
    veld::chat::Services().CreateMonsterousMinion = nullptr;
    EXPECT_EQ(pausesSeen, 1);
    // Back at zero, so the pause was undone once the service returned.
    EXPECT_EQ(room.pauses, 0);
    Run(QStringLiteral("CreateMinion()"));
    EXPECT_EQ(room.errors, QStringList{"CreateMinion() | Wrong number of paramaters to function "
                                       "CREATEMINION(<Monster Name In DB>,[<New Monster Name>])"});
}

// A host function cannot be interrupted, so a count no table needs is the
// macro's error at once, not a frozen copy.
TEST_F(ScriptRequests, RollDiceRefusesMoreDiceThanATableNeeds) {
    // 10001 is the first count above the limit, 2147483647 the largest a 32-bit signed integer
    // holds; the refusal has to work for both without overflowing.
    for (const char* count : {"10001", "30000000", "2147483647"}) {
        SCOPED_TRACE(count);
        room.errors.clear();
        QElapsedTimer clock;
        clock.start();
        Run(QStringLiteral("RollDice(%1, 6)").arg(QLatin1StringView(count)));
        // The limit must be checked before the first die is rolled; rolling first and complaining
        // afterwards would take too long for the large counts.
        EXPECT_LT(clock.elapsed(), 100);
        EXPECT_EQ(room.errors,
                  QStringList{QStringLiteral("ROLLDICE(%1,6) | RollDice rolls at most 10000 dice "
                                             "at once, not <%1>")
                                  .arg(QLatin1StringView(count))});
    }
}

} // namespace
