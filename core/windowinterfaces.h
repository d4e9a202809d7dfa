#pragma once
// What the registries, the fan-outs and the message handlers ask of other
// subsystems' windows. A window implements the interface of its kind and
// registers in veld::WindowRegistry under its window name; callers find every
// open one with WindowRegistry::AllNamed<Interface>(name). Nothing here needs a
// widget: lists are reached as keyed lists, pictures handed over as images.

#include "platform/keyedlistcontrol.h"

#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>

class clsCharacter;
class clsItem;
class clsPlayer;

namespace veld {

// Window names, as the windows register under them.
inline const QString kFrmChatRoom = QStringLiteral("frmChatRoom_3_0_0");
inline const QString kFrmMessage = QStringLiteral("frmMessage_3_2_0");
inline const QString kFrmCharacter = QStringLiteral("frmCharacter_3_37_0");
inline const QString kFrmDMControl = QStringLiteral("frmDMControl");
inline const QString kFrmDMItems = QStringLiteral("frmDMItems_3_22_0");
inline const QString kFrmGiveItemToPlayer = QStringLiteral("frmGiveItemToPlayer");
inline const QString kFrmSpellCasting = QStringLiteral("frmSpellCasting");
inline const QString kFrmMinions = QStringLiteral("frmMinions_3_27_0");
inline const QString kFrmBattleMap = QStringLiteral("frmBattleMap");
inline const QString kFrmCombatMap = QStringLiteral("frmCombatMap");

// The five combat members that chat rooms and combat maps provide; the
// dispatcher calls them on every open one.
class CombatWindow {
public:
    virtual ~CombatWindow() = default;
    virtual void BeginCombat(int nInitValMonstersRolled) = 0;
    virtual void NextRound() = 0;
    virtual void EndCombat() = 0;
    virtual void CharInit(const QString& sCharGUID, int nInit) = 0;
    virtual void SelectInit(const QString& sCharGUID, bool bValue) = 0;
};

// A chat room: the characters that may talk in it.
class ChatRoomWindow {
public:
    virtual ~ChatRoomWindow() = default;
    virtual KeyedComboList& cboCharacters() = 0;
};

// An instant message window: both sides' characters and portraits.
class MessageWindow {
public:
    virtual ~MessageWindow() = default;
    virtual KeyedComboList& cboMyChars() = 0;
    virtual KeyedComboList& cboTheirCharacters() = 0;
    virtual void SetImgTo(const QImage& picture) = 0;
    virtual void SetImgFrom(const QImage& picture) = 0;
};

// The character sheet (a single window).
class CharacterSheetWindow {
public:
    virtual ~CharacterSheetWindow() = default;
    // The character the sheet shows, or none.
    virtual clsCharacter* m_oChar() const = 0;
    virtual void SetPicCharPicture(const QImage& picture) = 0;
    virtual KeyedComboList& cboCharacter() = 0;
    virtual void AddItemToList(clsItem& oItem) = 0;
};

// DM control, the DM's item pool and the give-item window: the characters they
// offer, each window single.
class CharacterListWindow {
public:
    virtual ~CharacterListWindow() = default;
    virtual KeyedList& lstCharacters() = 0;
};

// The DM's item pool.
class DMItemsWindow {
public:
    virtual ~DMItemsWindow() = default;
    virtual void PopulateWithAllUnclaimedItems() = 0;
};

// A spell casting window: its possible targets.
class SpellCastingWindow {
public:
    virtual ~SpellCastingWindow() = default;
    virtual KeyedList& lstTarget() = 0;
    // The name of the chat room whose talking character casts; nothing once the
    // window has lost its room.
    virtual std::optional<QString> ChatRoomNameBound() const { return std::nullopt; }
};

// The DM's minions window.
class MinionsWindow {
public:
    virtual ~MinionsWindow() = default;
    virtual void UpdateMinions() = 0;
    // Makes the minion's entry current; nothing when it is not listed.
    virtual void SelectMinion(const QString& /*sGUID*/) {}
};

// The battle map (a single window).
class BattleMapWindow {
public:
    virtual ~BattleMapWindow() = default;
    virtual void KillCharacter(const QString& sGUID) = 0;
    virtual void ArrangeUnUsedTokens() = 0;
    virtual void MoveBMPeice(const QString& sGUID, double nXPos, double nYPos, int nDirection,
                             const QString& sCondition, const QString& sState,
                             bool bRedrawWorld) = 0;
};

// Windows that only hide when the user closes them (combat maps, the battle
// map) close for good through ShutDown: it marks the window as shutting down and
// unloads it. The dispatcher and the main window's stop sequence call it.
class ShutDownWindow {
public:
    virtual ~ShutDownWindow() = default;
    virtual void ShutDown() = 0;
};

// A chat room's battle-map tab (tab 1 of its tab control): its caption flashes
// while the battle map wants attention, and showing it stops the flashing.
class ChatRoomMapTab {
public:
    virtual ~ChatRoomMapTab() = default;
    virtual bool MapTabShown() const = 0;
    virtual void SetMapTabCaption(const QString& caption) = 0;
};

// A combat map window: the GUID of the map it shows.
class CombatMapWindow {
public:
    virtual ~CombatMapWindow() = default;
    virtual QString GUID() const = 0;
};

// ---- what the message handlers call on windows ------------------------------

inline const QString kFrmMaps = QStringLiteral("frmMaps");
inline const QString kFrmFileTransfer = QStringLiteral("frmFileTransfer_3_11_0");
inline const QString kFrmConnectStatus = QStringLiteral("frmConnectStatus");
inline const QString kFrmClasses = QStringLiteral("frmClasses_3_20_1");

// A chat room's conversation, its talking character and its lists of players.
class ChatRoomConversation {
public:
    virtual ~ChatRoomConversation() = default;
    virtual QString ChatRoomName() const = 0;
    // Appends a line: the name (when not blank) and the rich text.
    virtual void AddRTFMessage(const QString& sName, const QString& sRTF) = 0;
    virtual clsCharacter* m_oCharTalking() const = 0;
    virtual void RefreshStats() = 0;
    virtual void UpdateItemMacros() = 0;
    virtual void FireAnEvent(const QString& sExpression, clsCharacter* oChar) = 0;
    // Players who may be invited, keyed by player number.
    virtual KeyedList& lstInvites() = 0;
    // rtbChat.AddTextMessage: a plain line in that colour and font.
    virtual void AddChatLine(const QString& text, long color, const QFont& font) = 0;
    // rtbPlayers.RemoveMessage: takes the participant's line out.
    virtual void RemoveParticipant(const QString& playerLine) = 0;
    // rtbPlayers.AddTextMessage: a participant's line in colour 0.
    virtual void AddParticipant(const QString& /*playerLine*/) {}
    // rtbPlayers.SetProperties: the typing mark on a participant's line.
    virtual void MarkParticipant(const QString& /*playerLine*/, long /*color*/, bool /*bold*/) {}
    // chkAutoInviteIn: "Auto-Invite New Players" is checked.
    virtual bool AutoInviteNewPlayers() const = 0;
    // Rebuilds the emote panel from the emote table (after a reload).
    virtual void LoadEmotes() {}
};

// A file-transfer window: the players a file may go to, keyed by player number.
class FileTransferWindow {
public:
    virtual ~FileTransferWindow() = default;
    virtual KeyedList& lstWhoToSendTo() = 0;
};

// The character sheet made the given player's: it lists his characters and
// shows them (frmCharacter_3_37_0.DisplayMe).
class CharacterSheetDisplay {
public:
    virtual ~CharacterSheetDisplay() = default;
    virtual void DisplayMe(const std::shared_ptr<clsPlayer>& oPlayer) = 0;
};

// The DM control window's members the handlers call.
class DMControlActions {
public:
    virtual ~DMControlActions() = default;
    virtual void UpdateCombatTracking() = 0;
    virtual void AckReplyReceived(std::int16_t nPlayerNumber) = 0;
    // The battle map has just opened.
    virtual void BattleMapOpened() {}
};

// A spell-casting window's display of its caster's spell points.
class SpellPointsDisplay {
public:
    virtual ~SpellPointsDisplay() = default;
    virtual void UpdateSpellPoints() = 0;
};

// The character sheet refilled from a character (clsCharacter.SetToForm) and
// its item list reloaded.
class CharacterSheetRefresh {
public:
    virtual ~CharacterSheetRefresh() = default;
    virtual void RefillFrom(clsCharacter& oChar) = 0;
    virtual void LoadItemsForCharacter() = 0;
    // Shows the item again in the item editor when it is the selected item of
    // the shown character (a script changed one of its fields).
    virtual void RefreshItemGUIIfSelected(clsItem& /*oItem*/) {}
};

// The character sheet's choice of the shown character from outside (a chat
// room's or instant message window's view-character command shows the sheet
// first, then selects).
class CharacterSheetSelect {
public:
    virtual ~CharacterSheetSelect() = default;
    virtual void SelectCharacter(const QString& sGUID) = 0;
};

// The battle map's members the handlers call.
class BattleMapMessages {
public:
    virtual ~BattleMapMessages() = default;
    virtual QString sMapName() const = 0;
    virtual std::int32_t m_nPixelsEqualingAFoot() const = 0;
    virtual void SetPixelsEqualingAFoot(std::int32_t pixels) = 0;
    virtual void UpdateLargeMapDisplay() = 0;
    virtual void LoadNewBackground(const QString& sFileName) = 0;
    virtual void MoveBMDraw(const QString& sGUID, double x1, double y1, double x2, double y2,
                            std::int32_t nBorderColor, std::int32_t nFillColor, std::int32_t nWidth,
                            std::int32_t nType) = 0;
    virtual void DelBMDraw(const QString& sGUID, std::int32_t nType, bool bRedraw) = 0;
    // Whether the map holds that drawing or has room for one more (a map
    // holds a bounded number of drawings).
    virtual bool MayHoldDrawing(const QString&) const { return true; }
    // The label of a character's token: whether it lies on the map (not in the
    // waiting area), and its caption.
    virtual bool TokenLabelOnMap(const QString& sGUID) = 0;
    virtual void SetTokenLabel(const QString& sGUID, const QString& caption) = 0;
    // The scale label and box, shown to the DM only.
    virtual void SetScaleControlsVisible(bool visible) = 0;
    // The GUIDs of the token elements in use, in element order.
    virtual QStringList TokensInUse() const = 0;
};

// A combat map window's members the handlers call (beside CombatMapWindow's GUID).
class CombatMapMessages {
public:
    virtual ~CombatMapMessages() = default;
    virtual void SetGUID(const QString& sGUID) = 0;
    // The whole map as its record; "" on failure.
    virtual QString SerializeCombatMap() = 0;
    virtual void DeserializeNewCombatMap(const QString& sRecord) = 0;
    virtual void DeserializeNewCombatMapItem(const QString& sTokenGUID, const QString& sRecord) = 0;
    virtual void RemoveCombatMapItem(const QString& sTokenGUID) = 0;
    virtual void ReDrawAllOfMap() = 0;
    // Shows or hides the map's DM-only commands for the current DM.
    virtual void UpdateDMStatus() = 0;
};

// A window that follows combat and can take it up in the middle (a combat map):
// it shows the current round and this round's initiatives as this copy has them.
class JoinsRunningCombat {
public:
    virtual ~JoinsRunningCombat() = default;
    virtual void JoinRunningCombat() = 0;
};

// A combat map's tokens as the characters they stand for change.
class CombatMapTokens {
public:
    virtual ~CombatMapTokens() = default;
    // The token of that GUID, when the map holds one, shows the Dead status on
    // every copy (sent as the token menu sends it).
    virtual void ShowTokenDead(const QString& sTokenGUID) = 0;
};

// A chat room's macro buttons and event macros, rebuilt from its talking
// character's macros (the macro manager on closing, the options window when
// the small-button setting changed).
class MacroButtonsWindow {
public:
    virtual ~MacroButtonsWindow() = default;
    virtual void UpdateMacros() = 0;
};

} // namespace veld
