// The Items tab: the character's item list with its buttons above the item
// editor's three pages ("Item", "Details", "Macros").
#include "charsheet/itemrow.h"
#include "charsheet/ui/frmcharacter.h"
#include "charsheet/ui/layouthelpers.h"

#include "platform/widgets/teskcombobox.h"
#include "platform/widgets/teskrichtextbox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

using charsheet::ui::Caption;
using charsheet::ui::NarrowBox;
using charsheet::ui::RoomyButton;
using charsheet::ui::Row;

namespace {

// Returns the pointer it was given with its concrete type kept, so a widget can be created, named
// and stored in a typed member in one expression. The object name is what findChild and style
// sheet selectors match, so renaming one can break a lookup that compiles without complaint.
template <typename Widget> Widget* Named(Widget* widget, const char* name) {
    widget->setObjectName(QString::fromUtf8(name));
    return widget;
}

// The sample "-0000" is handed to NarrowBox to size the field for a sign and four digits. Without
// a text argument the box starts blank; the weapon damage fields pass their starting text.
QLineEdit* NumberBox(QWidget* parent, const char* name, const QString& text = {}) {
    auto* box = Named(new QLineEdit(text, parent), name);
    NarrowBox(box, QStringLiteral("-0000"));
    return box;
}

} // namespace

// Builds the whole tab and stores its widgets in members, so those pointers are valid only once
// this has returned. The three page builders run from here and fill the item editor's members.
// Creation order matters, because Qt's default tab order follows it.
QWidget* frmCharacter_3_37_0::buildItemsTab() {
    auto* tab = Named(new QWidget(this), "tabItems");

    lvwItems = Named(new QTreeWidget(tab), "lvwItems");
    lvwItems->setColumnCount(charsheet::kItemColumns);
    lvwItems->setHeaderLabels(charsheet::ItemColumnHeaders());
    lvwItems->setRootIsDecorated(false);
    // Lets the tree measure one row and reuse that height, which holds only while all rows are
    // equally tall.
    lvwItems->setUniformRowHeights(true);
    lvwItems->setSelectionMode(QAbstractItemView::SingleSelection);
    lvwItems->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvwItems->setAllColumnsShowFocus(true);
    // A stretched last section would override the resize mode given to that column below.
    lvwItems->header()->setStretchLastSection(false);
    // Sections exist only after setColumnCount, so the per-column modes have to be set after it.
    for (int c = 0; c < charsheet::kItemColumns; ++c)
        lvwItems->header()->setSectionResizeMode(c, QHeaderView::ResizeToContents);

    cmdAddItem = Named(new QPushButton(QStringLiteral("Add Item"), tab), "cmdAddItem");
    cmdDeleteItem = Named(new QPushButton(QStringLiteral("Delete Item"), tab), "cmdDeleteItem");
    // The new list is empty, so there is nothing to delete or give away yet.
    cmdDeleteItem->setEnabled(false);
    cmdItem_GiveItem =
        Named(new QPushButton(QStringLiteral("Give Item To Player"), tab), "cmdItem_GiveItem");
    cmdItem_GiveItem->setEnabled(false);
    // Kept outside the tab widget so that it stays visible whichever editor page is open.
    chkItem_Active = Named(new QCheckBox(QStringLiteral("Item Is Active"), tab), "chkItem_Active");

    SSTab2 = Named(new QTabWidget(tab), "SSTab2");
    // addTab reparents each page from the form to the tab widget, which then owns it. The order of
    // these calls is the page index order: 0 Item, 1 Details, 2 Macros.
    SSTab2->addTab(buildItemPage(), QStringLiteral("Item"));
    SSTab2->addTab(buildItemDetailsPage(), QStringLiteral("Details"));
    SSTab2->addTab(buildItemMacrosPage(), QStringLiteral("Macros"));

    for (QPushButton* button : {cmdAddItem, cmdDeleteItem, cmdItem_GiveItem})
        RoomyButton(button);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdAddItem);
    buttons->addWidget(cmdDeleteItem);
    buttons->addWidget(cmdItem_GiveItem);
    buttons->addWidget(chkItem_Active);
    buttons->addStretch(1);
    auto* lower = new QHBoxLayout;
    lower->addWidget(SSTab2, 1);
    lower->addLayout(buttons);
    auto* layout = new QVBoxLayout(tab);
    // Stretch 1 here against 2 for the editor below gives the list about a third of the spare
    // height.
    layout->addWidget(lvwItems, 1);
    layout->addLayout(lower, 2);
    return tab;
}

