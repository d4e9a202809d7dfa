// The main menu's commands that act by themselves (logs, about, fonts and
// colours, the suppress switches) or open this subsystem's
// tool windows (options, names, dice calculator).
#include "core/dialogutils.h"
#include "core/globals.h"
#include "core/settings.h"
#include "core/version.h"
#include "core/windowinterfaces.h"
#include "mainwindow/ui/frmdicecalculator.h"
#include "mainwindow/ui/frmmain.h"
#include "mainwindow/ui/frmnames.h"
#include "mainwindow/ui/frmoptions.h"
#include "mainwindow/ui/frmviewer.h"
#include "mainwindow/ui/singlewindow.h"
#include "network/tesknetwork.h"
#include "network/ui/frmconnectstatus.h"
#include "platform/dialogs.h"
#include "platform/teskutility.h"
#include "platform/trap.h"
#include "platform/windowregistry.h"

#include <QAction>

namespace {

// Trace("mnuAbout_Click") gives "frmMain.mnuAbout_Click", the procedure name that each handler
// below passes to Trap.
QString Trace(const char* procedure) {
    return QStringLiteral("frmMain.") + QLatin1StringView(procedure);
}

// The session's network control, or nullptr while no connection window is open.
TeskNetwork* SessionNetwork() {
    // qobject_cast passes a null pointer through and yields null for another type, so a missing
    // window and an unexpected one give the same answer. Callers test the result before using it.
    auto* status = qobject_cast<frmConnectStatus*>(
        veld::WindowRegistry::Instance().Find(veld::kFrmConnectStatus));
    return status ? status->fNet : nullptr;
}

// A colour setting edited in the shared colour dialog; Cancel keeps it.
void EditColor(std::int32_t& color) {
    if (const auto chosen = veld::Dialogs().ColorDialog(color))
        color = static_cast<std::int32_t>(*chosen);
}

// The suppress colour is kept in the per-user store as well as the settings file.
void SaveSuppressColor() {
    TeskUtility::SaveUserSetting(QStringLiteral("Veldmoran"), QStringLiteral("SuppressFontColor"),
                                 QString::number(g_nSuppressFontColor));
    GlobalFunctions::SaveOptions();
}

} // namespace

// Items are looked up by name, so the menus must be built before this runs. Menu returns nullptr
// for an unknown name, and the connection then fails, leaving that command without a handler. A
// renamed item has to be renamed here as well.
void frmMain::connectCommands() {
    // The handlers take no argument, so the checked state that triggered carries is dropped. The
    // two suppress handlers read it back from their menu item instead.
    const auto on = [this](const char* name, void (frmMain::*handler)()) {
        connect(Menu(QLatin1StringView(name)), &QAction::triggered, this, handler);
    };
    on("mnuLoadLog", &frmMain::mnuLoadLog_Click);
    on("mnuVerChanges", &frmMain::mnuVerChanges_Click);
    on("mnuAbout", &frmMain::mnuAbout_Click);
    on("mnuDisconnect", &frmMain::mnuDisconnect_Click);
    on("mnuNameFont", &frmMain::mnuNameFont_Click);
    on("mnuSelectSuppressFont", &frmMain::mnuSelectSuppressFont_Click);
    on("mnuNameColor", &frmMain::mnuNameColor_Click);
    on("mnuSelectSuppressColor", &frmMain::mnuSelectSuppressColor_Click);
    on("mnuSupressFonts", &frmMain::mnuSupressFonts_Click);
    on("mnuSupressColor", &frmMain::mnuSupressColor_Click);
    on("mnuAdvancedOptions", &frmMain::mnuAdvancedOptions_Click);
    on("mnuAutoGenNames", &frmMain::mnuAutoGenNames_Click);
    on("mnuADND_DiceCalculator", &frmMain::mnuADND_DiceCalculator_Click);
}

