// Every window the program has, opened in a hosting DM's session as the main
// menu and the message handlers open them, with realistic content (long names,
// the shipped tables, a character with 20 items), and every kind of box: at its
// default size each shows every label, button, tab, header, group title and its
// own title whole, and opens on the screen. A window whose kind the registry can
// make is opened through the registry, so a new one is covered by registering.
#include "characters/clscharacter.h"
#include "characters/playerlogin.h"
#include "charsheet/ui/frmcharacter.h"
#include "chat/ui/frmchatroom.h"
#include "chat/ui/frmmessage.h"
#include "chat/ui/viewcharacter.h"
#include "combatmap/ui/frmcombatmap.h"
#include "core/registry.h"
#include "core/sessionglobals.h"
#include "core/settings.h"
#include "core/startuphooks.h"
#include "core/windowinterfaces.h"
#include "dmtools/itempool.h"
#include "dmtools/ui/frmclasses.h"
#include "dmtools/ui/frmdmitems.h"
#include "dmtools/ui/frmspellcasting.h"
#include "emotes_macros/clsmacro.h"
#include "emotes_macros/ui/frmeditemotes.h"
#include "mainwindow/ui/frmmain.h"
#include "mainwindow/ui/mainwindowhooks.h"
#include "mainwindow/ui/windowhooks.h"
#include "network/tesknetwork.h"
#include "network/ui/frmconnectstatus.h"
#include "network/ui/frmtcpip.h"
#include "overland/clsmapitem.h"
#include "overland/ui/frmmapitem.h"
#include "platform/colors.h"
#include "platform/dialogs.h"
#include "platform/widgets/qtdialogs.h"
#include "platform/widgets/screenfit.h"
#include "platform/widgets/teskcombobox.h"
#include "platform/widgets/tesklistcontrol.h"
#include "platform/widgets/teskrichtextbox.h"
#include "platform/widgets/textstart.h"
#include "platform/widgets/titlebar.h"
#include "platform/widgets/unloadform.h"
#include "platform/widgets/windowplacement.h"
#include "platform/windowregistry.h"
#include "refdata/clsitem.h"
#include "refdata/clstables.h"
#include "refdata/ui/frmhelp.h"
#include "refdata/ui/frmonlinereference.h"
#include "refdata/ui/frmtablezoom.h"
#include "refdata/ui/referencewindows.h"
#include "tests/refdata/ui/shippedfolder.h"
#include "tests/support/clippedtext.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <cmath>
#include <functional>
#include <iostream>
#include <map>
#include <tuple>

namespace {

// The desktop this run stands for, named by VELD_TEST_DESKTOP: CTest runs the
// program once as it is and once on each desktop of tests/windows/CMakeLists.txt
// (a screen's size and scale come from the platform's settings there).
struct Desktop {
    bool dark = false;      // a dark theme's palette, under another widget style
    bool longNames = false; // names of 150 letters, not all of them Latin
    bool small = false;     // a screen smaller than the windows' designed sizes
};

const Desktop& TheDesktop() {
    static const Desktop desktop = [] {
        const QString name = qEnvironmentVariable("VELD_TEST_DESKTOP");
        return Desktop{name == u"dark", name == u"long-names",
                       name == u"scale-2" || name == u"1366x768" || name == u"scale-1.5-1366x768"};
    }();
    return desktop;
}

// A name of exactly 150 letters: `start`, then Greek, Cyrillic and Latin words
// with accents, repeated.
QString LongName(const QString& start) {
    QString name = start + QStringLiteral(" Αλέξανδρος Ŧħőrñwÿck Владимирович Ærønsdóttir");
    while (name.size() < 150)
        name += QStringLiteral(" Ξενοφῶν Șțefănescu Ёлкина");
    return name.left(150);
}

const QString kPlayerName = TheDesktop().longNames
                                ? LongName(QStringLiteral("Bartholomew"))
                                : QStringLiteral("Bartholomew Quickfingers-Underhill");
const QString kHeroName = TheDesktop().longNames
                              ? LongName(QStringLiteral("Sir Aldemar"))
                              : QStringLiteral("Sir Aldemar Thistlewood of Greyhaven");
const QString kSecondName = TheDesktop().longNames
                                ? LongName(QStringLiteral("Morwenna"))
                                : QStringLiteral("Morwenna Ashgrove the Unrelenting");

// A dark desktop theme's colours, as GTK's dark themes give them to Qt.
QPalette DarkPalette() {
    QPalette dark;
    const QColor window(0x35, 0x35, 0x35), base(0x2a, 0x2a, 0x2a), text(0xee, 0xee, 0xee);
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::Base, base);
    dark.setColor(QPalette::AlternateBase, window);
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::Button, window);
    dark.setColor(QPalette::ButtonText, text);
    dark.setColor(QPalette::ToolTipBase, base);
    dark.setColor(QPalette::ToolTipText, text);
    dark.setColor(QPalette::PlaceholderText, QColor(0xa0, 0xa0, 0xa0));
    dark.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    return dark;
}

