/*
 * Lets the user pick a topic in a tree and loads its file into a read-only text box. Form_Load()
 * fills the tree and, in the same pass, sHelpIndex. A click then looks the topic up in that list
 * by the text of the tree item, not by its position or key, so the names in the list and the tree
 * must stay the same.
 */
#include "refdata/ui/frmhelp.h"

#include "core/globals.h"
#include "platform/errors.h"
#include "platform/textfile.h"
#include "platform/trap.h"
#include "platform/widgets/dialogwindow.h"
#include "platform/widgets/teskrichtextbox.h"
#include "platform/windowregistry.h"
#include "refdata/ui/referencetreeview.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace {
const QString kFrmHelp = QStringLiteral("frmHelp");
} // namespace

frmHelp::frmHelp(QWidget* parent)
    : QWidget(parent, Qt::Window), Frame2(new QGroupBox(QStringLiteral("Tables"))),
      treTables(new QTreeWidget), rtbFile(new TeskRichTextBox),
      Label1(new QLabel(QStringLiteral("Loading...."))),
      cmdDone(new QPushButton(QStringLiteral("Done"))) {
    rtbFile->setObjectName(QStringLiteral("rtbFile"));
    cmdDone->setObjectName(QStringLiteral("cmdDone"));
    rtbFile->setReadOnly(true);
    QGridLayout* right =
        veld::LayOutReferenceWindow(this, kFrmHelp, QStringLiteral("Veldmoran Online Help"), Frame2,
                                    treTables, 2535, Label1, rtbFile);
    right->addWidget(cmdDone, 1, 0, Qt::AlignRight);

    connect(treTables, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* node) { treTables_NodeClick(node); });
    connect(cmdDone, &QPushButton::clicked, this, &frmHelp::cmdDone_Click);
    veld::CancelOnEscape(this, cmdDone);
    veld::WindowRegistry::Instance().Add(this);
    Form_Load();
}

void frmHelp::Form_Load() {
    sHelpIndex = {{QString(), QString()}};
    veld::FillReferenceTree(
        treTables, g_sHelpPath + QStringLiteral("Index.DAT"), g_sHelpPath,
        QStringLiteral("frmHelp.Form_Load"),
        [this](const veld::ReferenceTreeNode& node, QTreeWidgetItem*) {
            // The last pair is the empty one: each node overwrites it and a new empty pair is
            // appended, so three nodes leave four pairs. The loop in treTables_NodeClick() stops
            // before that last pair.
            sHelpIndex.back() = {node.text, node.fileExists ? node.file : QString()};
            sHelpIndex.append({QString(), QString()});
        });
}

void frmHelp::treTables_NodeClick(QTreeWidgetItem* node) {
    veld::Trap(QStringLiteral("frmHelp.treTables_NodeClick"), [&] {
        if (!node)
            return;
        // The box is shown again after the loop even when nothing matched, so a click that finds
        // no topic brings back the text loaded before.
        rtbFile->hide();
        Label1->setText(QStringLiteral("Loading..."));
        // Topics that share a name show the one listed last.
        for (qsizetype i = 0; i + 1 < sHelpIndex.size(); ++i) {
            const auto& [name, file] = sHelpIndex[i];
            // The file is looked for again here, so a topic whose file vanished after the tree was
            // filled is passed over without an error.
            if (file.isEmpty() || name != node->text(0) || !veld::PathExists(g_sHelpPath + file))
                continue;
            if (!rtbFile->LoadFile(veld::ResolvePath(g_sHelpPath + file)))
                throw veld::VeldError(veld::kErrFileNotFound, QStringLiteral("File not found"));
        }
        rtbFile->show();
    });
}

void frmHelp::cmdDone_Click() {
    veld::Trap(QStringLiteral("frmHelp.cmdDone_Click"), [&] { close(); });
}