void frmMain::mnuLoadLog_Click() {
    veld::Trap(Trace("mnuLoadLog_Click"), [&] {
        const QString chosen = GlobalFunctions::GetFile(
            g_sLogsPath, false,
            QStringLiteral("New Logs (*.VM2)|*.VM2|All Logs (*.VM?)|*.VM?|All Files (*.*)|*.*"),
            false);
        // A result that is empty or only spaces opens nothing. The test works on a trimmed copy;
        // the viewer gets the path as it was returned.
        if (chosen.trimmed().isEmpty())
            return;
        frmViewer::Instance()->LoadInLogFile(chosen);
    });
}

void frmMain::mnuVerChanges_Click() {
    veld::Trap(Trace("mnuVerChanges_Click"),
               [&] { frmViewer::Instance()->LoadInVersionChangesFile(); });
}

void frmMain::mnuAbout_Click() {
    veld::Trap(Trace("mnuAbout_Click"), [&] {
        TeskUtility::ShowAbout(QStringLiteral("Veldmoran v") + veld::RunningVersionText(),
                               g_bDebugOn, QString());
        // The flag is read after ShowAbout returns, so a change made to it by then reaches the
        // open connection. Without a connection window there is no control to update.
        if (TeskNetwork* net = SessionNetwork())
            net->Debug = g_bDebugOn;
    });
}

void frmMain::mnuDisconnect_Click() {
    veld::Trap(Trace("mnuDisconnect_Click"), [&] {
        // With no connection window open the command does nothing.
        if (TeskNetwork* net = SessionNetwork())
            net->Disconnect();
    });
}

void frmMain::mnuNameFont_Click() {
    veld::Trap(Trace("mnuNameFont_Click"), [&] {
        // The outcome of the dialog is not tested here, so the options are written out afterwards
        // whether or not the font changed.
        GlobalFunctions::ComDlgForNewFont(g_oNameFont);
        GlobalFunctions::SaveOptions();
    });
}

void frmMain::mnuSelectSuppressFont_Click() {
    veld::Trap(Trace("mnuSelectSuppressFont_Click"), [&] {
        GlobalFunctions::ComDlgForNewFont(g_oSuppressFont);
        GlobalFunctions::SaveOptions();
    });
}

void frmMain::mnuNameColor_Click() {
    veld::Trap(Trace("mnuNameColor_Click"), [&] {
        // EditColor writes to the global only when a colour was chosen. The save that follows runs
        // in both cases and then stores the old colour again.
        EditColor(g_nNameFontColor);
        GlobalFunctions::SaveOptions();
    });
}

void frmMain::mnuSelectSuppressColor_Click() {
    veld::Trap(Trace("mnuSelectSuppressColor_Click"), [&] {
        EditColor(g_nSuppressFontColor);
        // The colour must be in its global before this call, because the helper writes the global
        // to both stores.
        SaveSuppressColor();
    });
}

void frmMain::mnuSupressFonts_Click() {
    veld::Trap(Trace("mnuSupressFonts_Click"), [&] {
        // The setting is copied from the item and not negated, so the two cannot drift apart: a
        // click that ticks the item stores true, the next one stores false.
        g_bSupressFonts = Menu(QStringLiteral("mnuSupressFonts"))->isChecked();
        GlobalFunctions::SaveOptions();
    });
}

void frmMain::mnuSupressColor_Click() {
    veld::Trap(Trace("mnuSupressColor_Click"), [&] {
        // Same rule as for the fonts: the item's check mark decides, and the new value is saved at
        // once.
        g_bSupressColors = Menu(QStringLiteral("mnuSupressColor"))->isChecked();
        GlobalFunctions::SaveOptions();
    });
}

void frmMain::mnuAdvancedOptions_Click() {
    // Nothing is saved here, because the options window saves the settings itself when it closes.
    veld::Trap(Trace("mnuAdvancedOptions_Click"), [&] { frmOptions::DisplayMe(); });
}

void frmMain::mnuAutoGenNames_Click() {
    veld::Trap(Trace("mnuAutoGenNames_Click"), [&] { frmNames::DisplayMe(); });
}

void frmMain::mnuADND_DiceCalculator_Click() {
    veld::Trap(Trace("mnuADND_DiceCalculator_Click"), [&] { frmDiceCalculator::DisplayMe(); });
}
