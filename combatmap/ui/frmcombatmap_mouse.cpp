// The combat map window's map box worked with the mouse: one state machine
// over m_nMouseState (0 idle, 1 dragging or placing a token, 2 zoom rectangle,
// 3 attack targeting, 6 token menu open, 7 loot targeting), and the loot
// transfer at a loot's drop.
#include "combatmap/ui/frmcombatmap.h"

#include "characters/clscharacter.h"
#include "combatmap/ui/cmboxes.h"
#include "combatmap/ui/cmwindowhelpers.h"
#include "core/globals.h"
#include "core/messagesender.h"
#include "core/openwindows.h"
#include "core/registry.h"
#include "core/sessionglobals.h"
#include "core/tokenrights.h"
#include "core/windowinterfaces.h"
#include "network/chathooks.h"
#include "network/messagecodes.h"
#include "platform/basic.h"
#include "platform/errors.h"
#include "platform/richtext/makertf.h"
#include "platform/trap.h"

#include <QCheckBox>

using namespace veld::cm;

namespace {

QString Trace(const char* procedure) {
    return veld::cm::TraceName("frmCombatMap", procedure);
}

const QColor kAttackColor(255, 0, 0);
const QColor kLootColor(0, 0, 255);

bool Lootable(const clsCharacter& character) {
    return character.m_oItems.Col().Count() > 0 && character.bCanLootMinion;
}

} // namespace

QPoint frmCombatMap::ToWorld(int x, int y) {
    return MapToWorld(m_view, m_canvas.Extent(), {x, y});
}

QRect frmCombatMap::TokenViewRect(const clsCM_Item& token) {
    const CMExtent extent = m_canvas.Extent();
    const QPoint a = WorldToMap(m_view, extent, {token.X(), token.Y()});
    const QPoint b =
        WorldToMap(m_view, extent, {token.X() + token.Width(), token.Y() + token.Height()});
    return QRect(a, QSize(b.x() - a.x(), b.y() - a.y()));
}

QPoint frmCombatMap::DraggedTopLeft(const clsCM_Item& token, int x, int y) {
    const QRect r = TokenViewRect(token);
    return {x - (m_nMouseDownX - r.left()), y - (m_nMouseDownY - r.top())};
}

void frmCombatMap::HideMouseShapes() {
    picMap->SetBand(std::nullopt);
    picMap->SetTargetOutline(std::nullopt);
    picMap->SetTargetLine(std::nullopt);
}

void frmCombatMap::SendToken(const clsCM_Item& token) {
    veld::SendGameMessage(veld::codes::kCMUpdateItem, {m_sGUID, token.GUID(), token.Serialize()});
}

void frmCombatMap::picMap_MouseDown(Qt::MouseButton button, double x, double y) {
    veld::Trap(Trace("picMap_MouseDown"), [&] {
        // A token handed over by the items tree keeps its grab point, so the
        // click that places it puts it where its outline stands under the
        // pointer, not back in the corner where the tree put it.
        if (m_nMouseState != kDragging) {
            m_nMouseDownX = ToPixel(x);
            m_nMouseDownY = ToPixel(y);
        }
        const QPoint world = ToWorld(ToPixel(x), ToPixel(y));
        const clsCM_Item* token = m_map->GetMapItemAt(world.x(), world.y());
        if (m_nMouseState != kIdle) {
            // The first click after a token menu closed without a command only ends it.
            if (m_nMouseState == kTokenMenu)
                m_nMouseState = kIdle;
            return;
        }
        if (!token)
            return;
        if (button == Qt::LeftButton) {
            // Only the token's owner and the DM move it; every copy checks the
            // sender of the move again. Of tokens lying on one another the user
            // takes one that he may move, so his own is never stuck under another's.
            token = m_map->GetMapItemAt(world.x(), world.y(), [](const clsCM_Item& item) {
                return veld::MayHandleToken(item.GUID(), g_nMyPlayerNumber);
            });
            if (!token)
                return;
            m_nMouseState = kDragging;
            m_sSelectedGUID = token->GUID();
            ReDrawAllOfMap(); // draws the three movement circles around it
        } else if (button == Qt::RightButton) {
            m_nMouseState = kTokenMenu;
            m_sSelectedGUID = token->GUID();
            ShowTokenMenu(*token, picMap->mapToGlobal(QPoint(m_nMouseDownX, m_nMouseDownY)));
        }
    });
}

