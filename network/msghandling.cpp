#include "network/msghandling.h"

#include "core/messagesender.h"
#include "core/sessionglobals.h"
#include "core/settings.h"
#include "network/linerate.h"
#include "network/messagecatalog.h"
#include "network/messagecodes.h"
#include "network/messagelimits.h"
#include "network/refusallog.h"
#include "network/roomdoors.h"
#include "network/tesknetwork.h"
#include "platform/basic.h"
#include "platform/logs.h"
#include "platform/richtext/makertf.h"
#include "platform/teskutility.h"
#include "platform/trap.h"

#include <QElapsedTimer>
#include <QPointer>
#include <optional>
#include <utility>

namespace MsgHandling {
namespace {

QPointer<TeskNetwork>& network() {
    static QPointer<TeskNetwork> net;
    return net;
}

// Steps 1 to 5 of sending: the message goes out first; only once the network
// control has taken it does this copy handle it. A copy out of a session (its
// host gone, or stopping) has no one to tell: it sends nothing, handles
// nothing and logs nothing, as its windows still unload and say goodbye.
void SendAndProcess(const QString& code, const QStringList& values) {
    NetMessage message(code, values);
    TeskNetwork* net = network();
    if (!net || !net->IsOnline())
        return;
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

namespace {

// A claim the host refused was already taken as granted on the claimant's own
// copy; the host answers the claimant alone by restating who the DM is, and
// that copy yields.
void RestateTheDM(std::int32_t claimant) {
    TeskNetwork* net = network();
    if (!net || !net->IsHost() || g_nDMPlayerNumber < 0)
        return;
    NetMessage restated(veld::codes::kIAmTheDM,
                        {TeskUtility::Pad(g_nDMPlayerNumber, QStringLiteral(" "), 2, true)});
    net->SendMessageTo(claimant, restated);
}

// The host passes on what a player sends only within his rate; the player
// alone is told, in his rooms, that the others did not see it.
bool WithinRate(const NetMessage& message) {
    using veld::net::LineRate;
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    const LineRate::Kind kind = LineRate::KindOf(message);
    const bool line = kind == LineRate::Kind::Line;
    qsizetype chars = 0;
    if (line)
        for (const QString& value : message.Values())
            chars += value.size();
    const std::int32_t sender = message.SenderNumber();
    const auto verdict = LineRate::Instance().Take(sender, kind, chars, clock.elapsed());
    if (verdict == LineRate::Verdict::Pass)
        return true;
    const QString where = QStringLiteral("MsgHandling.ProcessSingleMessage");
    if (line)
        veld::net::LogRefusal(
            sender, QStringLiteral("line rate"), where,
            QStringLiteral("Held back %1 from player %2: more lines than the rate")
                .arg(message.Code())
                .arg(sender));
    else
        veld::net::LogRefusal(
            sender, QStringLiteral("message rate"), where,
            QStringLiteral("Held back messages from player %1: more than the rate").arg(sender));
    TeskNetwork* net = network();
    if (verdict == LineRate::Verdict::RefuseAndTell && net) {
        const QString text = TeskUtility::MakeRTF(line ? kTooFastNotice : kTooFastChangesNotice,
                                                  g_nSystemFontColor, g_oSystemFont, true);
        NetMessage notice(veld::codes::kSendChatMsg, QStringList{QString(), QString(), text});
        net->SendMessageTo(sender, notice);
    }
    return false;
}

// A message from another copy, decoded once into its catalog entry and named
// values, and accepted.
struct Admitted {
    const veld::msg::CatalogEntry* entry;
    veld::msg::MessageValues values;
};

// Decodes and judges a message from another copy: a known code with its
// values, each within its kind's length, from a sender its rule accepts, and
// (on the host) through its room's doors. A refusal is logged (briefly, see
// refusallog.h).
std::optional<Admitted> Admit(const NetMessage& message) {
    using veld::net::ForLog;
    const QString where = QStringLiteral("MsgHandling.ProcessSingleMessage");
    const std::int32_t sender = message.SenderNumber();
    const veld::msg::CatalogEntry* entry = veld::msg::FindEntry(message.Code());
    if (!entry) {
        veld::net::LogRefusal(sender, QStringLiteral("unknown code"), where,
                              QStringLiteral("Dropped the unknown code %1 from player %2")
                                  .arg(ForLog(message.Code()))
                                  .arg(sender));
        return std::nullopt;
    }
    if (message.ValueCount() < entry->values.size()) {
        veld::net::LogRefusal(sender, message.Code() + QStringLiteral(" values"), where,
                              QStringLiteral("Dropped %1 from player %2: %3 of %4 values")
                                  .arg(message.Code())
                                  .arg(sender)
                                  .arg(message.ValueCount())
                                  .arg(entry->values.size()));
        return std::nullopt;
    }
    Admitted admitted{entry, veld::msg::MessageValues(entry->values, message, false)};
    std::optional<QString> why = veld::msg::ValueProblem(*entry, message);
    if (!why)
        why = veld::msg::RefusalReason(*entry, admitted.values);
    // The host has seen every room's invitations, joins and leaves; a client
    // receives only what the host let through.
    if (!why && network() && network()->IsHost())
        why = veld::net::RoomDoors::Instance().Refusal(message);
    // What rooms may cost every copy can tell: a hostile host is bounded too.
    if (!why)
        why = veld::net::RoomDoors::Instance().Overflow(message);
    if (why) {
        veld::net::LogRefusal(sender, message.Code(), where,
                              QStringLiteral("Refused %1 from player %2: %3")
                                  .arg(message.Code())
                                  .arg(sender)
                                  .arg(*why));
        if (message.Code() == veld::codes::kIAmTheDM)
            RestateTheDM(sender);
        return std::nullopt;
    }
    return admitted;
}

// The host's relay check judges a client's message before relaying it, and
// the network control's message event then hands that very message to the
// dispatcher: the dispatcher takes the judgement made, not judging twice.
// The values are held so that the message cannot be another one at the same
// place: while they are, its buffers are not reused.
struct RelayJudgement {
    const NetMessage* message = nullptr;
    QStringList values;
    std::optional<Admitted> admitted;
};

RelayJudgement& relayJudgement() {
    static RelayJudgement judgement;
    return judgement;
}

// The judgement the relay check made of this very message, taken; nothing
// when it made none.
std::optional<Admitted> TakeRelayJudgement(const NetMessage& message) {
    RelayJudgement& held = relayJudgement();
    if (held.message != &message || held.values.constData() != message.Values().constData() ||
        !held.admitted || held.admitted->entry->code != message.Code() ||
        held.admitted->values.Sender() != message.SenderNumber())
        return std::nullopt;
    return std::exchange(held, {}).admitted;
}

// The host's check of a client's message before relaying it: within the
// sender's rate, then decoded and judged (once: the dispatcher takes the
// judgement).
bool RelayCheck(const NetMessage& message) {
    relayJudgement() = {};
    if (!WithinRate(message))
        return false;
    std::optional<Admitted> admitted = Admit(message);
    if (!admitted)
        return false;
    relayJudgement() = {&message, message.Values(), std::move(admitted)};
    return true;
}

// Runs the handler of a message from another copy, decoded and accepted.
void Handle(const NetMessage& message, const Admitted& admitted) {
    veld::net::RoomDoors::Instance().Note(message);
    admitted.entry->handler(admitted.values);
}

} // namespace

bool AcceptFromPeer(const NetMessage& message) {
    return Admit(message).has_value();
}

void ProcessSingleMessage(const NetMessage& message, bool local) {
    veld::Trap(QStringLiteral("MsgHandling.ProcessSingleMessage"), [&] {
        // The own copy's messages come from this program; others are checked,
        // on the host once, before relaying.
        if (!local) {
            std::optional<Admitted> admitted = TakeRelayJudgement(message);
            if (!admitted)
                admitted = Admit(message);
            if (admitted)
                Handle(message, *admitted);
            return;
        }
        const veld::msg::CatalogEntry* entry = veld::msg::FindEntry(message.Code());
        if (!entry)
            return; // a code of no catalog entry changes nothing
        veld::net::RoomDoors::Instance().Note(message);
        if (entry->handledOn == veld::msg::HandledOn::Others)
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
        entry->handler(veld::msg::MessageValues(entry->values, message, true));
    });
}

void SetNetwork(TeskNetwork* net) {
    if (TeskNetwork* old = network(); old && old != net)
        old->RelayCheck = nullptr;
    relayJudgement() = {}; // a judgement is of one network's message
    network() = net;
    if (net) {
        // The host holds back what goes beyond its sender's rate, and drops
        // what it would refuse itself, before relaying it.
        net->RelayCheck = RelayCheck;
        // Rooms are the session's: a new session starts without, and a player
        // who leaves is in none.
        QObject::connect(net, &TeskNetwork::PlayerAdded, net, [](const NetPlayer&, bool me) {
            if (me) {
                veld::net::RoomDoors::Instance().Reset();
                veld::net::LineRate::Instance().Reset();
            }
        });
        QObject::connect(net, &TeskNetwork::PlayerRemoved, net, [](const NetPlayer& player) {
            veld::net::RoomDoors::Instance().PlayerGone(player.Number);
            veld::net::LineRate::Instance().Forget(player.Number);
        });
        veld::SetMessageSender(SendPacked);
    } else {
        veld::SetMessageSender({});
    }
}

TeskNetwork* Network() {
    return network();
}

} // namespace MsgHandling
