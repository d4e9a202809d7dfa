// The right-hand side of the chat room: the emote panel, the participant and
// invitation lists' clicks, and the Char button.
#include "chat/ui/frmchatroom.h"
#include "chat/ui/frmmessage.h"
#include "chat/ui/viewcharacter.h"

#include "emotes_macros/clsemotes.h"
#include "platform/trap.h"
#include "platform/widgets/teskcombobox.h"
#include "platform/widgets/tesklistcontrol.h"
#include "platform/widgets/teskrichtextbox.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QTimer>

namespace {

QString Trace(const char* procedure) {
    return QStringLiteral("frmChatRoom_3_0_0.") + QLatin1StringView(procedure);
}

// The player number a participant line or invitation entry starts with (its
// first two characters, " 3" or "12"); none when they are no number.
std::optional<int> LeadingPlayerNumber(const QString& text) {
    bool ok = false;
    const int number = text.left(2).trimmed().toInt(&ok);
    return ok ? std::optional<int>(number) : std::nullopt;
}

} // namespace

void frmChatRoom_3_0_0::tmrEmoteLoad_Timer() {
    tmrEmoteLoad->stop();
    LoadEmotes();
    rtbEmotes->setVisible(true);
    lblEmotesLoading->setVisible(false);
}

void frmChatRoom_3_0_0::LoadEmotes() {
    const int load = ++m_nEmoteLoads;
    const QPointer<frmChatRoom_3_0_0> self(this);
    veld::Trap(Trace("LoadEmotes"), [&] {
        rtbEmotes->SetText(QString());
        if (!g_oEmotes)
            return;
        const long count = g_oEmotes->Count();
        for (long n = 1; n <= count; ++n) {
            if (g_oEmotes->GetItemEmoteFileName(n).right(3).trimmed().toUpper() == u"RTF") {
                rtbEmotes->AppendRTF(g_oEmotes->GetItemEmoteGraphic(n), false);
                rtbEmotes->AddTextMessage(QStringLiteral(" = ") + g_oEmotes->GetItemEmoteName(n), 0,
                                          std::nullopt, n < count);
            }
            // Clicks go on while the list fills. A room closed meanwhile, or a
            // newer fill (a reload), ends this one.
            QCoreApplication::processEvents();
            if (!self || load != m_nEmoteLoads || count != g_oEmotes->Count())
                return;
        }
        rtbEmotes->SetSelStart(0);
    });
}

void frmChatRoom_3_0_0::rtbEmotes_Click() {
    veld::Trap(Trace("rtbEmotes_Click"), [&] {
        if (!g_oEmotes)
            return;
        const QString line = rtbEmotes->SelText();
        const qsizetype equals = line.indexOf(QStringLiteral(" = "));
        const QString name = (equals >= 0 ? line.mid(equals + 3) : line.mid(2)).trimmed();
        // Every emote of that name goes in, at the input box's caret.
        g_oEmotes->MoveFirstEmote();
        while (!g_oEmotes->EmoteEOF()) {
            if (g_oEmotes->GetEmoteName().trimmed() == name)
                rtbSendString->SetSelRTF(g_oEmotes->GetEmoteGraphic());
            g_oEmotes->MoveNextEmote();
        }
    });
}

void frmChatRoom_3_0_0::rtbPlayers_MouseUp(int button) {
    veld::Trap(Trace("rtbPlayers_MouseUp"), [&] {
        rtbPlayers->SelectAtCursor(QStringLiteral("\n"), false, true);
        rtbPlayers->SetSelLength(2);
        const QString s = rtbPlayers->SelText();
        rtbSendString->setFocus();
        rtbSendString->SetSelStart(static_cast<int>(rtbSendString->Text().size()));
        const auto number = LeadingPlayerNumber(s);
        if (button == 1 && number)
            GlobalFunctions::ReceivedMessageForPlayer(*number, QString());
        else if (button == 2)
            veld::ShowPlayerToCharMap();
    });
}

void frmChatRoom_3_0_0::lstInvites_DblClick() {
    veld::Trap(Trace("lstInvites_DblClick"), [&] {
        const int index = lstInviteList->ListIndex();
        if (index < 0)
            return;
        if (const auto number = LeadingPlayerNumber(lstInviteList->List(index)))
            GlobalFunctions::ReceivedMessageForPlayer(*number, QString());
    });
}

void frmChatRoom_3_0_0::cmdViewChar_Click() {
    veld::Trap(Trace("cmdViewChar_Click"), [&] {
        const QString key = cboCharacterList->GetCurrentSelectedItemsKey();
        if (!key.isEmpty())
            veld::ShowCharacterWindow(key, true);
    });
}
