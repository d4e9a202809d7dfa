// A copy that leaves the session as the program ends: what it sent just before
// still reaches the others, although no event loop runs after it.
#include "network/messagecodes.h"
#include "network/tesknetwork.h"
#include "tests/network/loopbackpair.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {

TEST(Stopping, WhatWasSentJustBeforeLeavingReachesTheOtherSide) {
    struct Case {
        const char* who;
        bool hostStops;
    };
    for (const Case& c : {Case{"the host stops", true}, Case{"a client stops", false}}) {
        SCOPED_TRACE(c.who);
        auto host = std::make_unique<TeskNetwork>();
        auto client = std::make_unique<TeskNetwork>();
        ASSERT_NO_FATAL_FAILURE(veldtest::JoinLoopbackPair(*host, *client));
        std::unique_ptr<TeskNetwork>& stopping = c.hostStops ? host : client;
        TeskNetwork& staying = c.hostStops ? *client : *host;
        QSignalSpy received(&staying, &TeskNetwork::MessageReceived);

        // The last words of a stopping copy (the DM's maps closing), then the
        // stop: the session is left and the program ends, its control with it.
        constexpr int kSent = 3;
        for (int i = 0; i < kSent; ++i) {
            NetMessage last(veld::codes::kCloseBM, {});
            stopping->SendMessage(last);
        }
        stopping->Disconnect();
        stopping.reset();

        EXPECT_TRUE(QTest::qWaitFor([&] { return received.size() == kSent; }, 5000))
            << received.size() << " of " << kSent << " arrived";
    }
}

} // namespace
