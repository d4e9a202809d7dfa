// The address book: its list lines, Address.BOK's layout as entries are added
// and deleted, and choosing an entry for the connect dialog.
#include "network/addressbook.h"
#include "network/ui/frmaddressbook.h"
#include "network/ui/frmtcpip.h"
#include "platform/dialogs.h"
#include "platform/windowregistry.h"
#include "tests/core/playerdbfolder.h"
#include "tests/support/clippedtext.h"
#include "tests/support/qtprinters.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

namespace ab = veld::addressbook;

namespace {

// Checks the address book at three levels: the fixed-width text of a list line, the records in
// Address.BOK, and the window with its link to the connect dialog. The line test needs no window.
// The others run in a fixture that owns one frmAddressBook, fill it through its own text boxes and
// Add button, and then look at the list, the file or the dialog. Rows are chosen through the
// tree's current item before Delete or a double click is triggered, because both work on that
// choice.
TEST(AddressBookLine, HasFixedColumnsForNameFlagAndAddress) {
    const struct {
        QString name, address, flag, line;
    } cases[] = {
        {" Ann ", " 10.0.0.1 ", "Y", "Ann                 Y   10.0.0.1       "},
        {"TwentyCharactersLong", "192.168.100.200", "N", "TwentyCharactersLongN   192.168.100.200"},
        {"", "...", "N", "                    N   ...            "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ab::AssembleString(c.name, c.address, c.flag), c.line);
        // Name padded to 20, flag 1, three spaces and address padded to 15 make 39 characters, so
        // each field can be cut out by position. A name of exactly 20 characters touches the flag
        // with no space between.
        EXPECT_EQ(c.line.size(), 39);
        const ab::Entry back = ab::FromListLine(c.line);
        // The way back drops the padding, so the round trip gives the trimmed input and not the
        // text as typed.
        EXPECT_EQ(back.name, c.name.trimmed());
        EXPECT_EQ(back.address, c.address.trimmed());
        EXPECT_EQ(back.hostFlag, c.flag);
    }
}

// Gives each test an empty folder for Address.BOK and one open address book. The helpers work
// through the real controls, so the form's own handlers are what gets tested.
class AddressBook : public PlayerDbFolder {
protected:
    void Add(const QString& name, const QStringList& ip, bool host) {
        book.txtAddName->setText(name);
        // value(i) gives an empty string past the end of the list, so a short address leaves the
        // remaining boxes blank.
        for (int i = 0; i < 4; ++i)
            book.txtIP[i]->setText(ip.value(i));
        book.chkHost->setChecked(host);
        book.cmdAddNew->click();
    }
    QStringList ListLines() const { return book.ListLines(); }
    // Makes a row current and selected (-1: none), as a click does.
    void Select(int row) {
        // A null current item stands for no selection; the tests use it to take away the row that
        // adding may have left current.
        book.lstName->setCurrentItem(row < 0 ? nullptr : book.lstName->topLevelItem(row));
    }

