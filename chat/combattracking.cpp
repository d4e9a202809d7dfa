/*
 * Keeps the initiative order of a combat in two places: each window's InitiativeTracker pairs a
 * model list with the control that shows it, and one record for the whole process holds the
 * current round. In a tracker, changed entries go into the model first and Refill rebuilds the
 * control from it, while marks made in the control leave as messages through ItemCheck. The record
 * has no control; the free functions fill, copy, replace and empty it. Two counters, s_round and
 * s_rolled, tie the own characters' rolls to the round.
 */
#include "chat/combattracking.h"

#include "characters/clscharacter.h"
#include "characters/clsplayer.h"
#include "core/messagesender.h"
#include "core/registry.h"
#include "core/sessionglobals.h"
#include "network/messagecodes.h"
#include "platform/errors.h"
#include "platform/random.h"
#include "refdata/recordtext.h"

namespace veld::combat {

namespace {

QString BoolText(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// The name the entry shows: the character's, or "Monsters" for the empty key.
// Raises for a GUID that names no known character.
QString EntryName(const QString& sCharGUID) {
    if (sCharGUID.isEmpty())
        return kMonstersName;
    const auto character = GlobalFunctions::GetCharacter(sCharGUID);
    if (!character)
        RaiseError(QStringLiteral("Unable to find character <") + sCharGUID +
                       QStringLiteral("> for the initiative list"),
                   QStringLiteral("Veldmoran.CharInit"));
    return character->sName;
}

} // namespace

// ---- one window's list ------------------------------------------------------------

void InitiativeTracker::Clear() {
    m_list.Clear();
    m_view.Clear();
}

void InitiativeTracker::CharInit(const QString& sCharGUID, int nInit) {
    // The old entry goes before the name is looked up, so a GUID that names nobody ends with no
    // entry although the lookup raises.
    const bool removed = m_list.Remove(sCharGUID);
    QString name;
    try {
        name = EntryName(sCharGUID);
    } catch (...) {
        if (removed) // the old entry goes all the same
            Refill();
        throw;
    }
    m_list.Set(sCharGUID, nInit, name);
    Refill();
}

void InitiativeTracker::SelectInit(const QString& sCharGUID, bool bValue) {
    // A key without an entry changes neither the model nor the control.
    if (!m_list.SetChecked(sCharGUID, bValue))
        return;
    // While the flag is up ItemCheck returns at once, so a change the control reports during the
    // call is not sent out again.
    m_bSettingMark = true;
    m_view.SetSelectedByKey(sCharGUID, bValue);
    m_bSettingMark = false;
}

void InitiativeTracker::ItemCheck(int index) {
    if (m_bSettingMark)
        return;
    // This method reads the control and only sends; m_list stays as it is, and SelectInit is what
    // writes a single mark into it.
    const QString key = m_view.ItemKey(index);
    if (m_list.IndexOfKey(key) < 0)
        return;
    const bool checked = m_view.Selected(index);
    SendGameMessage(codes::kInitCheck, {key, BoolText(checked)});
}

void InitiativeTracker::MarkAttacker(const QString& sCharGUID) {
    // An entry that is marked already is left alone, so further attacks by the same character send
    // nothing.
    if (m_list.IndexOfKey(sCharGUID) < 0 || m_view.SelectedByKey(sCharGUID))
        return;
    // Without the guard: the control's ItemCheck sends the mark as a click does.
    m_view.SetSelectedByKey(sCharGUID, true);
}

void InitiativeTracker::ShowCopyOf(const InitiativeList& list) {
    m_list = list;
    Refill();
}

namespace {

// Answers whether the list changed.
bool HandOverEntries(InitiativeList& list, const ReloadedCharacters& reloaded) {
    bool changed = false;
    // The |= evaluates its right side for every pair, so one changed entry does not keep the
    // others from being handled; a short-circuiting || would. A null character means it was not
    // brought back, and its entry is removed.
    for (const auto& [oldGUID, character] : reloaded)
        changed |= character ? list.HandOver(oldGUID, character->sGUID, character->sName)
                             : list.Remove(oldGUID);
    return changed;
}

} // namespace

void InitiativeTracker::TakeReloadedCharacters(const ReloadedCharacters& reloaded) {
    if (HandOverEntries(m_list, reloaded))
        Refill();
}

void InitiativeTracker::Refill() {
    // The guard spans the whole rebuild: without it, marks restored below could go out as if the
    // user had clicked them.
    m_bSettingMark = true;
    m_view.Clear();
    const auto& entries = m_list.Entries();
    for (const InitiativeEntry& entry : entries)
        m_view.AddItemWithKey(entry.Text(), entry.key);
    // Row i of the control is entry i of the model, because the rows were just added in that order
    // and the control does not sort. A sorting control would put marks on the wrong rows.
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].checked)
            m_view.SetSelected(static_cast<int>(i), true);
    m_bSettingMark = false;
}

