/*
 * Turns the edits of minions into messages that carry a whole record or, for a kill, just the
 * GUID. New and copied minions are local objects that are dropped once sent; they get their GUID
 * and name first, because the record is serialized at the moment of sending. StatsChanged is the
 * one path that writes to a minion the caller already holds.
 */
#include "dmtools/minionedits.h"

#include "characters/clscharacter.h"
#include "core/characterfanout.h"
#include "core/messagesender.h"
#include "core/registry.h"
#include "core/sessionglobals.h"
#include "dmtools/minionguid.h"
#include "network/messagecodes.h"
#include "platform/randomname.h"

namespace veld::dm {

QString CopyName(const QString& sourceName, const QString& copyGUID) {
    QString base = sourceName;
    // Only ASCII digits are cut, since isDigit also accepts the digits of other scripts: "Orc12"
    // becomes "Orc", and a name of digits alone becomes empty.
    while (!base.isEmpty() && base.back().isDigit() && base.back().unicode() < 128)
        base.chop(1);
    int n = 1;
    // Whole passes until one raises the number no more: a later minion can
    // free an earlier number's successor.
    for (bool raised = true; raised;) {
        raised = false;
        // With Orc2 registered ahead of Orc1, the first pass raises n to 2 at Orc1, the second to
        // 3 at Orc2, and the third changes nothing: the copy is Orc3.
        for (const auto& entry : g_colMinions) {
            const clsCharacter& other = *entry.second;
            if (other.sGUID != copyGUID && other.sName == base + QString::number(n)) {
                ++n;
                raised = true;
            }
        }
    }
    return base + QString::number(n);
}

void SendMinion(const clsCharacter& minion) {
    SendGameMessage(codes::kMinionAllStats, {minion.sGUID, minion.Serialize(false)});
}

void AddNewMinion() {
    clsCharacter minion;
    MakeUnregisteredGUID(minion);
    minion.sName = TeskUtility::RandomName(true);
    minion.nOwnerNumber = g_nMyPlayerNumber;
    SendMinion(minion);
}

void CopyMinion(const clsCharacter& source) {
    const std::shared_ptr<clsCharacter> copy = source.Copy();
    if (!copy)
        return;
    // The GUID comes before the name because CopyName leaves out the minion with this GUID. The
    // source has another one, so its own number counts as taken.
    MakeUnregisteredGUID(*copy);
    copy->sName = CopyName(source.sName, copy->sGUID);
    SendMinion(*copy);
}

void KillMinion(const QString& guid) {
    SendGameMessage(codes::kKillMinion, {guid});
}

void StatsChanged(clsCharacter& minion, const QString& tag, const QString& value) {
    // The field is written before sending, so the record and the lists refreshed below both see
    // the new value.
    minion.Item(tag, value);
    SendMinion(minion);
    if (tag.compare(QStringLiteral("sPicture"), Qt::CaseInsensitive) == 0)
        GlobalFunctions::ChangeCharacterPicture(minion);
    else if (tag.compare(QStringLiteral("sName"), Qt::CaseInsensitive) == 0)
        GlobalFunctions::ChangeCharacterName(minion);
}

} // namespace veld::dm
