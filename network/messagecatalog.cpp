#include "network/messagecatalog.h"

#include "core/registry.h"
#include "core/sessionglobals.h"
#include "network/handlers.h"
#include "network/messagecodes.h"
#include "network/tesknetwork.h"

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
        {kIAmNotTheDM, names({"player"}), S::NamedPlayer, All, h::IAmNotTheDM},
        {kIAmTheDM, names({"player"}), S::NamedPlayer, All, h::IAmTheDM},
        {kHasTyped, names({"player", "where"}), S::NamedPlayer, All, h::HasTyped},
        {kStoppedTyping, names({"player"}), S::NamedPlayer, Others, h::StoppedTyping},
        {kQuitChat, names({"room", "player"}), S::NamedPlayer, Others, h::QuitChat},
        {kJoinChat, names({"room", "player"}), S::NamedPlayer, Others, h::JoinChat},
        {kInviteToChat, names({"invited", "room"}), S::Anyone, Others, h::InviteToChat},
        {kSendChatMsg, names({"speaker", "room", "text"}), S::Anyone, All, h::SendChatMsg},
        {kMinionAllStats, names({"guid", "record"}), S::MinionOwner, All, h::MinionAllStats},
        {kKillCharacter, names({"guid"}), S::CharacterKiller, All, h::KillCharacter},
        {kKillMinion, names({"guid"}), S::MinionKiller, All, h::KillMinion},
        {kPlayerAllStats, names({"owner", "guid", "record", "refresh"}), S::CharacterOwner, All,
         h::PlayerAllStats},
        {kSendMsg, names({"from", "to", "text"}), S::Anyone, All, h::SendMsg},
        {kBMSizeChange, names({"scale"}), S::Anyone, All, h::BMSizeChange},
        {kCloseBM, names({}), S::DM, All, h::CloseBM},
        {kLoadBM, names({"file"}), S::Anyone, All, h::LoadBM},
        {kUpdateBMDraw, names({"guid", "x1", "y1", "x2", "y2", "border", "fill", "width", "type"}),
         S::Anyone, All, h::UpdateBMDraw},
        {kDelBMDraw, names({"guid", "type"}), S::Anyone, All, h::DelBMDraw},
        {kUpdateBMPeice, names({"guid", "picture", "direction", "x", "y", "state"}), S::Anyone, All,
         h::UpdateBMPeice},
        {kBeginCombat, names({"initiative"}), S::DM, All, h::BeginCombat},
        {kEndCombat, names({}), S::DM, All, h::EndCombat},
        {kNextRound, names({}), S::DM, All, h::NextRound},
        {kCharInit, names({"guid", "initiative"}), S::Anyone, All, h::CharInit},
        {kInitCheck, names({"guid", "checked"}), S::Anyone, All, h::InitCheck},
        {kGiveExp, names({"guid", "amount"}), S::DM, All, h::GiveExp},
        {kGiveItem, names({"giver", "guid", "record"}), S::ItemGiver, All, h::GiveItem},
        {kUpdatedOverlandMap, names({"record"}), S::DM, Others, h::UpdatedOverlandMap},
        {kPartyUpdatedOverlandMap, names({"guid", "id", "x", "y"}), S::Anyone, All,
         h::PartyUpdatedOverlandMap},
        {kWhenMinionsAttack, names({"attacker", "target", "damage", "ac", "text"}), S::Anyone, All,
         h::WhenMinionsAttack},
        {kStartCM, names({"guid"}), S::Anyone, All, h::StartCM},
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

// The record's owner number, read from a scratch copy.
std::int32_t RecordOwner(const QString& record) {
    clsCharacter scratch;
    scratch.nOwnerNumber = -1;
    scratch.DeSerialize(record);
    return scratch.nOwnerNumber;
}

} // namespace

std::optional<QString> RefusalReason(const CatalogEntry& entry, const MessageValues& v) {
    const std::int32_t sender = v.Sender();
    switch (entry.sender) {
    case S::Anyone:
        return std::nullopt;
    case S::NamedPlayer:
        if (v.Long(QStringLiteral("player")) != sender)
            return QString(QStringLiteral("it names player ") +
                           v.Text(QStringLiteral("player")).trimmed());
        return std::nullopt;
    case S::DM:
        if (!IsDM(sender))
            return QString(QStringLiteral("only the DM may send it"));
        return std::nullopt;
    case S::DMOrHost:
        if (!IsDM(sender) && sender != TeskNetwork::kHostNumber)
            return QString(QStringLiteral("only the DM or the host may send it"));
        return std::nullopt;
    case S::CharacterOwner: {
        if (v.Long(QStringLiteral("owner")) != sender)
            return QString(QStringLiteral("it claims owner ") + v.Text(QStringLiteral("owner")));
        const QString guid = v.Text(QStringLiteral("guid"));
        if (GlobalFunctions::GetMinion(guid))
            return QString(QStringLiteral("the GUID is a minion's"));
        if (const auto holder = GlobalFunctions::GetPlayerForCharacter(guid);
            holder && holder->nNumber != sender)
            return QString(
                QStringLiteral("the character belongs to player %1").arg(holder->nNumber));
        if (RecordOwner(v.Text(QStringLiteral("record"))) != sender)
            return QString(QStringLiteral("the record names another owner"));
        return std::nullopt;
    }
    case S::MinionOwner: {
        const QString guid = v.Text(QStringLiteral("guid"));
        if (IsDM(sender))
            return std::nullopt;
        if (const auto minion = GlobalFunctions::GetMinion(guid)) {
            // An unowned minion (the DM's pseudo-character before anyone is
            // DM) may be announced by any copy.
            if (minion->nOwnerNumber != sender && minion->nOwnerNumber != -1)
                return QString(
                    QStringLiteral("the minion belongs to player %1").arg(minion->nOwnerNumber));
        } else if (GlobalFunctions::GetCharacter(guid)) {
            return QString(QStringLiteral("the GUID is a player character's"));
        }
        const std::int32_t owner = RecordOwner(v.Text(QStringLiteral("record")));
        if (owner != sender && owner != -1)
            return QString(QStringLiteral("the record names owner %1").arg(owner));
        return std::nullopt;
    }
    case S::CharacterKiller: {
        const QString guid = v.Text(QStringLiteral("guid"));
        if (const auto minion = GlobalFunctions::GetMinion(guid)) {
            if (minion->nOwnerNumber != sender && !IsDM(sender))
                return QString(
                    QStringLiteral("the minion belongs to player %1").arg(minion->nOwnerNumber));
            return std::nullopt;
        }
        if (const auto holder = GlobalFunctions::GetPlayerForCharacter(guid);
            holder && holder->nNumber != sender)
            return QString(
                QStringLiteral("the character belongs to player %1").arg(holder->nNumber));
        return std::nullopt;
    }
    case S::MinionKiller: {
        const auto minion = GlobalFunctions::GetMinion(v.Text(QStringLiteral("guid")));
        if (minion && minion->nOwnerNumber != sender && !IsDM(sender))
            return QString(
                QStringLiteral("the minion belongs to player %1").arg(minion->nOwnerNumber));
        return std::nullopt;
    }
    case S::ItemGiver: {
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
    }
    return std::nullopt;
}

} // namespace veld::msg