// The contrast of two colours as readers measure it: 1 (none) to 21.
double Contrast(const QColor& a, const QColor& b) {
    auto luminance = [](const QColor& c) {
        auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Text whose colour hardly differs from what it is drawn on: a rich text box's
// lines against its page, and a label against the window behind it.
QStringList FaintTexts(QWidget* window) {
    constexpr double kReadable = 3.0;
    QStringList out;
    for (QTextEdit* box : window->findChildren<QTextEdit*>()) {
        if (!box->isVisibleTo(window))
            continue;
        const QColor page = box->viewport()->palette().color(box->viewport()->backgroundRole());
        const QColor plain = box->palette().color(QPalette::Text);
        for (QTextBlock block = box->document()->begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment part = it.fragment();
                const QString text = part.text().trimmed();
                if (text.isEmpty() || text == QString(QChar::ObjectReplacementCharacter))
                    continue;
                const QTextCharFormat format = part.charFormat();
                const QColor ink = format.foreground().style() == Qt::NoBrush
                                       ? plain
                                       : format.foreground().color();
                const QColor under =
                    format.background().style() == Qt::NoBrush ? page : format.background().color();
                if (Contrast(ink, under) < kReadable) {
                    out << QStringLiteral("%1 %2: \"%3\" in %4 on %5")
                               .arg(QString::fromLatin1(box->metaObject()->className()),
                                    box->objectName(), text.left(40), ink.name(), under.name());
                    break;
                }
            }
    }
    for (QLabel* label : window->findChildren<QLabel*>()) {
        // Disabled text is faint on purpose.
        if (!label->isVisibleTo(window) || !label->isEnabled() || label->text().isEmpty() ||
            !label->styleSheet().isEmpty())
            continue;
        const QWidget* behind = label;
        while (behind != window && !behind->autoFillBackground() &&
               !qobject_cast<const QAbstractScrollArea*>(behind->parentWidget()))
            behind = behind->parentWidget();
        const QColor under = behind->palette().color(behind->backgroundRole());
        const QColor ink = label->palette().color(label->foregroundRole());
        // A title greyed as a disabled one is, on purpose.
        const bool greyed =
            ink == label->palette().color(QPalette::Disabled, QPalette::ButtonText) ||
            ink == label->palette().color(QPalette::Disabled, QPalette::WindowText);
        if (!greyed && Contrast(ink, under) < kReadable)
            out << QStringLiteral("QLabel %1 \"%2\" in %3 on %4")
                       .arg(label->objectName(), label->text().left(40), ink.name(), under.name());
    }
    return out;
}

// The main menu's commands that open no window of their own: boxes are tried
// on their own below, the rest change settings or the connection.
const QStringList kNotWindows = {
    QStringLiteral("mnuExit"),
    QStringLiteral("mnuDisconnect"),
    QStringLiteral("mnuChangePlayer"),
    QStringLiteral("mnuConnect"),
    QStringLiteral("mnuReloadEmotes"),
    QStringLiteral("mnuSupressFonts"),
    QStringLiteral("mnuSupressColor"),
    QStringLiteral("mnuNameFont"),
    QStringLiteral("mnuNameColor"),
    QStringLiteral("mnuSelectSuppressFont"),
    QStringLiteral("mnuSelectSuppressColor"),
    QStringLiteral("mnuSelectFont"),
    QStringLiteral("mnuSelectFontColor"),
    QStringLiteral("mnuAbout"),
    QStringLiteral("mnuHiddenWindow"),
};

// The program's window placement, installed once for the whole test run.
void PlaceWindowsAsTheProgramDoes() {
    static bool installed = false;
    if (!std::exchange(installed, true)) {
        veld::InstallWindowPlacement(*qApp);
        veld::InstallTextStarts(*qApp);
    }
}

// Shows the page of every tab widget on the way from `window` down to `widget`.
void Reveal(QWidget* widget, QWidget* window) {
    for (QWidget* w = widget; w && w != window; w = w->parentWidget()) {
        auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
        if (auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr)
            tabs->setCurrentWidget(w);
    }
}

// The window's title bar fits its title, and the window lies on the screen.
QStringList TitleAndPlace(QWidget* window) {
    QStringList out;
    const int needs = veld::TitleBarWidth(window->windowTitle());
    if (window->frameGeometry().width() < needs)
        out << QStringLiteral("title \"%1\": needs %2, window is %3 wide")
                   .arg(window->windowTitle())
                   .arg(needs)
                   .arg(window->frameGeometry().width());
    const QRect area = veld::ProgramScreenArea();
    const QRect frame = window->frameGeometry();
    const bool fits = frame.width() <= area.width() && frame.height() <= area.height();
    if (!fits || !area.contains(frame))
        out << QStringLiteral("opens at %1,%2 %3x%4, off the screen %5,%6 %7x%8")
                   .arg(frame.x())
                   .arg(frame.y())
                   .arg(frame.width())
                   .arg(frame.height())
                   .arg(area.x())
                   .arg(area.y())
                   .arg(area.width())
                   .arg(area.height());
    return out;
}

// Whether `widget` moves with a scrolling view inside `window` (the page of a
// scroll area, a list's editor): it may lie past the window's edge until the
// user scrolls to it.
bool Scrolls(const QWidget* widget, const QWidget* window) {
    for (const QWidget* w = widget->parentWidget(); w && w != window; w = w->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(w))
            return true;
    return false;
}

// A part of a compound control (a combo box's list, a tab bar's arrows, a
// menu bar's extension) is placed by that control.
bool PartOfAControl(const QWidget* widget, const QWidget* window) {
    for (const QWidget* w = widget->parentWidget(); w && w != window; w = w->parentWidget())
        if (qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
            qobject_cast<const QTabBar*>(w) || qobject_cast<const QMenuBar*>(w))
            return true;
    return false;
}

// Whether `button` stands in a row of buttons: a layout that holds nothing but
// buttons, labels and spacing ("OK Cancel Default Help", "More Done").
bool InButtonRow(const QWidget* button, const QWidget* window) {
    for (const QLayout* layout : window->findChildren<QLayout*>()) {
        if (layout->indexOf(button) < 0)
            continue;
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem* item = layout->itemAt(i);
            const QWidget* w = item->widget();
            if (!item->spacerItem() && !qobject_cast<const QPushButton*>(w) &&
                !qobject_cast<const QLabel*>(w))
                return false;
        }
        return true;
    }
    return false;
}

// A dialog's buttons (the window's own rows of buttons, not those of a group,
// tab page or panel inside it: OK, Cancel, Done, Help) stay in sight without
// scrolling, and no control lies past the window's edge.
QStringList OutOfSight(QWidget* window) {
    QStringList out;
    const QScrollArea* fit = veld::ScreenFitArea(window);
    const QWidget* page = fit ? fit->widget() : nullptr;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->isWindow() || !w->isVisibleTo(window) || w->size().isEmpty())
            continue;
        const QString who =
            QString::fromLatin1(w->metaObject()->className()) + u' ' + w->objectName();
        const auto* button = qobject_cast<const QPushButton*>(w);
        const bool own = button && (w->parentWidget() == window || w->parentWidget() == page) &&
                         InButtonRow(w, window);
        if (own && fit && fit->isAncestorOf(w)) {
            out << QStringLiteral("button \"%1\" scrolls with the window's contents")
                       .arg(button->text());
            continue;
        }
        if (Scrolls(w, window) || PartOfAControl(w, window))
            continue;
        const QRect at(w->mapTo(window, QPoint()), w->size());
        if (!window->rect().contains(at))
            out << QStringLiteral("%1 \"%2\" at %3,%4 %5x%6 lies past the window's edge (%7x%8)")
                       .arg(who, button ? button->text() : QString())
                       .arg(at.x())
                       .arg(at.y())
                       .arg(at.width())
                       .arg(at.height())
                       .arg(window->width())
                       .arg(window->height());
    }
    return out;
}

