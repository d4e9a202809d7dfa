// The host's check of what a client sends, before relaying it: every code is
// held to its sender's rate, and a message is decoded and judged once (the
// dispatcher takes the judgement the relay check made of it).
#include "core/registry.h"
#include "core/sessionglobals.h"
#include "network/linerate.h"
#include "network/messagecatalog.h"
#include "network/messagecodes.h"
#include "network/msghandling.h"
#include "network/refusallog.h"
#include "network/tesknetwork.h"
#include "tests/core/registryfixture.h"

namespace codes = veld::codes;
using veld::net::LineRate;

namespace {

class RelayCheck : public RegistryTest {
protected:
    void SetUp() override {
        RegistryTest::SetUp();
        veld::SetMessageSender({});
        veld::net::ForgetAllPeers();
        LineRate::Instance().Reset();
        host.Port = 0;
        host.Listen();
        MsgHandling::SetNetwork(&host);
        g_bIsHost = true;
    }
    void TearDown() override {
        MsgHandling::SetNetwork(nullptr);
        LineRate::Instance().SetLimits({});
        LineRate::Instance().Reset();
        veld::net::ForgetAllPeers();
        g_bIsHost = false;
        RegistryTest::TearDown();
    }
    int errorsWith(const QString& text) const {
        return static_cast<int>(errorLines().filter(text).size());
    }

    TeskNetwork host;
};

// Every code of the catalog, and one of none, sent by one player many times:
// past his allowance the host holds it back and says so, whatever the code.
TEST_F(RelayCheck, EveryCodeIsHeldToItsSendersRate) {
    LineRate::Limits limits;
    limits.burstLines = 5;
    limits.linesPerSecond = 0;
    limits.burstDrawings = 5;
    limits.drawingsPerSecond = 0;
    limits.burstMessages = 5;
    limits.messagesPerSecond = 0;
    LineRate::Instance().SetLimits(limits);
    QStringList all;
    for (const veld::msg::CatalogEntry& entry : veld::msg::Catalog())
        all << entry.code;
    all << QStringLiteral("<NoSuchCode x>");
    std::int32_t player = 10;
    for (const QString& code : all) {
        ++player; // an allowance of his own
        int passed = 0;
        for (int i = 0; i < 20; ++i)
            passed +=
                host.RelayCheck(NetMessage(code, QStringList(10, QStringLiteral("1")), player));
        EXPECT_LE(passed, 5) << code.toStdString();
        EXPECT_EQ(errorLines()
                      .filter(QStringLiteral("Held back"))
                      .filter(QStringLiteral("from player %1:").arg(player))
                      .size(),
                  1)
            << code.toStdString() << ": held back, logged once";
    }
}

// The message the relay check accepted is handled as judged: the dispatcher
// does not judge it again. Here its judgement would now differ (the minion
// changed hands between the two, which in play nothing does): the very
// message the host relays is still handled, another like it is judged anew.
TEST_F(RelayCheck, TheHostJudgesARelayedMessageOnce) {
    PlayerWith(2, {});
    PlayerWith(3, {});
    for (const char* guid : {"m-one", "m-two"})
        GlobalFunctions::AddMinion(Character(QStringLiteral("Orc"), QString::fromLatin1(guid), 2),
                                   true);
    const NetMessage relayed(codes::kKillMinion, {QStringLiteral("m-one")}, 2);
    ASSERT_TRUE(host.RelayCheck(relayed));
    GlobalFunctions::GetMinion(QStringLiteral("m-one"))->nOwnerNumber = 3;
    MsgHandling::ProcessSingleMessage(relayed, false);
    EXPECT_FALSE(GlobalFunctions::GetMinion(QStringLiteral("m-one")));
    EXPECT_EQ(errorsWith(QStringLiteral("Refused")), 0);

    const NetMessage judged(codes::kKillMinion, {QStringLiteral("m-two")}, 2);
    ASSERT_TRUE(host.RelayCheck(judged));
    GlobalFunctions::GetMinion(QStringLiteral("m-two"))->nOwnerNumber = 3;
    const NetMessage another(judged.Code(), judged.Values(), 2);
    MsgHandling::ProcessSingleMessage(another, false);
    EXPECT_TRUE(GlobalFunctions::GetMinion(QStringLiteral("m-two")));
    EXPECT_EQ(errorsWith(QStringLiteral("Refused ") + codes::kKillMinion), 1);
}

} // namespace
