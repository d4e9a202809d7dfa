// Combat rounds and the shared battle map.
#include "network/handlers.h"

#include "core/hiddenwindows.h"
#include "core/openwindows.h"
#include "core/sessionglobals.h"
#include "core/windowinterfaces.h"
#include "platform/errors.h"
#include "platform/teskutility.h"
#include "platform/windowregistry.h"

#include <QPointer>

namespace veld::handlers {
namespace {

BattleMapMessages* OpenBattleMap() {
    return LoadedWindow<BattleMapMessages>(kFrmBattleMap);
}

// One walk over the loaded windows: chat rooms and combat maps get the combat
// call, the DM control window refreshes its buttons.
template <typename Call> void WalkCombatWindows(Call call, bool dmControlToo) {
    for (QObject* window : WindowRegistry::Instance().Forms()) {
        const QString name = window->objectName();
        if (name == kFrmChatRoom || name == kFrmCombatMap) {
            if (auto* combat = dynamic_cast<CombatWindow*>(window))
                call(*combat);
        } else if (dmControlToo && name == kFrmDMControl) {
            if (auto* dm = dynamic_cast<DMControlActions*>(window))
                dm->UpdateCombatTracking();
        }
    }
}

} // namespace

void BeginCombat(const MessageValues& v) {
    g_nCombatRound = 1;
    const std::int32_t initiative = v.Long(QStringLiteral("initiative"));
    // Every chat room before any combat map.
    for (QObject* window : WindowRegistry::Instance().Forms()) {
        if (window->objectName() == kFrmChatRoom) {
            if (auto* room = dynamic_cast<CombatWindow*>(window))
                room->BeginCombat(initiative);
        } else if (window->objectName() == kFrmDMControl) {
            if (auto* dm = dynamic_cast<DMControlActions*>(window))
                dm->UpdateCombatTracking();
        }
    }
    for (CombatWindow* map : OpenWindows<CombatWindow>(kFrmCombatMap))
        map->BeginCombat(initiative);
}

void EndCombat(const MessageValues&) {
    g_nCombatRound = -1;
    WalkCombatWindows([](CombatWindow& w) { w.EndCombat(); }, true);
}

void NextRound(const MessageValues&) {
    g_nCombatRound += 1;
    WalkCombatWindows([](CombatWindow& w) { w.NextRound(); }, true);
}

void CharInit(const MessageValues& v) {
    const QString& guid = v.Text(QStringLiteral("guid"));
    const std::int32_t initiative = v.Long(QStringLiteral("initiative"));
    WalkCombatWindows([&](CombatWindow& w) { w.CharInit(guid, initiative); }, false);
}

void InitCheck(const MessageValues& v) {
    const QString& guid = v.Text(QStringLiteral("guid"));
    const bool checked = v.Bool(QStringLiteral("checked"));
    WalkCombatWindows([&](CombatWindow& w) { w.SelectInit(guid, checked); }, false);
}

void BMSizeChange(const MessageValues& v) {
    BattleMapMessages* map = OpenBattleMap();
    if (!map)
        return;
    // A scale outside the scale box's range (0 above all: distances divide by it)
    // is refused before it reaches the map.
    const std::int32_t scale = v.Long(QStringLiteral("scale"));
    if (scale < 10 || scale > 10000)
        throw VeldError(-1, QStringLiteral("A battle-map scale must lie from 10 to 10000."));
    const std::int32_t before = map->m_nPixelsEqualingAFoot();
    map->SetPixelsEqualingAFoot(scale);
    if (map->m_nPixelsEqualingAFoot() != before)
        map->UpdateLargeMapDisplay();
}

void CloseBM(const MessageValues&) {
    if (BattleMapMessages* map = OpenBattleMap()) {
        GlobalFunctions::UnHideByName(kFrmBattleMap);
        map->LoadNewBackground(QString());
        if (auto* closing = dynamic_cast<ShutDownWindow*>(map))
            closing->ShutDown();
    }
    if (TeskUtility::IsFormLoaded(kFrmCombatMap)) {
        GlobalFunctions::UnHideByName(kFrmCombatMap);
        QList<QPointer<QObject>> maps;
        for (QObject* window : WindowRegistry::Instance().FindAll(kFrmCombatMap))
            maps << window;
        for (const QPointer<QObject>& window : maps)
            if (auto* closing = dynamic_cast<ShutDownWindow*>(window.data()))
                closing->ShutDown();
    }
}

void LoadBM(const MessageValues& v) {
    QObject* window = WindowRegistry::Instance().FindOrCreate(kFrmBattleMap);
    SetFormVisible(window, true);
    if (auto* map = dynamic_cast<BattleMapMessages*>(window))
        map->LoadNewBackground(v.Text(QStringLiteral("file")));
}

void UpdateBMDraw(const MessageValues& v) {
    if (BattleMapMessages* map = OpenBattleMap())
        map->MoveBMDraw(v.Text(QStringLiteral("guid")), v.Double(QStringLiteral("x1")),
                        v.Double(QStringLiteral("y1")), v.Double(QStringLiteral("x2")),
                        v.Double(QStringLiteral("y2")), v.Long(QStringLiteral("border")),
                        v.Long(QStringLiteral("fill")), v.Long(QStringLiteral("width")),
                        v.Long(QStringLiteral("type")));
}

void DelBMDraw(const MessageValues& v) {
    if (BattleMapMessages* map = OpenBattleMap())
        map->DelBMDraw(v.Text(QStringLiteral("guid")), v.Long(QStringLiteral("type")), true);
}

void UpdateBMPeice(const MessageValues& v) {
    auto* map = LoadedWindow<BattleMapWindow>(kFrmBattleMap);
    if (!map)
        return;
    map->MoveBMPeice(v.Text(QStringLiteral("guid")), v.Double(QStringLiteral("x")),
                     v.Double(QStringLiteral("y")), v.Long(QStringLiteral("direction")),
                     v.Text(QStringLiteral("picture")), v.Text(QStringLiteral("state")), true);
    map->ArrangeUnUsedTokens();
}

} // namespace veld::handlers
