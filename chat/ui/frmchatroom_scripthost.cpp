// The chat room as host of its script interpreter: events and queries start
// instances, a 50 ms timer gives them 10 steps at a time, a finished macro's
// button is released, and a failing script is reported under the name of what
// started it (a macro button's macro, an item macro, an event or a query).

#include "chat/ui/frmchatroom.h"

#include "characters/clscharacter.h"
#include "characters/clsplayer.h"
#include "core/registry.h"
#include "core/sessionglobals.h"
#include "core/ui/fontreset.h"
#include "platform/errors.h"
#include "platform/interpreter/teskinterpreter.h"
#include "platform/trap.h"
#include "platform/widgets/teskrichtextbox.h"

#include <QPushButton>
#include <QTimer>

namespace {

QString Trace(const char* procedure) {
    return QStringLiteral("frmChatRoom_3_0_0.") + QLatin1StringView(procedure);
}

// The character's id written into an event call or header before its first
// "(": Event_CombatBegins() for character 12 is Event_CombatBegins12().
QString WithCharacterID(const QString& expression, std::int32_t nCharID) {
    qsizetype paren = expression.indexOf(u'(');
    if (paren < 0)
        paren = expression.size();
    return expression.left(paren) + QString::number(nCharID) + expression.mid(paren);
}

} // namespace

std::function<TeskInterpreter*(QObject* parent)>& frmChatRoom_3_0_0::InterpreterFactory() {
    static std::function<TeskInterpreter*(QObject*)> factory = [](QObject* parent) {
        return new TeskInterpreter(parent);
    };
    return factory;
}

void frmChatRoom_3_0_0::createInterpreter() {
    // A failure leaves the room without scripts; the load reports it at its end.
    veld::Trap(Trace("Form_Load"), veld::kNoTrace, [&] {
        if (const auto& make = InterpreterFactory())
            m_oInter = make(this);
    });
    if (!m_oInter)
        return;
    connect(m_oInter, &TeskInterpreter::InstanceError, this,
            &frmChatRoom_3_0_0::m_oInter_InstanceError);
    connect(m_oInter, &TeskInterpreter::InstanceFinished, this,
            &frmChatRoom_3_0_0::m_oInter_InstanceFinished);
    connect(m_oInter, &TeskInterpreter::RequestingFunction, this,
            &frmChatRoom_3_0_0::m_oInter_RequestingFunction, Qt::DirectConnection);
    connect(m_oInter, &TeskInterpreter::RequestingData, this,
            &frmChatRoom_3_0_0::m_oInter_RequestingData, Qt::DirectConnection);
}

void frmChatRoom_3_0_0::FireAnEvent(const QString& sExpression, clsCharacter* oAsWho) {
    if (!m_oInter)
        return;
    veld::Trap(Trace("FireAnEvent"), [&] {
        std::vector<clsCharacter*> characters;
        if (oAsWho) {
            characters.push_back(oAsWho);
        } else {
            for (const auto& [key, c] :
                 GlobalFunctions::GetPlayer(g_nMyPlayerNumber)->m_colCharacters)
                characters.push_back(c.get());
        }
        for (clsCharacter* c : characters) {
            const QString expression = WithCharacterID(sExpression, c->nCharID);
            m_oMacroInstances.Add(expression, m_oInter->StartInstance(expression));
        }
    });
}

void frmChatRoom_3_0_0::RunQuery(const QString& sExpression) {
    if (!m_oInter)
        return;
    veld::Trap(Trace("RunQuery"),
               [&] { m_oMacroInstances.Add(sExpression, m_oInter->StartInstance(sExpression)); });
}

void frmChatRoom_3_0_0::m_oInter_InstanceError(const QString& sInstanceGUID, const QString& sExpr,
                                               int nErrorNumber, const QString& sError) {
    const QString trace = Trace("m_oInter_InstanceError");
    GlobalFunctions::WriteProcStart(trace);
    QString source;
    if (m_oItemMacroInstances.Contains(sInstanceGUID)) {
        source = sExpr; // an item macro failed
    } else if (!m_oMacroInstances.Contains(sInstanceGUID)) {
        // An event or a query failed: named by the expression it started.
        if (m_oMacroInstances.HasKey(sInstanceGUID)) {
            source = m_oMacroInstances.Item(sInstanceGUID);
            m_oMacroInstances.Remove(sInstanceGUID);
        }
    } else {
        // A macro button's instance: named by its macro, its button released.
        const QString guid = m_oMacroInstances.KeyOf(sInstanceGUID);
        std::shared_ptr<clsMacro> macro;
        for (const auto& [key, c] :
             GlobalFunctions::GetPlayer(g_nMyPlayerNumber)->m_colCharacters) {
            if ((macro = c->m_oMacros.GetMacroByGUID(guid)))
                break;
        }
        if (!macro) {
            source = QStringLiteral("<Unknown Macro>");
        } else {
            if (QPushButton* button = MacroButton(guid); button && button->isChecked())
                button->setChecked(false); // its click handler stops the instance
            source = macro->m_sMacroName;
        }
    }
    veld::HandleTrappedError(trace, veld::VeldError(nErrorNumber, sError, source));
}

