// The sheet's tabs laid out with Qt layouts: readable at the default font on a
// 1280x800 screen, the tab order following each form from top left.
#include "charsheet/ui/frmcharacter.h"
#include "charsheet/ui/layouthelpers.h"

#include "platform/teskutility.h"
#include "platform/widgets/teskcombobox.h"
#include "platform/widgets/tesklistcontrol.h"
#include "platform/widgets/wholeentries.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

using charsheet::ui::Caption;
using charsheet::ui::NarrowBox;
using charsheet::ui::Row;

// Shared by the spell tree and both proficiency lists. Text padded with spaces lines up only in a
// fixed-pitch font, so the style hint and fixed pitch steer Qt to another monospaced face where
// Courier New is not installed.
QFont FixedFont() {
    QFont font =
        TeskUtility::MakeFont(QStringLiteral("Courier New"), 8.25, false, false, false, false);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}

} // namespace

// Creates one stat field and files it in txtStats under the index that also ends its object name.
// The index is not range checked, and a repeated one would replace the earlier pointer; the calls
// in this layout use 0 to 48 once each. The form is only a first parent: the layout that takes the
// box moves it to the right container.
QLineEdit* frmCharacter_3_37_0::makeStatBox(int index, const QString& tag, const QString& before) {
    auto* box = new QLineEdit(before, this);
    box->setObjectName(QStringLiteral("txtStats_%1").arg(index));
    box->setProperty("Tag", tag);
    // Lets the form's eventFilter see this box's events before the box does.
    box->installEventFilter(this);
    txtStats[static_cast<size_t>(index)] = box;
    // The tag's first letter picks the width. "nStr" is sized for "-000", "nExperience1" and
    // "nExpForNextLevel1" for "0,000,000", while "sRace" is not narrowed and can fill its cell.
    // The test is case sensitive.
    if (tag.startsWith(u'n'))
        NarrowBox(box, tag.startsWith(QStringLiteral("nExp")) ? QStringLiteral("0,000,000")
                                                              : QStringLiteral("-000"));
    return box;
}

// Counterpart of makeStatBox for fields with suggested entries, filed in cboStats, whose numbering
// is separate from txtStats. The commit handler captures the index by value, as it runs long after
// this call has returned.
QComboBox* frmCharacter_3_37_0::makeStatCombo(int index, const QString& tag,
                                              const QStringList& entries, const QString& before) {
    auto* combo = new QComboBox(this);
    combo->setObjectName(QStringLiteral("cboStats_%1").arg(index));
    combo->setEditable(true);
    // Enter on a text that is not listed keeps it in the edit line without adding it to the
    // entries.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems(entries);
    // Has to follow addItems, which makes the first entry current and copies its text into the
    // edit line. setEditText changes the text alone, so currentIndex can still point at the first
    // entry while the line shows something else.
    combo->setEditText(before);
    combo->setProperty("Tag", tag);
    // The combo box keeps the focus and the keys itself (its edit line is only
    // its proxy, so no filter on the line sees them); the line still reports
    // the end of an edit on Enter and on leaving, after the combo box has
    // taken a matching list entry.
    connect(combo->lineEdit(), &QLineEdit::editingFinished, this,
            [this, index] { cboStats_Commit(index); });
    combo->setMinimumContentsLength(5);
    cboStats[static_cast<size_t>(index)] = combo;
    return combo;
}

// Builds the form from the outside in: each builder creates a page, stores its widgets in members
// and returns the page for SSTab1 to own. Code that uses those members, such as signal connections
// or loading a character, has to run after this. The order of the addTab calls sets the tab
// indexes, from 0 for Stats to 6 for Lang.
void frmCharacter_3_37_0::buildLayout() {
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->addTab(buildStatsTab(), QStringLiteral("Stats"));
    SSTab1->addTab(buildVitalsTab(), QStringLiteral("Vitals"));
    SSTab1->addTab(buildNotesTab(), QStringLiteral("Notes"));
    SSTab1->addTab(buildSpellsTab(), QStringLiteral("Spells"));
    // The page pointer is kept, so this tab can be found by widget and not by its index.
    tabItems = buildItemsTab();
    SSTab1->addTab(tabItems, QStringLiteral("Items"));
    SSTab1->addTab(buildProficienciesTab(), QStringLiteral("Proficien."));
    SSTab1->addTab(buildLanguagesTab(), QStringLiteral("Lang."));
    SSTab1->setCurrentIndex(0);

    cmdHideMe = new QPushButton(QStringLiteral("Hide Me"), this);
    cmdHideMe->setObjectName(QStringLiteral("cmdHideMe"));
    Label16 = new QLabel(
        QStringLiteral(
            "Note:  The calculated THACO will not add in a DEX Bonus if you are using a ranged "
            "weapon."),
        this);
    Label16->setObjectName(QStringLiteral("Label16"));
    tmrAutoSave = new QTimer(this);
    // The interval is 60000 ms, one minute. The timer is only configured here; it does not tick
    // until start() is called.
    tmrAutoSave->setInterval(60000);

    auto* bottom = new QHBoxLayout;
    // The note takes all spare width, which pushes the button to the right edge.
    bottom->addWidget(Label16, 1);
    bottom->addWidget(cmdHideMe);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SSTab1, 1);
    layout->addLayout(bottom);
}