// A box too narrow for its text shows the text's start (its caret at the
// start, the view with it), not its end, while the user is not typing in it.
QStringList EndsShown(QWidget* window) {
    QStringList out;
    for (const QLineEdit* edit : window->findChildren<QLineEdit*>()) {
        if (!edit->isVisibleTo(window) || edit->hasFocus() || edit->cursorPosition() == 0)
            continue;
        const QString text = edit->displayText();
        if (edit->fontMetrics().horizontalAdvance(text) + 8 > edit->width())
            out << QStringLiteral("%1 shows the end of \"%2\"").arg(edit->objectName(), text);
    }
    return out;
}

// A list's entries are as wide as their texts; a table's columns are as wide as
// their cells (a cell cut carries its whole text as a tool tip) and its rows one
// line high; a text box wraps its lines instead of hiding their ends.
QStringList CutEntries(QWidget* window) {
    constexpr int kRowsMeasured = 300;
    QStringList out;
    for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>()) {
        if (!view->isVisibleTo(window) || !view->model())
            continue;
        const QString who =
            QString::fromLatin1(view->metaObject()->className()) + u' ' + view->objectName() + u' ';
        const QAbstractItemModel& model = *view->model();
        const QFontMetrics metrics = view->fontMetrics();
        if (qobject_cast<QListView*>(view)) {
            const int room = view->viewport()->width();
            for (int r = 0; r < std::min(model.rowCount(view->rootIndex()), kRowsMeasured); ++r) {
                const QModelIndex index = model.index(r, 0, view->rootIndex());
                // A long name may show shortened with "…", its whole text a tool tip.
                const bool elided = view->textElideMode() != Qt::ElideNone &&
                                    index.data(Qt::ToolTipRole) == index.data();
                if (view->sizeHintForIndex(index).width() > room && !elided)
                    out << who + QStringLiteral("entry \"%1\" needs %2, has %3")
                                     .arg(index.data().toString())
                                     .arg(view->sizeHintForIndex(index).width())
                                     .arg(room);
            }
        } else if (auto* table = qobject_cast<QTableView*>(view)) {
            for (int c = 0; c < model.columnCount(); ++c)
                for (int r = 0; r < std::min(model.rowCount(), kRowsMeasured); ++r) {
                    const QModelIndex index = model.index(r, c);
                    const QString text = index.data().toString();
                    if (metrics.horizontalAdvance(text) + 6 > table->columnWidth(c) &&
                        index.data(Qt::ToolTipRole).toString().isEmpty()) {
                        out << who + QStringLiteral("cell \"%1\" is cut, no tip").arg(text);
                        break;
                    }
                }
            if (model.rowCount() > 0 && table->rowHeight(0) > 2 * metrics.height())
                out << who + QStringLiteral("rows %1 high for a line of %2")
                                 .arg(table->rowHeight(0))
                                 .arg(metrics.height());
        }
    }
    for (QTextEdit* box : window->findChildren<QTextEdit*>())
        if (box->isVisibleTo(window) && !box->toPlainText().isEmpty() &&
            box->horizontalScrollBar()->maximum() > 0)
            out << QStringLiteral("%1 %2 hides its lines' ends")
                       .arg(QString::fromLatin1(box->metaObject()->className()), box->objectName());
    return out;
}

