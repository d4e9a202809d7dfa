#include "network/messagecatalog.h"

#include "core/registry.h"
#include "core/sessionglobals.h"
#include "core/tokenrights.h"
#include "network/handlers.h"
#include "network/messagecodes.h"
#include "network/messagelimits.h"
#include "network/refusallog.h"
#include "network/tesknetwork.h"
#include "platform/errors.h"
#include "refdata/clsitem.h"

#include <cmath>
#include <cstdint>

namespace veld::msg {
namespace {

using namespace veld::codes;
namespace h = veld::handlers;
using S = SenderRule;
constexpr HandledOn All = HandledOn::All;
constexpr HandledOn Others = HandledOn::Others;

QStringList names(std::initializer_list<const char*> list) {
    QStringList out;
    for (const char* name : list)
        out << QString::fromLatin1(name);
    return out;
}

} // namespace

const std::vector<CatalogEntry>& Catalog() {
    static const std::vector<CatalogEntry> catalog = {
        {kAckRequest, names({"question"}), S::DM, Others, h::AckRequest},
        {kAckReply, names({"player"}), S::NamedPlayer, All, h::AckReply},
        {kBroadcast, names({"text"}), S::DM, All, h::Broadcast},
        {kIAmNotTheDM, names({"player"}), S::DMRelease, All, h::IAmNotTheDM},
        {kIAmTheDM, names({"player"}), S::DMClaim, All, h::IAmTheDM},
        {kHasTyped, names({"player", "where"}), S::NamedPlayer, All, h::HasTyped},
        {kStoppedTyping, names({"player"}), S::NamedPlayer, Others, h::StoppedTyping},
        {kQuitChat, names({"room", "player"}), S::NamedPlayer, Others, h::QuitChat},
        {kJoinChat, names({"room", "player"}), S::NamedPlayer, Others, h::JoinChat},
        {kInviteToChat, names({"invited", "room"}), S::Anyone, Others, h::InviteToChat},
        {kSendChatMsg, names({"speaker", "room", "text"}), S::Speaker, All, h::SendChatMsg},
        {kMinionAllStats, names({"guid", "record"}), S::MinionOwner, All, h::MinionAllStats},
        {kKillCharacter, names({"guid"}), S::CharacterKiller, All, h::KillCharacter},
        {kKillMinion, names({"guid"}), S::MinionKiller, All, h::KillMinion},
        {kPlayerAllStats, names({"owner", "guid", "record", "refresh"}), S::CharacterOwner, All,
         h::PlayerAllStats},
        {kSendMsg, names({"from", "to", "text"}), S::IMSender, All, h::SendMsg},
        {kBMSizeChange, names({"scale"}), S::DM, All, h::BMSizeChange},
        {kCloseBM, names({}), S::DM, All, h::CloseBM},
        // Any player may load a battle-map setup file for every copy.
        {kLoadBM, names({"file"}), S::Anyone, All, h::LoadBM},
        {kUpdateBMDraw, names({"guid", "x1", "y1", "x2", "y2", "border", "fill", "width", "type"}),
         S::Anyone, All, h::UpdateBMDraw},
        {kDelBMDraw, names({"guid", "type"}), S::Anyone, All, h::DelBMDraw},
        {kUpdateBMPeice, names({"guid", "picture", "direction", "x", "y", "state"}), S::TokenMover,
         All, h::UpdateBMPeice},
        {kBeginCombat, names({"initiative"}), S::DM, All, h::BeginCombat},
        {kEndCombat, names({}), S::DM, All, h::EndCombat},
        {kNextRound, names({}), S::DM, All, h::NextRound},
        {kCharInit, names({"guid", "initiative"}), S::InitiativeOwner, All, h::CharInit},
        {kInitCheck, names({"guid", "checked"}), S::Anyone, All, h::InitCheck},
        {kCombatRound, names({"round", "list"}), S::DM, Others, h::CombatRound},
        {kGiveExp, names({"guid", "amount"}), S::DM, All, h::GiveExp},
        {kGiveItem, names({"giver", "guid", "record"}), S::ItemGiver, All, h::GiveItem},
        {kUpdatedOverlandMap, names({"record"}), S::DM, Others, h::UpdatedOverlandMap},
        {kPartyUpdatedOverlandMap, names({"guid", "id", "x", "y"}), S::Anyone, All,
         h::PartyUpdatedOverlandMap},
        {kWhenMinionsAttack, names({"attacker", "target", "damage", "ac", "text"}), S::Attacker,
         All, h::WhenMinionsAttack},
        {kStartCM, names({"guid"}), S::DMOrHost, All, h::StartCM},
        {kCMUpdate, names({"guid", "record"}), S::DMOrHost, Others, h::CMUpdate},
        {kCMUpdateItem, names({"guid", "token", "record"}), S::Anyone, All, h::CMUpdateItem},
        {kCMMapUpdateRequest, names({"guid"}), S::Anyone, All, h::CMMapUpdateRequest},
        {kCMRemoveItem, names({"guid", "token"}), S::Anyone, All, h::CMRemoveItem},
    };
    return catalog;
}

const CatalogEntry* FindEntry(const QString& code) {
    for (const CatalogEntry& entry : Catalog())
        if (entry.code == code)
            return &entry;
    return nullptr;
}

namespace {

bool IsDM(std::int32_t sender) {
    return g_nDMPlayerNumber >= 0 && sender == g_nDMPlayerNumber;
}

// The player number a value names; -1 when it is none.
std::int32_t NamedNumberOf(const MessageValues& v, const QString& name) {
    try {
        return v.Long(name);
    } catch (const VeldError&) {
        return -1;
    }
}

std::int32_t NamedNumber(const MessageValues& v) {
    return NamedNumberOf(v, QStringLiteral("player"));
}

// The sender's own character or minion of that GUID (the DM: also any minion).
bool SpeaksAsOwn(std::int32_t sender, const QString& guid) {
    if (const auto holder = GlobalFunctions::GetPlayerForCharacter(guid))
        return holder->nNumber == sender;
    if (const auto minion = GlobalFunctions::GetMinion(guid))
        return minion->nOwnerNumber == sender || IsDM(sender);
    return false;
}

// Why a character the sender acts as is refused (the role names it), or nothing.
std::optional<QString> NotOwn(std::int32_t sender, const QString& guid, const QString& role) {
    if (SpeaksAsOwn(sender, guid))
        return std::nullopt;
    return QString(QStringLiteral("the %1 %2 is none of the sender's characters")
                       .arg(role, veld::net::ForLog(guid)));
}

// The record a handler reaches for that GUID, found as the registries find
// it (they key minions and a player's characters without regard to letter
// case), so that a check holds for what is touched, not for the text sent.
std::shared_ptr<clsCharacter> Reached(const QString& guid) {
    return GlobalFunctions::GetCharacter(guid);
}

// The player whose character the GUID reaches, or none for a minion.
std::shared_ptr<clsPlayer> HolderOf(const QString& guid) {
    return GlobalFunctions::GetPlayerForCharacter(guid);
}

// The GUID and the record the message carries must name one character, and
// the record must be within its field count.
std::optional<QString> RecordMismatch(const QString& guid, const QStringList& fields) {
    if (fields.value(0) != guid)
        return QString(QStringLiteral("the record carries another GUID (") +
                       veld::net::ForLog(fields.value(0)) + u')');
    return std::nullopt;
}

// A player's loot of a minion he does not own: the minion may be looted, and
// the record is the minion as this copy holds it, with its items taken. Only
// the items change hands; a record that changes anything else is no loot.
bool IsLootOf(const clsCharacter& minion, const QString& record) {
    if (!minion.bCanLootMinion || minion.m_oItems.Col().Count() == 0)
        return false;
    const auto looted = minion.Copy();
    looted->DeSerialize(record);
    return looted->m_oItems.Col().Count() == 0 &&
           looted->Serialize(false) == minion.Serialize(false);
}

// The damage an attack claims: a whole number from 0 up, within the hit
// points' field, from anyone (the DM included); a blow never heals.
std::optional<QString> ClaimProblem(const QString& text) {
    bool ok = false;
    const double damage = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(damage) || damage < 0 || damage > INT32_MAX)
        return QString(QStringLiteral("the damage ") + veld::net::ForLog(text) +
                       QStringLiteral(" is no damage an attack can do"));
    return std::nullopt;
}

// The attacker's own copy rolls; what it claims must be damage one attack of
// the attacker's weapon can do, judged with the weapon this copy knows.
std::optional<QString> DamageProblem(const clsCharacter& attacker, const QString& text) {
    const auto rounded = static_cast<std::int32_t>(std::lround(text.trimmed().toDouble()));
    if (!attacker.CanRollDamage(rounded))
        return QString(QStringLiteral("no attack of %1 can do %2 damage")
                           .arg(veld::net::ForLog(attacker.sName))
                           .arg(rounded));
    return std::nullopt;
}

// Every copy announces the DM's pseudo-character when it joins, as nobody's
// and named "DM", and the host again for each newcomer with the record it
// holds; only the DM changes it otherwise (see the handler, which lets such
// an announcement change no replica a copy already holds). One that would
// move it away from the current DM is refused.
std::optional<QString> DMAnnouncementProblem(std::int32_t sender, std::int32_t owner,
                                             const QStringList& fields) {
    if (g_nDMPlayerNumber >= 0 && owner != -1 && owner != g_nDMPlayerNumber)
        return QString(
            QStringLiteral("it gives the DM's pseudo-character to player %1").arg(owner));
    if (sender == TeskNetwork::kHostNumber)
        return std::nullopt;
    if (owner != -1 || fields.value(1) != veld::kDMMinionName)
        return QString(QStringLiteral("it is no announcement of the DM's pseudo-character"));
    return std::nullopt;
}

} // namespace

