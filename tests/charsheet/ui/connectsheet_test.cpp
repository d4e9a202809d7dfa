// The connect dialog, the registries and the sheet together: a connection
// start creates the one sheet through the program's creator, lists the
// brought characters once and shows the first; a hidden start keeps it hidden
// and listed in the main window's menu.
#include "sheetfixture.h"

#include "characters/playerlogin.h"

#include "mainwindow/ui/frmmain.h"
#include "network/ui/frmconnectstatus.h"
#include "network/ui/frmtcpip.h"
#include "platform/widgets/teskcombobox.h"
#include "platform/windowregistry.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Sets up what a connection start needs: shipped data, a player name, the sheet's creator and two
// stored characters. The base runs first in SetUp and last in TearDown, so the work on g_oDB stays
// between the two.
class ConnectSheet : public PlayerDbFolder {
protected:
    void SetUp() override {
        PlayerDbFolder::SetUp();
        UseShippedData();
        g_sPlayerName = QStringLiteral("Ann");
        veld::InstallCharacterSheetCreator();
        for (const char* name : {"Bob", "Cid"}) {
            clsCharacter c;
            c.sName = QString::fromUtf8(name);
            c.nClassID1 = 4;
            // Marks the character as one to bring along, which is how Bob and Cid come to be
            // listed without being picked.
            c.bLoadedLastTime = true;
            c.Save(g_oDB);
        }
    }
    // Undoes the global state the tests change, so that one test does not leak into the next. The
    // windows go first, because the sheet refers to its player through m_oPlayer and the players
    // are cleared afterwards.
    void TearDown() override {
        auto& registry = veld::WindowRegistry::Instance();
        for (const QString& name : {veld::kFrmConnectStatus, veld::kFrmCharacter})
            if (QObject* window = registry.Find(name))
                delete window;
        // An empty creator replaces the installed one, so a later test cannot open a sheet through
        // it.
        registry.SetCreator(veld::kFrmCharacter, {});
        g_colPlayers.Clear();
        g_bIsHost = false;
        g_nMyPlayerNumber = 0;
        g_bStartWithHiddenCharSheet = false;
        g_oClasses = clsClasses{};
        g_oTables.Reset();
        PlayerDbFolder::TearDown();
    }
    frmCharacter_3_37_0* ConnectAsHost() {
        // Port 0 lets the system choose a free port for listening, so a run does not collide with
        // a port in use. The default is put back after the click.
        veld::g_nSessionPort = 0;
        // Made on the heap because WA_DeleteOnClose has Qt delete the dialog when it closes, which
        // must not happen to a local object.
        auto* dialog = new frmTCPIP_3_23_0;
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->HostClient[0]->setChecked(true);
        dialog->chkDM->setChecked(false);
        dialog->Connect->click();
        veld::g_nSessionPort = TeskNetwork::kDefaultPort;
        // The result is null if no sheet is registered under that name or the window is of another
        // type, so callers assert it before use.
        return qobject_cast<frmCharacter_3_37_0*>(
            veld::WindowRegistry::Instance().Find(veld::kFrmCharacter));
    }

    // As a member it stays in force through SetUp, the test body and TearDown.
    veld::ScopedScriptedDialogs dialogs;
};

// A count of two is what shows that neither character was listed twice. The sheet must also hold
// the same player object that GetPlayer returns, not a copy.
TEST_F(ConnectSheet, AConnectionStartShowsTheSheetWithTheBroughtCharactersListedOnce) {
    frmCharacter_3_37_0* sheet = ConnectAsHost();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    ASSERT_EQ(sheet->cboCharacterBox->ListCount(), 2);
    EXPECT_EQ(sheet->cboCharacterBox->List(0), QStringLiteral("Bob"));
    EXPECT_EQ(sheet->cboCharacterBox->List(1), QStringLiteral("Cid"));
    ASSERT_NE(sheet->m_oChar(), nullptr);
    EXPECT_EQ(sheet->m_oChar()->sName, QStringLiteral("Bob"));
    EXPECT_EQ(sheet->m_oPlayer, GlobalFunctions::GetPlayer(g_nMyPlayerNumber));
}

TEST_F(ConnectSheet, AHiddenStartLoadsTheSheetHiddenAndListsItAsCharSheet) {
    frmMain main;
    // Has to be set before the connection starts, as the sheet is created during it; TearDown sets
    // it back. A hidden sheet is still fully loaded, with Bob as its character.
    g_bStartWithHiddenCharSheet = true;
    frmCharacter_3_37_0* sheet = ConnectAsHost();
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(sheet->isVisible());
    ASSERT_NE(sheet->m_oChar(), nullptr);
    EXPECT_EQ(sheet->m_oChar()->sName, QStringLiteral("Bob"));
    EXPECT_EQ(main.GetEntry(veld::kFirstHiddenWindowEntry).caption, QStringLiteral("Char Sheet"));
}

} // namespace
