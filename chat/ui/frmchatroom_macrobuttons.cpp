// The talking character's macros in a chat room: button macros as push buttons
// under the side panel, event macros loaded into the interpreter as code
// modules, item macros as a row of buttons under the input line; and the Stats
// tab's dice, cast and rest buttons.

#include "chat/ui/frmchatroom.h"
#include "chat/ui/teskcontrolarray.h"

#include "characters/clscharacter.h"
#include "core/settings.h"
#include "platform/colors.h"
#include "platform/interpreter/teskinterpreter.h"
#include "platform/teskutility.h"
#include "platform/trap.h"
#include "platform/widgets/windowplacement.h"
#include "platform/windowregistry.h"
#include "refdata/clsitem.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Gives the procedure name with its class in front, such as "frmChatRoom_3_0_0.cmdRest_Click", for
// the veld::Trap around each handler's body.
QString Trace(const char* procedure) {
    return QStringLiteral("frmChatRoom_3_0_0.") + QLatin1StringView(procedure);
}

const char* const kTag = "Tag";

// A button that was never tagged has no such property and reads as an empty string, the same as
// one whose tag was cleared. The click handlers ignore both.
QString Tag(const QPushButton* button) {
    return button->property(kTag).toString();
}

void SetTag(QPushButton* button, const QString& tag) {
    button->setProperty(kTag, tag);
}

// The caption of a small macro button or an item-macro button: the first 10
// characters, and "..." when the name is longer.
QString ShortCaption(const QString& name) {
    return name.size() > 10 ? name.left(10) + QStringLiteral("...") : name;
}

// The button starts hidden, so it does not appear before a rebuild has given it caption and tag.
// Connecting it is left to the caller, who knows the index its click handler needs.
QPushButton* ToggleButton(const QString& caption, const QString& name, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setCheckable(true);
    button->setVisible(false);
    return button;
}

} // namespace

