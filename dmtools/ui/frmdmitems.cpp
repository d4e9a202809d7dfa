/*
 * Lays out the window for managing unassigned items, fills it on opening and stores the
 * distribution notes and the update option on closing. The constructor makes its widgets without
 * parents, and the Build methods place them in layouts that adopt them. Handlers, registration and
 * Form_Load() follow in that order. Closing passes through closeEvent() and Form_Unload(), which
 * write the notes to the database and save the option. ShowDMItems() brings the window up through
 * the registry.
 */
#include "dmtools/ui/frmdmitems.h"

#include "core/settings.h"
#include "dmtools/itempool.h"
#include "dmtools/ui/dmtoolshooks.h"
#include "platform/database.h"
#include "platform/trap.h"
#include "platform/widgets/teskcombobox.h"
#include "platform/widgets/teskformmanager.h"
#include "platform/widgets/tesklistcontrol.h"
#include "platform/widgets/teskrichtextbox.h"
#include "platform/widgets/wholeentries.h"
#include "platform/windowregistry.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Returns the widget with its own type, so a member can be created and named in one step of the
// constructor's initializer list.
template <typename W> W* Named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QPushButton* Button(const char* name, const char* caption) {
    return Named(new QPushButton(QString::fromUtf8(caption)), name);
}

QLineEdit* Box(const char* name, const QString& text = {}) {
    return Named(new QLineEdit(text), name);
}

// A small number box wide enough for its text.
QLineEdit* NumberBox(const char* name, const QString& text, int chars = 6) {
    QLineEdit* box = Box(name, text);
    // Measured in zeros of the box's own font plus 12 pixels. If a zero is 8 pixels wide, the
    // default of 6 gives 60 pixels and the dice boxes with 3 get 36. This limits the width, not
    // the length of the text.
    box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QString(chars, u'0')) + 12);
    return box;
}

QLabel* Caption(const char* text) {
    return new QLabel(QString::fromUtf8(text));
}

} // namespace

