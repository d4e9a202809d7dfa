#pragma once
// One copy's battle map, offscreen: a program folder with the shipped pictures,
// two players (this copy is player 1, the DM), a minion, a network control
// listening on 127.0.0.1 with nobody connected (so messages are handled by
// this copy alone), and the window with a view of 480 x 360 pixels showing
// Map_Blank.bmp (640 x 480 pixels, so 9600 x 7200 world units).

#include "battlemap/ui/frmbattlemap.h"
#include "battlemap/ui/paintedpanel.h"
#include "core/settings.h"
#include "network/msghandling.h"
#include "network/tesknetwork.h"
#include "platform/dialogs.h"
#include "tests/core/registryfixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>

class BattleMapWindowTest : public RegistryTest {
protected:
    void SetUp() override {
        RegistryTest::SetUp();
        for (const char* name : {"Graphics/Maps/Map_Blank.bmp", "Graphics/BM_Token_Normal.bmp",
                                 "Graphics/BM_Token_Dead.bmp", "Graphics/BM_Token_Fight.bmp",
                                 "Graphics/Portraits/Fighter.bmp"}) {
            const QString target = g_sAppPath + QString::fromLatin1(name);
            QDir().mkpath(QFileInfo(target).path());
            QFile::copy(QStringLiteral(VELD_SOURCE_APPDATA) + QString::fromLatin1(name), target);
        }
        g_nDMPlayerNumber = 1;
        bob = Character("Bob", "g-bob", 1);
        bob->nHP = 5;
        bob->nMaxHP = 9;
        zork = Character("Zork", "g-zork", 2);
        PlayerWith(1, {bob});
        PlayerWith(2, {zork});
        orc = Character("Orc", "m-orc", 2);
        g_colMinions.Add(orc, QStringLiteral("#m-orc"));
        host.Port = 0;
        host.Listen();
        MsgHandling::SetNetwork(&host);
        open();
    }
    void TearDown() override {
        delete map.data();
        MsgHandling::SetNetwork(nullptr);
        g_bBM_HideLabelInformation = false;
        RegistryTest::TearDown();
    }

    void open() {
        map = new frmBattleMap;
        map->MapView()->setFixedSize(480, 360);
        map->show();
        QApplication::processEvents();
        map->LoadNewBackground(QStringLiteral("Map_Blank.bmp"));
    }

    // A message from another copy, handled as the network control hands it over.
    static void Receive(const QString& code, const QStringList& values, std::int32_t sender) {
        MsgHandling::ProcessSingleMessage(NetMessage(code, values, sender), false);
    }

    QRgb At(double xPixels, double yPixels) const {
        return map->ViewImage().pixel(qRound(xPixels), qRound(yPixels));
    }

    veld::ScopedScriptedDialogs dialogs;
    TeskNetwork host;
    QPointer<frmBattleMap> map;
    std::shared_ptr<clsCharacter> bob, zork, orc;
};