// Runs after the window's other controls exist: the room's layout must be the grid that holds
// sstDisplay, and the Stats page must already have its points boxes and its rest and cast buttons.
void frmChatRoom_3_0_0::buildScriptControls() {
    tmrInterpeter = new QTimer(this);
    tmrInterpeter->setInterval(50);
    connect(tmrInterpeter, &QTimer::timeout, this, &frmChatRoom_3_0_0::tmrInterpeter_Timer);

    // The macro buttons stand in a column under the side panel, scrolling when
    // a character has more than the window's height holds.
    auto* grid = static_cast<QGridLayout*>(layout());
    auto* side = new QWidget(this);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    // replaceWidget hands back the layout item that held sstDisplay, and the caller owns it.
    // Deleting it frees only that item; the tab widget itself lives on and moves into the side
    // column on the next line.
    delete grid->replaceWidget(sstDisplay, side);
    sideLayout->addWidget(sstDisplay); // its page whole where there is room
    m_macroPanel = new QScrollArea(side);
    m_macroPanel->setObjectName(QStringLiteral("macroPanel"));
    m_macroPanel->setFrameShape(QFrame::NoFrame);
    m_macroPanel->setWidgetResizable(true);
    m_macroPanel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Needs no parent here, because setWidget below gives it to the scroll area, which then owns
    // it and the macro buttons in it.
    auto* buttons = new QWidget;
    m_macroGrid = new QGridLayout(buttons);
    m_macroGrid->setContentsMargins(veld::TwipsToPixels(45), 0, 0, 0);
    m_macroGrid->setHorizontalSpacing(0);
    m_macroGrid->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_macroPanel->setWidget(buttons);
    m_macroPanel->setVisible(false);
    sideLayout->addWidget(m_macroPanel, 1);
    // Element 0 is made and connected by hand, since the function given to TeskControlArray in
    // UpdateMacros connects only the buttons it creates itself.
    chkQuery.push_back(ToggleButton(QStringLiteral("Macro"), QStringLiteral("chkQuery"), buttons));
    // toggled also fires when code changes the checked state, not just on a user's click. The tag
    // check and the two flags in chkQuery_Click exist for those cases.
    connect(chkQuery[0], &QPushButton::toggled, this, [this] { chkQuery_Click(0); });

    // The item-macro buttons: one row under the input line.
    m_itemMacroRow = new QWidget(this);
    m_itemMacroRow->setObjectName(QStringLiteral("itemMacroRow"));
    m_itemMacroLayout = new QHBoxLayout(m_itemMacroRow);
    m_itemMacroLayout->setContentsMargins(0, 0, 0, 0);
    m_itemMacroLayout->setSpacing(veld::TwipsToPixels(50));
    // The stretch stays the last entry and pushes the buttons to the left; each button is inserted
    // at its own index, ahead of it.
    m_itemMacroLayout->addStretch(1);
    m_itemMacroRow->setVisible(false);
    grid->addWidget(m_itemMacroRow, 3, 0, 1, 2);
    chkQueryItem.push_back(
        ToggleButton(QStringLiteral("Item Maco"), QStringLiteral("chkQueryItem"), m_itemMacroRow));
    m_itemMacroLayout->insertWidget(0, chkQueryItem[0]);
    connect(chkQueryItem[0], &QPushButton::toggled, this, [this] { chkQueryItem_Click(0); });

    // The Stats tab's rest, cast and dice buttons.
    QWidget* stats = txtHP->parentWidget();
    // Both buttons are found by object name and used directly below, so they must stand on the
    // Stats page under exactly these names.
    cmdRest = stats->findChild<QPushButton*>(QStringLiteral("cmdRest"));
    cmdCast = stats->findChild<QPushButton*>(QStringLiteral("cmdCast"));
    cmdOpenDice = new QPushButton(QStringLiteral("Dice"), stats);
    cmdOpenDice->setObjectName(QStringLiteral("cmdOpenDice"));
    cmdOpenDice->setToolTip(QStringLiteral("Dice Calculator"));
    if (auto* statsGrid = qobject_cast<QGridLayout*>(stats->layout())) {
        int row = 0, column = 0, rows = 0, columns = 0;
        // Only the row is used. With cmdCast in row 5, the dice button goes to row 6, which gives
        // up its stretch, and row 7 takes the spare height so that the buttons stay together at
        // the top.
        statsGrid->getItemPosition(statsGrid->indexOf(cmdCast), &row, &column, &rows, &columns);
        statsGrid->setRowStretch(row + 1, 0);
        statsGrid->addWidget(cmdOpenDice, row + 1, 0, 1, 4);
        statsGrid->setRowStretch(row + 2, 1);
    }
    cmdRest->setEnabled(true);
    connect(cmdRest, &QPushButton::clicked, this, &frmChatRoom_3_0_0::cmdRest_Click);
    connect(cmdCast, &QPushButton::clicked, this, &frmChatRoom_3_0_0::cmdCast_Click);
    connect(cmdOpenDice, &QPushButton::clicked, this, &frmChatRoom_3_0_0::cmdOpenDice_Click);
}

// The array is created by the first UpdateMacros, so before that, or in a room without an
// interpreter, the answer is nullptr.
QPushButton* frmChatRoom_3_0_0::MacroButton(const QString& sGUID) const {
    return m_oMacroButtons ? m_oMacroButtons->Find(sGUID) : nullptr;
}

QPushButton* frmChatRoom_3_0_0::ItemMacroButton(const QString& sTag) const {
    return m_oItemMacroButtons ? m_oItemMacroButtons->Find(sTag) : nullptr;
}

