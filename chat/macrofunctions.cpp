// The game's script functions: what a chat room answers when a script calls a
// function that no macro module defines. Character functions are written
// Name.Function(...) (CurrentChar for the talking character); the others are
// plain calls. Every failure is reported through the room as a script error
// and the answer is then left or emptied as each case needs.

#include "chat/scriptanswers.h"

#include "characters/clscharacter.h"
#include "characters/clsplayer.h"
#include "chat/chatline.h"
#include "core/characterfanout.h"
#include "core/dice.h"
#include "core/openwindows.h"
#include "core/registry.h"
#include "core/sessionglobals.h"
#include "core/windowinterfaces.h"
#include "emotes_macros/clsemotes.h"
#include "network/messagecodes.h"
#include "network/msghandling.h"
#include "platform/basic.h"
#include "platform/database.h"
#include "platform/errors.h"
#include "platform/logs.h"
#include "platform/richtext/makertf.h"
#include "platform/teskerrorhandler.h"
#include "platform/textfile.h"
#include "platform/trap.h"
#include "platform/writefailure.h"
#include "refdata/clsitem.h"

#include <QFile>
#include <QFileInfo>

namespace veld::chat {

// One set of hooks for the whole process, created on first use. A hook may be unset, so
// CreateMinion and UpdateItemStat test theirs before calling it.
RoomServices& Services() {
    static RoomServices services;
    return services;
}

namespace {

const QString kTrace = QStringLiteral("frmChatRoom_3_0_0.m_oInter_RequestingFunction");

// The most dice RollDice rolls in one call.
constexpr double kMostScriptDice = 10000;

// A parameter that must be a number; anything else ends the request.
double Number(const QString& text) {
    if (!vb::IsNumeric(text))
        RaiseTypeMismatch(
            QStringLiteral("Veldmoran.frmChatRoom_3_0_0.m_oInter_RequestingFunction"));
    return vb::CDbl(text);
}

// Unlike Number, this answers false for text that is not numeric instead of raising, so a stray
// word in place of a slot number selects slot 1.
bool IsTheNumber(const QString& text, double n) {
    return vb::IsNumeric(text) && vb::CDbl(text) == n;
}

// The reference carries no ownership; Send and InstantMessage, which hold on to the speaker, take
// the shared pointer from the room instead.
clsCharacter& Talking(const ScriptRoom& room) {
    return *TalkingCharacter(room);
}

// The item an item macro's instance runs for, or none.
std::shared_ptr<clsItem> ItemOfInstance(const ScriptRoom& room, const QString& instance,
                                        bool* isItemMacro) {
    // A null result has two meanings that the flag tells apart: false means the instance is no
    // item macro, true means it is one but its item was not found. UpdateItemStat treats the two
    // differently.
    const QString tag = room.ItemMacroTagOf(instance);
    *isItemMacro = !tag.isEmpty();
    if (tag.isEmpty())
        return nullptr;
    return Talking(room).m_oItems.FindItem(tag.left(tag.size() - 1));
}

// One script call as the handlers see it. Except for count, the members are references to
// AnswerFunction's arguments, so a Request must not outlive that call, and writing sValue writes
// the caller's answer even through a const Request.
struct Request {
    ScriptRoom& room;
    const QString& name;
    const QStringList& params;
    int count;
    QString& sValue;
    const QString& instance;