// The type buttons are stored as weapon 0, other 1, armor 2, and kWeapon, kOther and kArmor must
// match that order because BuildDetailsTab() picks buttons by them. The widgets have no parent
// yet, so one that is added here but put in no layout would neither appear in the window nor be
// freed with it.
frmDMItems_3_22_0::frmDMItems_3_22_0(QWidget* parent)
    : QWidget(parent, Qt::Window), lstItems(Named(new QListWidget, "lstItems")),
      cmdDone(Button("cmdDone", "Done")), SSTab1(Named(new QTabWidget, "SSTab1")),
      SSTab2(Named(new QTabWidget, "SSTab2")), cmdAddNew(Button("cmdAddNew", "Add New")),
      cmdEdit(Button("cmdEdit", "Edit")), cmdSave(Button("cmdSave", "Save")),
      cmdCancel(Button("cmdCancel", "Cancel")), cmdDelete(Button("cmdDelete", "Delete")),
      txtIdentifiedName(Box("txtIdentifiedName")), txtUnIdentifiedName(Box("txtUnIdentifiedName")),
      txtDesc(Named(new QPlainTextEdit, "txtDesc")),
      chkMagic(Named(new QCheckBox(QStringLiteral("Detects As Magic")), "chkMagic")),
      txtMagicType(Box("txtMagicType")),
      chkIdentified(Named(new QCheckBox(QStringLiteral("Identified")), "chkIdentified")),
      txtValue(Box("txtValue")), txtCharges(NumberBox("txtCharges", {})),
      txtSaveBonus(NumberBox("txtSaveBonus", {})), txtACBonus(NumberBox("txtACBonus", {})),
      txtDamBonus(NumberBox("txtDamBonus", {})), txtToHitBonus(NumberBox("txtToHitBonus", {})),
      optItem_Type{Named(new QRadioButton(QStringLiteral("Weapon")), "optItem_Type0"),
                   Named(new QRadioButton(QStringLiteral("Other")), "optItem_Type1"),
                   Named(new QRadioButton(QStringLiteral("Armor")), "optItem_Type2")},
      txtItem_Weapon_NumDice(NumberBox("txtItem_Weapon_NumDice", QStringLiteral("1"), 3)),
      txtItem_Weapon_DiceSides(NumberBox("txtItem_Weapon_DiceSides", QStringLiteral("12"), 3)),
      txtItem_Weapon_Damage(NumberBox("txtItem_Weapon_Damage", QStringLiteral("00"), 3)),
      cboWeapProf(Named(new TeskComboBox, "cboWeapProf")),
      txtItem_Weapon_Text(Box("txtItem_Weapon_Text")), imgItem(Named(new QLabel, "imgItem")),
      txtItemPicture(Box("txtItemPicture")), cmdFindItemPic(Button("cmdFindItemPic", "...")),
      chkItem_Active(Named(new QCheckBox(QStringLiteral("Item Is Active")), "chkItem_Active")),
      txtItemMacroName{Box("txtItemMacroName0"), Box("txtItemMacroName1")},
      rtbItemMacro{Named(new TeskRichTextBox, "rtbItemMacro0"),
                   Named(new TeskRichTextBox, "rtbItemMacro1")},
      lstCharacterList(Named(new TeskListControl, "lstCharacters")),
      cmdGiveItem(Button("cmdGiveItem", "Give Item")), cmdGiveExp(Button("cmdGiveExp", "Give Exp")),
      chkGiveTo_Chars(Named(new QCheckBox(QStringLiteral("Characters")), "chkGiveTo_Chars")),
      chkGiveTo_Minions(Named(new QCheckBox(QStringLiteral("Minions")), "chkGiveTo_Minions")),
      chkGiveTo_CMItems(Named(new QCheckBox(QStringLiteral("Combats")), "chkGiveTo_CMItems")),
      rtbItemNotes(Named(new TeskRichTextBox, "rtbItemNotes")),
      chkAutomaticallyUpdate(
          Named(new QCheckBox(QStringLiteral("Automatically Update")), "chkAutomaticallyUpdate")),
      m_oFormManager(new TeskFormManager(this)) {
    setObjectName(veld::kFrmDMItems);
    setWindowTitle(QStringLiteral("Manage Unasigned Items"));
    setAttribute(Qt::WA_DeleteOnClose);

    // Design states.
    cmdEdit->setEnabled(false);
    cmdSave->setEnabled(false);
    cmdCancel->setEnabled(false);
    cmdGiveItem->setEnabled(false);
    cmdGiveExp->setEnabled(false);
    // Characters and minions start ticked, while the Combats box keeps Qt's unticked default. This
    // comes before ConnectHandlers(), so handlers attached there do not react to it.
    chkGiveTo_Chars->setChecked(true);
    chkGiveTo_Minions->setChecked(true);
    txtItemPicture->setEnabled(false);
    lstCharacterList->SetMultiSelect(2);
    cboWeapProf->SetPreventTyping(true);
    cmdFindItemPic->setMaximumWidth(
        cmdFindItemPic->fontMetrics().horizontalAdvance(QStringLiteral("......")) + 16);

    auto* editTab = new QWidget;
    SSTab2->addTab(BuildItemTab(), QStringLiteral("Item"));
    SSTab2->addTab(BuildDetailsTab(), QStringLiteral("Details"));
    SSTab2->addTab(BuildMacrosTab(), QStringLiteral("Macros"));
    auto* frame2 = Named(new QGroupBox, "Frame2");
    auto* buttons = new QVBoxLayout(frame2);
    for (QPushButton* b : {cmdAddNew, cmdEdit, cmdSave, cmdCancel, cmdDelete})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto* editLayout = new QHBoxLayout(editTab);
    editLayout->addWidget(SSTab2, 1);
    editLayout->addWidget(frame2);
    SSTab1->addTab(editTab, QStringLiteral("Edit Items"));
    SSTab1->addTab(BuildGiveTab(), QStringLiteral("Give Items"));

    auto* right = new QVBoxLayout;
    right->addWidget(SSTab1, 1);
    auto* doneRow = new QHBoxLayout;
    doneRow->addStretch(1);
    doneRow->addWidget(cmdDone);
    right->addLayout(doneRow);
    auto* outer = new QHBoxLayout(this);
    outer->addWidget(lstItems);
    outer->addLayout(right, 1);
    lstItems->setMinimumWidth(180);
    veld::KeepEntriesWhole(lstItems); // long item names show whole
    veld::ElideLongEntries(lstCharacterList); // long names show shortened, whole in a tip
    // Gives 684 by 489 pixels, from a size in twips at 15 to the pixel.
    resize(10260 / 15, 7335 / 15);

    // Handlers are attached before Form_Load(), so signals raised while the boxes are being filled
    // already reach them.
    ConnectHandlers();
    veld::WindowRegistry::Instance().Add(this);
    Form_Load();
}

