/*
 * Moves one macro between its members and two record objects, one for its Macros row and one for
 * its CharacterMacros row. Loading or saving the Macros row leaves that record holding it, which
 * decides whether the next SaveMacro inserts or updates and whether Delete has a row to remove. An
 * ordinary macro must be saved before it is assigned, since SaveCharacterMacro stores the
 * m_nMacroID that SaveMacro sets.
 */
#include "emotes_macros/clsmacro.h"
#include "core/playerdbschema.h"
#include "platform/basic.h"
#include "platform/teskutility.h"
#include "platform/trap.h"

clsMacro::clsMacro() : m_sGUID(TeskUtility::NewGUID(QStringLiteral("Macro"))) {
    m_oMacroRecord.Bind(g_oDB, QStringLiteral("Macros"), QStringLiteral("nMacroID"));
    m_oCharMacroRecord.Bind(g_oDB, QStringLiteral("CharacterMacros"),
                            QStringLiteral("nCharacterMacroID"));
}

// The new object's records hold no row, so SaveMacro on the copy inserts even though m_nMacroID
// already names a row, and Delete does nothing until then.
std::shared_ptr<clsMacro> clsMacro::Copy() const {
    auto copy = std::make_shared<clsMacro>();
    copy->m_nCharMacroID = m_nCharMacroID;
    copy->m_nMacroID = m_nMacroID;
    copy->m_sMacroCode = m_sMacroCode;
    copy->m_sMacroName = m_sMacroName;
    copy->m_sMacroEvent = m_sMacroEvent;
    copy->m_sSpellKey = m_sSpellKey;
    copy->m_sGUID = m_sGUID;
    return copy;
}

bool clsMacro::SaveMacro(const veld::ConnectionPtr&) {
    return veld::Trap(QStringLiteral("clsMacro.SaveMacro"), [&] {
        m_oMacroRecord.SetField(QStringLiteral("sMacroCode"),
                                PlayerDatabase::StoredMacroCode(m_sMacroCode));
        m_oMacroRecord.SetField(QStringLiteral("sMacroName"), m_sMacroName);
        // A button macro's event is the empty text, never Null (a null QString
        // would be bound as Null).
        m_oMacroRecord.SetField(QStringLiteral("sMacroEvent"),
                                m_sMacroEvent.isNull() ? QStringLiteral("") : m_sMacroEvent);
        m_nMacroID = vb::CLng(m_oMacroRecord.Save());
    });
}

void clsMacro::SaveCharacterMacro(const veld::ConnectionPtr&, int nCharID) {
    veld::Trap(QStringLiteral("clsMacro.SaveCharacterMacro"), [&] {
        if (m_nCharMacroID != -1)
            return; // an assignment row is written once and never updated
        m_oCharMacroRecord.NewRecord();
        m_oCharMacroRecord.SetField(QStringLiteral("nCharID"), nCharID);
        // A row names its macro in one of two ways: sSpellKey for a spell macro, nMacroID
        // otherwise. The two queries of clsMacros.Load tell the rows apart by these columns.
        if (!m_sSpellKey.isEmpty())
            m_oCharMacroRecord.SetField(QStringLiteral("sSpellKey"), m_sSpellKey);
        else
            m_oCharMacroRecord.SetField(QStringLiteral("nMacroID"), m_nMacroID);
        m_nCharMacroID = vb::CLng(m_oCharMacroRecord.SaveAsNew());
    });
}

void clsMacro::Delete(const veld::ConnectionPtr&) {
    veld::Trap(QStringLiteral("clsMacro.Delete"), [&] {
        if (m_oMacroRecord.IsLoaded())
            m_oMacroRecord.Delete();
    });
}

void clsMacro::LoadMacro(const veld::ConnectionPtr&, int nMacroID, int nCharMacroID) {
    veld::Trap(QStringLiteral("clsMacro.LoadMacro"), [&] {
        m_nMacroID = nMacroID;
        m_nCharMacroID = nCharMacroID;
        m_oMacroRecord.LoadWhere(QStringLiteral("WHERE nMacroID = ?"), {nMacroID});
        m_sMacroCode = m_oMacroRecord.FieldValue(QStringLiteral("sMacroCode")).toString();
        m_sMacroName = vb::Trim(m_oMacroRecord.FieldValue(QStringLiteral("sMacroName")).toString());
        m_sMacroEvent = m_oMacroRecord.FieldValue(QStringLiteral("sMacroEvent")).toString();
        m_sSpellKey.clear();
        // Undoes the StoredMacroCode of SaveMacro; it has to follow the read above, which puts the
        // stored form into the member.
        m_sMacroCode = PlayerDatabase::MacroCodeFromStored(m_sMacroCode);
    });
}
