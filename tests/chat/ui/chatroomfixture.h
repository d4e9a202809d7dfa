#pragma once
// Chat rooms on a copy of its own: a program folder, a host that listens alone
// on a free port (so every message is sent and then handled here, as in a
// session), the local player Ann with her characters Kara and Bors, and a
// scripted dialog service. Rooms are opened as the creators open them.

#include "chat/ui/frmchatroom.h"
#include "core/playerdbschema.h"
#include "core/registry.h"
#include "core/sessionglobals.h"
#include "core/settings.h"
#include "network/msghandling.h"
#include "network/tesknetwork.h"
#include "platform/database.h"
#include "platform/dialogs.h"
#include "platform/richtext/makertf.h"
#include "platform/widgets/teskcombobox.h"
#include "platform/widgets/teskrichtextbox.h"
#include "platform/widgets/unloadform.h"
#include "platform/windowregistry.h"
#include "tests/core/programfolder.h"

#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <memory>

class ChatRoomTest : public ProgramFolder {
protected:
    void SetUp() override {
        ProgramFolder::SetUp();
        g_colPlayers.Clear();
        g_colMinions.Clear();
        QDir().mkpath(g_sGraphicsPath);
        for (const char* icon : {"Veldmoran.ico", "BubbleI.ico"})
            QFile::copy(QStringLiteral(VELD_SOURCE_APPDATA "Graphics/") + QLatin1StringView(icon),
                        g_sGraphicsPath + QLatin1StringView(icon));
        g_bSave = false;
        g_nReplayXLines = 50;
        g_bBroadcastTyping = true;
        g_bChatRoom_ForceScroll = false;
        net = std::make_unique<TeskNetwork>();
        net->Port = 0;
        net->PlayerName = QStringLiteral("Ann");
        net->Listen();
        ASSERT_EQ(net->State(), TeskNetwork::StateListening);
        MsgHandling::SetNetwork(net.get());
        g_nMyPlayerNumber = net->MyNumber();
        g_nDMPlayerNumber = -1;
        me = std::make_shared<clsPlayer>();
        me->nNumber = g_nMyPlayerNumber;
        me->sName = QStringLiteral("Ann");
        me->sUnique = u'#' + QString::number(g_nMyPlayerNumber);
        kara = AddCharacter(QStringLiteral("Kara"), 12, 30);
        bors = AddCharacter(QStringLiteral("Bors"), 7, 9);
        GlobalFunctions::AddPlayerToCollection(me);
        // Another copy in the session hears what this one sends.
        other = std::make_unique<TeskNetwork>();
        other->Port = net->ListeningPort();
        other->RemoteHost = QStringLiteral("127.0.0.1");
        other->PlayerName = QStringLiteral("Zed");
        QObject::connect(other.get(), &TeskNetwork::MessageReceived,
                         [this](const NetMessage& m, int) { heard << m; });
        other->Connect();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return other->State() == TeskNetwork::StateConnected; }, 10000));
    }

    // Every message the other copy has heard once this copy's marker reached it.
    QList<NetMessage> Heard() {
        const QString marker = QStringLiteral("marker %1").arg(++markers);
        MsgHandling::MakeProcessSendMsg(QStringLiteral("<TestMarker>"), marker);
        const auto seen = [&] {
            for (const NetMessage& m : heard)
                if (m.Code() == QStringLiteral("<TestMarker>") && m.Value(1) == marker)
                    return true;
            return false;
        };
        EXPECT_TRUE(QTest::qWaitFor(seen, 10000));
        QList<NetMessage> out;
        for (const NetMessage& m : heard)
            if (m.Code() != QStringLiteral("<TestMarker>"))
                out << m;
        return out;
    }
    QList<NetMessage> HeardWithCode(const QString& code) {
        QList<NetMessage> out;
        for (const NetMessage& m : Heard())
            if (m.Code() == code)
                out << m;
        return out;
    }
    void TearDown() override {
        for (const QPointer<frmChatRoom_3_0_0>& room : rooms)
            if (room)
                veld::UnloadForm(room);
        MsgHandling::SetNetwork(nullptr);
        other.reset();
        net.reset();
        g_colPlayers.Clear();
        g_colMinions.Clear();
        g_nMyPlayerNumber = 0;
        ProgramFolder::TearDown();
    }

    // A new player database as g_oDB (the test resets it when it ends).
    void OpenPlayerDatabase() {
        veld::Connection::SetDurableWrites(false);
        const QString dbPath = path(QStringLiteral("Players/test.PL2"));
        QDir().mkpath(QFileInfo(dbPath).path());
        PlayerDatabase::CreateNewDatabase(dbPath);
        g_oDB = veld::Connection::Open(dbPath);
    }

    std::shared_ptr<clsCharacter> AddCharacter(const QString& name, int hp, int maxHP) {
        auto c = std::make_shared<clsCharacter>();
        c->sName = name;
        c->nOwnerNumber = g_nMyPlayerNumber;
        c->nHP = hp;
        c->nMaxHP = maxHP;
        c->nSP = 3;
        c->nMaxSP = 5;
        c->m_nFontColor = 128; // dark red
        me->AddCharacter(c);
        return c;
    }

    // A character of that name of player 42 (Zed), who has no copy in the test;
    // registered here.
    static std::shared_ptr<clsCharacter> OthersCharacter(const QString& name) {
        auto player = std::make_shared<clsPlayer>();
        player->nNumber = 42;
        player->sName = QStringLiteral("Zed");
        player->sUnique = QStringLiteral("#42");
        auto c = std::make_shared<clsCharacter>();
        c->sName = name;
        c->nOwnerNumber = 42;
        player->AddCharacter(c);
        GlobalFunctions::AddPlayerToCollection(player);
        return c;
    }

    // The other copy's player Zed, known here with his character Bran.
    void MeetZedAndBran() {
        zed = GlobalFunctions::GetPlayer(other->MyNumber());
        zed->sName = QStringLiteral("Zed");
        zed->nNumber = other->MyNumber();
        zed->sUnique = u'#' + QString::number(zed->nNumber);
        bran = std::make_shared<clsCharacter>();
        bran->sName = QStringLiteral("Bran");
        bran->nOwnerNumber = zed->nNumber;
        zed->AddCharacter(bran);
    }

    frmChatRoom_3_0_0* Open(const QString& name) {
        frmChatRoom_3_0_0* room = veld::OpenChatRoom(name);
        rooms << room;
        return room;
    }

    // The conversation's lines as the user reads them.
    static QStringList Lines(const frmChatRoom_3_0_0& room) {
        QStringList out;
        for (QTextBlock b = room.rtbChat->document()->begin(); b.isValid(); b = b.next())
            if (!b.text().isEmpty())
                out << b.text();
        return out;
    }

    // Types the text into the input box and presses Send.
    static void Say(frmChatRoom_3_0_0& room, const QString& text) {
        room.rtbSendString->SetText(text);
        room.cmdSend->click();
    }

    static QString Rtf(const QString& text) {
        return TeskUtility::MakeRTF(text, 0, QFont(QStringLiteral("Times New Roman"), 10));
    }

    std::unique_ptr<TeskNetwork> net, other;
    QList<NetMessage> heard;
    int markers = 0;
    std::shared_ptr<clsPlayer> me;
    std::shared_ptr<clsCharacter> kara, bors;
    std::shared_ptr<clsPlayer> zed; // after MeetZedAndBran
    std::shared_ptr<clsCharacter> bran;
    QList<QPointer<frmChatRoom_3_0_0>> rooms;
    veld::ScopedScriptedDialogs dialogs;
};
