#pragma once
// A copy's session as every registry and session test starts it: a program
// folder, empty player and minion registries, this copy as player 1, no DM and
// no combat round, and a message sender that hands each message to Sent().
// Everything is put back on tearing down, so no test sees another's players.

#include "core/messagesender.h"
#include "core/registry.h"
#include "core/sessionglobals.h"
#include "tests/core/programfolder.h"

// No players, no minions, nobody's number, no DM and no combat round: the
// session globals as a copy starts.
inline void ResetSessionGlobals() {
    g_colPlayers.Clear();
    g_colMinions.Clear();
    g_nMyPlayerNumber = 0;
    g_nDMPlayerNumber = -1;
    g_nCombatRound = -1;
}

class SessionGlobalsTest : public ProgramFolder {
protected:
    void SetUp() override {
        ProgramFolder::SetUp();
        ResetSessionGlobals();
        g_nMyPlayerNumber = 1;
        veld::SetMessageSender(
            [this](const QString& code, const QStringList& values) { Sent(code, values); });
    }
    void TearDown() override {
        veld::SetMessageSender({});
        ResetSessionGlobals();
        ProgramFolder::TearDown();
    }

    // What this copy sends, as the sender would hand it to the network.
    virtual void Sent(const QString& code, const QStringList& values) = 0;
};
