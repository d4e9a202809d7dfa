// Combat rounds and the shared battle map.
#include "network/handlers.h"

#include "chat/combattracking.h"
#include "core/messagesender.h"
#include "network/messagecodes.h"
#include "network/msghandling.h"
#include "network/refusallog.h"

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
            if (auto* follower = dynamic_cast<CombatWindow*>(window))
                call(*follower);
        } else if (dmControlToo && name == kFrmDMControl) {
            if (auto* dm = dynamic_cast<DMControlActions*>(window))
                dm->UpdateCombatTracking();
        }
    }
}

// Whether a window that follows combat (a chat room or a combat map) is open.
bool CombatWindowsOpen() {
    for (QObject* window : WindowRegistry::Instance().Forms())
        if ((window->objectName() == kFrmChatRoom || window->objectName() == kFrmCombatMap) &&
            dynamic_cast<CombatWindow*>(window))
            return true;
    return false;
}

// The copy's own characters roll once per round, after every window has
// followed the round, however many windows are open: each roll reaches every
// window through its "<CharInitCode ä>".
void RollOwnIfFollowed() {
    if (CombatWindowsOpen())
        combat::RollOwnInitiativesOnce();
}

} // namespace

void BeginCombat(const MessageValues& v) {
    g_nCombatRound = 1;
    combat::NewRound();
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
    if (!CombatWindowsOpen())
        return;
    combat::RollOwnInitiativesOnce();
    // The monsters' entry, with the value every copy received. Only the DM
    // sets the monsters' initiative for everyone; another copy enters the same
    // value on its own windows.
    const QStringList monsters{QString(), QString::number(initiative)};
    if (g_nMyPlayerNumber == g_nDMPlayerNumber)
        SendGameMessage(codes::kCharInit, monsters);
    else
        MsgHandling::ProcessSingleMessage(NetMessage(codes::kCharInit, monsters, g_nMyPlayerNumber),
                                          true);
}

void EndCombat(const MessageValues&) {
    g_nCombatRound = -1;
    combat::NewRound();
    WalkCombatWindows([](CombatWindow& w) { w.EndCombat(); }, true);
}

void NextRound(const MessageValues&) {
    g_nCombatRound += 1;
    combat::NewRound();
    WalkCombatWindows([](CombatWindow& w) { w.NextRound(); }, true);
    RollOwnIfFollowed();
}

void CharInit(const MessageValues& v) {
    const QString& guid = v.Text(QStringLiteral("guid"));
    const std::int32_t initiative = v.Long(QStringLiteral("initiative"));
    combat::RecordInit(guid, initiative);
    WalkCombatWindows([&](CombatWindow& w) { w.CharInit(guid, initiative); }, false);
}

void InitCheck(const MessageValues& v) {
    const QString& guid = v.Text(QStringLiteral("guid"));
    const bool checked = v.Bool(QStringLiteral("checked"));
    combat::RecordCheck(guid, checked);
    WalkCombatWindows([&](CombatWindow& w) { w.SelectInit(guid, checked); }, false);
}

void CombatRound(const MessageValues& v) {
    const std::int32_t round = v.Long(QStringLiteral("round"));
    if (round < 1)
        throw VeldError(-1, QStringLiteral("A combat round must be 1 or more."));
    // The copies that followed the combat count this round already.
    if (round == g_nCombatRound)
        return;
    // A copy that joined during combat is in it from now on, counting as the
    // table counts; its open combat maps show the round (one opened later
    // takes it up as it opens), and its characters roll for it.
    g_nCombatRound = round;
    combat::NewRound();
    // The table's entries of the round as the DM's copy holds them, names and
    // marks included: the other players' rolls came before this copy joined.
    if (const QString& list = v.Text(QStringLiteral("list")); list != MsgHandling::kNoValue)
        combat::TakeTablesRound(combat::DeSerializeRound(list));
    for (JoinsRunningCombat* map : OpenWindows<JoinsRunningCombat>(kFrmCombatMap))
        map->JoinRunningCombat();
    if (auto* dm = LoadedWindow<DMControlActions>(kFrmDMControl))
        dm->UpdateCombatTracking();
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
    // Shown only when it opens here: a battle map its user hid stays hidden,
    // and stays listed under Show Windows.
    const bool loaded = WindowRegistry::Instance().IsLoaded(kFrmBattleMap);
    QObject* window = WindowRegistry::Instance().FindOrCreate(kFrmBattleMap);
    if (!loaded)
        SetFormVisible(window, true);
    if (auto* map = dynamic_cast<BattleMapMessages*>(window))
        map->LoadNewBackground(v.Text(QStringLiteral("file")));
}

void UpdateBMDraw(const MessageValues& v) {
    BattleMapMessages* map = OpenBattleMap();
    if (!map)
        return;
    // A map holds a bounded number of drawings: one more is refused on every
    // copy alike (its sender's own copy has told its user).
    if (!map->MayHoldDrawing(v.Text(QStringLiteral("guid")))) {
        if (!v.Local())
            net::LogRefusal(v.Sender(), v.Code(),
                            QStringLiteral("MsgHandling.ProcessSingleMessage"),
                            QStringLiteral("Refused %1 from player %2: the battle map holds as "
                                           "many drawings as it can")
                                .arg(v.Code())
                                .arg(v.Sender()));
        return;
    }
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
