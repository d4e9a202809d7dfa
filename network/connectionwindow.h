#pragma once
// What the presence procedures and the message handlers ask of the connection
// status window: its player list, its "I am the DM" box, its sounds. The
// window implements it; models find it in the window registry by name.

#include <QString>
#include <cstdint>

namespace veld {

class ConnectionStatus {
public:
    virtual ~ConnectionStatus() = default;
    // rtbPlayers: appends a player's line; removes the line holding the text.
    virtual void AddPlayerLine(const QString& text) = 0;
    virtual void RemovePlayerLine(const QString& text) = 0;
    virtual void PlayWavFile(const QString& sSound) = 0;
    // chkIAmTheDM: setting a different value runs its click procedure.
    virtual bool DMBoxChecked() const = 0;
    virtual void SetDMBoxChecked(bool checked) = 0;
    virtual void EnableDMBox(bool enabled) = 0;
    // rtbPlayers.SetProperties: every occurrence of the text in that colour, bold or not.
    virtual void MarkPlayerLine(const QString& /*text*/, long /*color*/, bool /*bold*/) {}
};

// The typing indicators of the connection status window.
class TypingIndicators {
public:
    virtual ~TypingIndicators() = default;
    virtual void CheckAndCreateTimer(std::int32_t nID) = 0;
    virtual void StopTypeTimer(std::int32_t nID) = 0;
    virtual void ReceivedIncomingTypeing(std::int16_t nID, const QString& sWhereFrom) = 0;
    virtual void PlayerStoppedTyping(std::int16_t nID) = 0;
    // The own typing: in a place (a chat room's name, or "MessageWindow"), and
    // its end (a line was sent).
    virtual void HasJustTyped(const QString& sPlace) = 0;
    virtual void HasJustStoppedTyping() = 0;
};

// The loaded connection status window, or nullptr.
ConnectionStatus* FindConnectionStatus();
TypingIndicators* FindTypingIndicators();

} // namespace veld
