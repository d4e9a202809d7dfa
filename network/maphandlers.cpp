// Combat maps shared by whole records and token updates; overland maps.
#include "network/handlers.h"

#include "core/characterfanout.h"
#include "core/hiddenwindows.h"
#include "core/openwindows.h"
#include "core/registry.h"
#include "core/sessionglobals.h"
#include "core/windowinterfaces.h"
#include "network/maphooks.h"
#include "network/messagecodes.h"
#include "network/msghandling.h"
#include "network/refusallog.h"
#include "platform/logs.h"
#include "platform/windowregistry.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPair>
#include <optional>

namespace veld {
MapHooks& Maps() {
    static MapHooks hooks;
    return hooks;
}
} // namespace veld

namespace veld::handlers {
namespace {

CombatMapMessages* AsMessages(CombatMapWindow* map) {
    return dynamic_cast<CombatMapMessages*>(map);
}

// The open map of that GUID, or a new one shown with that GUID.
CombatMapMessages* OpenOrNewMap(const QString& guid) {
    if (CombatMapWindow* open = GlobalFunctions::GetCombatMap(guid))
        return AsMessages(open);
    QObject* made = WindowRegistry::Instance().CreateNew(kFrmCombatMap);
    SetFormVisible(made, true);
    auto* map = dynamic_cast<CombatMapMessages*>(made);
    if (map)
        map->SetGUID(guid);
    return map;
}

// Why another copy may not change this token: only the DM and the owner of
// the token's character may; a removal also the looter of a minion whose token
// goes away when looted. A token of a character this copy does not know is the
// DM's to change.
std::optional<QString> TokenChangeRefusal(const MessageValues& v, bool removal) {
    const std::int32_t sender = v.Sender();
    if (v.Local() || (g_nDMPlayerNumber >= 0 && sender == g_nDMPlayerNumber))
        return std::nullopt;
    const QString& token = v.Text(QStringLiteral("token"));
    if (const auto minion = GlobalFunctions::GetMinion(token)) {
        if (minion->nOwnerNumber == sender)
            return std::nullopt;
        if (removal && minion->bCanLootMinion && minion->bGoesAwayWhenLooted)
            return std::nullopt;
        return QStringLiteral("the token's minion belongs to player %1").arg(minion->nOwnerNumber);
    }
    if (const auto holder = GlobalFunctions::GetPlayerForCharacter(token)) {
        if (holder->nNumber == sender)
            return std::nullopt;
        return QStringLiteral("the token's character belongs to player %1").arg(holder->nNumber);
    }
    return QStringLiteral("the token shows no known character");
}

// A token change on the open map of the message's GUID, then a redraw; a copy
// without that map asks the DM for it instead.
template <typename Change> void ChangeOpenMap(const MessageValues& v, bool removal, Change change) {
    if (const auto why = TokenChangeRefusal(v, removal)) {
        net::LogRefusal(v.Sender(), v.Code(), QStringLiteral("MsgHandling.ProcessSingleMessage"),
                        QStringLiteral("Refused %1 from player %2: %3")
                            .arg(v.Code())
                            .arg(v.Sender())
                            .arg(*why));
        return;
    }
    const QString& guid = v.Text(QStringLiteral("guid"));
    CombatMapWindow* open = GlobalFunctions::GetCombatMap(guid);
    if (!open) {
        MsgHandling::MakeProcessSendMsg(codes::kCMMapUpdateRequest, guid);
        return;
    }
    if (CombatMapMessages* map = AsMessages(open)) {
        change(*map);
        map->ReDrawAllOfMap();
    }
}

// One whole map per requester per map within this interval: a copy asks
// again for every update it cannot place until the answer arrives, and a
// hostile one could ask thousands of times.
constexpr qint64 kRequestIntervalMs = 1000;
constexpr qsizetype kRememberedRequests = 256;

bool FirstRequestInInterval(std::int32_t requester, const QString& map) {
    static QHash<QPair<std::int32_t, QString>, qint64> answered;
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    const qint64 now = clock.elapsed();
    if (answered.size() >= kRememberedRequests)
        answered.removeIf([&](const auto& e) { return now - e.value() >= kRequestIntervalMs; });
    const QPair<std::int32_t, QString> key{requester, map};
    const auto it = answered.constFind(key);
    if (it != answered.constEnd() && now - *it < kRequestIntervalMs)
        return false;
    if (answered.size() >= kRememberedRequests)
        return false; // too many requesters at once: the oldest answers serve them
    answered.insert(key, now);
    return true;
}

} // namespace

void StartCM(const MessageValues& v) {
    const QString& guid = v.Text(QStringLiteral("guid"));
    if (CombatMapWindow* open = GlobalFunctions::GetCombatMap(guid))
        GlobalFunctions::ShowAgain(dynamic_cast<QObject*>(open)); // brought forward again
    else
        OpenOrNewMap(guid);
}

void CMUpdate(const MessageValues& v) {
    if (CombatMapMessages* map = OpenOrNewMap(v.Text(QStringLiteral("guid")))) {
        map->DeserializeNewCombatMap(v.Text(QStringLiteral("record")));
        map->ReDrawAllOfMap();
    }
}

void CMUpdateItem(const MessageValues& v) {
    ChangeOpenMap(v, false, [&](CombatMapMessages& map) {
        map.DeserializeNewCombatMapItem(v.Text(QStringLiteral("token")),
                                        v.Text(QStringLiteral("record")));
    });
}

void CMRemoveItem(const MessageValues& v) {
    ChangeOpenMap(v, true, [&](CombatMapMessages& map) {
        map.RemoveCombatMapItem(v.Text(QStringLiteral("token")));
    });
}

void CMMapUpdateRequest(const MessageValues& v) {
    if (g_nMyPlayerNumber != g_nDMPlayerNumber)
        return;
    CombatMapWindow* open = GlobalFunctions::GetCombatMap(v.Text(QStringLiteral("guid")));
    CombatMapMessages* map = open ? AsMessages(open) : nullptr;
    // The answer just sent serves a repeated request too.
    if (map && FirstRequestInInterval(v.Sender(), open->GUID()))
        MsgHandling::MakeProcessSendMsg(codes::kCMUpdate, open->GUID(), map->SerializeCombatMap());
}

void UpdatedOverlandMap(const MessageValues& v) {
    if (const auto& received = Maps().ReceivedOverlandMap)
        received(v.Text(QStringLiteral("record")));
}

void PartyUpdatedOverlandMap(const MessageValues& v) {
    if (const auto& moved = Maps().PartyMoved)
        moved(v.Text(QStringLiteral("guid")), v.Long(QStringLiteral("x")),
              v.Long(QStringLiteral("y")));
}

} // namespace veld::handlers