void frmChatRoom_3_0_0::m_oInter_InstanceFinished(const QString& sInstanceGUID,
                                                  const QString& /*sResult*/) {
    veld::Trap(Trace("m_oInter_InstanceFinished"), [&] {
        QPushButton* button = nullptr;
        if (m_oMacroInstances.Contains(sInstanceGUID)) {
            const QString guid = m_oMacroInstances.KeyOf(sInstanceGUID);
            m_oMacroInstances.Remove(guid);
            if (m_oCharTalkingPtr && m_oCharTalkingPtr->m_oMacros.GetMacroByGUID(guid))
                button = MacroButton(guid);
        } else if (m_oItemMacroInstances.Contains(sInstanceGUID)) {
            const QString tag = m_oItemMacroInstances.KeyOf(sInstanceGUID);
            m_oItemMacroInstances.Remove(tag);
            button = ItemMacroButton(tag);
        } else if (m_oMacroInstances.HasKey(sInstanceGUID)) {
            m_oMacroInstances.Remove(sInstanceGUID); // an event or query: nothing reads it now
        }
        if (button && !button->isHidden())
            releaseButton(button);
    });
}

void frmChatRoom_3_0_0::releaseButton(QPushButton* button) {
    m_bReleasingButton = true;
    button->setChecked(false);
    m_bReleasingButton = false;
}

void frmChatRoom_3_0_0::m_oInter_RequestingFunction(const QString& sFunctionName,
                                                    const QStringList& vaParamaters,
                                                    int nNumberOfParamaters, QString& sValue,
                                                    const QString& sInstanceGUID) {
    veld::chat::AnswerFunction(*this, sFunctionName, vaParamaters, nNumberOfParamaters, sValue,
                               sInstanceGUID);
}

void frmChatRoom_3_0_0::m_oInter_RequestingData(const QString& sExpr, QString& sValue,
                                                const QString& sInstanceGUID) {
    veld::chat::AnswerData(*this, sExpr, sValue, sInstanceGUID);
}

void frmChatRoom_3_0_0::tmrInterpeter_Timer() {
    if (!m_oInter)
        return;
    // No trace lines: it runs every 50 ms.
    veld::Trap(Trace("tmrInterpeter_Timer"), veld::kNoTrace, [&] { m_oInter->Run(10); });
}

// ---- veld::chat::ScriptRoom --------------------------------------------------------

QString frmChatRoom_3_0_0::ItemMacroTagOf(const QString& sInstanceGUID) const {
    return m_oItemMacroInstances.Contains(sInstanceGUID)
               ? m_oItemMacroInstances.KeyOf(sInstanceGUID)
               : QString();
}

void frmChatRoom_3_0_0::ReportScriptError(const QString& sInstanceGUID, const QString& sExpr,
                                          const QString& sError) {
    m_oInter_InstanceError(sInstanceGUID, sExpr, -1, sError);
}

void frmChatRoom_3_0_0::PrepareToSend(const QString& sText) {
    QString text = rtbSendString->Text();
    if (!text.isEmpty())
        text += QStringLiteral("\r\n");
    rtbSendString->SetText(text + sText);
    if (m_oCharTalkingPtr)
        GlobalFunctions::ResetFontToCharacterDefault(*rtbSendString, *m_oCharTalkingPtr);
}

void frmChatRoom_3_0_0::PauseScripts(bool bPause) {
    // A modal box inside a script step runs its own event loop: the timer must
    // not give the interpreter another slice from inside the step.
    if (bPause) {
        if (m_nScriptPauses++ == 0) {
            m_bTimerWasOn = tmrInterpeter->isActive();
            tmrInterpeter->stop();
        }
    } else if (m_nScriptPauses > 0 && --m_nScriptPauses == 0 && m_bTimerWasOn) {
        tmrInterpeter->start(50);
    }
}

void frmChatRoom_3_0_0::startInterpreterTimer() {
    if (m_nScriptPauses > 0)
        m_bTimerWasOn = true;
    else
        tmrInterpeter->start(50);
}
