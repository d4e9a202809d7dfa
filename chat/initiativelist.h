#pragma once
// The initiative list that chat rooms and combat maps show while combat runs:
// one entry per character that rolled (keyed by its GUID) and one for the
// monsters (the empty key), each with a check mark that every copy shares.
// Widget-free: windows show the entries, in this order, in a keyed check list
// (InitiativeTracker, combattracking.h).

#include <QString>
#include <vector>

namespace veld::combat {

struct InitiativeEntry {
    QString key; // the character's GUID; "" for the monsters
    int initiative = 0;
    QString name; // the character's name, or "Monsters"
    bool checked = false;
    QString Text() const;
};

// The initiative as the list shows it: at least two digits ("07", "12", "-3"),
// and the whole value for larger numbers ("105").
QString InitiativeText(int initiative);
// "07 - Kara"; the monsters' entry reads "03 - Monsters".
QString EntryText(int initiative, const QString& name);
inline const QString kMonstersName = QStringLiteral("Monsters");

class InitiativeList {
public:
    // Puts the key's entry in place of an earlier one (without a check mark);
    // answers its index.
    int Set(const QString& key, int initiative, const QString& name);
    bool Remove(const QString& key);
    // The entry of `from` becomes the entry of `to` under that name, with its
    // initiative and check mark (a character that came back under a new GUID);
    // false when no entry has the key `from`.
    bool HandOver(const QString& from, const QString& to, const QString& name);
    void Clear() { m_entries.clear(); }
    // False when no entry has the key.
    bool SetChecked(const QString& key, bool checked);
    bool Checked(const QString& key) const;
    int IndexOfKey(const QString& key) const;
    const std::vector<InitiativeEntry>& Entries() const { return m_entries; }

private:
    // Lowest initiative first (in numeric order, negatives included), then by
    // name, letter case ignored; equal entries in order of arrival.
    std::vector<InitiativeEntry> m_entries;
};

} // namespace veld::combat