QWidget* frmCharacter_3_37_0::buildItemPage() {
    auto* page = new QWidget(this);
    txtName = Named(new QLineEdit(page), "txtName");
    chkIdentified = Named(new QCheckBox(QStringLiteral("Identified"), page), "chkIdentified");
    txtDesc = Named(new QPlainTextEdit(page), "txtDesc");
    // A permanent scroll bar keeps the text width constant, so lines do not rewrap when the
    // description outgrows the box.
    txtDesc->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(Caption(QStringLiteral("Name:"), page));
    nameRow->addWidget(txtName, 1);
    nameRow->addWidget(chkIdentified);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(nameRow);
    layout->addWidget(txtDesc, 1);
    return page;
}

// Lays out picture, value, charges and magic on the left, bonuses and properties on the right.
// Only the right column stretches with the window.
QWidget* frmCharacter_3_37_0::buildItemDetailsPage() {
    auto* page = new QWidget(this);
    imgItem = Named(new QLabel(page), "imgItem");
    imgItem->setFrameShape(QFrame::Box);
    // The picture is stretched to the fixed 96 by 96 square, so one that is not square is
    // distorted.
    imgItem->setScaledContents(true);
    imgItem->setFixedSize(96, 96);
    txtItemPicture = Named(new QLineEdit(page), "txtItemPicture");
    txtItemPicture->setProperty("Tag", QStringLiteral("sPicture"));
    txtItemPicture->setEnabled(false);
    // No layout takes this box, so if it were visible it would sit in the page's top left corner
    // over the other widgets. It still holds text and its "sPicture" tag.
    txtItemPicture->hide();
    cmdFindItemPic = Named(new QPushButton(QStringLiteral("Find Pic"), page), "cmdFindItemPic");
    txtValue = Named(new QLineEdit(page), "txtValue");
    txtCharges = NumberBox(page, "txtCharges");
    chkMagic = Named(new QCheckBox(QStringLiteral("Detects As Magic"), page), "chkMagic");
    txtMagicType = Named(new QLineEdit(page), "txtMagicType");

    auto* bonuses = new QGroupBox(QStringLiteral("Bonuses (+ is good, - is bad)"), page);
    txtSaveBonus = NumberBox(bonuses, "txtSaveBonus");
    txtACBonus = NumberBox(bonuses, "txtACBonus");
    txtInitBonus = NumberBox(bonuses, "txtInitBonus");
    txtToHitBonus = NumberBox(bonuses, "txtToHitBonus");
    auto* bg = new QGridLayout(bonuses);
    bg->addWidget(Caption(QStringLiteral("Sav. Bonus:"), bonuses), 0, 0);
    bg->addWidget(txtSaveBonus, 0, 1);
    bg->addWidget(Caption(QStringLiteral("AC Bonus:"), bonuses), 0, 2);
    bg->addWidget(txtACBonus, 0, 3);
    bg->addWidget(Caption(QStringLiteral("Init Bonus:"), bonuses), 1, 0);
    bg->addWidget(txtInitBonus, 1, 1);
    bg->addWidget(Caption(QStringLiteral("THACO Bonus:"), bonuses), 1, 2);
    bg->addWidget(txtToHitBonus, 1, 3);
    // Column 4 is empty and absorbs spare width, which keeps the number boxes next to their
    // captions.
    bg->setColumnStretch(4, 1);

    auto* properties = new QGroupBox(QStringLiteral("Properties"), page);
    // The position is the type's index: 0 weapon, 1 other, 2 armor. The loop reads one label per
    // button, so this array needs at least as many entries as optItem_Type.
    const char* types[] = {"Weapon", "Other", "Armor"};
    auto* typeRow = new QHBoxLayout;
    for (size_t i = 0; i < optItem_Type.size(); ++i) {
        // Sharing the group box as parent makes the buttons exclusive: checking one unchecks the
        // others.
        optItem_Type[i] = new QRadioButton(QString::fromUtf8(types[i]), properties);
        optItem_Type[i]->setObjectName(QStringLiteral("optItem_Type_%1").arg(i));
        typeRow->addWidget(optItem_Type[i]);
    }
    typeRow->addStretch(1);
    // With the next two boxes the starting texts read as "1 D 12 + 00".
    txtItem_Weapon_NumDice = NumberBox(properties, "txtItem_Weapon_NumDice", QStringLiteral("1"));
    txtItem_Weapon_DiceSides =
        NumberBox(properties, "txtItem_Weapon_DiceSides", QStringLiteral("12"));
    txtItem_Weapon_Damage = NumberBox(properties, "txtItem_Weapon_Damage", QStringLiteral("00"));
    cboItem_WeapProf = Named(new TeskComboBox(properties), "cboItem_WeapProf");
    cboItem_WeapProf->SetPreventTyping(true);
    // Reserves room for 16 characters even while the list has no entries.
    cboItem_WeapProf->setMinimumContentsLength(16);
    txtItem_Weapon_Text = Named(new QLineEdit(properties), "txtItem_Weapon_Text");
    auto* pg = new QVBoxLayout(properties);
    pg->addLayout(typeRow);
    pg->addLayout(Row({Caption(QStringLiteral("Damage ="), properties), txtItem_Weapon_NumDice,
                       Caption(QStringLiteral("D"), properties), txtItem_Weapon_DiceSides,
                       Caption(QStringLiteral("+"), properties), txtItem_Weapon_Damage}));
    pg->addLayout(Row({cboItem_WeapProf}));
    auto* textRow = new QHBoxLayout;
    textRow->addWidget(Caption(QStringLiteral("Desc = "), properties));
    textRow->addWidget(txtItem_Weapon_Text, 1);
    pg->addLayout(textRow);

    auto* left = new QGridLayout;
    left->addWidget(imgItem, 0, 0, 1, 2, Qt::AlignHCenter);
    left->addWidget(cmdFindItemPic, 1, 0, 1, 2, Qt::AlignHCenter);
    left->addWidget(Caption(QStringLiteral("Value:"), page), 2, 0);
    left->addWidget(txtValue, 2, 1);
    left->addWidget(Caption(QStringLiteral("Charges: "), page), 3, 0);
    left->addWidget(txtCharges, 3, 1);
    left->addWidget(chkMagic, 4, 0, 1, 2);
    left->addWidget(txtMagicType, 5, 0, 1, 2);
    // The empty row 6 takes spare height and holds the rows above together at the top.
    left->setRowStretch(6, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(bonuses);
    right->addWidget(properties);
    right->addStretch(1);
    auto* layout = new QHBoxLayout(page);
    layout->addLayout(left);
    layout->addLayout(right, 1);
    return page;
}

// Index i ties a macro's name box to its text box, in both the member arrays and the object names.
// The pairs are stacked and the text boxes share the height equally.
QWidget* frmCharacter_3_37_0::buildItemMacrosPage() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    for (size_t i = 0; i < txtItemMacroName.size(); ++i) {
        txtItemMacroName[i] = new QLineEdit(page);
        txtItemMacroName[i]->setObjectName(QStringLiteral("txtItemMacroName_%1").arg(i));
        rtbItemMacro[i] = new TeskRichTextBox(page);
        rtbItemMacro[i]->setObjectName(QStringLiteral("rtbItemMacro_%1").arg(i));
        // Pasted text loses its formatting and goes in as plain text.
        rtbItemMacro[i]->setAcceptRichText(false);
        layout->addWidget(txtItemMacroName[i]);
        layout->addWidget(rtbItemMacro[i], 1);
    }
    return page;
}