// Arranges three columns: name, primary stats and saves; points and picture; derived stats. Only
// the third one stretches. This builder fills txtStats 0 to 12, 14 to 18 and 38.
QWidget* frmCharacter_3_37_0::buildStatsTab() {
    auto* tab = new QWidget(this);

    auto* nameFrame = new QGroupBox(QStringLiteral("Character Name"), tab);
    cboCharacterBox = new TeskComboBox(nameFrame);
    cboCharacterBox->setObjectName(QStringLiteral("cboCharacter"));
    cboCharacterBox->setMinimumContentsLength(18);
    veld::KeepEntriesWhole(cboCharacterBox); // long character names show whole
    cmdChangeName = new QPushButton(QStringLiteral("Chnge Name"), nameFrame);
    cmdChangeName->setObjectName(QStringLiteral("cmdChangeName"));
    auto* nameRow = new QHBoxLayout(nameFrame);
    nameRow->addWidget(cboCharacterBox, 1);
    nameRow->addWidget(cmdChangeName);

    auto* primary = new QGroupBox(QStringLiteral("Primary"), tab);
    auto* pg = new QGridLayout(primary);
    // Runs parallel to primaryTags, and the position is also the grid row and the txtStats index.
    // For i = 2 the row gets "(Con)stitution", tag "nCon" and txtStats[2]. Reordering one array
    // alone would put a label beside another stat's value.
    const char* primaryLabels[] = {"(Str)ength", "(Dex)terity", "(Con)stitution", "(Int)elligence",
                                   "(Wis)dom",   "(Chr)isma",   "(Com)liness",    "(Per)ception"};
    const char* primaryTags[] = {"nStr", "nDex", "nCon", "nInt", "nWis", "nChr", "nCom", "nPer"};
    for (int i = 0; i < 8; ++i) {
        pg->addWidget(Caption(QString::fromUtf8(primaryLabels[i]), primary), i, 0);
        pg->addWidget(makeStatBox(i, QString::fromUtf8(primaryTags[i])), i, 1);
    }
    cboExceptStr = new TeskComboBox(primary);
    cboExceptStr->setObjectName(QStringLiteral("cboExceptStr"));
    cboExceptStr->setMinimumContentsLength(5);
    pg->addWidget(cboExceptStr, 0, 2);
    // Tab goes from strength to its exceptional part, then on down the column.
    QWidget::setTabOrder(txtStats[0], cboExceptStr);
    // The exceptional strength box is created after all eight stat boxes, so by creation order Tab
    // would reach it only after perception. This second call links it back to dexterity.
    QWidget::setTabOrder(cboExceptStr, txtStats[1]);
    pg->setColumnStretch(3, 1);

    auto* saves = new QGroupBox(QStringLiteral("Saves"), tab);
    auto* sg = new QGridLayout(saves);
    const char* saveLabels[] = {"Para/Pois/Death", "Rod/Staff/Wand", "Petrification/Poly",
                                "Breath Weapon", "Spell"};
    const char* saveTags[] = {"nDeath", "nRod", "nPoly", "nBreath", "nSpell"};
    for (int i = 0; i < 5; ++i) {
        sg->addWidget(Caption(QString::fromUtf8(saveLabels[i]), saves), i, 0);
        // Saves continue the numbering after the eight primary stats: rows 0 to 4 become txtStats
        // 8 to 12. Index 13 belongs to the damage modifier on the Vitals tab, which is why the
        // points below start at 14.
        sg->addWidget(makeStatBox(8 + i, QString::fromUtf8(saveTags[i])), i, 1);
    }
    sg->setColumnStretch(2, 1);

    auto* points = new QGroupBox(QStringLiteral("Points"), tab);
    auto* ptg = new QGridLayout(points);
    // Rows pair a current value with its maximum, as in "SP = 14 / 15" by index. MR has no
    // maximum, so its last two columns stay empty.
    ptg->addWidget(Caption(QStringLiteral("SP = "), points), 0, 0);
    ptg->addWidget(makeStatBox(14, QStringLiteral("nSP")), 0, 1);
    ptg->addWidget(Caption(QStringLiteral("/"), points), 0, 2);
    ptg->addWidget(makeStatBox(15, QStringLiteral("nMaxSP")), 0, 3);
    ptg->addWidget(Caption(QStringLiteral("HP = "), points), 1, 0);
    ptg->addWidget(makeStatBox(16, QStringLiteral("nHP")), 1, 1);
    ptg->addWidget(Caption(QStringLiteral("/"), points), 1, 2);
    ptg->addWidget(makeStatBox(17, QStringLiteral("nMaxHP")), 1, 3);
    ptg->addWidget(Caption(QStringLiteral("MR = "), points), 2, 0);
    ptg->addWidget(makeStatBox(18, QStringLiteral("nMR")), 2, 1);
    ptg->setColumnStretch(4, 1);

    picCharPicture = new QLabel(tab);
    picCharPicture->setObjectName(QStringLiteral("picCharPicture"));
    picCharPicture->setFrameShape(QFrame::Box);
    // Any picture is scaled to the fixed 160 by 160 square, whatever its proportions.
    picCharPicture->setScaledContents(true);
    picCharPicture->setFixedSize(160, 160);
    // The returned pointer is not needed, since the box is reached through txtStats[38] below. The
    // item page's hidden txtItemPicture carries the same "sPicture" tag, so the tag alone does not
    // tell the two apart.
    makeStatBox(38, QStringLiteral("sPicture"));
    // Blocks typing only; setText from code still works on a disabled box.
    txtStats[38]->setEnabled(false);
    cmdFindPic = new QPushButton(QStringLiteral("..."), tab);
    cmdFindPic->setObjectName(QStringLiteral("cmdFindPic"));
    auto* picRow = new QHBoxLayout;
    picRow->addWidget(txtStats[38], 1);
    picRow->addWidget(cmdFindPic);

    auto* left = new QVBoxLayout;
    left->addWidget(nameFrame);
    left->addWidget(primary);
    left->addWidget(saves);
    left->addStretch(1);
    auto* middle = new QVBoxLayout;
    middle->addWidget(points);
    middle->addWidget(picCharPicture, 0, Qt::AlignHCenter);
    middle->addLayout(picRow);
    middle->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(buildDerivedFrame());
    right->addStretch(1);

    auto* layout = new QHBoxLayout(tab);
    layout->addLayout(left);
    layout->addLayout(middle);
    layout->addLayout(right, 1);
    return tab;
}