// ---- the copy's rounds --------------------------------------------------------------

namespace {

InitiativeList& Record() {
    static InitiativeList list;
    return list;
}

// Counts the rounds this copy saw; the own characters rolled in round s_rolled.
int s_round = 0;
// Differs from the starting s_round of 0, so the own characters can roll even before the first
// NewRound.
int s_rolled = -1;

void SendInit(const clsCharacter& character) {
    InitParts parts;
    SendGameMessage(codes::kCharInit, {character.sGUID, QString::number(character.GetInit(parts))});
}

} // namespace

void RecordReloadedCharacters(const ReloadedCharacters& reloaded) {
    // The answer is dropped because the record has no control to refill.
    HandOverEntries(Record(), reloaded);
}

const InitiativeList& ThisRound() {
    return Record();
}

void NewRound() {
    // Raising the counter is what permits new rolls: s_rolled keeps the older number until
    // RollOwnInitiativesOnce runs.
    ++s_round;
    Record().Clear();
}

void RecordInit(const QString& sCharGUID, int nInit) {
    // Unlike CharInit, an unknown GUID raises nothing here; its entry is just dropped. The empty
    // key needs no lookup, as it stands for the monsters.
    if (sCharGUID.isEmpty()) {
        Record().Set(sCharGUID, nInit, kMonstersName);
    } else if (const auto character = GlobalFunctions::GetCharacter(sCharGUID)) {
        Record().Set(sCharGUID, nInit, character->sName);
    } else {
        Record().Remove(sCharGUID);
    }
}

void RecordCheck(const QString& sCharGUID, bool bValue) {
    Record().SetChecked(sCharGUID, bValue);
}

QString SerializeRound(const InitiativeList& list) {
    RecordWriter w;
    // Four fields per entry, in the order DeSerializeRound reads them: key, initiative, name,
    // mark. A change here needs the same change there.
    for (const InitiativeEntry& entry : list.Entries())
        w.Text(entry.key).Number(entry.initiative).Text(entry.name).Bool(entry.checked);
    return w.Result();
}

InitiativeList DeSerializeRound(const QString& text) {
    InitiativeList list;
    RecordReader r(text);
    while (!r.AtEnd()) {
        const QString key = r.NextText();
        const std::int32_t initiative = r.NextNumber();
        const QString name = r.NextText();
        const bool checked = r.NextBool();
        // Set enters the key unmarked, so the mark has to follow it. Entries with equal initiative
        // and name keep their order, since Set puts a newcomer behind its equals.
        list.Set(key, initiative, name);
        list.SetChecked(key, checked);
    }
    return list;
}

InitiativeList KnownEntries(const InitiativeList& list) {
    InitiativeList known;
    for (const InitiativeEntry& entry : list.Entries()) {
        if (!entry.key.isEmpty() && !GlobalFunctions::GetCharacter(entry.key))
            continue;
        known.Set(entry.key, entry.initiative, entry.name);
        known.SetChecked(entry.key, entry.checked);
    }
    return known;
}

void TakeTablesRound(const InitiativeList& list) {
    Record() = list;
}

void RollOwnInitiativesOnce() {
    if (s_rolled == s_round)
        return;
    // Noted before anything is sent, so a call that arrives while the messages are being handled
    // finds the round already rolled.
    s_rolled = s_round;
    // Copies of the lists: a sent message may change the registries.
    std::vector<std::shared_ptr<clsCharacter>> rolling;
    for (const auto& entry : GlobalFunctions::GetPlayer(g_nMyPlayerNumber)->m_colCharacters)
        rolling.push_back(entry.second);
    for (const auto& entry : g_colMinions) {
        const auto& minion = entry.second;
        if (minion->sGUID != kDMMinionGUID && minion->nOwnerNumber == g_nMyPlayerNumber &&
            minion->bShowToUsers)
            rolling.push_back(minion);
    }
    // The shared pointers keep each character alive even if a message takes it out of its registry
    // meanwhile.
    for (const auto& character : rolling)
        SendInit(*character);
}

int RollMonstersInitiative() {
    return RollDie(10);
}

QString ChatRoomCaption(int nRound) {
    // A negative number means no combat; 0 already counts as a round and shows "Round 0".
    if (nRound < 0)
        return QStringLiteral("Chat Room");
    return QStringLiteral("Chat Room      <Combat: Round ") + QString::number(nRound) + u'>';
}

QString RoundCaption(int nRound) {
    switch (nRound) {
    case 1:
        return QStringLiteral("1st Round");
    case 2:
        return QStringLiteral("2nd Round");
    case 3:
        return QStringLiteral("3rd Round");
    default:
        return QString::number(nRound) + QStringLiteral("th Round");
    }
}

} // namespace veld::combat
