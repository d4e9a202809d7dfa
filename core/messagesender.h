#pragma once
// How core code sends a game message without depending on the network layer:
// the network installs its MsgHandling.MakeProcessSendMsg here (send to every
// other player, then handle locally). Without one installed nothing is sent.

#include <QString>
#include <QStringList>
#include <functional>

namespace veld {

// code, then the message's values in order (fillers "<NoValue>" already left out).
using MessageSenderFn = std::function<void(const QString& code, const QStringList& values)>;

void SetMessageSender(MessageSenderFn sender); // an empty function removes it
void SendGameMessage(const QString& code, const QStringList& values);

} // namespace veld