// Rebuilds everything from the talking character's macros, yet lets running button macros go on:
// m_oMacroInstances is kept, and a button whose instance the interpreter still lists is shown
// pressed again. Without a talking character the old buttons are just hidden and the interpreter
// reset.
void frmChatRoom_3_0_0::UpdateMacros() {
    if (!m_oInter)
        return;
    veld::Trap(Trace("UpdateMacros"), [&] {
        for (QPushButton* button : chkQuery) {
            button->setVisible(false);
            if (button->isChecked()) {
                // With no tag the click handler does nothing: a running macro goes on.
                SetTag(button, QString());
                // toggled fires inside this call, so the tag must already be empty; with it still
                // set, chkQuery_Click would stop the instance.
                button->setChecked(false);
            }
        }
        // No slices run while the modules are replaced. startInterpreterTimer at the end resumes
        // them, or leaves that to the end of a pause.
        tmrInterpeter->stop();
        m_oInter->Reset();
        // The new array works on the same chkQuery list, so buttons of earlier builds are used
        // again and the function runs only for further ones. The captured index must be the
        // button's place in chkQuery, because the click handler looks it up there.
        m_oMacroButtons = std::make_unique<TeskControlArray>(chkQuery, [this](int index) {
            auto* button = ToggleButton(QStringLiteral("Macro"), QStringLiteral("chkQuery"),
                                        m_macroGrid->parentWidget());
            connect(button, &QPushButton::toggled, this, [this, index] { chkQuery_Click(index); });
            return button;
        });
        // Pressing a button again for a running macro fires toggled; with this flag set
        // chkQuery_Click returns, so no second instance starts.
        m_bBuildingMacros = true;
        const bool small = g_bChatRoom_MinimumMacroButtonSize;
        QStringList running;
        for (const auto& instance : m_oInter->Instances())
            running << instance->ID();
        if (m_oCharTalkingPtr) {
            for (const auto& [key, macro] : m_oCharTalkingPtr->m_oMacros.Col()) {
                if (!macro->m_sMacroEvent.isEmpty()) {
                    TeskCodeModule module;
                    // An event macro's code is headed by its event with the character's id put
                    // before the parenthesis, so each character has his own handler: for id 7,
                    // "Event_CombatBegins()" becomes "Event_CombatBegins7()". A "<FUNCTION>" macro
                    // brings only its own code. Neither kind gets a button.
                    if (macro->m_sMacroEvent != QStringLiteral("<FUNCTION>"))
                        module.AddCode(
                            macro->m_sMacroEvent.left(macro->m_sMacroEvent.indexOf(u'(')) +
                            QString::number(m_oCharTalkingPtr->nCharID) +
                            macro->m_sMacroEvent.mid(macro->m_sMacroEvent.indexOf(u'(')));
                    module.AddCode(macro->m_sMacroCode);
                    m_oInter->AddModule(module);
                    continue;
                }
                QPushButton* button = m_oMacroButtons->Item(macro->m_sGUID);
                const int i = m_oMacroButtons->Index(macro->m_sGUID);
                button->setText(small ? ShortCaption(macro->m_sMacroName) : macro->m_sMacroName);
                button->setToolTip(macro->m_sMacroName);
                SetTag(button, macro->m_sGUID);
                // Twips sizes are the least; the caption decides beyond them.
                button->setMinimumSize(small ? veld::TwipsToPixels(1207.5)
                                             : veld::TwipsToPixels(2415),
                                       small ? veld::TwipsToPixels(250) : veld::TwipsToPixels(375));
                // A reused button may still hold its cell from the last build, perhaps in the
                // other size's arrangement, so it leaves the grid before it is placed anew.
                m_macroGrid->removeWidget(button);
                // Small buttons fill two columns row by row, so i = 5 lands in row 2, column 1.
                // Large ones take a row each across both columns.
                if (small)
                    m_macroGrid->addWidget(button, i / 2, i % 2);
                else
                    m_macroGrid->addWidget(button, i, 0, 1, 2);
                button->setVisible(true);
                // An entry in m_oMacroInstances alone is not enough, as its instance may no longer
                // be running; the id must also be among those the interpreter listed above.
                if (m_oMacroInstances.HasKey(macro->m_sGUID) &&
                    running.contains(m_oMacroInstances.Item(macro->m_sGUID)))
                    button->setChecked(true);
            }
        }
        m_macroGrid->setVerticalSpacing(small ? 0 : veld::TwipsToPixels(50));
        // A character with event macros only gets no buttons, and the panel then takes no room.
        m_macroPanel->setVisible(m_oMacroButtons->Count() > 0);
        // A character's buttons show without scrolling, up to a column of eight
        // and a quarter of the screen's height; the window grows to hold them.
        // More than that scroll, so that a small screen still shows the input line.
        const int eight =
            8 * (veld::TwipsToPixels(small ? 250 : 375) + m_macroGrid->verticalSpacing());
        const int quarterScreen = veld::ProgramScreenArea().height() / 4;
        // The least of three heights wins. With eight rows at 224 and a screen of 1080 (a quarter
        // is 270), buttons needing 90 get 90, and buttons needing 600 get 224 and scroll. A screen
        // height that gives no quarter leaves the limit to the eight rows.
        m_macroPanel->setMinimumHeight(std::min({m_macroPanel->widget()->sizeHint().height(), eight,
                                                 quarterScreen > 0 ? quarterScreen : eight}));
        startInterpreterTimer();
        m_bBuildingMacros = false;
    });
}

