#pragma once
// A combat map window test: a program folder with the combat map pictures and
// a sample background, the window hooks, a stand-in fog editor (unless a test
// installs the real one), a recording message sender, the DM as player 1.
#include "characters/clscharacter.h"
#include "characters/clsplayer.h"
#include "combatmap/combatmapwindows.h"
#include "combatmap/ui/frmcombatmap.h"
#include "core/hiddenwindows.h"
#include "core/messagesender.h"
#include "core/registry.h"
#include "core/sessionglobals.h"
#include "platform/dialogs.h"
#include "platform/windowregistry.h"
#include "tests/core/programfolder.h"
#include "tests/support/fakehiddenmenu.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPointer>
#include <gtest/gtest.h>

// A stand-in for the fog of war editor: records what it is handed.
class FakeFogEditor : public QWidget, public veld::CombatMapFogEditor {
public:
    void SetCombatMap(QObject* window, std::shared_ptr<clsCM_Map> map) override {
        handed.emplace_back(window, std::move(map));
    }
    std::vector<std::pair<QObject*, std::shared_ptr<clsCM_Map>>> handed;
};

class CombatMapWindow : public ProgramFolder {
protected:
    void SetUp() override {
        ProgramFolder::SetUp();
        QDir().mkpath(g_sMapsPath);
        for (const QString& name :
             QDir(QStringLiteral(VELD_SOURCE_APPDATA "Graphics")).entryList({"CM_*"}))
            QFile::copy(QStringLiteral(VELD_SOURCE_APPDATA "Graphics/") + name,
                        g_sGraphicsPath + name);
        QFile::copy(QStringLiteral(VELD_SOURCE_APPDATA "Graphics/Maps/Map_Dungeon.bmp"),
                    g_sMapsPath + "Map_Dungeon.bmp");
        veld::SetHiddenWindowsMenu(&menu);
        veld::InstallCombatMapHooks();
        veld::WindowRegistry::Instance().SetCreator(veld::kFrmCombatMapFogOfWar, [this] {
            auto* editor = new FakeFogEditor;
            editors << editor;
            return static_cast<QObject*>(editor);
        });
        veld::SetMessageSender([this](const QString& code, const QStringList& values) {
            sent << QStringList{code} + values;
        });
        g_colPlayers.Clear();
        g_colMinions.Clear();
        g_nMyPlayerNumber = 1;
        g_nDMPlayerNumber = 1;
        g_nCombatRound = -1;
    }
    void TearDown() override {
        for (QObject* w : veld::WindowRegistry::Instance().FindAll(veld::kFrmCombatMap))
            delete w;
        for (const QPointer<FakeFogEditor>& e : editors)
            delete e.data();
        veld::WindowRegistry::Instance().SetCreator(veld::kFrmCombatMapFogOfWar, {});
        veld::SetMessageSender({});
        veld::SetHiddenWindowsMenu(nullptr);
        g_colPlayers.Clear();
        g_colMinions.Clear();
        g_nDMPlayerNumber = -1;
        g_nMyPlayerNumber = 0;
        ProgramFolder::TearDown();
    }

    // A window as the dispatcher makes one for a map GUID.
    frmCombatMap* Open(const QString& guid = QStringLiteral("<CombatMap:1>")) {
        auto* window = dynamic_cast<frmCombatMap*>(
            veld::WindowRegistry::Instance().CreateNew(veld::kFrmCombatMap));
        window->show();
        window->SetGUID(guid);
        return window;
    }

    // A player character of that owner, registered with its player.
    std::shared_ptr<clsCharacter> AddCharacter(const QString& name, const QString& guid,
                                               std::int32_t owner) {
        auto c = std::make_shared<clsCharacter>();
        c->sName = name;
        c->sGUID = guid;
        c->nOwnerNumber = owner;
        auto player = GlobalFunctions::GetPlayer(owner);
        player->AddCharacter(c);
        return c;
    }
    // A minion of that owner, registered.
    std::shared_ptr<clsCharacter> AddMinion(const QString& name, const QString& guid,
                                            std::int32_t owner) {
        auto m = std::make_shared<clsCharacter>();
        m->sName = name;
        m->sGUID = guid;
        m->nOwnerNumber = owner;
        m->bShowToUsers = false;
        GlobalFunctions::AddMinion(m, false);
        return m;
    }

    // The view point of a world point in the window's present view.
    static QPoint ViewOf(frmCombatMap* window, QPoint world) {
        return veld::cm::WorldToMap(window->View(), window->Canvas().Extent(), world);
    }
    static QPoint WorldOf(frmCombatMap* window, QPoint view) {
        return veld::cm::MapToWorld(window->View(), window->Canvas().Extent(), view);
    }
    // A mouse event sent to the widget as the platform sends it.
    static void Mouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button,
                      Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, held,
                          Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
    static void Press(QWidget* w, QPoint at, Qt::MouseButton b) {
        Mouse(w, QEvent::MouseButtonPress, at, b, b);
    }
    static void MoveHeld(QWidget* w, QPoint at, Qt::MouseButtons held) {
        Mouse(w, QEvent::MouseMove, at, Qt::NoButton, held);
    }
    static void Release(QWidget* w, QPoint at, Qt::MouseButton b) {
        Mouse(w, QEvent::MouseButtonRelease, at, b, Qt::NoButton);
    }
    QList<QStringList> SentWith(const QString& code) const {
        QList<QStringList> out;
        for (const QStringList& m : sent)
            if (m.value(0) == code)
                out << m;
        return out;
    }

    FakeHiddenWindowsMenu menu;
    veld::ScopedScriptedDialogs dialogs;
    QList<QPointer<FakeFogEditor>> editors;
    QList<QStringList> sent;
};
