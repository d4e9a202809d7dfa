/*
 * Hands the item selected on the open character sheet to the characters highlighted in this
 * window's list. The window keeps no reference to the sheet: cmdGiveItem_Click looks it up in the
 * window registry on each click, reads the selected key out of the sheet's own item list and
 * leaves the transfer to GiveItemAway. After a transfer the sheet reloads its items, and the
 * window then closes.
 */
#include "dmtools/ui/frmgiveitemtoplayer.h"

#include "characters/clscharacter.h"
#include "core/openwindows.h"
#include "core/pickers.h"
#include "dmtools/giving.h"
#include "platform/database.h"
#include "platform/dialogs.h"
#include "platform/trap.h"
#include "platform/widgets/tesklistcontrol.h"
#include "platform/widgets/wholeentries.h"
#include "platform/windowregistry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString Trace(const char* procedure) {
    return QStringLiteral("frmGiveItemToPlayer.") + QString::fromLatin1(procedure);
}

// The key (the item's GUID) of the row selected in the sheet's item list.
QString SelectedSheetItem(QObject* sheet) {
    // The list is found by its object name, so renaming that widget on the sheet breaks the
    // lookup. A list that isn't found gives the same empty key as a list with nothing selected.
    const auto* list = sheet->findChild<QTreeWidget*>(QStringLiteral("lvwItems"));
    const QList<QTreeWidgetItem*> selected =
        list ? list->selectedItems() : QList<QTreeWidgetItem*>{};
    return selected.isEmpty() ? QString() : selected.first()->data(0, Qt::UserRole).toString();
}

void Error(const QString& text) {
    veld::Dialogs().MsgBox(text, veld::vbCritical, QStringLiteral("Error"));
}

} // namespace

frmGiveItemToPlayer::frmGiveItemToPlayer(QWidget* parent)
    : QWidget(parent, Qt::Window), lstCharacterList(new TeskListControl),
      cmdGiveItem(new QPushButton(QStringLiteral("Give Item"))) {
    setObjectName(veld::kFrmGiveItemToPlayer);
    setWindowTitle(QStringLiteral("Give Item Away"));
    // close() also deletes the window, so it has to be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    lstCharacterList->setObjectName(QStringLiteral("lstCharacters"));
    lstCharacterList->SetMultiSelect(2);
    veld::KeepEntriesWhole(lstCharacterList); // long character names show whole
    cmdGiveItem->setObjectName(QStringLiteral("cmdGiveItem"));
    // Stays grey until lstCharacters_Click sees at least one highlighted character.
    cmdGiveItem->setEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Highlight Player(s) To Give Item To")));
    layout->addWidget(lstCharacterList, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdGiveItem);
    layout->addLayout(buttons);
    // Integer division gives 211 by 266 pixels.
    resize(3165 / 15, 3990 / 15);

    connect(lstCharacterList, &TeskListControl::Click, this,
            &frmGiveItemToPlayer::lstCharacters_Click);
    connect(cmdGiveItem, &QPushButton::clicked, this, &frmGiveItemToPlayer::cmdGiveItem_Click);
    veld::WindowRegistry::Instance().Add(this);
    Form_Load();
}

frmGiveItemToPlayer::~frmGiveItemToPlayer() = default;

veld::KeyedList& frmGiveItemToPlayer::lstCharacters() {
    return *lstCharacterList;
}

void frmGiveItemToPlayer::Form_Load() {
    veld::Trap(Trace("Form_Load"), [&] {
        GlobalFunctions::LoadWithAllChars_OLD(*lstCharacterList, true, false);
        GlobalFunctions::LoadWithAllChars_OLD(*lstCharacterList, false, false);
    });
}

void frmGiveItemToPlayer::lstCharacters_Click() {
    cmdGiveItem->setEnabled(lstCharacterList->SelCount() > 0);
}

void frmGiveItemToPlayer::cmdGiveItem_Click() {
    veld::Trap(Trace("cmdGiveItem_Click"), [&] {
        QObject* sheetWindow = veld::WindowRegistry::Instance().Find(veld::kFrmCharacter);
        // A cast from null gives null, so a sheet that isn't open and a window that is no
        // character sheet both end in the first error below.
        auto* sheet = dynamic_cast<veld::CharacterSheetWindow*>(sheetWindow);
        if (!sheet || !sheet->m_oChar()) {
            Error(QStringLiteral("Character sheet cannot be found.  Unable to distribute items."));
        } else if (const QString key = SelectedSheetItem(sheetWindow); key.isEmpty()) {
            Error(QStringLiteral("No item is selected to distribute"));
        } else if (veld::dm::GiveItemAway(*sheet->m_oChar(), key,
                                          veld::dm::HighlightedRecipients(*lstCharacterList),
                                          g_oDB)) {
            // The refresh is a separate interface, so a sheet window lacking it still gets the
            // "distributed" message.
            if (auto* refresh = dynamic_cast<veld::CharacterSheetRefresh*>(sheetWindow))
                refresh->LoadItemsForCharacter();
            veld::Dialogs().MsgBox(QStringLiteral("Item has been distributed."),
                                   veld::vbInformation, QStringLiteral("Finished"));
        }
        // Reached after success, after either error box and when GiveItemAway returns false. An
        // exception leaves the lambda earlier, and the window then stays open.
        close();
    });
}