// Builds a grid in which every row reads as a sum: title in column 0, total in 1, "=" in 2, base
// in 3, then a sign and a value three times over in columns 4 to 9. The labels only display; the
// signs drawn here do no arithmetic, so they have to agree with the code that computes the totals.
QGroupBox* frmCharacter_3_37_0::buildDerivedFrame() {
    auto* frame = new QGroupBox(QStringLiteral("Derived Stats"), this);
    frame->setObjectName(QStringLiteral("Frame7"));
    auto* grid = new QGridLayout(frame);
    grid->setHorizontalSpacing(6);
    auto heading = [&](int row, const QStringList& names) {
        // The odd columns are where the row lambda puts its values, so each heading sits above its
        // numbers. There is room for five names at most.
        static constexpr int kCols[] = {1, 3, 5, 7, 9};
        for (int i = 0; i < names.size(); ++i) {
            auto* label = Caption(names[i], frame);
            QFont f = label->font();
            f.setUnderline(true);
            label->setFont(f);
            grid->addWidget(label, row, kCols[i], Qt::AlignHCenter);
        }
    };
    auto valueLabel = [&](const QString& name, const QString& text) {
        auto* label = new QLabel(text, frame);
        label->setObjectName(name);
        label->setAlignment(Qt::AlignCenter);
        // Sized for a damage range such as "10-47" plus 8 pixels, so the columns do not shift as
        // short values change.
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("10-47")) + 8);
        return label;
    };
    // Fills one DerivedLabels with new labels and places them in grid row r. Object names grow
    // from the suffix: "THACO_0" gives lblTHACO_0, lblTHACO_0_Base, lblTHACO_0_Stat and so on. The
    // ops string must hold three characters, the signs before stat, item and mod.
    auto row = [&](int r, DerivedLabels& labels, const QString& title, const QString& titleName,
                   const QString& suffix, const QString& placeholder, const char* ops) {
        labels.title = new QLabel(title, frame);
        labels.title->setObjectName(titleName);
        QFont bold = labels.title->font();
        bold.setBold(true);
        labels.title->setFont(bold);
        // The placeholder goes into both total and base; the three parts start as "-00" in every
        // row.
        labels.total = valueLabel(QStringLiteral("lbl") + suffix, placeholder);
        labels.base =
            valueLabel(QStringLiteral("lbl") + suffix + QStringLiteral("_Base"), placeholder);
        labels.stat = valueLabel(QStringLiteral("lbl") + suffix + QStringLiteral("_Stat"),
                                 QStringLiteral("-00"));
        labels.item = valueLabel(QStringLiteral("lbl") + suffix + QStringLiteral("_Item"),
                                 QStringLiteral("-00"));
        labels.mod = valueLabel(QStringLiteral("lbl") + suffix + QStringLiteral("_Mod"),
                                QStringLiteral("-00"));
        grid->addWidget(labels.title, r, 0);
        grid->addWidget(labels.total, r, 1);
        grid->addWidget(Caption(QStringLiteral("="), frame), r, 2);
        grid->addWidget(labels.base, r, 3);
        QLabel* parts[] = {labels.stat, labels.item, labels.mod};
        for (int i = 0; i < 3; ++i) {
            // A '-' is drawn as the true minus sign U+2212, and any other character as '+'. For i
            // = 0 the sign lands in column 4 and the value in 5; for i = 2 they land in 8 and 9.
            grid->addWidget(Caption(QString(QChar(ops[i] == '-' ? u'\u2212' : u'+')), frame), r,
                            4 + 2 * i, Qt::AlignHCenter);
            grid->addWidget(parts[i], r, 5 + 2 * i);
        }
    };
    heading(0, {QStringLiteral("Total"), QStringLiteral("Base"), QStringLiteral("Stat"),
                QStringLiteral("Item"), QStringLiteral("Mod")});
    // The signs "+--" make the row read base plus stat minus item minus mod. With 10, -2, 1 and 0
    // that is 10 + -2 - 1 - 0 = 7, so a positive item bonus lowers AC.
    row(1, lblAC, QStringLiteral("AC: "), QStringLiteral("lblACLabel"), QStringLiteral("AC"),
        QStringLiteral("-00"), "+--");
    // Replaces the placeholder, and must follow row(), which creates the label.
    lblAC.base->setText(QStringLiteral("10"));
    row(2, lblInit, QStringLiteral("Init:"), QStringLiteral("lblInitLabel"), QStringLiteral("Init"),
        QStringLiteral("-00"), "+++");
    lblInit.base->setText(QStringLiteral("0"));
    // Array indexes count from 0 while the visible titles count from 1: lblTHACO[0] is "THACO1:".
    // The damage rows do the same.
    row(3, lblTHACO[0], QStringLiteral("THACO1:"), QStringLiteral("lblThaco1Label"),
        QStringLiteral("THACO_0"), QStringLiteral("-00"), "---");
    row(4, lblTHACO[1], QStringLiteral("THACO2:"), QStringLiteral("lblThaco2Label"),
        QStringLiteral("THACO_1"), QStringLiteral("-00"), "---");
    // The same label members carry other meanings from here down: base shows the weapon, stat the
    // strength part and item the proficiency part. Code filling lblDamage must follow these
    // headings and not the member names.
    heading(5, {QStringLiteral("Total"), QStringLiteral("Weap"), QStringLiteral("Str"),
                QStringLiteral("Prof"), QStringLiteral("Mod")});
    // Total and base hold a range such as "10-47" here, not a single number.
    row(6, lblDamage[0], QStringLiteral("Damage1:"), QStringLiteral("lblDam1Label"),
        QStringLiteral("Damage_0"), QStringLiteral("10-47"), "+++");
    row(7, lblDamage[1], QStringLiteral("Damage2:"), QStringLiteral("lblDam2Label"),
        QStringLiteral("Damage_1"), QStringLiteral("10-47"), "+++");
    grid->setColumnStretch(10, 1);
    return frame;
}

