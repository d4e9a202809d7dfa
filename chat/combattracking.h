#pragma once
// What chat rooms and combat maps share while combat runs: the initiative list
// shown in a window's keyed check list, with the check marks that travel as
// "<InitCheckCode â>" and the guard that keeps a mark that arrived as a message
// from being sent again; and the copy's own rolls, made once per round however
// many windows follow the combat.

#include "chat/initiativelist.h"
#include "core/reloadedcharacters.h"
#include "platform/keyedlistcontrol.h"

#include <QString>

namespace veld::combat {

// One window's initiative list: the model and the list control that shows it.
// The control keeps the model's order (it must not sort by itself).
class InitiativeTracker {
public:
    explicit InitiativeTracker(KeyedCheckList& view) : m_view(view) {}

    void Clear();
    // CharInit: the key's entry is replaced by the new initiative. A GUID that
    // names no known character removes the old entry and raises an error.
    void CharInit(const QString& sCharGUID, int nInit);
    // SelectInit: the mark as the message gives it, sent to nobody.
    void SelectInit(const QString& sCharGUID, bool bValue);
    // The list control's ItemCheck: a mark the user (or an attack) changed goes
    // to every copy; a mark set by SelectInit is not sent again.
    void ItemCheck(int index);
    // An attacker's unmarked entry gets its mark, announced like a user's click.
    void MarkAttacker(const QString& sCharGUID);
    // Shows another list's entries and marks (a window opened during a round).
    void ShowCopyOf(const InitiativeList& list);
    // Entries of characters that came back under new GUIDs take the new keys;
    // those of characters not brought back go.
    void TakeReloadedCharacters(const ReloadedCharacters& reloaded);

    const InitiativeList& Model() const { return m_list; }
    bool SettingMark() const { return m_bSettingMark; }

private:
    void Refill();

    KeyedCheckList& m_view;
    InitiativeList m_list;
    bool m_bSettingMark = false;
};

// ---- the copy's rounds --------------------------------------------------------------

// The entries of the current round as this copy received them.
const InitiativeList& ThisRound();
// A new round (or the start or end of combat): the record is emptied and the
// own characters may roll again.
void NewRound();
// Records a received initiative or mark (the dispatcher, before the windows).
void RecordInit(const QString& sCharGUID, int nInit);
void RecordCheck(const QString& sCharGUID, bool bValue);
// The record's entries of characters that came back under new GUIDs take the
// new keys; those of characters not brought back go.
void RecordReloadedCharacters(const ReloadedCharacters& reloaded);
// The round's entries with their names and marks as one record text, and back
// (a reader error raises): the DM's copy hands a player who joins during
// combat the table's list, whose characters his copy may not know yet.
QString SerializeRound(const InitiativeList& list);
InitiativeList DeSerializeRound(const QString& text);
// The entries of characters and minions this copy knows now, and the
// monsters': a character whose player left (and may come back under a new
// GUID) is not handed to anyone.
InitiativeList KnownEntries(const InitiativeList& list);
// The round as the table has it replaces this copy's record.
void TakeTablesRound(const InitiativeList& list);
// Sends "<CharInitCode ä>" for each own character and each own minion shown to
// the players (not the DM's pseudo-character) with its GetInit, unless this copy
// rolled them in this round already.
void RollOwnInitiativesOnce();

// A d10 for the monsters: 1 to 10.
int RollMonstersInitiative();

// The chat room's caption: "Chat Room" outside combat, else
// "Chat Room      <Combat: Round n>".
QString ChatRoomCaption(int nRound);
// The combat map's round label: "1st Round", "2nd Round", "3rd Round", "4th Round", ...
QString RoundCaption(int nRound);

} // namespace veld::combat
