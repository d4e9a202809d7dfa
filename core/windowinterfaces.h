#pragma once
// What the registries, the fan-outs and the message handlers ask of other
// subsystems' windows. A window implements the interface of its kind and
// registers in veld::WindowRegistry under its window name; callers find every
// open one with WindowRegistry::AllNamed<Interface>(name). Nothing here needs a
// widget: lists are reached as keyed lists, pictures handed over as images.

#include "platform/keyedlistcontrol.h"

#include <QImage>
#include <QString>

class clsCharacter;
class clsItem;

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
};

// The DM's minions window.
class MinionsWindow {
public:
    virtual ~MinionsWindow() = default;
    virtual void UpdateMinions() = 0;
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

// A combat map window: the GUID of the map it shows.
class CombatMapWindow {
public:
    virtual ~CombatMapWindow() = default;
    virtual QString GUID() const = 0;
};

} // namespace veld
