// The help viewer over the shipped help, and over help folders made for a case.
#include "platform/teskerrorhandler.h"
#include "platform/textfile.h"
#include "platform/widgets/teskrichtextbox.h"
#include "platform/widgets/unloadform.h"
#include "refdata/ui/frmhelp.h"
#include "refdata/ui/referencetreeview.h"
#include "refdata/ui/referencewindows.h"
#include "shippedfolder.h"
#include "tests/support/clippedtext.h"

#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// Each case opens the viewer itself, after any help folder of its own is in place, because the
// path has to be set before ShowHelp is called. The base class is torn down last, once the window
// is gone.
class HelpViewer : public ShippedDataFolder {
protected:
    void TearDown() override {
        if (help)
            veld::UnloadForm(help);
        ShippedDataFolder::TearDown();
    }
    // The counter goes down only on a matching text, since the text is compared first. So nth 1
    // gives the second node of that name in tree order, and too high a number gives null.
    QTreeWidgetItem* Node(const QString& text, int nth = 0) const {
        for (QTreeWidgetItemIterator it(help->treTables); *it; ++it)
            if ((*it)->text(0) == text && nth-- == 0)
                return *it;
        return nullptr;
    }
    // A help folder of its own for the case.
    void UseHelpFolder(const QString& index, const QMap<QString, QString>& files) {
        // Moves the global help path to a folder under the application path. A failed write ends
        // only this helper, not the test that called it.
        g_sHelpPath = g_sAppPath + QStringLiteral("Help/");
        QDir().mkpath(g_sHelpPath);
        ASSERT_TRUE(veld::WriteTextFile(g_sHelpPath + QStringLiteral("Index.DAT"), index));
        for (auto it = files.begin(); it != files.end(); ++it)
            ASSERT_TRUE(veld::WriteTextFile(g_sHelpPath + it.key(), it.value()));
    }
    // The text goes into the RTF as it is, so it must hold no braces or backslashes. The closing
    // paragraph mark is why the cases trim what they read back.
    static QString Page(const QString& text) {
        return QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 ") + text +
               QStringLiteral("\\par}");
    }

    // Becomes null by itself when the window is deleted, so TearDown does not unload it twice.
    QPointer<frmHelp> help;
};

TEST_F(HelpViewer, EveryTopicOfTheShippedIndexOpensItsPage) {
    help = &veld::ShowHelp();
    EXPECT_EQ(help->windowTitle(), u"Veldmoran Online Help");
    int topics = 0;
    QStringList seen;
    for (QTreeWidgetItemIterator it(help->treTables); *it; ++it) {
        QTreeWidgetItem* node = *it;
        // Picture 2 marks a folder, which has no page of its own. Topics must show picture 1;
        // picture 3 is the one for a topic whose file is missing.
        if (veld::NodePicture(node) == 2)
            continue;
        ++topics;
        EXPECT_EQ(veld::NodePicture(node), 1) << node->text(0).toStdString();
        // Emptied first, so a click that loads nothing fails the length check instead of passing
        // on the page before.
        help->rtbFile->SetText(QString());
        help->treTables_NodeClick(node);
        EXPECT_TRUE(help->rtbFile->isVisible());
        const QString text = help->rtbFile->toPlainText();
        EXPECT_GT(text.size(), 200) << node->text(0).toStdString();
        EXPECT_FALSE(seen.contains(text)) << node->text(0).toStdString() << " repeats a page";
        seen << text;
        EXPECT_EQ(veldtest::ClippedTexts(help), QStringList());
    }
    EXPECT_GE(topics, 20);
    EXPECT_EQ(TeskErrorHandler::HandledCount(), 0);
}

