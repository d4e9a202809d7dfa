// Combat maps shared by whole records and token updates; overland maps.
#include "network/handlers.h"

#include "core/characterfanout.h"
#include "core/openwindows.h"
#include "core/sessionglobals.h"
#include "core/windowinterfaces.h"
#include "network/maphooks.h"
#include "network/messagecodes.h"
#include "network/msghandling.h"
#include "platform/windowregistry.h"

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

// A token change on the open map of the message's GUID, then a redraw; a copy
// without that map asks the DM for it instead.
template <typename Change> void ChangeOpenMap(const MessageValues& v, Change change) {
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

} // namespace

void StartCM(const MessageValues& v) {
    const QString& guid = v.Text(QStringLiteral("guid"));
    if (CombatMapWindow* open = GlobalFunctions::GetCombatMap(guid))
        SetFormVisible(dynamic_cast<QObject*>(open), true); // brought forward again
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
    ChangeOpenMap(v, [&](CombatMapMessages& map) {
        map.DeserializeNewCombatMapItem(v.Text(QStringLiteral("token")),
                                        v.Text(QStringLiteral("record")));
    });
}

void CMRemoveItem(const MessageValues& v) {
    ChangeOpenMap(v, [&](CombatMapMessages& map) {
        map.RemoveCombatMapItem(v.Text(QStringLiteral("token")));
    });
}

void CMMapUpdateRequest(const MessageValues& v) {
    if (g_nMyPlayerNumber != g_nDMPlayerNumber)
        return;
    CombatMapWindow* open = GlobalFunctions::GetCombatMap(v.Text(QStringLiteral("guid")));
    if (CombatMapMessages* map = open ? AsMessages(open) : nullptr)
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
