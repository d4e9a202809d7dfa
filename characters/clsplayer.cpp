/*
 * Keeps the characters of one player in a collection keyed by "#" and the character's GUID, and
 * remembers which of them talked last. LoadCharacters fills the collection from the database by
 * way of AddCharacter, and the lookups by GUID and by database id read from it. Characters are
 * shared pointers, so one handed out stays alive after it is removed here.
 */
#include "characters/clsplayer.h"

#include "platform/basic.h"
#include "platform/errors.h"
#include "platform/recordset.h"
#include "platform/teskutility.h"
#include "platform/trap.h"

std::shared_ptr<clsCharacter> clsPlayer::LastCharToTalk() {
    std::shared_ptr<clsCharacter> result;
    veld::Trap(QStringLiteral("clsPlayer.LastCharToTalk"), [&] {
        // The count is checked first, so without characters the answer is null, even when a last
        // talker is remembered.
        if (m_colCharacters.Count() == 0)
            veld::RaiseError(QStringLiteral("Player ") + sName +
                                 QStringLiteral(" has no characters loaded."),
                             QStringLiteral("clsPlayer.LastCharToTalk"));
        // Positions count from 1, so At(1) is the first character.
        result = m_oLastCharToTalk ? m_oLastCharToTalk : m_colCharacters.At(1);
    });
    return result;
}

// Passing null makes the getter fall back to the first character again.
void clsPlayer::LastCharToTalk(std::shared_ptr<clsCharacter> oNewChar) {
    m_oLastCharToTalk = std::move(oNewChar);
}

QString clsPlayer::PlayerName(bool bShowVer) const {
    QString text;
    veld::Trap(QStringLiteral("clsPlayer.PlayerName"), [&] {
        text = TeskUtility::Pad(nNumber, QStringLiteral(" "), 2, true) + QStringLiteral(".)  ") +
               sName;
        // The version starts in column 21 and is left out when the text is longer. With a
        // two-digit number the prefix takes 6 places, so a name of 14 characters still shows the
        // version and one of 15 does not.
        if (bShowVer && text.size() <= 20)
            text = vb::Pad(text, u' ', 20, false) + sVersion;
    });
    return text;
}

void clsPlayer::AddCharacter(std::shared_ptr<clsCharacter> oChar) {
    veld::Trap(QStringLiteral("clsPlayer.AddCharacter"), [&] {
        // Built before the move below, which leaves oChar empty.
        const QString key = u'#' + oChar->sGUID;
        m_colCharacters.Add(std::move(oChar), key);
    });
}

void clsPlayer::RemoveCharacter(const clsCharacter& oChar) {
    veld::Trap(QStringLiteral("clsPlayer.RemoveCharacter"), [&] {
        // A copy, because removing the entry may destroy oChar itself.
        const QString guid = oChar.sGUID;
        // Runs backwards so that a removal does not shift the positions still to be visited.
        for (int i = m_colCharacters.Count(); i >= 1; --i) {
            if (m_colCharacters.At(i)->sGUID == guid) {
                const QString key = m_colCharacters.KeyAt(i);
                m_colCharacters.Remove(key);
            }
        }
    });
}

// Answers null when no character was added under this GUID.
std::shared_ptr<clsCharacter> clsPlayer::GetCharacter(const QString& sGUID) const {
    const auto* found = const_cast<Characters&>(m_colCharacters).Find(u'#' + sGUID);
    return found ? *found : nullptr;
}

std::shared_ptr<clsCharacter> clsPlayer::GetCharacterByID(std::int32_t nID) const {
    std::shared_ptr<clsCharacter> found;
    for (const auto& entry : m_colCharacters) {
        // There is no early exit, so among characters with the same id, such as several unsaved
        // ones with 0, the last one wins.
        if (entry.second->nCharID == nID)
            found = entry.second;
    }
    return found;
}

void clsPlayer::LoadCharacters(const veld::ConnectionPtr& db) {
    veld::Trap(QStringLiteral("clsPlayer.LoadCharacters"), [&] {
        const auto rs =
            TeskUtility::OpenRecordset(db, QStringLiteral("SELECT * FROM CharacterInfo"));
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
            auto character = std::make_shared<clsCharacter>();
            // The recordset supplies only the id; each character reads its own row and lists.
            character->Load(db, vb::CLng(rs->Field(QStringLiteral("CharacterID"))));
            AddCharacter(std::move(character));
        }
    });
}