// The index gives two topics one name and lists a file that is never written. The second page is
// stored as B.RTF but listed as b.rtf, so it is found only if case is ignored.
TEST_F(HelpViewer, SharedNamesShowTheLastListedAndFoldersAndMissingFilesChangeNothing) {
    UseHelpFolder(QStringLiteral("\"Help\"\r\n1,0,\"Guide\"\r\n2,-1,\"Same\",\"a.rtf\"\r\n"
                                 "3,-1,\"Same\",\"b.rtf\"\r\n4,-1,\"Lost\",\"lost.rtf\"\r\n"),
                  {{QStringLiteral("a.rtf"), Page(QStringLiteral("first"))},
                   {QStringLiteral("B.RTF"), Page(QStringLiteral("second"))}});
    help = &veld::ShowHelp();
    // Four entries make five slots. The third entry is at position 2, the fourth at position 3
    // with its file name emptied, and the last slot stays blank.
    ASSERT_EQ(help->sHelpIndex.size(), 5);
    EXPECT_EQ(help->sHelpIndex[2], (QPair<QString, QString>{"Same", "b.rtf"}));
    EXPECT_EQ(help->sHelpIndex[3], (QPair<QString, QString>{"Lost", ""}));
    EXPECT_EQ(help->sHelpIndex[4], (QPair<QString, QString>{}));
    EXPECT_EQ(veld::NodePicture(Node(QStringLiteral("Lost"))), 3);

    // The first of the two nodes is clicked, yet the second page shows: the page is looked up by
    // the node's name, and the later entry wins.
    help->treTables_NodeClick(Node(QStringLiteral("Same"), 0));
    EXPECT_EQ(help->rtbFile->toPlainText().trimmed(), u"second");
    // A marker text: if it is still there after a click, the click loaded nothing.
    help->rtbFile->SetText(QStringLiteral("kept"));
    help->treTables_NodeClick(Node(QStringLiteral("Guide")));
    EXPECT_EQ(help->rtbFile->toPlainText(), u"kept");
    help->treTables_NodeClick(Node(QStringLiteral("Lost")));
    EXPECT_EQ(help->rtbFile->toPlainText(), u"kept");
    EXPECT_TRUE(help->rtbFile->isVisible());
    EXPECT_EQ(TeskErrorHandler::HandledCount(), 0);
}

// A click shows the topic; the arrow keys only move through the tree, as in
// the reference browser.
TEST_F(HelpViewer, AClickShowsTheTopicAndTheArrowKeysOnlyMove) {
    UseHelpFolder(QStringLiteral("\"Help\"\r\n1,0,\"Guide\"\r\n2,-1,\"A\",\"a.rtf\"\r\n"
                                 "3,-1,\"B\",\"b.rtf\"\r\n"),
                  {{QStringLiteral("a.rtf"), Page(QStringLiteral("page a"))},
                   {QStringLiteral("b.rtf"), Page(QStringLiteral("page b"))}});
    help = &veld::ShowHelp();
    // A node in a closed folder has no rectangle on screen, so the mouse clicks below would miss
    // it.
    help->treTables->expandAll();
    help->treTables->setFocus();
    // Clicks go to the viewport, because the item rectangles are given in its coordinates.
    const auto click = [&](const char* name) {
        QTest::mouseClick(
            help->treTables->viewport(), Qt::LeftButton, {},
            help->treTables->visualItemRect(Node(QString::fromLatin1(name))).center());
    };
    click("A");
    EXPECT_EQ(help->rtbFile->toPlainText().trimmed(), u"page a");
    QTest::keyClick(help->treTables, Qt::Key_Down);
    EXPECT_EQ(help->treTables->currentItem(), Node(QStringLiteral("B")));
    EXPECT_EQ(help->rtbFile->toPlainText().trimmed(), u"page a");
    click("B");
    EXPECT_EQ(help->rtbFile->toPlainText().trimmed(), u"page b");
    QTest::keyClick(help->treTables, Qt::Key_Up);
    EXPECT_EQ(help->rtbFile->toPlainText().trimmed(), u"page b");
}

// The third entry has x where its number belongs. Reading stops there with one handled error, so
// neither that entry nor the good one after it is added, and Guide stays the only top node.
TEST_F(HelpViewer, ABrokenIndexKeepsTheTopicsBeforeIt) {
    UseHelpFolder(QStringLiteral("\"Help\"\r\n1,0,\"Guide\"\r\n2,-1,\"A\",\"a.rtf\"\r\n"
                                 "x,0,\"B\"\r\n3,0,\"C\"\r\n"),
                  {{QStringLiteral("a.rtf"), Page(QStringLiteral("page a"))}});
    help = &veld::ShowHelp();
    EXPECT_EQ(TeskErrorHandler::HandledCount(), 1);
    EXPECT_EQ(help->treTables->topLevelItemCount(), 1);
    help->treTables_NodeClick(Node(QStringLiteral("A")));
    EXPECT_EQ(help->rtbFile->toPlainText().trimmed(), u"page a");
}

} // namespace
