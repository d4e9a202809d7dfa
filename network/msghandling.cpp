#include "network/msghandling.h"

#include "core/messagesender.h"
#include "network/messagecatalog.h"
#include "network/tesknetwork.h"
#include "platform/basic.h"
#include "platform/errors.h"
#include "platform/logs.h"
#include "platform/trap.h"

#include <QPointer>

namespace MsgHandling {
namespace {

QPointer<TeskNetwork>& network() {
    static QPointer<TeskNetwork> net;
    return net;
}

// Steps 1 to 5 of sending: the message goes out first; only once the network
// control has taken it does this copy handle it.
void SendAndProcess(const QString& code, const QStringList& values) {
    NetMessage message(code, values);
    TeskNetwork* net = network();
    if (!net)
        veld::RaiseError(QStringLiteral("Not connected to a session"),
                         QStringLiteral("Veldmoran.MsgHandling.MakeProcessSendMsg"));
    net->SendMessage(message);
    ProcessSingleMessage(message, true);
}

// The one sending path, for MakeProcessSendMsg and for veld::SendGameMessage.
void SendPacked(const QString& code, const QStringList& values) {
    veld::Trap(QStringLiteral("MsgHandling.MakeProcessSendMsg"),
               [&] { SendAndProcess(code, values); });
}

} // namespace

MsgValue::MsgValue(double number) : m_text(vb::CStr(number)) {}

void MakeProcessSendMsg(const QString& code, const MsgValue& v1, const MsgValue& v2,
                        const MsgValue& v3, const MsgValue& v4, const MsgValue& v5,
                        const MsgValue& v6, const MsgValue& v7, const MsgValue& v8,
                        const MsgValue& v9, const MsgValue& v10) {
    QStringList values;
    for (const MsgValue* v : {&v1, &v2, &v3, &v4, &v5, &v6, &v7, &v8, &v9, &v10})
        if (!v->IsFiller())
            values << v->Text();
    SendPacked(code, values);
}

void ProcessSingleMessage(const NetMessage& message, bool local) {
    veld::Trap(QStringLiteral("MsgHandling.ProcessSingleMessage"), [&] {
        const veld::msg::CatalogEntry* entry = veld::msg::FindEntry(message.Code());
        if (!entry)
            return; // a code of no catalog entry changes nothing
        if (entry->handledOn == veld::msg::HandledOn::Others && local)
            return;
        if (message.ValueCount() < entry->values.size()) {
            GlobalFunctions::WriteErrorOut(
                QStringLiteral("MsgHandling.ProcessSingleMessage.Dropped %1 from player %2: %3 of "
                               "%4 values")
                    .arg(message.Code())
                    .arg(message.SenderNumber())
                    .arg(message.ValueCount())
                    .arg(entry->values.size()));
            return;
        }
        const veld::msg::MessageValues values(entry->values, message, local);
        // The own copy's messages come from this program; others are checked.
        if (!local) {
            if (const auto why = veld::msg::RefusalReason(*entry, values)) {
                GlobalFunctions::WriteErrorOut(
                    QStringLiteral("MsgHandling.ProcessSingleMessage.Refused %1 from player %2: %3")
                        .arg(message.Code())
                        .arg(message.SenderNumber())
                        .arg(*why));
                return;
            }
        }
        entry->handler(values);
    });
}

void SetNetwork(TeskNetwork* net) {
    network() = net;
    if (net)
        veld::SetMessageSender(SendPacked);
    else
        veld::SetMessageSender({});
}

TeskNetwork* Network() {
    return network();
}

} // namespace MsgHandling
