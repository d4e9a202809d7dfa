#pragma once
// The character sheet of a logged-in player with one fixture character, over
// a real host and a listening client on 127.0.0.1 that counts what is sent.

#include "characters/clscharacter.h"
#include "characters/clsplayer.h"
#include "charsheet/ui/frmcharacter.h"
#include "core/globals.h"
#include "core/playerdbschema.h"
#include "core/registry.h"
#include "core/sessionglobals.h"
#include "core/settings.h"
#include "network/messagecodes.h"
#include "network/msghandling.h"
#include "network/tesknetwork.h"
#include "platform/database.h"
#include "platform/dialogs.h"
#include "platform/random.h"
#include "refdata/clsclasses.h"
#include "refdata/clstables.h"
#include "tests/core/playerdbfolder.h"
#include "tests/network/loopbackpair.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFocusEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <memory>

// The shipped reference data, the player database's own classes.
inline void UseShippedData() {
    g_sDataPath = QStringLiteral(VELD_SOURCE_APPDATA) + QStringLiteral("Data/");
    g_oTables.Reset();
    g_oClasses = clsClasses{};
    g_bStartWithHiddenCharSheet = false;
}

class SheetTest : public PlayerDbFolder {
protected:
    void SetUp() override {
        PlayerDbFolder::SetUp();
        UseShippedData();

        ASSERT_NO_FATAL_FAILURE(veldtest::JoinLoopbackPair(host, client));
        g_nMyPlayerNumber = host.MyNumber();
        MsgHandling::SetNetwork(&host);
        received = std::make_unique<QSignalSpy>(&client, &TeskNetwork::MessageReceived);

        player = GlobalFunctions::GetPlayer(g_nMyPlayerNumber);
        character = Fixture(QStringLiteral("Fixture"));
        sheet = std::make_unique<frmCharacter_3_37_0>();
        sheet->DisplayMe(player);
    }
    void TearDown() override {
        sheet.reset();
        received.reset();
        MsgHandling::SetNetwork(nullptr);
        g_colPlayers.Clear();
        g_colMinions.Clear();
        g_nMyPlayerNumber = 0;
        g_oClasses = clsClasses{};
        g_oTables.Reset();
        g_bStartWithHiddenCharSheet = false;
        PlayerDbFolder::TearDown();
    }

    // A stored fighter of the player, with plain abilities and one weapon by hand.
    std::shared_ptr<clsCharacter> Fixture(const QString& name) {
        auto c = std::make_shared<clsCharacter>();
        c->sName = name;
        c->MakeNewGUID();
        c->nOwnerNumber = g_nMyPlayerNumber;
        c->nClassID1 = 4; // the schema's fighter
        c->nClassID2 = 0;
        c->nLevel1 = 1;
        c->nStr = 12;
        c->nDex = 10;
        c->nInt = 10;
        c->nCombatNumDice1 = 1;
        c->nCombatDice1 = 12;
        c->nCombatDamagePlus1 = 0;
        c->nCombatNumOfAttacks2 = 0;
        c->nHP = 8;
        c->nMaxHP = 8;
        c->Save(g_oDB);
        player->AddCharacter(c);
        return c;
    }

    // Types the text into a tagged box and leaves it.
    void TypeAndLeave(int index, const QString& text) {
        QLineEdit* box = sheet->txtStats[static_cast<size_t>(index)];
        box->setText(text);
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(box, &out);
    }

    // Every message the other copy received since the last call. A marker sent
    // after them arrives after them on the same socket, so nothing waits longer
    // than the marker takes.
    QList<NetMessage> Sent() {
        static const QString kMarker = QStringLiteral("<TestMarker ±>");
        MsgHandling::MakeProcessSendMsg(kMarker);
        QList<NetMessage> out;
        QDeadlineTimer deadline(5000);
        for (;;) {
            while (seen < received->count()) {
                const NetMessage m = received->at(seen++).first().value<NetMessage>();
                if (m.Code() == kMarker)
                    return out;
                out << m;
            }
            if (deadline.hasExpired() ||
                !received->wait(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())))) {
                ADD_FAILURE() << "the marker never arrived";
                return out;
            }
        }
    }

    // The character record stored in the database for the fixture.
    std::shared_ptr<clsCharacter> Stored() const {
        auto c = std::make_shared<clsCharacter>();
        c->Load(g_oDB, character->nCharID);
        return c;
    }

    TeskNetwork host, client;
    std::unique_ptr<QSignalSpy> received;
    qsizetype seen = 0;
    std::shared_ptr<clsPlayer> player;
    std::shared_ptr<clsCharacter> character;
    std::unique_ptr<frmCharacter_3_37_0> sheet;
    veld::ScopedScriptedDialogs dialogs;
};
