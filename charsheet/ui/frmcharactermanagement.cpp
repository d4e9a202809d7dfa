/*
 * Lists the rows of the CharacterInfo table and turns the difference between the ticked rows and
 * the characters the player holds into loads and unloads. DisplayMe must run first, because it
 * sets the player that the handlers ask. Each row is keyed by its CharacterID as decimal text; the
 * handlers turn that key back into an id and ask the player afresh whether it is held, so the
 * window keeps no second record of that. Unloading only sends a message, while the Delete key also
 * removes the stored record.
 */
#include "charsheet/ui/frmcharactermanagement.h"

#include "characters/clscharacter.h"
#include "characters/clsplayer.h"
#include "core/recordsets.h"
#include "core/registry.h"
#include "core/sessionglobals.h"
#include "network/messagecodes.h"
#include "network/msghandling.h"
#include "platform/basic.h"
#include "platform/database.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/recordset.h"
#include "platform/trap.h"
#include "platform/widgets/wholeentries.h"
#include "platform/widgets/tesklistcontrol.h"
#include "platform/windowregistry.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

QString Trace(const char* procedure) {
    return QStringLiteral("frmCharacterManagement.") + QString::fromUtf8(procedure);
}

// Not interchangeable with Qt::Key_Delete, which has another value; in Qt's numbering 46 is the
// full stop.
constexpr int kDeleteKey = 46;

} // namespace

frmCharacterManagement::frmCharacterManagement(QWidget* parent) : QWidget(parent) {
    setObjectName(veld::kFrmCharacterManagement);
    setWindowTitle(QStringLiteral("Load Or Unload Characters"));
    // No close box: Done is the way out (with nothing to load it always is).
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setAttribute(Qt::WA_DeleteOnClose);

    lstCharacters = new TeskListControl(this);
    lstCharacters->setObjectName(QStringLiteral("lstCharacters"));
    veld::ElideLongEntries(lstCharacters); // long names show shortened, whole in a tip
    lstCharacters->SetStyle(1);
    cmdDone = new QPushButton(QStringLiteral("&Done"), this);
    cmdDone->setObjectName(QStringLiteral("cmdDone"));
    lblNoCharacters = new QLabel(
        QStringLiteral("No character is stored yet. Create one to take part in the game."), this);
    lblNoCharacters->setObjectName(QStringLiteral("lblNoCharacters"));
    lblNoCharacters->setWordWrap(true);
    cmdAddCharacter = new QPushButton(QStringLiteral("Add Character..."), this);
    cmdAddCharacter->setObjectName(QStringLiteral("cmdAddCharacter"));
    // Hidden explicitly, since child widgets would otherwise appear with the window;
    // ShowEmptyState decides later whether they are needed.
    lblNoCharacters->hide();
    cmdAddCharacter->hide();

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdAddCharacter);
    buttons->addStretch(1);
    buttons->addWidget(cmdDone);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lstCharacters, 1);
    layout->addWidget(lblNoCharacters);
    layout->addLayout(buttons);
    resize(320, 300);

    connect(cmdDone, &QPushButton::clicked, this, [this] { cmdDone_Click(); });
    connect(lstCharacters, &TeskListControl::KeyDown, this,
            [this](int keyCode, int shift) { lstCharacters_KeyDown(keyCode, shift); });
    connect(cmdAddCharacter, &QPushButton::clicked, this, [this] {
        emit AddCharacterRequested();
        close();
    });
    veld::WindowRegistry::Instance().Add(this);
}

// Undoes the constructor's Add, so the registry keeps no pointer to a destroyed window.
frmCharacterManagement::~frmCharacterManagement() {
    veld::WindowRegistry::Instance().Remove(this);
}

// Prefers the object in play, so its current name is shown; otherwise each call loads a separate
// copy that is not added to the player.
std::shared_ptr<clsCharacter> frmCharacterManagement::CharacterOfEntry(std::int32_t id) const {
    if (auto held = m_oPlayer->GetCharacterByID(id))
        return held;
    auto stored = std::make_shared<clsCharacter>();
    stored->Load(g_oDB, id);
    return stored;
}

