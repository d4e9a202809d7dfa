#pragma once
// A fresh session in which this copy is the DM, with a message sender that
// records each message and then handles it here, as the real sender's local
// echo does.

#include "network/msghandling.h"
#include "platform/dialogs.h"
#include "tests/core/sessionglobalstest.h"

#include <memory>

struct SentMessage {
    QString code;
    QStringList values;
};

class SessionTest : public SessionGlobalsTest {
protected:
    void SetUp() override {
        SessionGlobalsTest::SetUp();
        g_nDMPlayerNumber = 1;
    }
    void Sent(const QString& code, const QStringList& values) override {
        sent.push_back({code, values});
        MsgHandling::ProcessSingleMessage(NetMessage(code, values, g_nMyPlayerNumber), true);
    }

    std::vector<SentMessage> SentWith(const QString& code) const {
        std::vector<SentMessage> out;
        for (const SentMessage& m : sent)
            if (m.code == code)
                out.push_back(m);
        return out;
    }
    static std::shared_ptr<clsCharacter> Character(const QString& name, std::int32_t owner) {
        auto c = std::make_shared<clsCharacter>();
        c->sName = name;
        c->nOwnerNumber = owner;
        c->bWillAttackParty = false;
        return c;
    }
    static std::shared_ptr<clsPlayer> Player(std::int32_t number, const QString& name) {
        auto p = GlobalFunctions::GetPlayer(number);
        p->sName = name;
        return p;
    }
    // A registered minion of that owner, standing on the map with its AI on.
    static std::shared_ptr<clsCharacter> Minion(const QString& name, std::int32_t owner) {
        auto m = std::make_shared<clsCharacter>();
        m->sName = name;
        m->nOwnerNumber = owner;
        m->sState = QStringLiteral("Normal");
        GlobalFunctions::AddMinion(m, true);
        return m;
    }

    std::vector<SentMessage> sent;
    veld::ScopedScriptedDialogs dialogs;
};
