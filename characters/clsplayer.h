#pragma once
// One participant of the session: number, login name, program version, and the
// characters he brought, keyed "#" + the character's GUID.

#include "characters/clscharacter.h"
#include "platform/keyedcollection.h"

#include <QString>
#include <cstdint>
#include <memory>

class clsPlayer {
public:
    using Characters = veld::KeyedCollection<std::shared_ptr<clsCharacter>>;

    QString sUnique;
    QString sName;
    QString sVersion;
    std::int32_t nNumber = 0;
    Characters m_colCharacters;

    // The character that spoke last; the first character when none spoke yet;
    // none (and an error-log line) when the player has no characters.
    std::shared_ptr<clsCharacter> LastCharToTalk();
    void LastCharToTalk(std::shared_ptr<clsCharacter> oNewChar);
    QString Name() const { return QStringLiteral("clsPlayer"); }
    // The number right-aligned in two, ".)  " and the name; with bShowVer the text
    // is padded to 20 and the version appended (not when it is already longer).
    QString PlayerName(bool bShowVer = false) const;
    // Adds one new character per CharacterInfo row, each loaded from its row;
    // characters already held stay.
    void LoadCharacters(const veld::ConnectionPtr& db);
    void AddCharacter(std::shared_ptr<clsCharacter> oChar);
    void RemoveCharacter(const clsCharacter& oChar);
    std::shared_ptr<clsCharacter> GetCharacter(const QString& sGUID) const;
    std::shared_ptr<clsCharacter> GetCharacterByID(std::int32_t nID) const;

private:
    std::shared_ptr<clsCharacter> m_oLastCharToTalk;
};