// Every text of the window on each page of each of its tab widgets, its title
// and its place; the pages it showed are shown again afterwards.
QStringList CutTexts(QWidget* window) {
    QStringList out = veldtest::ClippedTexts(window) + CutEntries(window) + TitleAndPlace(window) +
                      OutOfSight(window) + EndsShown(window) + FaintTexts(window);
    const QList<QTabWidget*> tabWidgets = window->findChildren<QTabWidget*>();
    std::map<QTabWidget*, int> shown;
    for (QTabWidget* tabs : tabWidgets)
        shown[tabs] = tabs->currentIndex();
    for (QTabWidget* tabs : tabWidgets) {
        for (int page = 0; page < tabs->count(); ++page) {
            if (!tabs->isTabVisible(page))
                continue;
            Reveal(tabs->widget(page), window);
            QCoreApplication::processEvents();
            for (const QString& line :
                 veldtest::ClippedTexts(window) + CutEntries(window) + OutOfSight(window))
                if (!out.contains(line))
                    out << QStringLiteral("[%1] ").arg(tabs->tabText(page)) + line;
        }
    }
    for (const auto& [tabs, page] : shown)
        tabs->setCurrentIndex(page);
    return out;
}

// On a real display (QT_QPA_PLATFORM=xcb, under a window manager) a picture of
// the window goes to the folder VELD_WINDOW_SHOTS names, to be looked at as a
// user sees it.
void Shoot(QWidget* window, const QString& name) {
    const QString folder = qEnvironmentVariable("VELD_WINDOW_SHOTS");
    if (folder.isEmpty())
        return;
    QTest::qWait(200); // the window manager has framed it
    window->grab().save(folder + u'/' + name + QStringLiteral(".png"));
}

class EveryWindow : public ShippedDataFolder {
protected:
    void SetUp() override {
        if (TheDesktop().dark)
            QApplication::setPalette(DarkPalette());
        ShippedDataFolder::SetUp();
        for (const char* file : {"Emotes.ini", "CMItems.ini", "Address.BOK", "VerChg.txt"})
            QFile::copy(QStringLiteral(VELD_SOURCE_APPDATA) + QLatin1StringView(file),
                        g_sAppPath + QLatin1StringView(file));
        g_colPlayers.Clear();
        g_colMinions.Clear();
        g_sPlayerName = kPlayerName;
        g_bStartWithHiddenCharSheet = true;
        veld::InstallWindowHooks(); // as the program does at start
        PlaceWindowsAsTheProgramDoes();
        StoreCharacter(kHeroName, 20);
        StoreCharacter(kSecondName, 3);
        QStringList notes;
        for (int i = 1; i <= 6; ++i)
            notes << veld::dm::ItemNotesLine(
                QDateTime(QDate(2026, 12, 17), QTime(20, i)),
                QStringLiteral("Enchanted Longsword of the Northern Wastes %1").arg(i),
                {kHeroName, kSecondName});
        veld::dm::SaveDistributionNotes(g_oDB, notes.join(QStringLiteral("\r\n")));
        for (const char* name : {"Ring of Protection from Evil and Lesser Curses +2",
                                 "Potion of Extra-Healing", "Scroll of Protection from Undead"}) {
            clsItem unclaimed; // in the DM's pool: nobody's
            unclaimed.m_sIdentifiedName = QString::fromLatin1(name);
            unclaimed.m_nCharID = -1;
            unclaimed.Save(g_oDB);
        }
    }
    void TearDown() override {
        for (const QPointer<QObject>& window : AllForms())
            if (auto* widget = qobject_cast<QWidget*>(window.data());
                widget && widget->objectName() != QStringLiteral("frmMain"))
                veld::UnloadForm(widget);
        for (const QPointer<QObject>& window : AllForms())
            delete window.data();
        veld::g_nSessionPort = TeskNetwork::kDefaultPort;
        veld::Hooks() = {};
        g_colPlayers.Clear();
        g_colMinions.Clear();
        g_nMyPlayerNumber = 0;
        g_nDMPlayerNumber = -1;
        g_bIsHost = false;
        g_bWantDM = false;
        g_bStartWithHiddenCharSheet = false;
        ShippedDataFolder::TearDown();
    }