// Pressing starts an instance of the macro's code and files its id under the macro's GUID; letting
// the button up looks that id up again and stops the instance.
void frmChatRoom_3_0_0::chkQuery_Click(int Index) {
    if (!m_oInter)
        return;
    veld::Trap(Trace("chkQuery_Click"), [&] {
        QPushButton* button = chkQuery[static_cast<size_t>(Index)];
        const QString tag = Tag(button);
        if (tag.isEmpty() || m_bBuildingMacros || !m_oCharTalkingPtr)
            return;
        // Looked up at each click, so the macro's present code runs. A macro that has left the
        // character starts nothing, but its running instance can still be stopped, since that
        // needs only the tag.
        const auto macro = m_oCharTalkingPtr->m_oMacros.GetMacroByGUID(tag);
        if (button->isChecked()) {
            if (macro)
                m_oMacroInstances.Add(m_oInter->StartInstance(macro->m_sMacroCode), macro->m_sGUID);
        } else if (!m_bReleasingButton && m_oMacroInstances.HasKey(tag)) {
            // The id is copied and the entry removed before the stop, so whatever runs during
            // StopInstance no longer finds this macro listed. While m_bReleasingButton is set, the
            // button comes up without touching list or instance.
            const QString id = m_oMacroInstances.Item(tag);
            m_oMacroInstances.Remove(tag);
            m_oInter->StopInstance(id);
        }
    });
}

// Unlike UpdateMacros, this ends what is running and starts with an empty instance list. Without a
// talking character the buttons and their instances stay as they are.
void frmChatRoom_3_0_0::UpdateItemMacros() {
    if (!m_oInter)
        return;
    veld::Trap(Trace("UpdateItemMacros"), [&] {
        if (m_oCharTalkingPtr) {
            for (QPushButton* button : chkQueryItem)
                button->setVisible(false);
            // The rebuilt buttons have no running instance: every item macro ends.
            for (const QString& id : QStringList(m_oItemMacroInstances.Items()))
                m_oInter->EndInstance(id);
            m_oItemMacroInstances = TeskKeyedList();
            m_oItemMacroButtons =
                std::make_unique<TeskControlArray>(chkQueryItem, [this](int index) {
                    auto* button = ToggleButton(QStringLiteral("Item Maco"),
                                                QStringLiteral("chkQueryItem"), m_itemMacroRow);
                    m_itemMacroLayout->insertWidget(index, button);
                    connect(button, &QPushButton::toggled, this,
                            [this, index] { chkQueryItem_Click(index); });
                    return button;
                });
            const QString separator = QStringLiteral("<IM ö>");
            for (const auto& [key, item] : m_oCharTalkingPtr->m_oItems.Col()) {
                // m_sMacros holds up to two macros as name, code, name, code: k = 1 reads fields 1
                // and 2, k = 2 reads fields 3 and 4.
                for (int k = 1; k <= 2; ++k) {
                    const QString code = TeskUtility::GetField(item->m_sMacros, separator, 2 * k);
                    // A button needs code and an item that is both identified and active, so one
                    // item yields none, one or two buttons.
                    if (code.isEmpty() || !item->m_bIdentified || !item->m_bActive)
                        continue;
                    // The last character tells an item's two macros apart; chkQueryItem_Click cuts
                    // it off to get the GUID and picks the code by it.
                    const QString tag = item->m_sGUID + (k == 1 ? u'0' : u'2');
                    QPushButton* button = m_oItemMacroButtons->Item(tag);
                    const QString name =
                        TeskUtility::GetField(item->m_sMacros, separator, 2 * k - 1);
                    {
                        // A reused element may come pressed; that is no click.
                        const QSignalBlocker quiet(button);
                        button->setChecked(false);
                    }
                    button->setText(ShortCaption(name));
                    button->setToolTip(name);
                    SetTag(button, tag);
                    button->setMinimumSize(veld::TwipsToPixels(975), veld::TwipsToPixels(375));
                    button->setVisible(true);
                }
            }
        }
        layOutItemMacroButtons();
    });
}

