/*
 * Builds the "Campaign Design Screen 1" window: three tab pages above a row of four buttons. The
 * constructor calls one builder per page; each returns a page without a parent, which the tab
 * widget then takes over. Small helpers supply numbered lists, filled combo boxes and the framed
 * check lists of the class page. Ownership follows Qt's parent tree, so nothing is deleted by
 * hand, and the window deletes itself when closed. The four buttons share one handler, which
 * receives the button's index.
 */
#include "dmtools/ui/frmdmtabs.h"

#include "platform/widgets/wholeentries.h"
#include "platform/windowregistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Both ends are included: ("PC ", 1, 8) gives "PC 1" to "PC 8". If from is greater than to, the
// list is empty.
QStringList Numbered(const QString& prefix, int from, int to) {
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << prefix + QString::number(i);
    return out;
}

// Adding entries to an empty combo box selects the first one, so the dice type opens on "d4". The
// parent owns the box; the caller only has to place it.
QComboBox* Chooser(QWidget* parent, const QStringList& list) {
    auto* box = new QComboBox(parent);
    box->addItems(list);
    return box;
}

// A frame of check boxes (a check list), option buttons and one button.
QGroupBox* KitFrame(QWidget* parent, const QString& title, const QString& listCaption,
                    const QStringList& checks, const QStringList& options, const QString& button) {
    // The frame belongs to the given parent, and the widgets made below belong to the frame. The
    // caller only adds the result to a layout.
    auto* frame = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(frame);
    if (!listCaption.isEmpty())
        layout->addWidget(new QLabel(listCaption, frame));
    auto* list = new QListWidget(frame);
    for (const QString& check : checks) {
        auto* item = new QListWidgetItem(check, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // An entry shows a check box only once it has a check state. Without this line the rows
        // would be plain text, even with the checkable flag set.
        item->setCheckState(Qt::Unchecked);
    }
    veld::KeepEntriesWhole(list);
    layout->addWidget(list);
    // Radio buttons with the same parent exclude each other. Since the frame is the parent,
    // choosing "Default" for fighters leaves the choice for clerics alone. None is chosen at the
    // start.
    for (const QString& option : options)
        layout->addWidget(new QRadioButton(option, frame));
    layout->addWidget(new QPushButton(button, frame));
    return frame;
}

} // namespace

