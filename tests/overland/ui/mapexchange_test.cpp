// Sending a whole map between two copies over 127.0.0.1: the DM's Send Updated
// Version reaches a player, a player's send is refused.
#include "mapwindowfixture.h"
#include "network/messagecodes.h"
#include "overland/receivedmap.h"
#include "tests/support/boxesraised.h"

namespace {

namespace codes = veld::codes;

class MapExchange : public MapWindow {
protected:
    // A database of its own for the player's copy.
    void UsePlayerDatabase() {
        g_oDB->Close();
        const QString path = g_sPlayersPath + QStringLiteral("Player.PL2");
        PlayerDatabase::CreateNewDatabase(path);
        g_oDB = TeskUtility::OpenDatabase(path);
    }
};

TEST_F(MapExchange, TheDMsSendReachesAPlayerWhoSeesTheBoxAndTheNewPlaces) {
    auto map = ThreePlaceMap();
    map->Save(g_oDB);
    const QStringList places = Places(*map);
    Open();
    Select(0);
    maps->cmdUpdate->click();
    ASSERT_FALSE(dialogs->asked().empty());
    EXPECT_EQ(dialogs->asked().back().prompt,
              QStringLiteral("Update of map Westmarch has been sent."));
    EXPECT_EQ(dialogs->asked().back().title, QStringLiteral("Map Update Sent"));
    const auto sent = Received(codes::kUpdatedOverlandMap, 1);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].SenderNumber(), host.MyNumber());
    // The sender's own copy stores nothing more.
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM Maps")), QVariantList{1});

    // The player's copy: its own database and maps window, the message as it arrived.
    CloseWindows();
    UsePlayerDatabase();
    g_nMyPlayerNumber = client.MyNumber();
    Open();
    EXPECT_EQ(maps->lstItems->count(), 0);
    MsgHandling::ProcessSingleMessage(sent[0], false);
    RaiseWaitingBoxes();
    EXPECT_EQ(dialogs->asked().back().prompt,
              QStringLiteral("Update of map Westmarch has been received."));
    EXPECT_EQ(dialogs->asked().back().title, QStringLiteral("Map Update Sent"));
    ASSERT_EQ(maps->lstItems->count(), 1);
    Select(0);
    ASSERT_TRUE(maps->m_oCurMap);
    EXPECT_EQ(maps->m_oCurMap->m_sGUID, map->m_sGUID);
    EXPECT_EQ(Places(*maps->m_oCurMap), places);

    // A second version of the same map, while the player shows it: the view re-reads it.
    map->m_nVersion = 1;
    map->Add(Place(QStringLiteral("Newtown"), 300, 300, 100, 100));
    MsgHandling::ProcessSingleMessage(
        NetMessage(codes::kUpdatedOverlandMap, {map->Serialize()}, sent[0].SenderNumber()), false);
    RaiseWaitingBoxes();
    EXPECT_EQ(maps->lstItems->count(), 1);
    EXPECT_EQ(maps->lstItems->currentRow(), 0);
    EXPECT_EQ(maps->m_oCurMap->Col().size(), 4u);
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM MapItems")), QVariantList{4});
}

TEST_F(MapExchange, APlayersSendIsRefused) {
    Open();
    QSignalSpy arrived(&host, &TeskNetwork::MessageReceived);
    QObject::connect(&host, &TeskNetwork::MessageReceived,
                     [](const NetMessage& m, int) { MsgHandling::ProcessSingleMessage(m, false); });
    auto map = ThreePlaceMap();
    NetMessage message(codes::kUpdatedOverlandMap, {map->Serialize()});
    client.SendMessage(message);
    // The host refuses it before anything of it is handled or relayed.
    EXPECT_FALSE(arrived.wait(1000));
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM Maps")), QVariantList{0});
    EXPECT_EQ(maps->lstItems->count(), 0);
    EXPECT_TRUE(dialogs->asked().empty());

    // The same send from the player who is the DM is stored.
    g_nDMPlayerNumber = client.MyNumber();
    arrived.clear();
    client.SendMessage(message);
    ASSERT_TRUE(arrived.wait(5000));
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM Maps")), QVariantList{1});
    EXPECT_EQ(maps->lstItems->count(), 1);
}

TEST_F(MapExchange, APlayersSendUpdatedVersionSendsNothingAndSaysSo) {
    ThreePlaceMap()->Save(g_oDB);
    g_nDMPlayerNumber = client.MyNumber(); // this copy is a player's
    Open();
    Select(0);
    maps->cmdUpdate->click();
    ASSERT_FALSE(dialogs->asked().empty());
    EXPECT_EQ(dialogs->asked().back().prompt,
              QStringLiteral("Only the DM can send a map to the other players."));
    EXPECT_EQ(dialogs->asked().back().title, QStringLiteral("Map Update Not Sent"));
    EXPECT_TRUE(Received(codes::kUpdatedOverlandMap, 1).isEmpty());
}

} // namespace
