/*
 * Runs the program's start from the folder paths to the connect dialog. Main does the work in a
 * fixed order: paths first, then the debug flag, the options, and the steps that depend on them,
 * and after the login the checks and the main window. It reaches the windows through the functions
 * in Hooks, which have to be filled in before Main is called, and it waits on windows by name
 * through WindowRegistry. An error ends the sequence and closes a login window still open.
 */
#include "core/startup.h"
#include "core/duplicatesessions.h"
#include "core/globals.h"
#include "core/sessionglobals.h"
#include "core/settings.h"
#include "core/startuphooks.h"
#include "core/usersettings.h"
#include "core/version.h"
#include "platform/basic.h"
#include "platform/random.h"
#include "platform/teskerrorhandler.h"
#include "platform/teskutility.h"
#include "platform/textfile.h"
#include "platform/trap.h"
#include "platform/windowregistry.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace veld {

// A static inside the function is created on first use, so hooks can be set at any time, even
// while other globals are still being initialised.
StartupHooks& Hooks() {
    static StartupHooks hooks;
    return hooks;
}

namespace {
bool g_bProgramEnded = false;
} // namespace

// Main reads this flag after its last wait, so that a program ended meanwhile does not still open
// the connect dialog.
void SetProgramEnded(bool ended) {
    g_bProgramEnded = ended;
}

bool ProgramEnded() {
    return g_bProgramEnded;
}

// Deletes an oversized log whole instead of shortening it; a file of exactly kLogTrimBytes stays.
void TrimLog(const QString& path) {
    const QFileInfo info(ResolvePath(path));
    if (info.exists() && info.size() > kLogTrimBytes)
        QFile::remove(info.filePath());
}

} // namespace veld

