#pragma once
// A list of macros keyed by their GUID, with a scope: -1 is the global list
// (every row of Macros), a character id a character's list (its assignment rows
// joined with Macros, then its spell macros). The scope decides which table the
// removals and Save write.

#include "emotes_macros/clsmacro.h"
#include "platform/keyedcollection.h"

class clsMacros {
public:
    using MacroPtr = std::shared_ptr<clsMacro>;

    // Deletes the stored row of the macro with that GUID and removes it.
    void RemoveByGUID(const QString& sGUID);
    // Deletes the stored row of the first macro with that id and removes it.
    void RemoveByID(int nMacroID);
    veld::KeyedCollection<MacroPtr>& Col() { return m_colMacros; }
    const veld::KeyedCollection<MacroPtr>& Col() const { return m_colMacros; }
    QString Name() const { return QStringLiteral("clsMacros"); }
    // Refills the list; -1 loads the global list.
    void Load(const veld::ConnectionPtr& dbVLD, int nCharacterID);
    // Appends the caller's own object under its GUID.
    bool Add(const MacroPtr& oMacro);
    // Stores the list by its scope, in one transaction (a savepoint inside one
    // the caller holds open). False when it failed: its own writes are undone,
    // the caller's transaction is left alone.
    bool Save(const veld::ConnectionPtr& dbVLD);
    MacroPtr GetMacroByGUID(const QString& sGUID) const;
    MacroPtr GetMacroByID(int nID) const;

    int Scope() const { return m_nCharacterID; }
    // The character a list stores under: a character stored for the first time
    // gives its new id, so its macros never go to the global list.
    void SetScope(int nCharacterID) { m_nCharacterID = nCharacterID; }

private:
    int m_nCharacterID = -1;
    veld::KeyedCollection<MacroPtr> m_colMacros;
};

// The global macro list, scope -1, for the whole run.
extern clsMacros g_oMacros;