// This body runs before the QWidget base destructor deletes the child widgets, so the deletion
// here comes early enough.
frmDMItems_3_22_0::~frmDMItems_3_22_0() {
    // The notes were saved by the closing; the box losing the focus while the
    // window is taken apart must not save again.
    delete m_notesLeave;
}

// Spare height goes to row 3, the description, so the name boxes keep their height when the window
// grows. The returned tab has no parent until addTab() takes it over.
QWidget* frmDMItems_3_22_0::BuildItemTab() {
    auto* tab = new QWidget;
    auto* grid = new QGridLayout(tab);
    grid->addWidget(Caption("Name"), 0, 0, 1, 2);
    grid->addWidget(Caption("Identified"), 1, 0);
    grid->addWidget(txtIdentifiedName, 1, 1);
    grid->addWidget(Caption("UnIdentified"), 2, 0);
    grid->addWidget(txtUnIdentifiedName, 2, 1);
    grid->addWidget(txtDesc, 3, 0, 1, 2);
    grid->setRowStretch(3, 1);
    return tab;
}

QWidget* frmDMItems_3_22_0::BuildDetailsTab() {
    auto* tab = new QWidget;
    auto* left = new QGridLayout;
    left->addWidget(chkMagic, 0, 0, 1, 2);
    left->addWidget(txtMagicType, 1, 0, 1, 2);
    left->addWidget(chkIdentified, 2, 0, 1, 2);
    const std::pair<const char*, QLineEdit*> numbers[] = {
        {"Value:", txtValue},      {"Charges:", txtCharges},     {"Sav. Bonus:", txtSaveBonus},
        {"AC Bonus:", txtACBonus}, {"Dam. Bonus:", txtDamBonus}, {"THACO Bon.:", txtToHitBonus}};
    // The six number boxes fill rows 3 to 8, the active tick box takes row 9, and the stretch
    // lands on the empty row 10, pushing the rest to the top. Another pair in the table shifts the
    // later rows by itself.
    int row = 3;
    for (const auto& [caption, box] : numbers) {
        left->addWidget(Caption(caption), row, 0);
        left->addWidget(box, row++, 1);
    }
    left->addWidget(chkItem_Active, row++, 0, 1, 2);
    left->setRowStretch(row, 1);

    auto* properties = new QGroupBox(QStringLiteral("Properties"));
    auto* props = new QVBoxLayout(properties);
    // The three type buttons become children of the same group box, which makes Qt treat them as
    // exclusive: choosing one clears the others. A button moved to another container would drop
    // out of that.
    props->addWidget(optItem_Type[kWeapon]);
    auto* damage = new QHBoxLayout;
    // The row reads as a dice formula; with the starting texts it says 1 D 12 + 00, one
    // twelve-sided die with nothing added.
    damage->addWidget(Caption("Damage ="));
    damage->addWidget(txtItem_Weapon_NumDice);
    damage->addWidget(Caption("D"));
    damage->addWidget(txtItem_Weapon_DiceSides);
    damage->addWidget(Caption("+"));
    damage->addWidget(txtItem_Weapon_Damage);
    damage->addStretch(1);
    props->addLayout(damage);
    props->addWidget(cboWeapProf);
    auto* text = new QHBoxLayout;
    text->addWidget(Caption("Desc = "));
    text->addWidget(txtItem_Weapon_Text, 1);
    props->addLayout(text);
    props->addWidget(optItem_Type[kArmor]);
    props->addWidget(optItem_Type[kOther]);

    auto* picture = new QGroupBox(QStringLiteral("Picture"));
    auto* pic = new QGridLayout(picture);
    imgItem->setFrameShape(QFrame::Box);
    // Stretches the picture to fill the label without keeping its proportions.
    imgItem->setScaledContents(true);
    imgItem->setMinimumSize(96, 96);
    pic->addWidget(imgItem, 0, 0, 1, 2);
    pic->addWidget(txtItemPicture, 1, 0);
    pic->addWidget(cmdFindItemPic, 1, 1);

    auto* rightColumn = new QVBoxLayout;
    rightColumn->addWidget(properties);
    rightColumn->addWidget(picture, 1);
    auto* layout = new QHBoxLayout(tab);
    layout->addLayout(left);
    layout->addLayout(rightColumn, 1);
    return tab;
}

