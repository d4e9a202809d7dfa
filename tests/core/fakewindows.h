/*
 * Lets a test run code that talks to other windows without building the real ones. Constructing a
 * fake puts it in the window registry, and calls then reach it through the interface it inherits
 * beside FakeWindow. The calls end up as text in one QStringList handed to each constructor, so a
 * test can check the order of calls across several windows. What the tested code reads back, such
 * as the character on the sheet, is set in public fields.
 */
#pragma once
// Stand-ins for other subsystems' windows: each registers in the window
// registry under its window name, implements that window's interface with fake
// lists, and writes what it is asked to a log shared by the test.

#include "characters/clscharacter.h"
#include "core/windowinterfaces.h"
#include "platform/windowregistry.h"
#include "tests/support/fakekeyedlist.h"

#include <QObject>
#include <stdexcept>

namespace veldtest {

// The label, not the window name, marks a fake's lines in the log, so two fakes of one window name
// can be told apart. The log is not owned and must outlive the fake and its lists.
class FakeWindow : public QObject {
public:
    FakeWindow(const QString& windowName, QString label, QStringList* log)
        : m_label(std::move(label)), m_log(log) {
        // The name comes first, so the window already carries it when the registry receives it.
        setObjectName(windowName);
        veld::WindowRegistry::Instance().Add(this);
    }

protected:
    // Gives a list that logs under "label.list": the sheet's chooser is "sheet.cbo". Derived
    // constructors call this in their initializer lists, which works because the FakeWindow base,
    // and with it m_label, is built before their own members.
    FakeKeyedList MakeList(const QString& list) {
        return FakeKeyedList(m_label + u'.' + list, m_log);
    }
    void Note(const QString& what) { m_log->append(m_label + u' ' + what); }
    QString m_label;
    QStringList* m_log;
};

class FakeChatRoom : public FakeWindow, public veld::ChatRoomWindow {
public:
    FakeChatRoom(QString label, QStringList* log)
        : FakeWindow(veld::kFrmChatRoom, std::move(label), log), characters(MakeList("cbo")) {}
    veld::KeyedComboList& cboCharacters() override { return characters; }
    FakeKeyedList characters;
};

class FakeMessageWindow : public FakeWindow, public veld::MessageWindow {
public:
    FakeMessageWindow(QString label, QStringList* log)
        : FakeWindow(veld::kFrmMessage, std::move(label), log), mine(MakeList("mine")),
          theirs(MakeList("theirs")) {}
    veld::KeyedComboList& cboMyChars() override { return mine; }
    veld::KeyedComboList& cboTheirCharacters() override { return theirs; }
    // The log says only that a picture came; the picture itself is kept in imgTo for the test to
    // compare.
    void SetImgTo(const QImage& picture) override {
        imgTo = picture;
        Note(QStringLiteral("imgTo"));
    }
    void SetImgFrom(const QImage& picture) override {
        imgFrom = picture;
        Note(QStringLiteral("imgFrom"));
    }
    FakeKeyedList mine, theirs;
    QImage imgTo, imgFrom;
};

class FakeCharacterSheet : public FakeWindow, public veld::CharacterSheetWindow {
public:
    explicit FakeCharacterSheet(QStringList* log)
        : FakeWindow(veld::kFrmCharacter, QStringLiteral("sheet"), log), chooser(MakeList("cbo")) {}
    // Null until the test sets shown, which stands for a sheet with no character. The pointer is
    // not owned.
    clsCharacter* m_oChar() const override { return shown; }
    void SetPicCharPicture(const QImage& picture) override {
        this->picture = picture;
        Note(QStringLiteral("picture"));
    }
    veld::KeyedComboList& cboCharacter() override { return chooser; }
    // Logs that an item arrived but not which one.
    void AddItemToList(clsItem&) override { Note(QStringLiteral("item")); }
    FakeKeyedList chooser;
    clsCharacter* shown = nullptr;
    QImage picture;
};

// DM control, the DM's item pool or the give-item window.
class FakeCharacterListWindow : public FakeWindow, public veld::CharacterListWindow {
public:
    FakeCharacterListWindow(const QString& windowName, QString label, QStringList* log)
        : FakeWindow(windowName, std::move(label), log), list(MakeList("lst")) {}
    veld::KeyedList& lstCharacters() override { return list; }
    FakeKeyedList list;
};

class FakeSpellCasting : public FakeWindow, public veld::SpellCastingWindow {
public:
    FakeSpellCasting(QString label, QStringList* log)
        : FakeWindow(veld::kFrmSpellCasting, std::move(label), log), targets(MakeList("lst")) {}
    veld::KeyedList& lstTarget() override { return targets; }
    FakeKeyedList targets;
};

class FakeMinionsWindow : public FakeWindow, public veld::MinionsWindow {
public:
    explicit FakeMinionsWindow(QStringList* log)
        : FakeWindow(veld::kFrmMinions, QStringLiteral("minions"), log) {}
    void UpdateMinions() override { Note(QStringLiteral("update")); }
};

class FakeBattleMap : public FakeWindow, public veld::BattleMapWindow {
public:
    explicit FakeBattleMap(QStringList* log)
        : FakeWindow(veld::kFrmBattleMap, QStringLiteral("bm"), log) {}
    void KillCharacter(const QString& sGUID) override { Note(QStringLiteral("kill ") + sGUID); }
    void ArrangeUnUsedTokens() override { Note(QStringLiteral("arrange")); }
    void MoveBMPeice(const QString& sGUID, double nXPos, double nYPos, int nDirection,
                     const QString& sCondition, const QString& sState, bool bRedrawWorld) override {
        // Throws before the note is written, so a failed move leaves no line in the log.
        if (failMoves)
            throw std::runtime_error("token not found");
        // Moving "g" to 1.5, 2 with direction 3, condition "c", state "s" and a redraw logs "bm
        // move g 1.5 2 3 c s redraw". The last three texts go in with one arg call, so a "%6"
        // inside the condition is not taken for a place marker.
        Note(QStringLiteral("move %1 %2 %3 %4 %5 %6 %7")
                 .arg(sGUID)
                 .arg(nXPos)
                 .arg(nYPos)
                 .arg(nDirection)
                 .arg(sCondition, sState,
                      bRedrawWorld ? QStringLiteral("redraw") : QStringLiteral("-")));
    }
    bool failMoves = false;
};

class FakeCombatMap : public FakeWindow, public veld::CombatMapWindow {
public:
    FakeCombatMap(QString guid, QStringList* log)
        : FakeWindow(veld::kFrmCombatMap, QStringLiteral("cm"), log), m_guid(std::move(guid)) {}
    // Combat map fakes share both window name and label, so the GUID is what tells two of them
    // apart.
    QString GUID() const override { return m_guid; }

private:
    QString m_guid;
};

} // namespace veldtest