    // Takes the place of real message boxes and records each one in asked(), so no box can block
    // the run.
    veld::ScopedScriptedDialogs dialogs;
    frmAddressBook book;
};

TEST_F(AddressBook, AddingAppendsRecordsAndDeletingRewritesTheRest) {
    EXPECT_EQ(book.lstName->topLevelItemCount(), 0) << "no file yet";
    Add("Ann", {"10", "0", "0", "1"}, true);
    // Two odd inputs in one entry: the quotes inside the name are dropped, since a quote delimits
    // the fields in the file, and four empty boxes still give the three dots "...".
    Add("Bea \"B\"", {"", "", "", ""}, false);
    Add("Cid", {"192", "168", "1", "20"}, false);
    EXPECT_EQ(read(QStringLiteral("Address.BOK")),
              QStringLiteral("\"Ann\",\"10.0.0.1\",\"Y\"\r\n\"Bea B\",\"...\",\"N\"\r\n"
                             "\"Cid\",\"192.168.1.20\",\"N\"\r\n"));
    // "Bea B" has 5 characters, so 15 spaces fill the name column to 20 before the flag.
    EXPECT_EQ(ListLines().value(1),
              QStringLiteral("Bea B") + QString(15, u' ') + QStringLiteral("N   ...            "));

    Select(0);
    book.cmdDelete->click();
    // Deleting the first row must leave the other records in their old order and byte for byte as
    // they were.
    EXPECT_EQ(read(QStringLiteral("Address.BOK")),
              QStringLiteral("\"Bea B\",\"...\",\"N\"\r\n\"Cid\",\"192.168.1.20\",\"N\"\r\n"));
    EXPECT_EQ(ListLines().size(), 2);

    // A second window built on the same file shows that what was written can also be parsed,
    // including the entry whose address is only dots.
    frmAddressBook reopened; // reads the file back
    EXPECT_EQ(reopened.lstName->topLevelItemCount(), 2);
    EXPECT_EQ(reopened.ListLines().value(1), ListLines().value(1));
    EXPECT_TRUE(dialogs->asked().empty());
}

TEST_F(AddressBook, WithoutASelectionDeleteDoesNothingAndOkAsks) {
    Add("Ann", {"10", "0", "0", "1"}, true);
    // Adding may leave a row selected, so the selection is cleared first; otherwise Delete would
    // remove Ann.
    Select(-1);
    book.cmdDelete->click();
    EXPECT_EQ(book.lstName->topLevelItemCount(), 1);
    book.cmdOk->click();
    ASSERT_EQ(dialogs->asked().size(), 1u);
    EXPECT_EQ(dialogs->asked()[0].title, QStringLiteral("Selection Error"));
}

// The dialog exists before the entry is chosen, since the double click fills the connect dialog
// that is already open.
TEST_F(AddressBook, ChoosingAnEntryFillsTheConnectDialog) {
    frmTCPIP_3_23_0 dialog;
    Add("Home", {"10", "0", "0", "9"}, false);
    Add("Club", {"10", "0", "0", "7"}, true);
    for (const auto& [row, name, host] :
         {std::tuple{0, "Home", false}, std::tuple{1, "Club", true}}) {
        // Sets the opposite choice first: for "Home" (not a host) the Host button, for "Club" the
        // Client button. Without this a double click that left the buttons alone could pass.
        dialog.HostClient[host ? 1 : 0]->setChecked(true);
        Select(row);
        book.lstName_DblClick();
        EXPECT_EQ(dialog.txtAddressName->text(), QString::fromLatin1(name));
        EXPECT_EQ(dialog.txtHost->text(), row == 0 ? "10.0.0.9" : "10.0.0.7");
        EXPECT_EQ(dialog.HostClient[0]->isChecked(), host);
        EXPECT_EQ(dialog.HostClient[1]->isChecked(), !host);
    }
}

TEST_F(AddressBook, TheConnectDialogsButtonShowsTheOneAddressBook) {
    frmTCPIP_3_23_0 dialog;
    // Three clicks while the fixture's own book already exists: each must reuse that one and not
    // build another.
    for (int i = 0; i < 3; ++i)
        dialog.cmdAddressBook->click();
    int books = 0;
    // The comparison adds 1 for each registered window with that object name, so a duplicate would
    // give 2 or more.
    for (QObject* window : veld::WindowRegistry::Instance().Forms())
        books += window->objectName() == QStringLiteral("frmAddressBook");
    EXPECT_EQ(books, 1);
    EXPECT_TRUE(book.isVisible());
}

TEST_F(AddressBook, ShowsItsEntriesInColumnsUnderTheirHeadingsWithEveryTextWhole) {
    // The widest values the columns are meant for: a name of 20 characters and an address of 15.
    Add("Wednesday night game", {"192", "168", "100", "200"}, true);
    Add("Ann", {"10", "0", "0", "1"}, false);
    ASSERT_EQ(book.lstName->columnCount(), 3);
    EXPECT_EQ(book.lstName->headerItem()->text(0), QStringLiteral("Address Name"));
    EXPECT_EQ(book.lstName->headerItem()->text(1), QStringLiteral("Host"));
    EXPECT_EQ(book.lstName->headerItem()->text(2), QStringLiteral("IP Address"));
    const QTreeWidgetItem* first = book.lstName->topLevelItem(0);
    EXPECT_EQ(first->text(0), QStringLiteral("Wednesday night game"));
    EXPECT_EQ(first->text(1), QStringLiteral("Y"));
    EXPECT_EQ(first->text(2), QStringLiteral("192.168.100.200"));
    EXPECT_EQ(veldtest::ClippedTexts(&book), QStringList{});
    // Every cell shows its text whole in its column.
    for (int column = 0; column < 3; ++column)
        EXPECT_GE(book.lstName->columnWidth(column),
                  book.lstName->fontMetrics().horizontalAdvance(first->text(column)))
            << column;
}

TEST_F(AddressBook, EscapeCloses) {
    book.show();
    book.activateWindow();
    // The key press needs the window to be active, and activation comes from the window system
    // some time after the request.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&book));
    QTest::keyClick(&book, Qt::Key_Escape);
    EXPECT_FALSE(book.isVisible());
    EXPECT_FALSE(book.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
}

} // namespace