    static QList<QPointer<QObject>> AllForms() {
        QList<QPointer<QObject>> out;
        for (QObject* o : veld::WindowRegistry::Instance().Forms())
            out << QPointer<QObject>(o);
        return out;
    }

    // A character of the player's database with `items` items, each with a long name.
    static void StoreCharacter(const QString& name, int items) {
        clsCharacter c;
        c.sName = name;
        c.sRace = QStringLiteral("Half-Elf");
        c.sAlignment = QStringLiteral("Chaotic Good");
        c.nClassID1 = 4;
        c.bLoadedLastTime = true;
        c.Save(g_oDB);
        for (int i = 1; i <= items; ++i) {
            clsItem item;
            item.m_sIdentifiedName =
                QStringLiteral("Enchanted Longsword of the Northern Wastes %1").arg(i);
            item.m_sUnIdentifiedName = QStringLiteral("Unremarkable Longsword %1").arg(i);
            item.m_nCharID = c.nCharID;
            item.IsWeapon(i % 2 == 0);
            item.Save(g_oDB);
        }
    }

    template <typename Window> Window* Open(const QString& name) const {
        auto* window = qobject_cast<Window*>(veld::WindowRegistry::Instance().Find(name));
        EXPECT_NE(window, nullptr) << name.toStdString();
        return window;
    }

    // Checks `window` as it stands now, under its name and title.
    void Check(QWidget* window) {
        ASSERT_NE(window, nullptr);
        if (!window->isVisible())
            window->show();
        QTest::qWait(1); // its placement runs once it is shown
        // Under a window manager the frame comes a moment later, and the window
        // is placed again with it.
        if (QTest::qWaitFor([&] { return window->frameGeometry() != window->geometry(); }, 500))
            QTest::qWait(20);
        const QString who =
            window->objectName() + QStringLiteral(" \"") + window->windowTitle() + u'"';
        if (!opened.contains(who))
            opened << who;
        for (const QString& line : CutTexts(window))
            cut << who + QStringLiteral(": ") + line;
        Shoot(window, window->objectName());
    }

    veld::ScopedScriptedDialogs dialogs;
    QStringList opened; // every window checked, as "name "title""
    QStringList cut;    // every text found cut
    clsMapItem place;   // the overland place shown in the place window
};