namespace GlobalFunctions {
namespace {

// A hook that was not set is skipped, so the start also runs with only some of them filled in.
template <typename F, typename... Args> void callHook(const F& hook, Args&&... args) {
    if (hook)
        hook(std::forward<Args>(args)...);
}

bool isFormLoaded(const char* name) {
    return TeskUtility::IsFormLoaded(QLatin1String(name));
}

} // namespace

void Main(const QString& appPath) {
    const QString traceName = QStringLiteral("GlobalFunctions.Main");
    auto& hooks = veld::Hooks();
    // No entry line: the debug setting is not known yet.
    const bool finished = veld::Trap(
        traceName, veld::kNoTrace,
        [&] {
            // Comes before everything else because the log, settings, macro and graphics paths
            // used below all start from the folders set here.
            BuildFolderPaths(appPath);
            callHook(hooks.showLogin);
            veld::TrimLog(g_sAppPath + veld::kDebugLogName);
            veld::TrimLog(g_sAppPath + QStringLiteral("TeskNetwork_Debug.out"));

            // A per-user DebugOn that is no Boolean counts as False (and is logged)
            // rather than ending the start-up.
            g_bDebugOn = false;
            veld::Trap(traceName, veld::kNoTrace, [&] {
                // Read ahead of LoadOptions, which already writes a trace line of its own and may
                // then replace this value with the one from the file.
                g_bDebugOn = vb::CBool(vb::Trim(veld::ReadUserSetting(veld::UserKey::DebugOn)));
            });
            for (int i = 0; i < 3; ++i)
                WriteDebugLine(0, QString());
            WriteDebugLine(0, QStringLiteral("[STARTING VELDMORAN]"));

            veld::SetRandomSource(std::make_unique<veld::SeededRandom>(
                static_cast<unsigned>(QDateTime::currentMSecsSinceEpoch())));
            LoadOptions();

            const QString macroFile = g_sAppPath + QStringLiteral("Macros.DAT");
            if (veld::PathExists(macroFile))
                callHook(hooks.loadOldMacros, veld::ResolvePath(macroFile));
            if (g_bChatRoom_InstallNewFonts)
                LoadInAnyNewFonts();

            g_nDMPlayerNumber = -1;
            g_nCombatRound = -1;
            callHook(hooks.createEmotes);

            // The steps above ran without looking at the login's result; only here does the start
            // wait for the window to go. A missing loginSucceeded hook counts as a failed login,
            // and the return still counts as finished, so the stop line is written.
            veld::WindowRegistry::Instance().WaitWhileLoaded(QStringLiteral("frmLogin"));
            if (!hooks.loginSucceeded || !hooks.loginSucceeded())
                return;

            DupSessionsCheck();
            if (hooks.mainWindowTitle)
                veld::OwnSessionBeacon().Listen(hooks.mainWindowTitle());
            MissingFilesCheck();
            DebuggingCheck();

            const QString version = veld::RunningVersionText();
            // Any difference counts, not just a newer version. A settings file without the key
            // gives "0.0.0", so the notes also appear on a first start.
            if (version != g_sVerChgLastLoaded) {
                if (g_sVerChgLastLoaded == QStringLiteral("3.0.0"))
                    TeskUtility::FileAction(g_sGraphicsPath +
                                            QStringLiteral("BM_Token_Normal.BMP"));
                // Saved before the notes are shown, so an error while showing them does not bring
                // them back at the next start.
                g_sVerChgLastLoaded = version;
                SaveOptions();
                callHook(hooks.showVersionNotes);
            }
            callHook(hooks.showMainWindow);
            veld::WindowRegistry::Instance().WaitWhileLoaded(QStringLiteral("frmViewer"));
            // The dialog opens only if the main window is still there and neither of the two
            // connection windows is already open.
            if (!veld::ProgramEnded() && isFormLoaded("frmMain") &&
                !isFormLoaded("frmConnectStatus") && !isFormLoaded("frmTCPIP_3_23_0"))
                callHook(hooks.showConnectDialog);
        },
        [&] {
            if (isFormLoaded("frmLogin"))
                callHook(hooks.closeLogin);
        });
    if (finished)
        WriteProcStop(traceName);
}

void LoadInAnyNewFonts() {
    veld::Trap(QStringLiteral("GlobalFunctions.LoadInAnyNewFonts"), [] {
        const QDir graphics(veld::ResolvePath(g_sGraphicsPath));
        // QDir matches name patterns without regard to letter case, so "a.ttf" is found too. The
        // Trap surrounds both loops, so an error on one font ends the installation of the rest.
        for (const char* pattern : {"*.TTF", "*.FON"})
            for (const QString& file :
                 graphics.entryList({QLatin1String(pattern)}, QDir::Files, QDir::NoSort))
                TeskUtility::InstallFont(graphics.filePath(file), true);
    });
}

// Gathers all missing files into one report instead of stopping at the first, and lets the start
// go on afterwards. The stop line is written only when nothing was missing and no error occurred.
void MissingFilesCheck() {
    const QString traceName = QStringLiteral("GlobalFunctions.MissingFilesCheck");
    WriteProcStart(traceName);
    bool reported = false;
    const bool ok = veld::Trap(traceName, veld::kNoTrace, [&] {
        const QString lineEnd = QStringLiteral("\n\r");
        const QString required[] = {
            g_sPlayersPath + QStringLiteral("Template.MDB"),
            g_sGraphicsPath + QStringLiteral("Veldmoran.ico"),
            g_sGraphicsPath + QStringLiteral("BubbleI.ico"),
            g_sAppPath + QStringLiteral("VerChg.TXT"),
            g_sAppPath + QStringLiteral("EMotes.INI"),
            g_sAppPath + QStringLiteral("Address.BOK"),
            g_sDataPath + QStringLiteral("OnlineR.DAT"),
            g_sHelpPath + QStringLiteral("Index.DAT"),
        };
        QString report = QStringLiteral("You are missing the following files:") + lineEnd;
        bool missing = false;
        for (const QString& file : required) {
            if (veld::PathExists(file))
                continue;
            missing = true;
            report += QStringLiteral("      ") + file + lineEnd;
        }
        if (!missing)
            return;
        report += QStringLiteral(
            "These missing files indicate an incomplete install and should be corrected.");
        veld::ReportProblem(traceName, report);
        reported = true;
    });
    if (ok && !reported)
        WriteProcStop(traceName);
}

// Raises an error on purpose and notes whether its handler ran; Finish is called only if it did
// not.
void DebuggingCheck() {
    // C++ always delivers a raised error to its handler; the check stays so a
    // build that somehow did not would say so instead of crashing later.
    bool trapped = false;
    try {
        const QString text = QStringLiteral("Force it to jump to the handler");
        throw veld::VeldError(1000, text, text);
    } catch (const veld::VeldError&) {
        trapped = true;
    }
    if (!trapped) {
        TeskErrorHandler::ReportProblem(
            QStringLiteral("The developer forgot to turn on error checking"
                           "any errors received will crash Veldmoran."),
            true, QStringLiteral("DebuggingCheck"), true);
        TeskErrorHandler::Finish();
    }
}

} // namespace GlobalFunctions