std::optional<QString> RefusalReason(const CatalogEntry& entry, const MessageValues& v) {
    const std::int32_t sender = v.Sender();
    switch (entry.sender) {
    case S::Anyone:
        return std::nullopt;
    case S::NamedPlayer:
        if (NamedNumber(v) != sender)
            return QString(QStringLiteral("it names player ") +
                           veld::net::ForLog(v.Text(QStringLiteral("player")).trimmed()));
        return std::nullopt;
    case S::DMClaim: {
        // The host may also restate who the DM is (see AcceptFromPeer).
        if (NamedNumber(v) != sender && sender != TeskNetwork::kHostNumber)
            return QString(QStringLiteral("it names player ") +
                           veld::net::ForLog(v.Text(QStringLiteral("player")).trimmed()));
        // The host's order decides between claims: the host refuses (and does
        // not relay) a claim while someone is DM, so a claim that reaches a
        // client holding the role itself is one the host let pass first, and
        // that client yields to it.
        const std::int32_t dm = g_nDMPlayerNumber;
        if (dm < 0 || dm == sender || (dm == g_nMyPlayerNumber && !g_bIsHost))
            return std::nullopt;
        return QString(QStringLiteral("player %1 is the DM").arg(dm));
    }
    case S::DMRelease: {
        if (NamedNumber(v) != sender)
            return QString(QStringLiteral("it names player ") +
                           veld::net::ForLog(v.Text(QStringLiteral("player")).trimmed()));
        const std::int32_t dm = g_nDMPlayerNumber;
        if (dm >= 0 && dm != sender)
            return QString(QStringLiteral("player %1 is the DM").arg(dm));
        return std::nullopt;
    }
    case S::DM:
        if (!IsDM(sender))
            return QString(QStringLiteral("only the DM may send it"));
        return std::nullopt;
    case S::DMOrHost:
        if (!IsDM(sender) && sender != TeskNetwork::kHostNumber)
            return QString(QStringLiteral("only the DM or the host may send it"));
        return std::nullopt;
    case S::CharacterOwner: {
        if (NamedNumberOf(v, QStringLiteral("owner")) != sender)
            return QString(QStringLiteral("it claims owner ") +
                           veld::net::ForLog(v.Text(QStringLiteral("owner"))));
        const QString guid = v.Text(QStringLiteral("guid"));
        const QStringList fields = CharacterRecordFields(v.Text(QStringLiteral("record")));
        if (auto mismatch = RecordMismatch(guid, fields))
            return mismatch;
        if (auto beyond = CharacterRecordBeyondPlay(fields))
            return beyond;
        if (Reached(guid) && !HolderOf(guid))
            return QString(QStringLiteral("the GUID is a minion's"));
        if (const auto holder = HolderOf(guid); holder && holder->nNumber != sender)
            return QString(
                QStringLiteral("the character belongs to player %1").arg(holder->nNumber));
        if (CharacterRecordOwner(fields) != sender)
            return QString(QStringLiteral("the record names another owner"));
        return std::nullopt;
    }
    case S::MinionOwner: {
        const QString guid = v.Text(QStringLiteral("guid"));
        const QStringList fields = CharacterRecordFields(v.Text(QStringLiteral("record")));
        if (auto mismatch = RecordMismatch(guid, fields))
            return mismatch;
        if (auto beyond = CharacterRecordBeyondPlay(fields))
            return beyond;
        if (IsDM(sender))
            return std::nullopt;
        const std::int32_t owner = CharacterRecordOwner(fields);
        if (guid == veld::kDMMinionGUID)
            return DMAnnouncementProblem(sender, owner, fields);
        // A minion is changed by its owner; one of nobody (owner -1) only by
        // the DM, like a minion whose owner left. A player who is neither
        // only loots it.
        if (const auto minion = GlobalFunctions::GetMinion(guid)) {
            if (minion->nOwnerNumber != sender) {
                if (IsLootOf(*minion, v.Text(QStringLiteral("record"))))
                    return std::nullopt;
                if (minion->nOwnerNumber == -1)
                    return QString(
                        QStringLiteral("the minion is nobody's: only the DM changes it"));
                return QString(
                    QStringLiteral("the minion belongs to player %1").arg(minion->nOwnerNumber));
            }
        } else if (GlobalFunctions::GetCharacter(guid)) {
            return QString(QStringLiteral("the GUID is a player character's"));
        }
        // A player's record keeps the minion his: giving it away to nobody
        // would hand it to the DM.
        if (owner != sender)
            return QString(QStringLiteral("the record names owner %1").arg(owner));
        return std::nullopt;
    }
    case S::CharacterKiller: {
        const QString guid = v.Text(QStringLiteral("guid"));
        const auto character = Reached(guid);
        if (!character)
            return std::nullopt; // the handler finds nothing to remove and says so
        if (const auto holder = HolderOf(character->sGUID)) {
            if (holder->nNumber != sender)
                return QString(
                    QStringLiteral("the character belongs to player %1").arg(holder->nNumber));
            return std::nullopt;
        }
        if (character->nOwnerNumber != sender && !IsDM(sender))
            return QString(
                QStringLiteral("the minion belongs to player %1").arg(character->nOwnerNumber));
        return std::nullopt;
    }
    case S::MinionKiller: {
        // Only minions are killed this way, by their owner or the DM; a
        // player's character leaves play only by its owner's own word.
        const QString guid = v.Text(QStringLiteral("guid"));
        if (const auto holder = HolderOf(guid))
            return QString(
                QStringLiteral("the GUID is player %1's character").arg(holder->nNumber));
        const auto minion = Reached(guid);
        if (!minion)
            return QString(QStringLiteral("no minion has the GUID ") + veld::net::ForLog(guid));
        if (minion->nOwnerNumber != sender && !IsDM(sender))
            return QString(
                QStringLiteral("the minion belongs to player %1").arg(minion->nOwnerNumber));
        return std::nullopt;
    }
    case S::ItemGiver: {
        // A record that does not read whole is refused before anything is saved.
        clsItem scratch;
        if (!scratch.DeSerializeWhole(v.Text(QStringLiteral("record"))))
            return QString(QStringLiteral("the item record does not read whole"));
        if (auto beyond = ItemRecordBeyondPlay(v.Text(QStringLiteral("record"))))
            return beyond;
        const QString giver = v.Text(QStringLiteral("giver"));
        if (IsDM(sender))
            return std::nullopt;
        if (giver == QStringLiteral("The DM"))
            return QString(QStringLiteral("only the DM gives as \"The DM\""));
        const auto* player = g_colPlayers.Find(u'#' + QString::number(sender));
        if (!player)
            return QString(QStringLiteral("the sender is no registered player"));
        for (const auto& character : (*player)->m_colCharacters)
            if (character.second->sName == giver)
                return std::nullopt;
        return QString(QStringLiteral("the giver is none of the sender's characters"));
    }
    case S::Speaker: {
        const QString& speaker = v.Text(QStringLiteral("speaker"));
        if (!speaker.isEmpty())
            return NotOwn(sender, speaker, QStringLiteral("speaker"));
        if (IsDM(sender) || sender == TeskNetwork::kHostNumber)
            return std::nullopt;
        return QString(QStringLiteral("a notice without speaker from neither DM nor host"));
    }
    case S::IMSender:
        return NotOwn(sender, v.Text(QStringLiteral("from")), QStringLiteral("sender"));
    case S::InitiativeOwner: {
        // Each copy rolls its own characters; nobody sets another's initiative,
        // and the monsters' is the DM's.
        const QString& guid = v.Text(QStringLiteral("guid"));
        if (guid.isEmpty())
            return IsDM(sender) ? std::nullopt
                                : std::optional<QString>(
                                      QStringLiteral("only the DM sets the monsters' initiative"));
        return NotOwn(sender, guid, QStringLiteral("character"));
    }
    case S::Attacker: {
        const QString& attackerGUID = v.Text(QStringLiteral("attacker"));
        const QString& targetGUID = v.Text(QStringLiteral("target"));
        if (!GlobalFunctions::GetCharacter(targetGUID))
            return QString(QStringLiteral("no character is the target ") +
                           veld::net::ForLog(targetGUID));
        if (!GlobalFunctions::GetCharacter(attackerGUID))
            return QString(QStringLiteral("no character is the attacker ") +
                           veld::net::ForLog(attackerGUID));
        if (auto why = ClaimProblem(v.Text(QStringLiteral("damage"))))
            return why;
        if (IsDM(sender))
            return std::nullopt;
        if (auto why = NotOwn(sender, attackerGUID, QStringLiteral("attacker")))
            return why;
        return DamageProblem(*GlobalFunctions::GetCharacter(attackerGUID),
                             v.Text(QStringLiteral("damage")));
    }
    case S::TokenMover:
        if (!MayHandleToken(v.Text(QStringLiteral("guid")), sender))
            return QString(QStringLiteral("the token is not the sender's to move"));
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace veld::msg
