/*
 * Routes each question through one process-wide service held in a function-local static, which
 * starts as a ScriptedDialogs so that a question asked before any installation still gets an
 * answer. The scripted service records each question, then takes the front queued answer if its
 * type fits, and otherwise falls back to a default or a cancel. Installing a service destroys the
 * one before it, so a reference from Dialogs() must not be kept across SetDialogService.
 */
#include "platform/dialogs.h"
#include "platform/logs.h"

namespace veld {
namespace {
std::unique_ptr<DialogService>& service() {
    static std::unique_ptr<DialogService> s = std::make_unique<ScriptedDialogs>();
    return s;
}
} // namespace

DialogService& Dialogs() {
    return *service();
}

void SetDialogService(std::unique_ptr<DialogService> s) {
    service() = s ? std::move(s) : std::make_unique<ScriptedDialogs>();
}

std::optional<bool> DialogService::AboutBox(const QString& title, bool /*debugOn*/,
                                            const QString& text) {
    MsgBox(text.isEmpty() ? title : title + QStringLiteral("\n") + text, vbInformation,
           QStringLiteral("About"));
    return std::nullopt;
}

int DefaultAnswer(int buttons) {
    // The low three bits hold the button set; the icon and default-button flags are dropped.
    // vbYesNo + vbQuestion + vbDefaultButton2 is 292, and 292 & 7 is 4, so the answer is vbYes.
    switch (buttons & 7) {
    case vbOKCancel:
        return vbOK;
    case vbAbortRetryIgnore:
        return vbAbort;
    case vbYesNoCancel:
    case vbYesNo:
        return vbYes;
    case vbRetryCancel:
        return vbRetry;
    default:
        return vbOK;
    }
}

template <typename T> std::optional<T> ScriptedDialogs::take() {
    if (m_answers.empty())
        return std::nullopt;
    // Only the front is looked at: an answer of another type stays queued and holds back those
    // behind it until a question of its type comes.
    if (auto* v = std::get_if<T>(&m_answers.front())) {
        T value = *v;
        m_answers.pop_front();
        return value;
    }
    return std::nullopt;
}

int ScriptedDialogs::MsgBox(const QString& prompt, int buttons, const QString& title) {
    m_asked.push_back({QStringLiteral("MsgBox"), prompt, title, buttons});
    GlobalFunctions::WriteDebugLine(3, QStringLiteral("MsgBox [%1]: %2").arg(title, prompt));
    return take<int>().value_or(DefaultAnswer(buttons));
}

std::optional<QString> ScriptedDialogs::InputBox(const QString& prompt, const QString& title,
                                                 const QString& defaultText) {
    m_asked.push_back({QStringLiteral("InputBox"), prompt, title, 0});
    // The outer optional is empty when no fitting answer was queued; an empty inner one is a
    // queued cancel and is returned as such.
    if (auto a = take<std::optional<QString>>())
        return *a;
    return defaultText;
}

std::optional<QString> ScriptedDialogs::PasswordBox(const QString& prompt, const QString& title) {
    m_asked.push_back({QStringLiteral("PasswordBox"), prompt, title, 0});
    if (auto a = take<std::optional<QString>>())
        return *a;
    return QString();
}

std::optional<QString> ScriptedDialogs::FileDialog(const FileRequest& request) {
    m_asked.push_back({QStringLiteral("File"), request.filter, request.title, request.save ? 1 : 0,
                       request.initialDir.isEmpty() || request.fileName.isEmpty()
                           ? request.initialDir + request.fileName
                           : request.initialDir + u'/' + request.fileName});
    return take<std::optional<QString>>().value_or(std::nullopt);
}

std::optional<bool> ScriptedDialogs::AboutBox(const QString& title, bool debugOn,
                                              const QString& /*text*/) {
    m_asked.push_back({QStringLiteral("About"),
                       debugOn ? QStringLiteral("True") : QStringLiteral("False"), title, 0});
    return take<std::optional<bool>>().value_or(std::nullopt);
}

std::optional<FontChoice> ScriptedDialogs::FontDialog(const FontChoice& initial) {
    m_asked.push_back({QStringLiteral("Font"), initial.font.family(), QString(), 0});
    return take<std::optional<FontChoice>>().value_or(std::nullopt);
}

std::optional<long> ScriptedDialogs::ColorDialog(long initial) {
    m_asked.push_back({QStringLiteral("Color"), QString::number(initial), QString(), 0});
    return take<std::optional<long>>().value_or(std::nullopt);
}

ScopedScriptedDialogs::ScopedScriptedDialogs() {
    auto d = std::make_unique<ScriptedDialogs>();
    m_dialogs = d.get();
    SetDialogService(std::move(d));
}

ScopedScriptedDialogs::~ScopedScriptedDialogs() {
    // Puts in a fresh scripted service, not the one that was installed before the constructor ran.
    SetDialogService(nullptr);
}

} // namespace veld