    // Parameters count from 1 and a missing one reads as empty: with "a" and "b" given, P(2) is
    // "b" while P(0) and P(3) are empty. Handlers can therefore read optional parameters without
    // checking the count.
    QString P(int n) const { return n >= 1 && n <= params.size() ? params[n - 1] : QString(); }
    void Fail(const QString& expr, const QString& message) const {
        room.ReportScriptError(instance, expr, message);
    }
    void FailEmpty(const QString& expr, const QString& message) const {
        // The report must come before the clearing: many callers pass r.sValue itself as expr, and
        // it would otherwise be empty by the time it is reported.
        Fail(expr, message);
        sValue.clear();
    }
};

// ---- character functions ----------------------------------------------------

void SaveCharToFile(const Request& r, const clsCharacter& who) {
    QString error;
    // An empty path means the name was refused, and error then holds the reason for the script's
    // report.
    const QString path = CharacterFilePath(r.P(1), &error);
    if (path.isEmpty())
        return r.FailEmpty(r.P(1), error);
    // A failure is told in a box; the script goes on with an empty result.
    SaveFileWhole(path, (who.Serialize(false) + QStringLiteral("\r\n")).toUtf8(), WriteKind::Save);
    // The answer is empty after a good save too, so it does not tell the script whether the file
    // was written.
    r.sValue.clear();
}

void LoadCharFromFile(const Request& r, clsCharacter& who) {
    // Ownership is settled before the file is looked at, so a refused request does not touch the
    // disk. A character without an owning player is taken for a minion.
    const auto owner = GlobalFunctions::GetPlayerForCharacter(who.sGUID);
    if (!owner)
        return r.FailEmpty(r.P(1),
                           QStringLiteral("Character <") + who.sName +
                               QStringLiteral("> is a minon and cannot be loaded in this way."));
    if (owner->nNumber != g_nMyPlayerNumber)
        return r.FailEmpty(r.P(1),
                           QStringLiteral("Character <") + who.sName +
                               QStringLiteral("> is not your character and cannot be changed."));
    QString error;
    const QString path = CharacterFilePath(r.P(1), &error);
    if (path.isEmpty())
        return r.FailEmpty(r.P(1), error);
    // The size is checked before reading so that an oversized file is never loaded into memory. A
    // file that does not exist passes this test and ends at the read error below.
    const QFileInfo info(ResolvePath(path));
    if (info.exists() && info.size() > kMaxCharacterFileBytes)
        return r.FailEmpty(r.P(1), QStringLiteral("The character file <") + r.P(1) +
                                       QStringLiteral("> is larger than %1 bytes and is not read.")
                                           .arg(kMaxCharacterFileBytes));
    bool ok = false;
    QString text = ReadTextFile(path, &ok);
    if (!ok)
        RaiseError(QStringLiteral("Unable to read the character file <") + r.P(1) + u'>',
                   QStringLiteral("Veldmoran.frmChatRoom_3_0_0.LoadCharFromFile"));
    // The line end written after the record is not part of it.
    if (text.endsWith(QStringLiteral("\r\n")))
        text.chop(2);
    else if (text.endsWith(u'\n'))
        text.chop(1);
    // The record is read into a scratch character first, so a broken file
    // changes nothing, and only the record's fields (never an item part a file
    // might carry) reach the character.
    clsCharacter scratch;
    // Trouble inside DeSerialize shows up as a higher count of handled errors, not as a return
    // value or an exception here. Comparing the count before and after the call is what detects a
    // broken record.
    const int errorsBefore = TeskErrorHandler::HandledCount();
    scratch.DeSerialize(text);
    if (TeskErrorHandler::HandledCount() != errorsBefore)
        return r.FailEmpty(r.P(1), QStringLiteral("The character file <") + r.P(1) +
                                       QStringLiteral("> does not hold a character."));
    // Hit points and spell points are taken from the file only when exactly two parameters are
    // given and the second is true; otherwise the present values stay.
    const bool pointsFromFile = r.count == 2 && vb::CBool(r.P(2));
    // DeSerialize below overwrites the whole record, so each value that must survive is copied out
    // before it and put back after it. A further field to protect needs both halves.
    const auto keepGUID = who.sGUID;
    const auto keepNotes = who.sNotes;
    const auto keepExp1 = who.nExperience1, keepExp2 = who.nExperience2;
    const auto keepHP = who.nHP, keepSP = who.nSP;
    // A file never changes whose character it is or what it is: ids, owner,
    // classes and the weapon slots (item ids) stay.
    const auto keepID = who.nCharID, keepOwner = who.nOwnerNumber;
    const auto keepClass1 = who.nClassID1, keepClass2 = who.nClassID2;
    const auto keepWeapon1 = who.nWeaponID1, keepWeapon2 = who.nWeaponID2;
    who.DeSerialize(scratch.Serialize(false));
    // Experience goes back to its old values whatever the second parameter says.
    who.nExperience1 = keepExp1;
    who.nExperience2 = keepExp2;
    who.sGUID = keepGUID;
    who.sNotes = keepNotes;
    if (!pointsFromFile) {
        who.nHP = keepHP;
        who.nSP = keepSP;
    }
    who.nCharID = keepID;
    who.nOwnerNumber = keepOwner;
    who.nClassID1 = keepClass1;
    who.nClassID2 = keepClass2;
    who.nWeaponID1 = keepWeapon1;
    who.nWeaponID2 = keepWeapon2;
    // Saving and sending come after the last kept value is back, so the database and the other
    // copies receive the merged record and not the file's ids or owner.
    who.Save(g_oDB);
    MsgHandling::MakeProcessSendMsg(codes::kPlayerAllStats, static_cast<int>(g_nMyPlayerNumber),
                                    who.sGUID, who.Serialize(false), true);
    r.sValue.clear();
}

void EquipWeapon(const Request& r, clsCharacter& who) {
    std::shared_ptr<clsItem> weapon;
    // The name has to match exactly, letter case included. The loop runs to the end, so of several
    // weapons with the same name the last in the collection is taken.
    for (const auto& [key, item] : who.m_oItems.Col())
        if (item->ItemName() == r.P(1) && item->IsWeapon())
            weapon = item;
    if (!weapon)
        return r.FailEmpty(r.P(1), QStringLiteral("Unable to find a weapon with the name of <") +
                                       r.P(1) + u'>');
    // Slot 2 needs a second parameter equal to 2; with any other value, or none, the weapon goes
    // to slot 1.
    if (r.count == 2 && IsTheNumber(r.P(2), 2))
        who.nWeaponID2 = weapon->m_nItemID;
    else
        who.nWeaponID1 = weapon->m_nItemID;
    // One item cannot fill both slots, and slot 2 gives way. If slot 1 holds item 5 and the script
    // equips it in slot 2, both ids are 5 and slot 2 becomes 0. The test for more than 0 keeps two
    // empty slots from counting as a clash.
    if (who.nWeaponID1 == who.nWeaponID2 && who.nWeaponID1 > 0) {
        who.nWeaponID2 = 0;
        // Reported without returning: slot 1 remains valid, so an open sheet still has to be
        // refreshed.
        r.FailEmpty(r.P(1), QStringLiteral("The same weapon <") + weapon->ItemName() +
                                QStringLiteral("> is equiped for both slot 1 and 2.  Slot 2 has "
                                               "been disabled."));
    }
    // The sheet is refreshed only if its window is loaded.
    if (auto* sheet = LoadedWindow<CharacterSheetRefresh>(kFrmCharacter))
        sheet->LoadItemsForCharacter();
    r.sValue.clear();
}

void CharacterFunction(const Request& r) {
    // Everything before the first dot names the character and the rest is the function, so a
    // character whose name contains a dot cannot be addressed this way.
    const QString characterPart = r.name.section(u'.', 0, 0).trimmed();
    const QString functionPart = r.name.section(u'.', 1).trimmed();
    const auto who = NamedCharacter(r.room, characterPart);
    if (!who)
        return r.Fail(r.sValue,
                      QStringLiteral("Character not found with the name <") + characterPart + u'>');
    const QString f = functionPart.toUpper();
    if (f == QStringLiteral("ROLLATTACK")) {
        // Weapon 2 is used only when the single parameter equals 2; no parameter, a different
        // number or more than one parameter means weapon 1.
        const int weapon = r.count == 1 && IsTheNumber(r.P(1), 2) ? 2 : 1;
        std::int32_t hit = 0, damage = 0, rolled = 0;
        QString blurb;
        const QString result = who->RollAttack(hit, damage, rolled, weapon, &blurb);
        // RollAttack fills the blurb during the call, so the two texts can be joined only
        // afterwards, blurb first.
        r.sValue = Quoted(blurb + result);
    } else if (f == QStringLiteral("CHARACTERATTACK")) {
        // The round is raised to at least 1, so an attack outside combat, where the round may be
        // -1, is worked out as in round 1.
        r.sValue = Quoted(who->CharacterAttack(std::max<std::int32_t>(g_nCombatRound, 1)));
    } else if (f == QStringLiteral("ROLLINIT")) {
        InitParts parts;
        const std::int32_t total = who->GetInit(parts);
        // A total of 0 gets its own wording so that nobody at the table reads it as the 0 face of
        // a d10, which stands for 10. The roll only becomes text for the script; unlike SendInit
        // in combattracking.cpp, this branch sends no initiative message.
        const QString text = total == 0 ? QStringLiteral("[Rolls an initiative of 0 (Not 10)]")
                                        : QStringLiteral("[Rolls an initiative of %1]").arg(total);
        r.sValue = Quoted(TeskUtility::MakeRTF(text, who->m_nFontColor, who->m_oFont, false));
    } else if (f == QStringLiteral("ROLLSAVE") || f == QStringLiteral("ROLLSTAT")) {
        // The stat's name gets the "n" of a numeric field put in front, so the script writes it
        // without the prefix. The second parameter is passed on as it is, empty when missing.
        const QString text = who->RollStat(u'n' + r.P(1), r.P(2));
        r.sValue = Quoted(TeskUtility::MakeRTF(text, who->m_nFontColor, who->m_oFont, false));
    } else if (f == QStringLiteral("SAVECHARTOFILE")) {
        SaveCharToFile(r, *who);
    } else if (f == QStringLiteral("LOADCHARFROMFILE")) {
        LoadCharFromFile(r, *who);
    } else if (f == QStringLiteral("EQUIPWEAPON")) {
        EquipWeapon(r, *who);
    } else {
        r.Fail(r.sValue,
               QStringLiteral("Unable to locate player stat called <") + functionPart + u'>');
    }
}

// ---- plain functions ---------------------------------------------------------

void CreateMinion(const Request& r) {
    // The count is checked explicitly because P would turn a missing monster name into an empty
    // one without complaint.
    if (r.count != 1 && r.count != 2)
        return r.FailEmpty(r.sValue, QStringLiteral("Wrong number of paramaters to function "
                                                    "CREATEMINION(<Monster Name In DB>,[<New "
                                                    "Monster Name>])"));
    const auto& create = Services().CreateMonsterousMinion;
    if (!create)
        return r.FailEmpty(r.sValue, QStringLiteral("Monster minions cannot be made here."));
    // The maker may ask in a modal box; the room's interpreter waits meanwhile.
    r.room.PauseScripts(true);
    try {
        // With a single parameter the new name is passed as empty text.
        create(r.P(1), r.P(2), false);
    } catch (...) {
        // The pause has to end on the error path as well, or the room's interpreter would stay
        // paused after a failed creation.
        r.room.PauseScripts(false);
        throw;
    }
    r.room.PauseScripts(false);
    r.sValue.clear();
}

void Send(const Request& r) {
    std::shared_ptr<clsCharacter> speaker;
    QString message;
    // With one parameter the talking character speaks; with two, the first names the speaker. A
    // message that contains an unquoted comma could thus arrive as the two-parameter form.
    if (r.count == 1) {
        Talking(r.room);
        speaker = r.room.TalkingChar();
        message = r.P(1);
    } else if (r.count == 2) {
        speaker = GlobalFunctions::GetCharacterByName(r.P(1));
        if (!speaker)
            return r.FailEmpty(r.sValue, QStringLiteral("Character not found with the name <") +
                                             r.P(1) + u'>');
        message = r.P(2);
    } else {
        return r.FailEmpty(r.sValue, QStringLiteral("Wrong number of paramaters to function "
                                                    "SEND([<FromCharName>],<Message>)"));
    }
    QString text = InCharactersFont(message, *speaker);
    // Only the form with a named speaker adds a line end behind the RTF.
    if (r.count == 2)
        text += QStringLiteral("\r\n");
    MsgHandling::MakeProcessSendMsg(codes::kSendChatMsg, speaker->sGUID, r.room.RoomName(), text);
    r.sValue.clear();
}

void InstantMessage(const Request& r) {
    // The first parameter is a character in both forms, but in different roles: IM("Bob", "Hi")
    // sends to Bob from the talking character, IM("Ann", "Bob", "Hi") sends from Ann to Bob. Since
    // it is looked up before the count is checked, an unknown name is reported ahead of a wrong
    // number of parameters.
    const auto first = GlobalFunctions::GetCharacterByName(r.P(1));
    if (!first)
        return r.Fail(r.sValue,
                      QStringLiteral("Character not found with the name <") + r.P(1) + u'>');
    std::shared_ptr<clsCharacter> from, to;
    QString message;
    if (r.count == 2) {
        Talking(r.room);
        from = r.room.TalkingChar();
        to = first;
        message = r.P(2);
    } else if (r.count == 3) {
        from = first;
        to = GlobalFunctions::GetCharacterByName(r.P(2));
        if (!to)
            return r.Fail(r.sValue,
                          QStringLiteral("Character not found with the name <") + r.P(2) + u'>');
        message = r.P(3);
    } else {
        return r.Fail(r.sValue, QStringLiteral("Wrong number of paramaters to function "
                                               "IM(<FromCharName>,[ToCharName],[Message])"));
    }
    // Both forms write in the sender's font and colour, as the IM window does.
    MsgHandling::MakeProcessSendMsg(codes::kSendMsg, from->sGUID, to->sGUID,
                                    InCharactersFont(message, *from) + QStringLiteral("\r\n"));
    r.sValue.clear();
}

void UpdateItemStat(const Request& r) {
    bool isItemMacro = false;
    std::shared_ptr<clsItem> item = ItemOfInstance(r.room, r.instance, &isItemMacro);
    // An item macro works on the item it was started for and ignores a third parameter; other
    // macros have to name the item there.
    if (!isItemMacro) {
        if (r.count != 3)
            return r.FailEmpty(r.sValue,
                               QStringLiteral("This is not an item macro.  If this function is "
                                              "being used in a normal macro it must have the name "
                                              "paramater specified."));
        item = Talking(r.room).m_oItems.FindItemByName(r.P(3));
        if (!item)
            return r.FailEmpty(r.sValue, QStringLiteral("No item with the name <") + r.P(3) +
                                             QStringLiteral("> was found."));
    }
    r.sValue.clear();
    // Reached without an item only by an item macro whose item is no longer found; it ends with an
    // empty answer and no report.
    if (!item)
        return;
    // A read with kNothing tests whether the stat exists, so an unknown name is turned away before
    // anything is written.
    if (item->Item(r.P(1), kNothing).toString() == kNotAStat)
        return r.FailEmpty(r.sValue,
                           QStringLiteral("Unable to locate item stat called <") + r.P(1) + u'>');
    // The same call with a value in place of kNothing writes the stat.
    item->Item(r.P(1), r.P(2));
    // The view is refreshed after the write so that it shows the new value; without a hook this
    // step is skipped.
    if (const auto& refresh = Services().RefreshItemGUIIfSelected)
        refresh(*item);
    item->Save(g_oDB);
}

// Only the user's own characters and minions may be changed by his scripts (the
// DM's: any minion); the change is stored and sent, so no copy is left behind.
void UpdateStat(const Request& r) {
    const auto who = GlobalFunctions::GetCharacterByName(r.P(1));
    if (!who)
        return r.FailEmpty(r.P(1),
                           QStringLiteral("Unable to locate a character named <") + r.P(1) + u'>');
    // No owning player means the character is treated as a minion, and that decides both who may
    // change it and how the change travels below.
    const auto owner = GlobalFunctions::GetPlayerForCharacter(who->sGUID);
    // A player's character can be changed only by that player, which leaves out the DM too. For a
    // minion, its owner or the DM qualifies. The test for 0 or more keeps a negative DM number
    // from ever matching.
    const bool mine = owner
                          ? owner->nNumber == g_nMyPlayerNumber
                          : who->nOwnerNumber == g_nMyPlayerNumber ||
                                (g_nDMPlayerNumber >= 0 && g_nDMPlayerNumber == g_nMyPlayerNumber);
    if (!mine)
        return r.FailEmpty(r.P(1),
                           QStringLiteral("Character <") + who->sName +
                               QStringLiteral("> is not your character and cannot be changed."));
    const QString stat = r.P(2).trimmed();
    // The text field is tried before the numeric one: for Name the first try is sName, and HP is
    // tried as sHP and then nHP. The prefix that answers is kept in field, so the write below goes
    // to the field that was found.
    QString field = u's' + stat;
    if (who->Item(field, kNothing).toString() == kNotAStat) {
        field = u'n' + stat;
        if (who->Item(field, kNothing).toString() == kNotAStat)
            return r.FailEmpty(r.sValue, QStringLiteral("Unable to locate player stat called <") +
                                             r.P(2) + u'>');
    }
    who->Item(field, r.P(3));
    if (owner) {
        who->Save(g_oDB);
        MsgHandling::MakeProcessSendMsg(codes::kPlayerAllStats, static_cast<int>(g_nMyPlayerNumber),
                                        who->sGUID, who->Serialize(false), true);
    } else {
        // A minion's record travels as a minion's (it has no database row).
        MsgHandling::MakeProcessSendMsg(codes::kMinionAllStats, who->sGUID, who->Serialize(false));
    }
    // The name and the picture get an extra call, made only after the changed record has been
    // stored or sent.
    if (field == QStringLiteral("sPicture"))
        GlobalFunctions::ChangeCharacterPicture(*who);
    else if (field == QStringLiteral("sName"))
        GlobalFunctions::ChangeCharacterName(*who);
    r.sValue.clear();
}

// Returns shared pointers in the order of the player's collection; GetChar's numbers are positions
// in this list, so they can shift when characters come or go.
std::vector<std::shared_ptr<clsCharacter>> OwnCharacters() {
    std::vector<std::shared_ptr<clsCharacter>> out;
    for (const auto& [key, c] : GlobalFunctions::GetPlayer(g_nMyPlayerNumber)->m_colCharacters)
        out.push_back(c);
    return out;
}

void GetChar(const Request& r) {
    // The call is spelled out again so that the error report shows what the script asked for.
    const QString expr = QStringLiteral("GETCHAR(") + r.P(1) + u')';
    // Numeric text is always taken as a position, so a character whose name is a number cannot be
    // found by that name.
    if (vb::IsNumeric(r.P(1))) {
        const std::int32_t n = vb::CLng(r.P(1));
        const auto own = OwnCharacters();
        // Positions start at 1: with three characters 1 to 3 are accepted, and 3 reads own[2]. The
        // check also covers an empty list, where every number is refused.
        if (n < 1 || n > static_cast<std::int32_t>(own.size()))
            return r.FailEmpty(expr,
                               QStringLiteral("Unable to locate character number <%1>").arg(n));
        r.sValue = own[static_cast<size_t>(n - 1)]->sName;
        return;
    }
    if (GlobalFunctions::GetCharacterByName(r.P(1))) {
        // The name goes back as the script wrote it, which may differ from the stored spelling if
        // the search is lenient.
        r.sValue = r.P(1);
        return;
    }
    r.FailEmpty(expr,
                QStringLiteral("Character selected is not a valid number or character name <") +
                    r.P(1) + u'>');
}

void PlainFunction(const Request& r) {
    // Function names are matched without regard to letter case, but the Event_ prefix at the end
    // is tested on the original name and must be spelled exactly so. A name that fits no branch
    // leaves sValue as it was.
    const QString f = r.name.toUpper();
    if (f == QStringLiteral("CREATEMINION")) {
        CreateMinion(r);
    } else if (f == QStringLiteral("SEND")) {
        Send(r);
    } else if (f == QStringLiteral("IM")) {
        InstantMessage(r);
    } else if (f == QStringLiteral("PREPARETOSEND")) {
        r.room.PrepareToSend(r.P(1));
        r.sValue.clear();
    } else if (f == QStringLiteral("FIRSTUP")) {
        const QString p = r.P(1);
        // Only the first letter changes: "he swings" becomes "He swings". Empty text is answered
        // as empty, without going through Quoted.
        r.sValue = p.isEmpty() ? QString() : Quoted(p.left(1).toUpper() + p.mid(1));
    } else if (f == QStringLiteral("UPDATEITEMSTAT")) {
        UpdateItemStat(r);
    } else if (f == QStringLiteral("UPDATESTAT")) {
        UpdateStat(r);
    } else if (f == QStringLiteral("TURNUNDEAD")) {
        const auto who = GlobalFunctions::GetCharacterByName(r.P(1));
        if (!who)
            return r.FailEmpty(r.P(1), QStringLiteral("Unable to locate a character named <") +
                                           r.P(1) + u'>');
        r.sValue = Quoted(who->TurnUndead());
    } else if (f == QStringLiteral("ROLLDICE")) {
        // Both parameters must be numeric, or Number ends the request before a die is rolled. The
        // count stays a double until it has passed the limit, so a huge value is refused before
        // CLng has to convert it: 10000 dice are rolled, 10001 are not.
        const double count = Number(r.P(1));
        const double sides = Number(r.P(2));
        // The interpreter cannot interrupt a host function, so the dice a
        // script may roll at once are bounded: no table needs more.
        if (count > kMostScriptDice)
            return r.FailEmpty(QStringLiteral("ROLLDICE(") + r.params.join(u',') + u')',
                               QStringLiteral("RollDice rolls at most %1 dice at once, not <%2>")
                                   .arg(kMostScriptDice)
                                   .arg(r.P(1)));
        r.sValue = QString::number(
            GlobalFunctions::RollIt(vb::CLng(count), vb::CLng(sides), 1, 0, false, nullptr));
    } else if (f == QStringLiteral("GETCHAR")) {
        GetChar(r);
    } else if (f == QStringLiteral("NUMBEROFLOADEDCHARS")) {
        // The highest position that GetChar accepts, as both count the same list.
        r.sValue = QString::number(OwnCharacters().size());
    } else if (r.name.startsWith(QStringLiteral("Event_"))) {
        // An event that no macro of this character handles does nothing.
        r.sValue.clear();
    }
}

} // namespace

void AnswerFunction(ScriptRoom& room, const QString& sFunctionName, const QStringList& vaParamaters,
                    int nNumberOfParamaters, QString& sValue, const QString& sInstanceGUID) {
    Trap(kTrace, [&] {
        // The values must follow the order of Request's members. The function name and the
        // instance are both strings, so swapping them would still compile.
        const Request r{room,   sFunctionName, vaParamaters, nNumberOfParamaters,
                        sValue, sInstanceGUID};
        // A dot anywhere in the name selects the character functions: "CurrentChar.RollInit" goes
        // to CharacterFunction, "RollDice" to PlainFunction.
        if (sFunctionName.contains(u'.'))
            CharacterFunction(r);
        else
            PlainFunction(r);
    });
}

} // namespace veld::chat