void frmCharacterManagement::DisplayMe(const std::shared_ptr<clsPlayer>& oPlayer) {
    veld::Trap(Trace("DisplayMe"), [&] {
        m_oPlayer = oPlayer;
        // Chosen again while open: the list is rebuilt, never listed twice.
        lstCharacters->Clear();
        const auto rs =
            GlobalFunctions::OpenMyRecordset(g_oDB, QStringLiteral("SELECT * FROM CharacterInfo"));
        if (!rs)
            veld::RaiseError(QStringLiteral("Unable to read the stored characters."),
                             Trace("DisplayMe"));
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
            const std::int32_t id = vb::CLng(rs->Field(QStringLiteral("CharacterID")));
            // Asked separately because CharacterOfEntry returns an object whether the player holds
            // the character or not.
            const bool held = m_oPlayer->GetCharacterByID(id) != nullptr;
            const auto character = CharacterOfEntry(id);
            const QString key = QString::number(id);
            lstCharacters->AddItemWithKey(character->sName, key);
            lstCharacters->SetSelected(lstCharacters->IndexOfKey(key), held);
        }
        ShowEmptyState();
        // Subtracting the window's own centre turns a centre point into a top-left corner: in a
        // 1920 x 1040 area starting at 0,0 the centres are (959, 519) and, for a 320 x 300 window,
        // (159, 149), giving (800, 370).
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
        show();
        raise();
    });
}

// Has to follow each change of the row count, as in DisplayMe and after a deletion; otherwise the
// hint and the button would not match the list.
void frmCharacterManagement::ShowEmptyState() {
    const bool empty = lstCharacters->ListCount() == 0;
    lblNoCharacters->setVisible(empty);
    cmdAddCharacter->setVisible(empty);
}

void frmCharacterManagement::cmdDone_Click() {
    veld::Trap(Trace("cmdDone_Click"), [&] {
        // Nothing stored, nothing to load: the window may go (a player without
        // a character would otherwise be held here until the program ends).
        if (lstCharacters->ListCount() == 0) {
            close();
            return;
        }
        // An empty list also has a selection count of 0, so the test above must come first or this
        // message would block the way out.
        if (lstCharacters->SelCount() == 0) {
            veld::Dialogs().MsgBox(QStringLiteral("At least one character must be loaded."),
                                   veld::vbInformation, QStringLiteral("Load Failure"));
            return;
        }
        // Only a mismatch acts. With row 3 ticked and held, row 5 ticked but not held and row 8
        // held but unticked, 3 is left alone, 5 is loaded and 8 is unloaded.
        for (int i = 0; i < lstCharacters->ListCount(); ++i) {
            const std::int32_t id = vb::CLng(lstCharacters->ItemKey(i));
            const auto held = m_oPlayer->GetCharacterByID(id);
            const bool checked = lstCharacters->Selected(i);
            if (checked && !held) {
                auto character = std::make_shared<clsCharacter>();
                character->Load(g_oDB, id);
                character->nOwnerNumber = g_nMyPlayerNumber;
                GlobalFunctions::AddCharacter(m_oPlayer, character);
                MsgHandling::MakeProcessSendMsg(veld::codes::kPlayerAllStats, g_nMyPlayerNumber,
                                                character->sGUID, character->Serialize(false),
                                                QStringLiteral("True"));
                // Fetched again by GUID instead of assuming the player holds the very object built
                // above; the held one needs the row's id for later lookups by id.
                if (const auto registered = m_oPlayer->GetCharacter(character->sGUID))
                    registered->nCharID = id;
            } else if (!checked && held) {
                MsgHandling::MakeProcessSendMsg(veld::codes::kKillCharacter, held->sGUID);
            }
        }
        close();
    });
}

void frmCharacterManagement::lstCharacters_KeyDown(int keyCode, int /*shift*/) {
    if (keyCode != kDeleteKey)
        return;
    veld::Trap(Trace("lstCharacters_KeyDown"), [&] {
        const QString key = lstCharacters->SelectedKey();
        if (key.isEmpty())
            return; // no current entry: nothing to delete
        const std::int32_t id = vb::CLng(key);
        const auto held = m_oPlayer->GetCharacterByID(id);
        const auto character = CharacterOfEntry(id);
        if (veld::Dialogs().MsgBox(QStringLiteral("Are you sure you wish to delete ") +
                                       character->sName + QStringLiteral("?"),
                                   veld::vbYesNo | veld::vbCritical,
                                   QStringLiteral("Confirm Delete")) != veld::vbYes)
            return;
        // Only a character in play is announced; one merely stored is known to
        // no copy.
        if (held)
            MsgHandling::MakeProcessSendMsg(veld::codes::kKillCharacter, held->sGUID);
        lstCharacters->RemoveItemByKeyIfFound(key);
        // Delete is given no id, so the object must carry the one from the row's key. The shared
        // pointer keeps it alive here even if the kill message made the player drop it.
        character->nCharID = id;
        character->Delete(g_oDB);
        ShowEmptyState();
    });
}

namespace veld {

// qobject_cast yields null for a null pointer or a different type, and both lead to a new window.
// That one registers itself in its constructor, so the next call can find it; it stays hidden
// until DisplayMe.
frmCharacterManagement* CharacterManagementWindow() {
    if (auto* open = qobject_cast<frmCharacterManagement*>(
            WindowRegistry::Instance().Find(kFrmCharacterManagement)))
        return open;
    return new frmCharacterManagement;
}

} // namespace veld