// Puts classes and appearance in the left half, weapons and modifiers in the right half. The
// lambdas create the repeated frames, and the index numbers passed in decide which txtStats and
// cboStats slots each frame fills.
QWidget* frmCharacter_3_37_0::buildVitalsTab() {
    auto* tab = new QWidget(this);
    // The last entry is "20+", which QString::toInt rejects, so a reader of the level has to treat
    // it as text first.
    const QStringList levels = {"1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10",
                                "11", "12", "13", "14", "15", "16", "17", "18", "19", "20+"};
    // Starts the experience boxes with grouped digits; toInt does not accept the commas either.
    const QString zeroExp = QStringLiteral("0,000,000");

    // The chooser is a reference to a member pointer, so the new combo box is stored straight into
    // cboClass1 or cboClass2. The exp and next arguments index txtStats, whereas levelIndex
    // indexes cboStats.
    auto classFrame = [&](const QString& title, TeskComboBox*& chooser, const QString& name,
                          int exp, const QString& expTag, int next, const QString& nextTag,
                          int levelIndex, const QString& levelTag) {
        auto* frame = new QGroupBox(title, tab);
        chooser = new TeskComboBox(frame);
        chooser->setObjectName(name);
        chooser->setMinimumContentsLength(12);
        auto* grid = new QGridLayout(frame);
        grid->addWidget(Caption(QStringLiteral("Class"), frame), 0, 0);
        grid->addWidget(chooser, 0, 1, 1, 3);
        grid->addWidget(Caption(QStringLiteral("Exp"), frame), 1, 0);
        grid->addWidget(makeStatBox(exp, expTag, zeroExp), 1, 1);
        grid->addWidget(Caption(QStringLiteral("/"), frame), 1, 2);
        grid->addWidget(makeStatBox(next, nextTag, zeroExp), 1, 3);
        // Works only after makeStatBox has filled this slot in the line above. The experience
        // needed for the next level is shown but cannot be typed over.
        txtStats[static_cast<size_t>(next)]->setEnabled(false);
        grid->addWidget(Caption(QStringLiteral("Level"), frame), 2, 0);
        grid->addWidget(makeStatCombo(levelIndex, levelTag, levels, QStringLiteral("1")), 2, 1);
        grid->setColumnStretch(4, 1);
        return frame;
    };
    QGroupBox* class1 =
        classFrame(QStringLiteral("Class 1     "), cboClass1, QStringLiteral("cboClass1"), 19,
                   QStringLiteral("nExperience1"), 20, QStringLiteral("nExpForNextLevel1"), 1,
                   QStringLiteral("nLevel1"));
    // The second class uses txtStats 39 and 40 and cboStats 10, far from the first one's 19, 20
    // and 1, so its slots cannot be worked out by adding an offset.
    QGroupBox* class2 =
        classFrame(QStringLiteral("Class 2  "), cboClass2, QStringLiteral("cboClass2"), 39,
                   QStringLiteral("nExperience2"), 40, QStringLiteral("nExpForNextLevel2"), 10,
                   QStringLiteral("nLevel2"));
    cmdLevel = new QPushButton(QStringLiteral("Auto-Adjust Char. To Exp."), tab);
    cmdLevel->setObjectName(QStringLiteral("cmdLevel"));

    auto* appearance = new QGroupBox(QStringLiteral("Appearance"), tab);
    auto* ag = new QGridLayout(appearance);
    // Keeps label, index and tag of one row together, so rows can be reordered without breaking
    // the pairing. The index decides the txtStats slot, not the row's position.
    struct Field {
        const char* label;
        int index;
        const char* tag;
    };
    const Field fields[] = {{"Wish Age", 21, "nPhysicialAge"},
                            {"Actual Age", 22, "nActualAge"},
                            {"Race", 23, "sRace"},
                            {"Height", 24, "nHeight"},
                            {"Weight", 25, "nWeight"},
                            {"Marks", 26, "sMarks"},
                            {"Eye Color", 27, "sEyeColor"},
                            {"Hair Color", 28, "sHairColor"}};
    int r = 0;
    for (const Field& f : fields) {
        ag->addWidget(Caption(QString::fromUtf8(f.label), appearance), r, 0);
        ag->addWidget(makeStatBox(f.index, QString::fromUtf8(f.tag)), r, 1);
        ++r;
    }
    // The counter carries on from the eight fields, so this caption is in row 8. It leaves r
    // unchanged, and the combo box call then uses the same row and advances it.
    ag->addWidget(Caption(QStringLiteral("Alignment"), appearance), r, 0);
    ag->addWidget(makeStatCombo(2, QStringLiteral("sAlignment"),
                                {"LG", "LN", "LE", "NG", "NN", "NE", "CG", "CN", "CE"}),
                  r++, 1);
    ag->addWidget(Caption(QStringLiteral("Sex"), appearance), r, 0);
    // Lands in row 9 and leaves r at 10 for the font buttons.
    ag->addWidget(makeStatCombo(4, QStringLiteral("sSex"), {"Male", "Female", "Other"}), r++, 1);
    cmdCharFont = new QPushButton(QStringLiteral("Font"), appearance);
    cmdCharFont->setObjectName(QStringLiteral("cmdCharFont"));
    cmdColor = new QPushButton(QStringLiteral("Font Color"), appearance);
    cmdColor->setObjectName(QStringLiteral("cmdColor"));
    auto* fontRow = new QHBoxLayout;
    fontRow->addWidget(cmdCharFont);
    fontRow->addWidget(cmdColor);
    ag->addLayout(fontRow, r, 0, 1, 2);
    ag->setColumnStretch(1, 1);

    // Builds one weapon frame from three parallel lists of idx, tags and defaults. Their positions
    // mean: 0 number of dice, 1 sides, 2 damage plus, 3 THACO bonus, 4 attacks, 5 rounds, 6
    // description. The head widget may be null; frame and chooser are references that set the
    // members.
    auto weaponFrame = [&](QGroupBox*& frame, const QString& title, QWidget* head,
                           TeskComboBox*& chooser, const QString& name, const int idx[7],
                           const QStringList& defaults, const QStringList& tags) {
        frame = new QGroupBox(title, tab);
        chooser = new TeskComboBox(frame);
        chooser->setObjectName(name);
        chooser->setMinimumContentsLength(14);
        veld::KeepEntriesWhole(chooser); // long item names show whole
        auto* grid = new QGridLayout(frame);
        int row = 0;
        if (head)
            grid->addWidget(head, row, 0);
        // The first row always covers six columns, like the rows below: with a head, one for it
        // and five for the chooser; without one, all six for the chooser.
        grid->addWidget(chooser, row++, head ? 1 : 0, 1, head ? 5 : 6);
        // A braced list is evaluated from left to right, so the boxes are created, and therefore
        // tabbed through, in the order they are read: dice, sides, plus.
        grid->addLayout(
            Row({Caption(QStringLiteral("Damage ="), frame),
                 makeStatBox(idx[0], tags[0], defaults[0]), Caption(QStringLiteral("D"), frame),
                 makeStatBox(idx[1], tags[1], defaults[1]), Caption(QStringLiteral("+"), frame),
                 makeStatBox(idx[2], tags[2], defaults[2])}),
            row++, 0, 1, 6);
        grid->addLayout(Row({Caption(QStringLiteral("THACO Bonus ="), frame),
                             makeStatBox(idx[3], tags[3], defaults[3])}),
                        row++, 0, 1, 6);
        // Reads as attacks per number of rounds: 3 and 2 would mean three attacks every two
        // rounds.
        grid->addLayout(Row({Caption(QStringLiteral("# Of Attacks ="), frame),
                             makeStatBox(idx[4], tags[4], defaults[4]),
                             Caption(QStringLiteral("every "), frame),
                             makeStatBox(idx[5], tags[5], defaults[5]),
                             Caption(QStringLiteral("round(s)"), frame)}),
                        row++, 0, 1, 6);
        // The description box is made without a default, so the seventh entry of defaults is never
        // read. Its tag starts with "s", so it is not narrowed and takes the rest of the row.
        auto* desc = makeStatBox(idx[6], tags[6]);
        auto* descRow = new QHBoxLayout;
        descRow->addWidget(Caption(QStringLiteral("Desc = "), frame));
        descRow->addWidget(desc, 1);
        grid->addLayout(descRow, row, 0, 1, 6);
    };
    // Maps the seven positions to txtStats slots. The numbers are not consecutive: 32 is missing
    // here because it is weapon 2's description, and 34 because it is the AC modifier. Weapon 1's
    // own description is 48.
    static constexpr int kW1[] = {29, 30, 31, 33, 35, 36, 48};
    static constexpr int kW2[] = {41, 42, 43, 44, 45, 46, 32};
    // No head widget is passed, so the group box title names the frame. The damage boxes start as
    // "1 D 12 + 00".
    weaponFrame(framWeapon1, QStringLiteral("Weapon 1"), nullptr, cboItemWeapon1,
                QStringLiteral("cboItemWeapon1"), kW1, {"1", "12", "00", "-10", "1", "1", ""},
                {"nCombatNumDice1", "nCombatDice1", "nCombatDamagePlus1", "nCombatTHACOBonus1",
                 "nCombatNumOfAttacks1", "nCombatNumOfAttacksEvery1", "sAttackText1"});
    // Has to exist before weaponFrame is called, as it goes in as the head. The frame's layout
    // makes it a child of framWeapon2, so disabling that whole frame would disable the check box
    // along with it.
    ChkWeapon2 = new QCheckBox(QStringLiteral("Weapon 2"), tab);
    ChkWeapon2->setObjectName(QStringLiteral("ChkWeapon2"));
    // The title is empty because the check box, with its own "Weapon 2" text, heads the frame.
    weaponFrame(framWeapon2, QString(), ChkWeapon2, cboItemWeapon2,
                QStringLiteral("cboItemWeapon2"), kW2, {"1", "6", "0", "1", "1", "1", ""},
                {"nCombatNumDice2", "nCombatDice2", "nCombatDamagePlus2", "nCombatTHACOBonus2",
                 "nCombatNumOfAttacks2", "nCombatNumOfAttacksEvery2", "sAttackText2"});

    // These four boxes take slots left free by the other groups: 34, 37, 13 and 47. Their
    // positions in the grid say nothing about their index, so go by the tags when tracing a value.
    auto* mods = new QGroupBox(QStringLiteral("Modifiers (Class Perks, Natural Armor Bonus)"), tab);
    auto* mg = new QGridLayout(mods);
    mg->addWidget(Caption(QStringLiteral("AC = "), mods), 0, 0);
    mg->addWidget(makeStatBox(34, QStringLiteral("nCombatACBonus"), QStringLiteral("0")), 0, 1);
    mg->addWidget(Caption(QStringLiteral("Init = "), mods), 0, 2);
    mg->addWidget(makeStatBox(37, QStringLiteral("nCombatInitModifier"), QStringLiteral("0")), 0,
                  3);
    mg->addWidget(Caption(QStringLiteral("Dam = "), mods), 1, 0);
    mg->addWidget(makeStatBox(13, QStringLiteral("nCombatDamageBonus"), QStringLiteral("0")), 1, 1);
    mg->addWidget(Caption(QStringLiteral("THACO ="), mods), 1, 2);
    mg->addWidget(makeStatBox(47, QStringLiteral("nTHACOBonus"), QStringLiteral("1")), 1, 3);
    mg->setColumnStretch(4, 1);

    auto* left = new QVBoxLayout;
    left->addWidget(class1);
    left->addWidget(class2);
    left->addWidget(cmdLevel);
    left->addWidget(appearance);
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(framWeapon1);
    right->addWidget(framWeapon2);
    right->addWidget(mods);
    right->addStretch(1);
    auto* layout = new QHBoxLayout(tab);
    // Equal stretch factors share the spare width evenly between the two halves.
    layout->addLayout(left, 1);
    layout->addLayout(right, 1);
    return tab;
}

