#pragma once
// The program's real main window and connection status window in a test
// process: the local player registered as the connect dialog registers him,
// the dialogs scripted, and every window and session global gone afterwards.
#include "core/registry.h"
#include "core/sessionglobals.h"
#include "core/startuphooks.h"
#include "mainwindow/ui/frmmain.h"
#include "platform/dialogs.h"
#include "platform/windowregistry.h"
#include "tests/core/programfolder.h"

class SessionWindows : public ProgramFolder {
protected:
    void TearDown() override {
        for (QObject* window : veld::WindowRegistry::Instance().Forms())
            delete window;
        g_colPlayers.Clear();
        g_colMinions.Clear();
        g_nMyPlayerNumber = 0;
        g_nDMPlayerNumber = -1;
        g_bIsHost = false;
        veld::Hooks() = {};
        ProgramFolder::TearDown();
    }
    // The main window shown (it must not end the program) and the local
    // player "Ann" registered; hosting or not as given.
    frmMain* ShowMain(bool host) {
        auto* main = new frmMain; // deleted in TearDown through the registry
        main->EndProgram = [](bool) { FAIL() << "the program must not end"; };
        main->show();
        auto me = std::make_shared<clsPlayer>();
        me->sName = QStringLiteral("Ann");
        me->sUnique = QStringLiteral("#0");
        GlobalFunctions::AddPlayerToCollection(me);
        g_bIsHost = host;
        return main;
    }
    veld::ScopedScriptedDialogs dialogs;
};