void frmCombatMap::picMap_MouseMove(Qt::MouseButtons buttons, double x, double y) {
    veld::Trap(Trace("picMap_MouseMove"), [&] {
        const int mx = ToPixel(x);
        const int my = ToPixel(y);
        if (m_nMouseState == kAttackTargeting || m_nMouseState == kLootTargeting) {
            const clsCM_Item* selected = m_map->Find(m_sSelectedGUID);
            if (!selected)
                return;
            const QColor color = m_nMouseState == kAttackTargeting ? kAttackColor : kLootColor;
            const QRect from = TokenViewRect(*selected);
            picMap->SetTargetLine(
                QLine(from.left() + from.width() / 2, from.top() + from.height() / 2, mx, my),
                color);
            const QPoint world = ToWorld(mx, my);
            const clsCM_Item* target = m_map->GetMapItemAt(world.x(), world.y());
            bool valid = target != nullptr;
            if (target && m_nMouseState == kLootTargeting) {
                const auto character = GlobalFunctions::GetCharacter(target->GUID());
                if (!character)
                    veld::RaiseError(QStringLiteral("Unable to find char <") + target->GUID() +
                                         u'>',
                                     Trace("picMap_MouseMove"));
                valid = Lootable(*character);
            }
            if (valid)
                picMap->SetTargetOutline(TokenViewRect(*target), color);
            else
                picMap->SetTargetOutline(std::nullopt);
        } else if (buttons == Qt::RightButton &&
                   (m_nMouseState == kIdle || m_nMouseState == kZooming)) {
            m_nMouseState = kZooming;
            const ViewRect r =
                GetNewZoomCoordinates(m_view, m_canvas.Extent(), m_nMouseDownX, m_nMouseDownY, mx,
                                      my, chkKeepAspectRatio->isChecked());
            picMap->SetBand(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
        } else if (m_nMouseState == kDragging) {
            const clsCM_Item* selected = m_map->Find(m_sSelectedGUID);
            if (!selected)
                return;
            picMap->SetBand(
                QRect(DraggedTopLeft(*selected, mx, my), TokenViewRect(*selected).size()));
        }
    });
}

void frmCombatMap::picMap_MouseUp(Qt::MouseButton button, double x, double y) {
    veld::Trap(Trace("picMap_MouseUp"), [&] {
        const int mx = ToPixel(x);
        const int my = ToPixel(y);
        const QPoint world = ToWorld(mx, my);
        switch (m_nMouseState) {
        case kAttackTargeting:
        case kLootTargeting: {
            if (button == Qt::RightButton) {
                m_nMouseState = kIdle;
                HideMouseShapes();
                return;
            }
            const clsCM_Item* target = m_map->GetMapItemAt(world.x(), world.y());
            if (!target)
                return; // targeting goes on
            const QString targetGUID = target->GUID();
            const auto targetCharacter = GlobalFunctions::GetCharacter(targetGUID);
            if (m_nMouseState == kAttackTargeting) {
                if (!targetCharacter)
                    return;
                m_nMouseState = kIdle;
                HideMouseShapes();
                CharAttacksChar(m_sSelectedGUID, targetGUID);
                return;
            }
            if (!targetCharacter)
                veld::RaiseError(QStringLiteral("Unable to find character <") + targetGUID + u'>',
                                 Trace("picMap_MouseUp"));
            m_nMouseState = kIdle;
            HideMouseShapes();
            if (!Lootable(*targetCharacter))
                return;
            const auto looter = GlobalFunctions::GetCharacter(m_sSelectedGUID);
            if (!looter)
                veld::RaiseError(QStringLiteral("Unable to find character <") + m_sSelectedGUID +
                                     u'>',
                                 Trace("picMap_MouseUp"));
            LootTransfer(*looter, *targetCharacter);
            return;
        }
        case kDragging: {
            clsCM_Item* token = m_map->Find(m_sSelectedGUID);
            m_nMouseState = kIdle;
            picMap->SetBand(std::nullopt);
            if (!token) { // removed by a message while it was dragged
                ReDrawAllOfMap();
                return;
            }
            const QPoint topLeft = DraggedTopLeft(*token, mx, my);
            const QPoint worldTopLeft = ToWorld(topLeft.x(), topLeft.y());
            token->SetX(worldTopLeft.x());
            token->SetY(worldTopLeft.y());
            SendToken(*token);
            ReDrawAllOfMap(); // without the circles, also where no copy handles it here
            return;
        }
        case kZooming:
            m_nMouseState = kIdle;
            picMap->SetBand(std::nullopt);
            ZoomToRectangle(m_nMouseDownX, m_nMouseDownY, mx, my);
            return;
        default:
            return;
        }
    });
}

void frmCombatMap::LootTransfer(clsCharacter& looter, clsCharacter& looted) {
    veld::Trap(Trace("LootTransfer"), [&] {
        // The items move into the looter's owner's database only: a character
        // of this copy's player is saved here, a minion is never stored, and
        // another player's character cannot be stored from this copy at all.
        const bool ownCharacter =
            !looter.IsMinion() &&
            GlobalFunctions::GetPlayer(g_nMyPlayerNumber)->GetCharacter(looter.sGUID) != nullptr;
        // The menu offers no such loot; one refused here is told in a box.
        if (!looter.IsMinion() && !ownCharacter) {
            veld::ReportProblem(Trace("LootTransfer"),
                                QStringLiteral("Only the player of ") + looter.sName +
                                    QStringLiteral(" can loot with that character."));
            return;
        }
        QString list;
        std::vector<std::shared_ptr<clsItem>> items;
        for (const auto& entry : looted.m_oItems.Col())
            items.push_back(entry.second);
        for (const auto& item : items) {
            if (!list.isEmpty())
                list += QStringLiteral(", ");
            list += item->ItemName();
            item->m_nCharID = looter.nCharID;
            // Held by the looter even when its row cannot be saved, so no item is lost.
            looter.m_oItems.Add(item);
            if (ownCharacter)
                veld::Trap(QStringLiteral("clsItem.Save"), [&] { item->Save(g_oDB); });
        }
        looted.m_oItems.RemoveAll();
        // With its (now empty) item list: every copy's replica gives up the
        // items, so nobody loots them a second time.
        veld::SendGameMessage(veld::codes::kMinionAllStats, {looted.sGUID, looted.Serialize(true)});
        // A minion that loots carries the items on every copy, to be looted in turn.
        if (looter.IsMinion())
            veld::SendGameMessage(veld::codes::kMinionAllStats,
                                  {looter.sGUID, looter.Serialize(true)});
        if (looted.bGoesAwayWhenLooted)
            veld::SendGameMessage(veld::codes::kCMRemoveItem, {m_sGUID, looted.sGUID});
        if (auto* sheet = veld::LoadedWindow<veld::CharacterSheetWindow>(veld::kFrmCharacter))
            if (sheet->m_oChar() && sheet->m_oChar()->sGUID == looter.sGUID)
                if (auto* refresh = dynamic_cast<veld::CharacterSheetRefresh*>(sheet))
                    refresh->LoadItemsForCharacter();
        for (veld::ChatRoomConversation* room :
             veld::OpenWindows<veld::ChatRoomConversation>(veld::kFrmChatRoom))
            veld::SendGameMessage(
                veld::codes::kSendChatMsg,
                {looter.sGUID, room->ChatRoomName(),
                 TeskUtility::MakeRTF(QStringLiteral("[loots ") + looted.sName + u']',
                                      looter.m_nFontColor, looter.m_oFont, false)});
        // The notice is a private line to the looter's player; a minion that
        // loots has no player to read it, and a window for it would name
        // other parties.
        if (!ownCharacter)
            return;
        const QString rtf =
            TeskUtility::MakeRTF(QStringLiteral("When you looted me you received ") + list + u'.',
                                 looted.m_nFontColor, looted.m_oFont, false);
        if (const auto& received = veld::Chat().ReceivedIM)
            received(looter.sGUID, looted.sGUID, rtf);
    });
}
