#pragma once
// One macro: a named script with the event key that says when a chat room runs
// it. Its row lives in table Macros; its assignment to a character in
// CharacterMacros. Both record objects are bound, when the macro is created, to
// the database g_oDB names at that moment; the members' connection argument is
// not used (the schema upgrade relies on this while it migrates old macros).

#include "platform/teskrecord.h"

#include <QString>
#include <memory>

class clsMacro {
public:
    clsMacro();

    int m_nCharMacroID = -1; // CharacterMacros.nCharacterMacroID; -1: no row stored
    int m_nMacroID = -1;     // Macros.nMacroID; -1: not stored
    QString m_sMacroCode;    // with real line breaks
    QString m_sMacroName;
    QString m_sMacroEvent; // "" button, "<FUNCTION>", or an event head
    QString m_sSpellKey;   // a spell macro's SpellKey, else ""
    QString m_sGUID;       // identity in memory, never stored

    // A new macro with the same seven fields (GUID and ids included) and its own
    // record objects, which hold no row.
    std::shared_ptr<clsMacro> Copy() const;
    // Writes the Macros row (insert, or update of the row held) and sets
    // m_nMacroID. False when it failed (trapped and reported).
    bool SaveMacro(const veld::ConnectionPtr& dbVLD);
    // Inserts the assignment row for the character once and sets m_nCharMacroID.
    void SaveCharacterMacro(const veld::ConnectionPtr& dbVLD, int nCharID);
    // Deletes the Macros row this object loaded or saved; nothing otherwise.
    void Delete(const veld::ConnectionPtr& dbVLD);
    // Fills the object from the Macros row nMacroID.
    void LoadMacro(const veld::ConnectionPtr& dbVLD, int nMacroID, int nCharMacroID);
    // Fills the object as the spell macro of sSpellKey from the spell tables.
    void LoadSpell(const QString& sSpellKey, int nCharMacroID);

private:
    friend class clsMacros; // undoes a failed list save
    TeskRecord m_oMacroRecord;
    TeskRecord m_oCharMacroRecord;
};
