#pragma once
// Message boxes, input boxes and the common dialogs go through one service, so
// tests can answer them in advance and read what was asked. The window library
// installs the real Qt dialogs at start; without it every question gets its
// default answer (and is logged), never a wait.

#include <QFont>
#include <QString>
#include <QStringList>
#include <deque>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace veld {

// Basic's MsgBox styles and answers.
enum : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton2 = 256,
};
enum : int { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };

// The screen fonts' dialog offers no effects (underline, strikeout) and no
// colour: those come back as given.
struct FontChoice {
    QFont font; // face, size, bold, italic, underline, strikeout
};

struct FileRequest {
    QString title;
    QString filter; // Basic form: "Text (*.txt)|*.txt|All (*.*)|*.*"
    QString initialDir;
    QString fileName;
    bool save = false;
};

class DialogService {
public:
    virtual ~DialogService() = default;
    // Answers one of the vb… answer codes.
    virtual int MsgBox(const QString& prompt, int buttons, const QString& title) = 0;
    // The typed text, or nothing when cancelled (Basic's InputBox then answers "").
    virtual std::optional<QString> InputBox(const QString& prompt, const QString& title,
                                            const QString& defaultText) = 0;
    // As InputBox, for a secret: the entry starts empty and shows no characters.
    virtual std::optional<QString> PasswordBox(const QString& prompt, const QString& title) = 0;
    virtual std::optional<QString> FileDialog(const FileRequest& request) = 0;
    virtual std::optional<FontChoice> FontDialog(const FontChoice& initial) = 0;
    virtual std::optional<long> ColorDialog(long initial) = 0;
    // The about box: the program's title and text, and the debug switch to show
    // and change. The switch as the user left it, or nothing when unchanged.
    virtual std::optional<bool> AboutBox(const QString& title, bool debugOn, const QString& text);
};

DialogService& Dialogs();
void SetDialogService(std::unique_ptr<DialogService> service);

// A service whose answers are given in advance, in order; each question is
// recorded. Without a queued answer a message box answers its first button,
// an input box its default, and the other dialogs cancel.
class ScriptedDialogs : public DialogService {
public:
    struct Asked {
        QString kind; // "MsgBox", "InputBox", "PasswordBox", "File", "Font", "Color", "About"
        QString prompt;
        QString title;
        int buttons = 0;
        QString path; // a file dialog's proposed folder and file name
    };
    using Answer = std::variant<int, std::optional<QString>, std::optional<FontChoice>,
                                std::optional<long>, std::optional<bool>>;

    void QueueMsgBox(int answer) { m_answers.emplace_back(answer); }
    void QueueInput(std::optional<QString> text) { m_answers.emplace_back(std::move(text)); }
    void QueueFile(std::optional<QString> path) { m_answers.emplace_back(std::move(path)); }
    void QueueFont(std::optional<FontChoice> font) { m_answers.emplace_back(std::move(font)); }
    void QueueColor(std::optional<long> color) { m_answers.emplace_back(color); }
    void QueueAbout(std::optional<bool> debugOn) { m_answers.emplace_back(debugOn); }

    const std::vector<Asked>& asked() const { return m_asked; }
    int pendingAnswers() const { return static_cast<int>(m_answers.size()); }

    int MsgBox(const QString& prompt, int buttons, const QString& title) override;
    std::optional<QString> InputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText) override;
    std::optional<QString> PasswordBox(const QString& prompt, const QString& title) override;
    std::optional<QString> FileDialog(const FileRequest& request) override;
    std::optional<FontChoice> FontDialog(const FontChoice& initial) override;
    std::optional<long> ColorDialog(long initial) override;
    std::optional<bool> AboutBox(const QString& title, bool debugOn, const QString& text) override;

private:
    template <typename T> std::optional<T> take();
    std::deque<Answer> m_answers;
    std::vector<Asked> m_asked;
};

// Installs a fresh ScriptedDialogs for the lifetime of the object (tests).
class ScopedScriptedDialogs {
public:
    ScopedScriptedDialogs();
    ~ScopedScriptedDialogs();
    ScriptedDialogs& operator*() { return *m_dialogs; }
    ScriptedDialogs* operator->() { return m_dialogs; }

private:
    ScriptedDialogs* m_dialogs;
};

// The first button's answer of a MsgBox style.
int DefaultAnswer(int buttons);

} // namespace veld