// Despite its name, rtbItems holds the character's notes, as its "sNotes" tag shows; the item list
// is lvwItems on the Items tab. The editor is not part of txtStats, so it sets its own tag and
// event filter here, as makeStatBox does for the stat fields.
QWidget* frmCharacter_3_37_0::buildNotesTab() {
    auto* tab = new QWidget(this);
    rtbItems = new QPlainTextEdit(tab);
    rtbItems->setObjectName(QStringLiteral("rtbItems"));
    rtbItems->setProperty("Tag", QStringLiteral("sNotes"));
    rtbItems->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    rtbItems->installEventFilter(this);
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(rtbItems);
    return tab;
}

// Stacks the spell tree over a one-line points display. The tree starts empty and the label shows
// question marks until real numbers are set.
QWidget* frmCharacter_3_37_0::buildSpellsTab() {
    auto* tab = new QWidget(this);
    treSpells = new QTreeWidget(tab);
    treSpells->setObjectName(QStringLiteral("treSpells"));
    treSpells->setHeaderHidden(true);
    treSpells->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Right clicks open no menu and stay ordinary mouse events.
    treSpells->setContextMenuPolicy(Qt::PreventContextMenu);
    treSpells->setFont(FixedFont());
    // The mouse events of a scrolling view go to its viewport, so a filter on the tree itself
    // would not be the first to see them.
    treSpells->viewport()->installEventFilter(this);
    lblSpellView = new QLabel(QStringLiteral("Spell Points: ?? / ??"), tab);
    lblSpellView->setObjectName(QStringLiteral("lblSpellView"));
    // Greys the text out; its content can still be changed from code.
    lblSpellView->setEnabled(false);
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(treSpells, 1);
    layout->addWidget(lblSpellView);
    return tab;
}