frmDMtabs::frmDMtabs(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmDMtabs"));
    setWindowTitle(QStringLiteral("Campaign Design Screen 1"));
    // The window must be created with new, and a pointer kept elsewhere is no longer valid after
    // it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    // Qt::Window makes this a window of its own even when a parent is given. The maximize button
    // is not among the hints, while close and minimize are.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    // At 15 twips to the pixel, 6255 / 15 = 417 and 6450 / 15 = 430.
    resize(417, 430); // 6255 x 6450 twips

    SSTab1 = new QTabWidget(this);
    // addTab makes the tab widget the owner of the page. The order of these calls is the order of
    // the tabs.
    SSTab1->addTab(buildBeginnings(), QStringLiteral("Beginings"));
    SSTab1->addTab(buildClassOptions(), QStringLiteral("Class Options"));
    SSTab1->addTab(buildRaces(), QStringLiteral("Allowed Races"));

    auto* buttons = new QHBoxLayout;
    const char* captions[] = {"OK", "Cancel", "Default", "Help"};
    for (int i = 0; i < 4; ++i) {
        Command1[i] = new QPushButton(QString::fromLatin1(captions[i]), this);
        // i is captured by value, so each button keeps its own index from 0 to 3. A reference
        // would point to a loop variable that is gone by the time of the click.
        connect(Command1[i], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
        buttons->addWidget(Command1[i]);
    }
    auto* layout = new QVBoxLayout(this);
    // The stretch factor of 1 gives spare height to the tabs, and the button row keeps its natural
    // height.
    layout->addWidget(SSTab1, 1);
    layout->addLayout(buttons);
    veld::WindowRegistry::Instance().Add(this);
}

void frmDMtabs::Command1_Click(int /*index*/) {
    // With WA_DeleteOnClose, Qt deletes the window later from the event loop, so the button whose
    // click is being handled still exists when this returns.
    close();
}

QWidget* frmDMtabs::buildBeginnings() {
    auto* tab = new QWidget;
    // Each group of settings has its own group box as parent, which also keeps its radio buttons
    // independent of those in the other groups.
    auto* rolling = new QGroupBox(QStringLiteral("Cusomise Rolling Style"), tab);
    auto* rollGrid = new QGridLayout(rolling);
    const QStringList dice = {QStringLiteral("d4"),  QStringLiteral("d6"),  QStringLiteral("d8"),
                              QStringLiteral("d10"), QStringLiteral("d12"), QStringLiteral("d20")};
    const struct {
        const char* caption;
        QStringList list;
    } boxes[] = {{"Number of Dice", Numbered({}, 1, 20)},
                 {"Re-roll on #", Numbered({}, 1, 19)},
                 {"Dice Type", dice},
                 {"Bonus Number", Numbered({}, 1, 20)},
                 {"Sets of Rolls", Numbered({}, 1, 20)},
                 {"Number of PC rolls", Numbered({}, 1, 20)}};
    int row = 0;
    for (const auto& box : boxes) {
        // Two settings share a grid row, each taking a caption column and a list column. Setting
        // 3, "Bonus Number", goes to row 3 / 2 = 1 with its caption in column 2 and its list in
        // column 3.
        rollGrid->addWidget(new QLabel(QString::fromLatin1(box.caption), rolling), row / 2,
                            (row % 2) * 2);
        rollGrid->addWidget(Chooser(rolling, box.list), row / 2, (row % 2) * 2 + 1);
        ++row;
    }
    // The six settings fill rows 0 to 2, so row 3 is free for these two buttons. A seventh setting
    // would land in the same cells, and the buttons would have to move down.
    rollGrid->addWidget(new QRadioButton(QStringLiteral("Arange to taste"), rolling), 3, 0, 1, 2);
    rollGrid->addWidget(new QRadioButton(QStringLiteral("Static Scores"), rolling), 3, 2, 1, 2);

    auto* alignments = new QGroupBox(QStringLiteral("Alignments not Allowed"), tab);
    auto* alignGrid = new QGridLayout(alignments);
    // "Neutral" appears twice, and only the position tells them apart: index 1 stands between
    // "Lawfull" and "Chaotic", index 4 between "Good" and "Evil". With three to a row each set
    // fills one row, and "Default" follows alone in row 2.
    const char* aligns[] = {"Lawfull", "Neutral", "Chaotic", "Good", "Neutral", "Evil", "Default"};
    for (int i = 0; i < 7; ++i)
        alignGrid->addWidget(new QCheckBox(QString::fromLatin1(aligns[i]), alignments), i / 3,
                             i % 3);

    // Column 0 holds the three choices and column 2 the value typed for each. Column 1 holds what
    // a row needs in between: a caption, nothing, or the class list.
    auto* level = new QGroupBox(QStringLiteral("Level of the Campagain"), tab);
    auto* levelGrid = new QGridLayout(level);
    levelGrid->addWidget(new QRadioButton(QStringLiteral("Straight Level"), level), 0, 0);
    levelGrid->addWidget(new QLabel(QStringLiteral("Lvl"), level), 0, 1);
    levelGrid->addWidget(new QLineEdit(level), 0, 2);
    levelGrid->addWidget(new QRadioButton(QStringLiteral("Experience Points"), level), 1, 0);
    levelGrid->addWidget(new QLineEdit(level), 1, 2);
    levelGrid->addWidget(new QRadioButton(QStringLiteral("Class Experience Value"), level), 2, 0);
    levelGrid->addWidget(
        Chooser(level, {QStringLiteral("Fighter"), QStringLiteral("Claric"), QStringLiteral("Mage"),
                        QStringLiteral("Thief"), QStringLiteral("Psionicist")}),
        2, 1);
    levelGrid->addWidget(new QLineEdit(level), 2, 2);

    auto* groups = new QGroupBox(QStringLiteral("Character Groups"), tab);
    auto* groupGrid = new QGridLayout(groups);
    groupGrid->addWidget(new QLabel(QStringLiteral("Number of Players"), groups), 0, 0);
    groupGrid->addWidget(new QLineEdit(groups), 0, 1);
    groupGrid->addWidget(new QLabel(QStringLiteral("Chose PCs allowed in game."), groups), 1, 0, 1,
                         2);
    auto* pcs = new QListWidget(groups);
    pcs->addItems(Numbered(QStringLiteral("PC "), 1, 8));
    // The list, like the caption above it and the button below, spans both columns; the other rows
    // pair two widgets side by side.
    groupGrid->addWidget(pcs, 2, 0, 1, 2);
    groupGrid->addWidget(new QRadioButton(QStringLiteral("Grouped PCs"), groups), 3, 0);
    groupGrid->addWidget(new QRadioButton(QStringLiteral("Sepperated PCs"), groups), 3, 1);
    groupGrid->addWidget(new QLabel(QStringLiteral("Number of Groups"), groups), 4, 0);
    groupGrid->addWidget(new QLineEdit(groups), 4, 1);
    groupGrid->addWidget(new QPushButton(QStringLiteral("Group PCs"), groups), 5, 0, 1, 2);

    auto* layout = new QGridLayout(tab);
    layout->addWidget(rolling, 0, 0);
    layout->addWidget(alignments, 0, 1);
    layout->addWidget(level, 1, 0);
    layout->addWidget(groups, 1, 1);
    return tab;
}

QWidget* frmDMtabs::buildClassOptions() {
    auto* tab = new QWidget;
    auto* layout = new QGridLayout(tab);
    // The cleric list is put together beforehand because it ends with an entry that is not
    // numbered. It has eight entries: "Kit 1" to "Kit 7" and the added one.
    QStringList cleric = Numbered(QStringLiteral("Kit "), 1, 7);
    cleric << QStringLiteral("You have a lot of time on your hands");
    // Passed as the caption of the four frames that need none; KitFrame then adds no label above
    // the list.
    const QString none;
    layout->addWidget(KitFrame(tab, QStringLiteral("Fighter Kits Allowed"), none,
                               Numbered(QStringLiteral("Kit "), 1, 4),
                               {QStringLiteral("Default"), QStringLiteral("No PC Fighters")},
                               QStringLiteral("Custom Fighter Kit")),
                      0, 0);
    layout->addWidget(KitFrame(tab, QStringLiteral("Cleric Kits Allowed"), none, cleric,
                               {QStringLiteral("Default"), QStringLiteral("No PC Clerics")},
                               QStringLiteral("Custom Cleric Kit")),
                      0, 1);
    layout->addWidget(KitFrame(tab, QStringLiteral("Mage Kits Allowed"), none,
                               Numbered(QStringLiteral("Kit "), 1, 5),
                               {QStringLiteral("Default"), QStringLiteral("No PC Mages")},
                               QStringLiteral("Custom Mage Kit")),
                      0, 2);
    layout->addWidget(KitFrame(tab, QStringLiteral("Thief Kits Allowed"), none,
                               Numbered(QStringLiteral("Kit "), 1, 5),
                               {QStringLiteral("Default"), QStringLiteral("No PC Thieves")},
                               QStringLiteral("Custom Theif Kit")),
                      1, 0);
    // This frame and the next list player characters instead of kits, so they carry a caption
    // saying what a check means.
    layout->addWidget(
        KitFrame(tab, QStringLiteral("Psionisists Kits Allowed"),
                 QStringLiteral("Select Wild Tallent PCs"), Numbered(QStringLiteral("PC "), 1, 4),
                 {QStringLiteral("Wild Tallents"), QStringLiteral("No PC Psionisists")},
                 QStringLiteral("Custom Psionisist Kit")),
        1, 1);
    layout->addWidget(
        KitFrame(tab, QStringLiteral("Custom Class"), QStringLiteral("Select PC to Use Class"),
                 Numbered(QStringLiteral("PC "), 1, 4), {QStringLiteral("Available to all PCs")},
                 QStringLiteral("Design Custom Class")),
        1, 2);
    return tab;
}

QWidget* frmDMtabs::buildRaces() {
    auto* tab = new QWidget;
    auto* world = new QComboBox(tab);
    // setEditText works only on an editable combo box, and it also lets the user type a world that
    // is not listed.
    world->setEditable(true);
    world->addItems({QStringLiteral("Forgotten Realms"), QStringLiteral("Mystara"),
                     QStringLiteral("Dragon Lance"), QStringLiteral("Dark Sun"),
                     QStringLiteral("Grey Hawk"), QStringLiteral("Plane Scape"),
                     QStringLiteral("Ravenloft")});
    // Has to follow addItems, which selects the first world and would put its name in the box. The
    // text is not an entry and the current index stays on the first world, so currentText tells
    // what is shown and currentIndex does not.
    world->setEditText(QStringLiteral("Default by World"));

    // The lists are named after the colour their races are shown in. The legend at the bottom
    // explains the same colours, so a race moved to another list also changes the setting it is
    // said to belong to.
    const QStringList blue = {
        "Arakocra",           "Dwarf (Athasian)",    "Elf (Athasian)", "Githzerai",
        "Hafling (Athasian)", "Half-Elf (Athasian)", "Half-Giant",     "Mul",
        "Pterrans",           "Thri-Kreen"};
    const QStringList green = {"Bakali",           "Dwarf (Gully)",    "Dwarf (Hill)",
                               "Dwarf (Mountain)", "Elf (Dargonesti)", "Elf (Dimernesti)",
                               "Elf (Kagonesti)",  "Elf (Qualinesti)", "Elf (Silvanesti)",
                               "Gnome (Tinker)",   "Irda (Ogre)",      "Kender",
                               "Minotaur"};
    const QStringList pink = {"Bariaur", "Tiefling"};
    const QStringList plain = {"Bullywug",
                               "Centaur",
                               "Dwarf",
                               "Dwarf (Duerger)",
                               "Elf (Avariel)",
                               "Elf (Drow)",
                               "Elf (Grey)",
                               "Elf (High)",
                               "Elf (Sea)",
                               "Elf (Sylvan)",
                               "Firbolg",
                               "Flind",
                               "Gnoll",
                               "Gnome",
                               "Gnome (Forest)",
                               "Gnome (Rock)",
                               "Gnome (Svirfneblin)",
                               "Hafling (Hairfeet)",
                               "Hafling (Stout)",
                               "Hafling (Tallfellow)",
                               "Half-Elf",
                               "Half-Orc",
                               "Human",
                               "Kobold",
                               "Mongrelman",
                               "Pixie",
                               "Satyr",
                               "Sprite",
                               "Swanmay",
                               "Wemic"};

    auto* races = new QWidget;
    // A plain child widget does not paint its own background by default. Without this the grey set
    // in the palette below would not appear.
    races->setAutoFillBackground(true);
    QPalette ground = races->palette();
    ground.setColor(QPalette::Window, QColor(0xE0, 0xE0, 0xE0));
    races->setPalette(ground);
    auto* grid = new QGridLayout(races);
    // Counts on across all the calls of add, so the groups follow each other without a gap. The
    // ten blue races take 0 to 9, and the first green one, number 10, goes to row 3, column 1,
    // right beside the last blue one.
    int i = 0;
    const auto add = [&](const QStringList& names, const QColor& color) {
        for (const QString& name : names) {
            auto* box = new QCheckBox(name, races);
            // An invalid colour means "leave the text as it is". The last call passes QColor() for
            // the races that the legend does not mention.
            if (color.isValid()) {
                // The palette is a copy, so the change touches this box alone and only takes
                // effect through setPalette.
                QPalette p = box->palette();
                p.setColor(QPalette::WindowText, color);
                box->setPalette(p);
            }
            grid->addWidget(box, i / 3, i % 3);
            ++i;
        }
    };
    add(blue, Qt::blue);
    add(green, QColor(0, 128, 0));
    add(pink, QColor(255, 0, 255));
    add(plain, QColor());
    auto* scroll = new QScrollArea(tab);
    // The scroll area takes ownership of the sheet, which was created without a parent.
    scroll->setWidget(races);
    // Lets the sheet grow with the scroll area, so the three columns use the full width instead of
    // staying at their preferred size.
    scroll->setWidgetResizable(true);

    auto* legend = new QLabel(QStringLiteral("          Blue indicates a  Dark Sun race, green "
                                             "indicates a Dragonlance race, and pink indicates a "
                                             "Plane Scape race.  A check means that the indicated "
                                             "race is allowed to the players. "),
                              tab);
    // Without wrapping, the long sentence would be a single line and force the whole window to at
    // least that width.
    legend->setWordWrap(true);
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(world);
    // The race list takes the spare height; the world box and the legend keep only what they need.
    layout->addWidget(scroll, 1);
    layout->addWidget(legend);
    return tab;
}