TEST_F(EveryWindow, EveryWindowOpensOnTheScreenWithEveryTextWhole) {
    frmMain& main = veld::MainWindow();
    main.EndProgram = [](bool) {};
    main.show();
    Check(&main);

    // Hosting as the DM, as the user connects.
    main.Menu(QStringLiteral("mnuConnect"))->trigger();
    auto* connect = Open<frmTCPIP_3_23_0>(QStringLiteral("frmTCPIP_3_23_0"));
    ASSERT_NE(connect, nullptr);
    connect->HostClient[0]->click();
    connect->chkDM->setChecked(true);
    Check(connect);
    connect->cmdAddressBook->click();
    veld::g_nSessionPort = 0;
    connect->Connect->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return main.Menu(QStringLiteral("mnuDMControl"))->isEnabled(); }, 10000));

    // The characters' button macros, as the room shows them.
    for (const auto& [key, character] :
         GlobalFunctions::GetPlayer(g_nMyPlayerNumber)->m_colCharacters)
        for (const char* name : {"Endless Barrage of Arrows", "Endless", "Cure Light Wounds",
                                 "Sneak Attack", "Turn Undead", "Detect Magic"}) {
            auto macro = std::make_shared<clsMacro>();
            macro->m_sMacroName = QString::fromLatin1(name);
            macro->m_sMacroCode = QStringLiteral("Send(\"ready\")");
            character->m_oMacros.Add(macro);
        }

    // Every command of the main menu that opens a window.
    for (const QString& name : main.MenuNames()) {
        QAction* command = main.Menu(name);
        if (kNotWindows.contains(name) || command->menu() || command->isSeparator() ||
            !command->isVisible())
            continue;
        ASSERT_TRUE(command->isEnabled()) << name.toStdString();
        if (name == QStringLiteral("mnuLoadLog"))
            dialogs->QueueFile(g_sAppPath + QStringLiteral("VerChg.txt"));
        command->trigger();
        QTest::qWait(20);
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [] {
            auto& registry = veld::WindowRegistry::Instance();
            return registry.IsLoaded(veld::kFrmBattleMap) && registry.IsLoaded(veld::kFrmCombatMap);
        },
        10000));

    // A table of the references, as a click on it shows it.
    if (auto* references = Open<frmOnlineReference>(QStringLiteral("frmOnlineReference")))
        for (QTreeWidgetItemIterator it(references->treTables); *it; ++it)
            if ((*it)->text(0) == QStringLiteral("Weapons"))
                references->treTables_NodeClick(*it);

    // The windows that handlers open.
    auto* room = Open<frmChatRoom_3_0_0>(veld::kFrmChatRoom);
    ASSERT_NE(room, nullptr);
    veld::OpenSpellCasting(*room);
    for (const auto& [key, character] :
         GlobalFunctions::GetPlayer(g_nMyPlayerNumber)->m_colCharacters)
        if (character->sName == kHeroName)
            veld::ShowCharacterWindow(character->sGUID, true);
    if (auto* map =
            dynamic_cast<frmCombatMap*>(veld::WindowRegistry::Instance().Find(veld::kFrmCombatMap)))
        map->cmdFogOfWar_Click();
    place.m_sName = QStringLiteral("The Whispering Caverns of Eldermoor");
    place.m_sDescription = QStringLiteral("A long winding cave system under the hills.");
    MapItemWindow().DisplayMe(&place);
    auto* zoom = new frmTableZoom;
    const clsTable* weapons = g_oTables->GetTableByNode(QStringLiteral("Weapons"));
    zoom->LoadRecord(weapons ? weapons : g_oTables->LoadTableByNode(QStringLiteral("Weapons")), 2);
    EXPECT_TRUE(veld::WindowRegistry::Instance().IsLoaded(QStringLiteral("frmTableZoom")));
    veld::Hooks().showLogin();

    // Every window the registry can make that is not open yet.
    for (const QString& name : veld::WindowRegistry::Instance().CreatorNames())
        if (!veld::WindowRegistry::Instance().IsLoaded(name))
            veld::SetFormVisible(veld::WindowRegistry::Instance().CreateNew(name), true);
    QTest::qWait(20);

    for (const QPointer<QObject>& form : AllForms())
        if (auto* window = qobject_cast<QWidget*>(form.data()); window && window->isWindow())
            Check(window);
    // The DM's pool and notes are in (the check above saw them).
    if (auto* pool = Open<frmDMItems_3_22_0>(veld::kFrmDMItems)) {
        EXPECT_EQ(pool->lstItems->count(), 3);
        EXPECT_TRUE(pool->rtbItemNotes->toPlainText().contains(kSecondName));
    }
    // The class editor shows every proficiency group without scrolling.
    if (auto* classes = Open<frmClasses_3_20_1>(veld::kFrmClasses)) {
        QListWidget& groups = *classes->lstProficiencies;
        for (int row = 0; row < groups.count(); ++row)
            EXPECT_TRUE(groups.viewport()->rect().contains(groups.visualItemRect(groups.item(row))))
                << groups.item(row)->text().toStdString();
    }
    // The message window's portraits stand whole above their lists, at its
    // default size and at its smallest.
    if (auto* message = Open<frmMessage_3_2_0>(veld::kFrmMessage)) {
        for (const bool smallest : {false, true}) {
            if (smallest)
                message->resize(1, 1);
            QTest::qWait(1);
            for (const auto& [frame, portrait, list] :
                 {std::tuple{message->Frame1, message->imgFrom, message->cboMyCharList},
                  std::tuple{message->Frame2, message->imgTo, message->cboTheirCharList}}) {
                EXPECT_TRUE(frame->contentsRect().contains(portrait->geometry()))
                    << frame->title().toStdString() << (smallest ? " smallest" : "");
                EXPECT_FALSE(portrait->geometry().intersects(list->geometry()))
                    << frame->title().toStdString() << (smallest ? " smallest" : "");
            }
            EXPECT_FALSE(message->Frame1->geometry().intersects(message->Frame2->geometry()));
            for (const QString& line : CutTexts(message))
                cut << QStringLiteral("message window%1: ")
                               .arg(smallest ? " at its smallest" : "") +
                           line;
        }
    }
    // The emote editor opens at the top of its list.
    if (auto* emotes = Open<frmEditEmotes>(QStringLiteral("frmEditEmotes")))
        EXPECT_EQ(emotes->lstEmotes->verticalScrollBar()->value(), 0);
    // The room shows every macro button of the talking character (on a small
    // screen some scroll in their column, and the input line shows instead).
    if (auto* macros = room->findChild<QScrollArea*>(QStringLiteral("macroPanel"));
        macros && !TheDesktop().small) {
        const QRect shown = macros->viewport()->rect();
        for (QPushButton* button : macros->widget()->findChildren<QPushButton*>())
            if (!button->isHidden() &&
                !shown.contains(QRect(button->mapTo(macros->viewport(), QPoint()), button->size())))
                cut << QStringLiteral("macro button \"%1\" is out of sight").arg(button->text());
    }
    // At its smallest the combat map still shows every control, the overview beside the map.
    if (auto* map =
            qobject_cast<QWidget*>(veld::WindowRegistry::Instance().Find(veld::kFrmCombatMap))) {
        map->resize(1, 1);
        QTest::qWait(1);
        EXPECT_GE(map->width(), veld::TwipsToPixels(7905));
        EXPECT_GE(map->height(), veld::TwipsToPixels(4650));
        for (const QString& line : CutTexts(map))
            cut << QStringLiteral("smallest combat map: ") + line;
        auto* overview = map->findChild<QWidget*>(QStringLiteral("picGlobalMap"));
        auto* picture = map->findChild<QWidget*>(QStringLiteral("picMap"));
        ASSERT_TRUE(overview && picture);
        EXPECT_FALSE(overview->geometry().intersects(picture->geometry()));
    }
    EXPECT_TRUE(cut.isEmpty()) << cut.size() << " cut:\n" << cut.join(u'\n').toStdString();
    std::cout << "Windows opened (" << opened.size() << "):\n  "
              << opened.join(QStringLiteral("\n  ")).toStdString() << '\n';
    main.Menu(QStringLiteral("mnuExit"))->trigger();
}