// Creates both proficiency frames at once and shows one at a time. The two radio buttons are
// exclusive because they share the tab as parent.
QWidget* frmCharacter_3_37_0::buildProficienciesTab() {
    auto* tab = new QWidget(this);
    optProf_NonWeap = new QRadioButton(QStringLiteral("Non-Weapon Proficiencies"), tab);
    optProf_NonWeap->setObjectName(QStringLiteral("optProf_NonWeap"));
    optProf_Weapon = new QRadioButton(QStringLiteral("Weapon Proficiencies"), tab);
    optProf_Weapon->setObjectName(QStringLiteral("optProf_Weapon"));
    // Must agree with the frame left visible at the end of this method: the non-weapon one shows,
    // the weapon one is hidden.
    optProf_NonWeap->setChecked(true);

    framProf_NonWeapon = new QGroupBox(QStringLiteral("Non-Weapon Proficiencies"), tab);
    framProf_NonWeapon->setObjectName(QStringLiteral("framProf_NonWeapon"));
    lstProficiencies_Types = new TeskListControl(framProf_NonWeapon);
    lstProficiencies_Types->setObjectName(QStringLiteral("lstProficiencies_Types"));
    lstProficiencies_Types->SetMultiSelect(2);
    // Caps the groups list at three times the width of "Warrior" in its own font, leaving the rest
    // to the list of available proficiencies.
    lstProficiencies_Types->setMaximumWidth(
        lstProficiencies_Types->fontMetrics().horizontalAdvance(QStringLiteral("Warrior")) * 3);
    lstProficiencies_Available = new TeskListControl(framProf_NonWeapon);
    lstProficiencies_Available->setObjectName(QStringLiteral("lstProficiencies_Available"));
    lstProficiencies_Available->SetStyle(1);
    lstProficiencies_Available->setFont(FixedFont());
    lblProficiencies_Used = new QLabel(framProf_NonWeapon);
    lblProficiencies_Used->setObjectName(QStringLiteral("lblProficiencies_Used"));
    auto* ng = new QGridLayout(framProf_NonWeapon);
    ng->addWidget(Caption(QStringLiteral("Groups"), framProf_NonWeapon), 0, 0);
    ng->addWidget(lstProficiencies_Types, 1, 0);
    // Spans rows 0 and 1, so it stands beside both the "Groups" caption and the groups list.
    ng->addWidget(lstProficiencies_Available, 0, 1, 2, 1);
    ng->addWidget(lblProficiencies_Used, 2, 1);
    ng->setColumnStretch(1, 1);

    framProf_Weapon = new QGroupBox(QStringLiteral("Weapon Proficiencies"), tab);
    framProf_Weapon->setObjectName(QStringLiteral("framProf_Weapon"));
    lstWeapProficiencies = new TeskListControl(framProf_Weapon);
    lstWeapProficiencies->setObjectName(QStringLiteral("lstWeapProficiencies"));
    lstWeapProficiencies->SetStyle(1);
    lstWeapProficiencies->setFont(FixedFont());
    cmdProf_DeSpecialize = new QPushButton(QStringLiteral("De-Specialize"), framProf_Weapon);
    cmdProf_DeSpecialize->setObjectName(QStringLiteral("cmdProf_DeSpecialize"));
    cmdProf_Specialize = new QPushButton(QStringLiteral("Specialize"), framProf_Weapon);
    cmdProf_Specialize->setObjectName(QStringLiteral("cmdProf_Specialize"));
    // Both buttons start disabled, as the new weapon list has no entry to act on.
    cmdProf_DeSpecialize->setEnabled(false);
    cmdProf_Specialize->setEnabled(false);
    lblProf_Weapon = new QLabel(framProf_Weapon);
    lblProf_Weapon->setObjectName(QStringLiteral("lblProf_Weapon"));
    auto* wg = new QGridLayout(framProf_Weapon);
    wg->addWidget(lstWeapProficiencies, 0, 0, 1, 4);
    wg->addWidget(lblProf_Weapon, 1, 0);
    wg->addWidget(cmdProf_DeSpecialize, 1, 2);
    wg->addWidget(cmdProf_Specialize, 1, 3);
    // Column 1 is left empty and stretches, so the label stays on the left and the two buttons on
    // the right under the full-width list.
    wg->setColumnStretch(1, 1);
    framProf_Weapon->hide(); // the chosen option's frame shows

    auto* options = new QHBoxLayout;
    options->addWidget(optProf_NonWeap);
    options->addWidget(optProf_Weapon);
    options->addStretch(1);
    auto* layout = new QVBoxLayout(tab);
    layout->addLayout(options);
    // Both frames have the same stretch, but a hidden widget takes no space in a layout, so the
    // visible one gets the full height. Swapping them needs only show and hide, with no change to
    // the layout.
    layout->addWidget(framProf_NonWeapon, 1);
    layout->addWidget(framProf_Weapon, 1);
    return tab;
}

// Has the same shape as the Spells tab: a list that takes the spare height over a status line. The
// label starts with its caption alone, with no count after it.
QWidget* frmCharacter_3_37_0::buildLanguagesTab() {
    auto* tab = new QWidget(this);
    lstLanguages = new TeskListControl(tab);
    lstLanguages->setObjectName(QStringLiteral("lstLanguages"));
    lstLanguages->SetStyle(1);
    // Uses a proportional font, unlike the proficiency lists, so columns padded with spaces would
    // not line up here.
    lstLanguages->setFont(
        TeskUtility::MakeFont(QStringLiteral("Times New Roman"), 9.75, false, false, false, false));
    lblLanguages_TotalVsUsed = new QLabel(QStringLiteral("Languages Used: "), tab);
    lblLanguages_TotalVsUsed->setObjectName(QStringLiteral("lblLanguages_TotalVsUsed"));
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(lstLanguages, 1);
    layout->addWidget(lblLanguages_TotalVsUsed);
    return tab;
}