QWidget* frmDMItems_3_22_0::BuildMacrosTab() {
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    // The index pairs a name box with the macro text below it. The count has to match the two
    // entries that the constructor puts in both arrays.
    for (int i = 0; i < 2; ++i) {
        layout->addWidget(txtItemMacroName[i]);
        layout->addWidget(rtbItemMacro[i], 1);
    }
    return tab;
}

QWidget* frmDMItems_3_22_0::BuildGiveTab() {
    auto* tab = new QWidget;
    auto* give = new QGroupBox(QStringLiteral("Give Items/Exp To Character(s)"));
    auto* giveLayout = new QGridLayout(give);
    giveLayout->addWidget(Caption("Highlight Player(s) To Give Item To"), 0, 0, 1, 2);
    // The list spans rows 1 to 5, beside the two buttons and three tick boxes in column 1. Another
    // control below them needs a larger span here.
    giveLayout->addWidget(lstCharacterList, 1, 0, 5, 1);
    giveLayout->addWidget(cmdGiveItem, 1, 1);
    giveLayout->addWidget(cmdGiveExp, 2, 1);
    giveLayout->addWidget(chkGiveTo_Chars, 3, 1);
    giveLayout->addWidget(chkGiveTo_Minions, 4, 1);
    giveLayout->addWidget(chkGiveTo_CMItems, 5, 1);
    giveLayout->setColumnStretch(0, 1);

    auto* notes = new QGroupBox(QStringLiteral("Distribution Notes"));
    auto* notesLayout = new QVBoxLayout(notes);
    notesLayout->addWidget(rtbItemNotes, 1);
    notesLayout->addWidget(chkAutomaticallyUpdate);

    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(give, 1);
    layout->addWidget(notes, 1);
    return tab;
}

// Loading runs in one Trap, so a step that throws leaves out the ones after it. The notes and the
// update option read here are what closing writes back.
void frmDMItems_3_22_0::Form_Load() {
    veld::Trap(QStringLiteral("frmDMItems_3_22_0.Form_Load"), [&] {
        for (const auto& [text, key] : veld::dm::WeaponProficiencyChoices())
            cboWeapProf->AddItemWithKey(text, key);
        m_oFormManager->Init(this, 0, true);
        PopulateWithCreatures();
        PopulateWithAllUnclaimedItems();
        rtbItemNotes->SetTextRTF(veld::dm::LoadDistributionNotes(g_oDB));
        chkAutomaticallyUpdate->setChecked(g_bDMItems_AutomaticallyUpdate);
    });
}

// Saving comes before the base handler, while the widgets still exist; WA_DeleteOnClose removes
// the window once the close is accepted. The destructor saves nothing itself, so storing the
// option depends on this path.
void frmDMItems_3_22_0::closeEvent(QCloseEvent* event) {
    Form_Unload();
    QWidget::closeEvent(event);
}

void frmDMItems_3_22_0::Form_Unload() {
    // Each step on its own: notes that cannot be saved do not cost the option.
    rtbItemNotes_LostFocus();
    veld::Trap(QStringLiteral("frmDMItems_3_22_0.Form_Unload"), [&] {
        // The global takes the tick box's state first, so SaveOptions() runs with the current
        // choice.
        g_bDMItems_AutomaticallyUpdate = chkAutomaticallyUpdate->isChecked();
        GlobalFunctions::SaveOptions();
    });
}

// Form_Unload() also calls this directly, which covers text typed while the box still has the
// focus. The whole formatted text is written each time, changed or not.
void frmDMItems_3_22_0::rtbItemNotes_LostFocus() {
    veld::Trap(QStringLiteral("frmDMItems_3_22_0.rtbItemNotes_LostFocus"),
               [&] { veld::dm::SaveDistributionNotes(g_oDB, rtbItemNotes->TextRTF()); });
}

veld::KeyedList& frmDMItems_3_22_0::lstCharacters() {
    return *lstCharacterList;
}

namespace veld {

// A window that is still open is reused; a closed one has been deleted, so a new one is made and
// loaded afresh. raise() and activateWindow() matter for the reuse, because show() does not bring
// an already visible window to the front. The cast gives null for a missing object as well as for
// one that is no widget, and then nothing happens.
void ShowDMItems() {
    Trap(QStringLiteral("frmMain.mnuADND_DMItems_Click"), [] {
        if (auto* window =
                qobject_cast<QWidget*>(WindowRegistry::Instance().FindOrCreate(kFrmDMItems))) {
            window->show();
            window->raise();
            window->activateWindow();
        }
    });
}

} // namespace veld