// A character renamed to a name of 150 letters, with the sheet, a chat room and
// the connection window open: no window grows, and the name shows shortened
// with its whole text as a tip.
TEST_F(EveryWindow, NoWindowGrowsWithAName) {
    frmMain& main = veld::MainWindow();
    main.EndProgram = [](bool) {};
    main.show();
    main.Menu(QStringLiteral("mnuConnect"))->trigger();
    auto* connect = Open<frmTCPIP_3_23_0>(QStringLiteral("frmTCPIP_3_23_0"));
    ASSERT_NE(connect, nullptr);
    connect->HostClient[0]->click();
    veld::g_nSessionPort = 0;
    connect->Connect->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return main.Menu(QStringLiteral("mnuCreateChat"))->isEnabled(); }, 10000));
    main.Menu(QStringLiteral("mnuCreateChat"))->trigger();
    auto* room = Open<frmChatRoom_3_0_0>(veld::kFrmChatRoom);
    ASSERT_NE(room, nullptr);
    QString heroGUID;
    for (const auto& [key, character] :
         GlobalFunctions::GetPlayer(g_nMyPlayerNumber)->m_colCharacters)
        if (character->sName == kHeroName)
            heroGUID = character->sGUID;
    ASSERT_FALSE(heroGUID.isEmpty());
    veld::ShowCharacterWindow(heroGUID, true);
    auto* sheet = Open<frmCharacter_3_37_0>(QStringLiteral("frmCharacter_3_37_0"));
    ASSERT_NE(sheet, nullptr);
    auto* status = Open<QWidget>(QStringLiteral("frmConnectStatus"));
    ASSERT_NE(status, nullptr);
    status->show();
    QTest::qWait(20);
    const std::vector<QWidget*> windows = {sheet, room, status};
    // Each window's width and the width it can shrink to, once laid out.
    auto widths = [](QWidget* window) {
        veldtest::ClippedTexts(window);
        return std::pair{window->width(), window->minimumSizeHint().width()};
    };
    std::vector<std::pair<int, int>> before;
    for (QWidget* window : windows)
        before.push_back(widths(window));

    const QString longName = LongName(QStringLiteral("Sir Aldemar"));
    dialogs->QueueInput(longName);
    sheet->cmdChangeName->click();
    QTest::qWait(20);
    ASSERT_EQ(room->cboCharacterList->findText(longName) >= 0, true)
        << "the room lists the new name";
    for (size_t i = 0; i < windows.size(); ++i) {
        const auto [width, smallest] = widths(windows[i]);
        EXPECT_LE(width, before[i].first) << windows[i]->objectName().toStdString();
        EXPECT_LE(smallest, before[i].second) << windows[i]->objectName().toStdString();
        for (const QString& line : veldtest::ClippedTexts(windows[i]))
            ADD_FAILURE() << windows[i]->objectName().toStdString() << ": " << line.toStdString();
    }
    main.Menu(QStringLiteral("mnuExit"))->trigger();
}

