// The add/edit controller on a bare editor window: buttons, list and events.
#include "platform/widgets/teskformmanager.h"

#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Builds a window with the five buttons and a list of two entries, and writes what the manager
// signals into one ordered log, which the tests compare. The manager is declared after the window
// and so is destroyed first, while the widgets still exist.
class FormManager : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        // This order fixes the indexes used by button() and the digits of enables(): 0 Add New, 1
        // Edit, 2 Save, 3 Cancel, 4 Delete.
        for (const char* name : {"cmdAddNew", "cmdEdit", "cmdSave", "cmdCancel", "cmdDelete"}) {
            auto* b = new QPushButton(QString::fromLatin1(name));
            b->setObjectName(QString::fromLatin1(name));
            layout->addWidget(b);
            buttons << b;
        }
        list = new QListWidget;
        list->setObjectName(QStringLiteral("lstItems"));
        list->addItems({QStringLiteral("one"), QStringLiteral("two")});
        layout->addWidget(list);
        // The handlers are connected before Init, since Init already raises SetState(false) and
        // the tests expect "state 0" as the first event.
        QObject::connect(&manager, &TeskFormManager::SetState,
                         [this](bool on) { events << QStringLiteral("state %1").arg(on); });
        QObject::connect(&manager, &TeskFormManager::UpdateItem, [this] {
            events << QStringLiteral("show ") + list->currentItem()->text();
        });
        // The handler answers through the reference: ok tells the manager whether the save was
        // accepted. Adding the entry to the list is the handler's job, not the manager's.
        QObject::connect(&manager, &TeskFormManager::SaveNewItemEx, [this](bool& ok) {
            events << QStringLiteral("save new");
            ok = acceptSave;
            if (ok)
                list->addItem(QStringLiteral("three"));
        });
        QObject::connect(&manager, &TeskFormManager::SaveExistingItemEx, [this](bool& ok) {
            events << QStringLiteral("save existing");
            ok = acceptSave;
        });
        QObject::connect(&manager, &TeskFormManager::DeleteItem, [this] {
            events << QStringLiteral("delete");
            // takeItem hands the entry over to the caller, so it has to be deleted here.
            delete list->takeItem(list->currentRow());
        });
        manager.Init(&window, 0, true);
    }
    QPushButton* button(int i) { return buttons[i]; }
    // Enabled states of Add New, Edit, Save, Cancel, Delete and the list.
    QString enables() {
        QString out;
        for (QPushButton* b : buttons)
            out += b->isEnabled() ? u'1' : u'0';
        return out + (list->isEnabled() ? u'1' : u'0');
    }

    QWidget window;
    QList<QPushButton*> buttons;
    QListWidget* list = nullptr;
    TeskFormManager manager;
    QStringList events;
    bool acceptSave = true;
};

TEST_F(FormManager, StartsLockedWithNothingSelected) {
    EXPECT_EQ(events, QStringList{QStringLiteral("state 0")});
    EXPECT_EQ(enables(), QStringLiteral("100001"));
}

// Reading the digits, "110011" means Add New, Edit, Delete and the list are usable. Clicking Edit
// turns this into "001100", where just Save and Cancel are. After the save the entry is shown a
// second time, so the editor displays what was stored.
TEST_F(FormManager, SelectingShowsTheEntryAndEditingLocksTheListUntilSaved) {
    list->setCurrentRow(1);
    EXPECT_EQ(enables(), QStringLiteral("110011"));
    button(1)->click();
    EXPECT_EQ(enables(), QStringLiteral("001100"));
    button(2)->click();
    EXPECT_EQ(events, (QStringList{"state 0", "show two", "state 1", "save existing", "state 0",
                                   "show two"}));
    EXPECT_FALSE(manager.IsEditing());
}

// The handler sets ok to false. "save new" being the last event shows that no "state 0" followed
// it, so the editor was not locked.
TEST_F(FormManager, ARefusedSaveKeepsTheEditorOpen) {
    acceptSave = false;
    button(0)->click();
    button(2)->click();
    EXPECT_TRUE(manager.IsEditing());
    EXPECT_EQ(events.last(), QStringLiteral("save new"));
    EXPECT_EQ(enables(), QStringLiteral("001100"));
}

TEST_F(FormManager, ASavedNewEntryBecomesTheSelectedOne) {
    button(0)->click();
    button(2)->click();
    // The list held rows 0 and 1, so the entry appended by the save handler is row 2.
    EXPECT_EQ(list->currentRow(), 2);
    EXPECT_EQ(events.last(), QStringLiteral("show three"));
}

TEST_F(FormManager, CancelReturnsToViewingAndShowsTheSelectedEntryAgain) {
    list->setCurrentRow(0);
    button(1)->click();
    button(3)->click();
    // The first two events, "state 0" from Init and "show one" from selecting the row, are
    // skipped.
    EXPECT_EQ(events.mid(2), (QStringList{"state 1", "state 0", "show one"}));
}

TEST_F(FormManager, ARowMadeCurrentWithoutSelectionIsShownOnceSelected) {
    // A list taking the focus makes its first row current without selecting it.
    list->selectionModel()->setCurrentIndex(list->model()->index(0, 0),
                                            QItemSelectionModel::NoUpdate);
    EXPECT_EQ(enables(), QStringLiteral("100001"));
    // Row 0 is already current, so this call changes the selection but not the current row. A
    // manager that followed the current row alone would miss it.
    list->setCurrentRow(0);
    EXPECT_EQ(events, (QStringList{"state 0", "show one"}));
    EXPECT_EQ(enables(), QStringLiteral("110011"));
}

TEST_F(FormManager, DeleteNeedsASelectedEntry) {
    // Delete is disabled while nothing is selected, and click() on a disabled button does nothing.
    button(4)->click();
    EXPECT_FALSE(events.contains(QStringLiteral("delete")));
    list->setCurrentRow(0);
    button(4)->click();
    EXPECT_EQ(list->count(), 1);
    EXPECT_TRUE(events.contains(QStringLiteral("delete")));
}

} // namespace
