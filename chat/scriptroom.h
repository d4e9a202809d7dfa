#pragma once
// What a chat room's scripts may ask of the game. A room's interpreter raises a
// request when a script calls a function no macro module defines, or reads a
// name it did not set; the room hands the request to AnswerFunction or
// AnswerData with itself as the ScriptRoom. Both write the answer into sValue
// as a script literal: a text in double quotes, a number as digits, or empty,
// and leave sValue alone for a name the game does not know.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class clsCharacter;
class clsItem;

namespace veld::chat {

// The room side of a script request.
class ScriptRoom {
public:
    virtual ~ScriptRoom() = default;
    // The character who talks, rolls and runs macros in the room; may be none.
    virtual std::shared_ptr<clsCharacter> TalkingChar() const = 0;
    virtual QString RoomName() const = 0;
    // The tag of the item-macro button whose instance this is ("" for any
    // other instance): the item's GUID followed by one digit.
    virtual QString ItemMacroTagOf(const QString& sInstanceGUID) const = 0;
    // Reports a failure of the request as the room reports script errors.
    virtual void ReportScriptError(const QString& sInstanceGUID, const QString& sExpr,
                                   const QString& sError) = 0;
    // Appends a line to the room's input box without sending it.
    virtual void PrepareToSend(const QString& sText) = 0;
    // Holds the room's interpreter while a script step waits in a modal box.
    virtual void PauseScripts(bool bPause) = 0;
    // Starts the script as a new instance of the room's interpreter, run as the
    // talking character; nothing when the room has no interpreter.
    virtual void RunQuery(const QString& sExpression) = 0;
};

// What a room and its scripts reach of other subsystems' windows; whoever
// provides one sets it. Unset, the script function reports that it is not
// available and the room's button stays disabled.
struct RoomServices {
    // Makes a minion of the own player from the monster table (may ask in an
    // input box); nullptr when it could not.
    std::function<std::shared_ptr<clsCharacter>(const QString& sMonster, const QString& sNewName,
                                                bool bDefaultDamage)>
        CreateMonsterousMinion;
    // The character sheet shows the item again when it is the selected one.
    std::function<void(clsItem& oItem)> RefreshItemGUIIfSelected;
    // Shows the dice calculator (the room's dice button when none is open).
    std::function<void()> ShowDiceCalculator;
    // Opens (or brings forward) the spell casting window of the room.
    std::function<void(ScriptRoom& room)> OpenSpellCasting;
};
RoomServices& Services();

// m_oInter_RequestingFunction: the game's script functions.
void AnswerFunction(ScriptRoom& room, const QString& sFunctionName, const QStringList& vaParamaters,
                    int nNumberOfParamaters, QString& sValue, const QString& sInstanceGUID);
// m_oInter_RequestingData: character fields, pronouns, armour class, THAC0 and
// item stats by name.
void AnswerData(ScriptRoom& room, const QString& sExpr, QString& sValue,
                const QString& sInstanceGUID);

// Character files of SAVECHARTOFILE and LOADCHARFROMFILE: a bare file name
// inside the program folder's Characters folder. Returns the path, or "" with
// the reason in *error.
QString CharacterFilePath(const QString& sFileName, QString* error);
// The largest character file that is read.
inline constexpr qint64 kMaxCharacterFileBytes = 1024 * 1024;

} // namespace veld::chat