// Escape closes the windows that are dialogs in all but name, as it closes
// the dialogs: the help viewer at once, the emote editor after asking.
TEST_F(EveryWindow, EscapeClosesTheHelpAndTheEmoteEditor) {
    const std::pair<QString, std::function<QWidget*()>> openers[] = {
        {QStringLiteral("frmHelp"), [] { return static_cast<QWidget*>(&veld::ShowHelp()); }},
        {QStringLiteral("frmEditEmotes"),
         [] { return static_cast<QWidget*>(veld::OpenEmoteEditor()); }},
    };
    for (const auto& [name, open] : openers) {
        SCOPED_TRACE(name.toStdString());
        QPointer<QWidget> window = open();
        ASSERT_NE(window, nullptr);
        window->show();
        window->activateWindow();
        QTest::qWait(1);
        if (name == u"frmEditEmotes")
            dialogs->QueueMsgBox(veld::vbYes); // leave without saving
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused && focused->window() == window ? focused : window.data(),
                        Qt::Key_Escape);
        QTest::qWait(1);
        EXPECT_TRUE(window.isNull() || !window->isVisible());
    }
}

// Boxes as the program shows them: every kind, with the program's titles.
struct BoxCase {
    const char* kind;
    int buttons;
    const char* title;
    const char* prompt;
};

void PrintTo(const BoxCase& box, std::ostream* out) {
    *out << box.kind << " \"" << box.title << '"';
}

class EveryBox : public ::testing::TestWithParam<BoxCase> {
protected:
    void SetUp() override { veld::SetDialogService(std::make_unique<veld::QtDialogs>()); }
    void TearDown() override { veld::SetDialogService(nullptr); }
};

TEST_P(EveryBox, ShowsItsTitleAndTextWholeInTheMiddleOfTheScreen) {
    PlaceWindowsAsTheProgramDoes();
    const BoxCase& box = GetParam();
    const QString title = QString::fromLatin1(box.title);
    const QString prompt = QString::fromLatin1(box.prompt);
    QStringList cut;
    QString shownTitle;
    bool active = false;
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(50, [&] {
            QWidget* shown = QApplication::activeModalWidget();
            if (!shown) {
                cut << QStringLiteral("no box showed");
                return;
            }
            shownTitle = shown->windowTitle();
            active = QApplication::activeWindow() == shown;
            cut << CutTexts(shown);
            Shoot(shown, QStringLiteral("box_") + shown->windowTitle());
            qobject_cast<QDialog*>(shown)->reject();
        });
    });
    const QString kind = QString::fromLatin1(box.kind);
    if (kind == QStringLiteral("MsgBox"))
        veld::Dialogs().MsgBox(prompt, box.buttons, title);
    else if (kind == QStringLiteral("InputBox"))
        veld::Dialogs().InputBox(prompt, title, QStringLiteral("Sir Aldemar Thistlewood"));
    else if (kind == QStringLiteral("PasswordBox"))
        veld::Dialogs().PasswordBox(prompt, title);
    else if (kind == QStringLiteral("About"))
        veld::Dialogs().AboutBox(title, false, prompt);
    else if (kind == QStringLiteral("Font"))
        veld::Dialogs().FontDialog({QApplication::font()});
    EXPECT_EQ(cut, QStringList{});
    EXPECT_TRUE(active) << "the box has the focus";
    if (kind != QStringLiteral("About") && kind != QStringLiteral("Font"))
        EXPECT_EQ(shownTitle, title);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, EveryBox,
    ::testing::Values(BoxCase{"MsgBox", veld::vbOKOnly + veld::vbInformation, "DM Acknowledgement",
                              "The DM has acknowledged your request."},
                      BoxCase{"MsgBox", veld::vbYesNo + veld::vbQuestion,
                              "Preparing to Exit Veldmoran", "Are you sure you wish to exit?"},
                      BoxCase{"MsgBox", veld::vbYesNoCancel + veld::vbExclamation, "Save Changes",
                              "Do you wish to save the changes?"},
                      BoxCase{"MsgBox", veld::vbOKCancel + veld::vbCritical, "Error", "Ok"},
                      BoxCase{"MsgBox", veld::vbAbortRetryIgnore, "Character Error",
                              "Error:  Their are no players in taget DB."},
                      BoxCase{"MsgBox", veld::vbRetryCancel, "Phantom Player Check",
                              "Another copy of Veldmoran is running with this player. Retry?"},
                      BoxCase{"InputBox", 0, "Name Your New Character Before Entering The Session",
                              "Enter the name of the new character:"},
                      BoxCase{"PasswordBox", 0, "Password", "Enter the password for this player:"},
                      BoxCase{"About", 0, "Veldmoran v4.0.18", ""},
                      BoxCase{"Font", 0, "Font", ""}));

} // namespace