void frmChatRoom_3_0_0::layOutItemMacroButtons() {
    // The input line moves up while an item-macro button is shown.
    bool any = false;
    // isHidden tells whether the button itself was hidden. isVisible would also be false while the
    // row or the window is not shown, and the row could then never come back.
    for (const QPushButton* button : chkQueryItem)
        any = any || !button->isHidden();
    m_itemMacroRow->setVisible(any);
}

void frmChatRoom_3_0_0::chkQueryItem_Click(int Index) {
    if (!m_oInter)
        return;
    veld::Trap(Trace("chkQueryItem_Click"), [&] {
        QPushButton* button = chkQueryItem[static_cast<size_t>(Index)];
        const QString tag = Tag(button);
        if (tag.isEmpty())
            return;
        if (button->isChecked()) {
            if (!m_oCharTalkingPtr)
                return;
            // The tag without its last character is the item's GUID.
            const auto item = m_oCharTalkingPtr->m_oItems.FindItem(tag.left(tag.size() - 1));
            if (!item)
                return; // the item has left the character: nothing starts
            // The fields match those of UpdateItemMacros: a tag ending in "0" runs field 2, one
            // ending in "2" runs field 4.
            const QString code = TeskUtility::GetField(item->m_sMacros, QStringLiteral("<IM ö>"),
                                                       tag.endsWith(u'0') ? 2 : 4);
            m_oItemMacroInstances.Add(m_oInter->StartInstance(code), tag);
        } else if (!m_bReleasingButton && m_oItemMacroInstances.HasKey(tag)) {
            const QString id = m_oItemMacroInstances.Item(tag);
            m_oItemMacroInstances.Remove(tag);
            m_oInter->StopInstance(id);
        }
    });
}

// ---- the Stats tab's small buttons --------------------------------------------------

void frmChatRoom_3_0_0::cmdOpenDice_Click() {
    veld::Trap(Trace("cmdOpenDice_Click"), [&] {
        // An open calculator is not opened twice: its roll button gets the focus, and the click
        // ends there.
        if (QWidget* dice = qobject_cast<QWidget*>(
                veld::WindowRegistry::Instance().Find(QStringLiteral("frmDiceCalculator")))) {
            if (auto* roll = dice->findChild<QPushButton*>(QStringLiteral("cmdRollIt")))
                roll->setFocus();
            return;
        }
        // The service may be unset, and the click then does nothing; the same holds for spell
        // casting below.
        if (const auto& show = veld::chat::Services().ShowDiceCalculator)
            show();
    });
}

void frmChatRoom_3_0_0::cmdCast_Click() {
    veld::Trap(Trace("cmdCast_Click"), [&] {
        if (const auto& open = veld::chat::Services().OpenSpellCasting)
            open(*this);
    });
}

void frmChatRoom_3_0_0::cmdRest_Click() {
    veld::Trap(Trace("cmdRest_Click"), [&] {
        if (!m_oCharTalkingPtr)
            return;
        clsCharacter& resting = *m_oCharTalkingPtr;
        // The boxes' change handlers store and send the new points.
        txtSP->setText(QString::number(resting.nMaxSP));
        // Spell points are refilled at once, but each click gives back a single hit point: 17 of
        // 20 becomes 18, and 20 of 20 stays.
        if (resting.nHP < resting.nMaxHP)
            txtHP->setText(QString::number(resting.nHP + 1));
    });
}
