#pragma once
// The maps window on a fixture database, a session of two network controls on
// 127.0.0.1 (this copy hosts; the client stands for another player's copy and
// records what reaches it), scripted dialogs.

#include "core/sessionglobals.h"
#include "core/windowinterfaces.h"
#include "network/msghandling.h"
#include "network/tesknetwork.h"
#include "overland/ui/frmmapitem.h"
#include "overland/ui/frmmaps.h"
#include "overland/ui/mapcanvas.h"
#include "overland/ui/overlandhooks.h"
#include "platform/dialogs.h"
#include "platform/widgets/unloadform.h"
#include "platform/windowregistry.h"
#include "tests/overland/mapfixture.h"

#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

class MapWindow : public MapFolder {
protected:
    void SetUp() override {
        MapFolder::SetUp();
        overland::InstallOverlandHooks();
        host.Port = 0;
        host.Listen();
        client.PlayerName = QStringLiteral("Zed");
        client.Port = host.ListeningPort();
        client.RemoteHost = QStringLiteral("127.0.0.1");
        QSignalSpy joined(&client, &TeskNetwork::PlayerAdded);
        client.Connect();
        ASSERT_TRUE(joined.wait(5000));
        MsgHandling::SetNetwork(&host);
        g_nMyPlayerNumber = host.MyNumber();
        g_nDMPlayerNumber = host.MyNumber();
    }
    void TearDown() override {
        CloseWindows();
        MsgHandling::SetNetwork(nullptr);
        g_nMyPlayerNumber = 0;
        g_nDMPlayerNumber = -1;
        MapFolder::TearDown();
    }
    void CloseWindows() {
        for (const char* name : {"frmMapItem", "frmMaps"})
            if (auto* w = qobject_cast<QWidget*>(
                    veld::WindowRegistry::Instance().Find(QString::fromLatin1(name))))
                veld::UnloadForm(w);
    }

    // The maps window, opened as the main menu opens it, with a canvas of
    // 480 x 360 pixels (7,200 x 5,400 twips).
    frmMaps& Open() {
        overland::ShowMapsWindow();
        maps = qobject_cast<frmMaps*>(veld::WindowRegistry::Instance().Find(veld::kFrmMaps));
        maps->picMap->setFixedSize(480, 360);
        maps->resize(900, 600);
        QCoreApplication::processEvents();
        return *maps;
    }
    void Select(int row) { maps->lstItems->setCurrentRow(row); }

    // Mouse gestures on the canvas, in pixels.
    void Drag(Qt::MouseButton button, QPoint from, QPoint to) {
        QWidget* canvas = maps->picMap;
        QTest::mousePress(canvas, button, {}, from);
        QTest::mouseMove(canvas, (from + to) / 2);
        QTest::mouseMove(canvas, to);
        QTest::mouseRelease(canvas, button, {}, to);
    }
    static QPoint Pixels(QPoint twips) { return twips / 15; }

    // Messages the other copy received with that code, waiting up to a second
    // for at least `count`.
    QList<NetMessage> Received(const QString& code, int count) {
        QDeadlineTimer deadline(3000);
        while (CountOf(code) < count && !deadline.hasExpired())
            clientSpy.wait(100);
        QList<NetMessage> out;
        for (const auto& args : clientSpy)
            if (const auto m = args.first().value<NetMessage>(); m.Code() == code)
                out << m;
        return out;
    }
    int CountOf(const QString& code) {
        int n = 0;
        for (const auto& args : clientSpy)
            n += args.first().value<NetMessage>().Code() == code;
        return n;
    }

    veld::ScopedScriptedDialogs dialogs;
    TeskNetwork host, client;
    QSignalSpy clientSpy{&client, &TeskNetwork::MessageReceived};
    frmMaps* maps = nullptr;
};
