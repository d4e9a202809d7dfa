#include "refdata/ui/frmhelp.h"

#include "core/globals.h"
#include "platform/colors.h"
#include "platform/errors.h"
#include "platform/textfile.h"
#include "platform/trap.h"
#include "platform/widgets/teskrichtextbox.h"
#include "platform/windowregistry.h"
#include "refdata/ui/referencetreeview.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const QString kFrmHelp = QStringLiteral("frmHelp");

int Px(int twips) {
    return veld::TwipsToPixels(twips);
}
} // namespace

frmHelp::frmHelp(QWidget* parent)
    : QWidget(parent, Qt::Window), Frame2(new QGroupBox(QStringLiteral("Tables"))),
      treTables(new QTreeWidget), rtbFile(new TeskRichTextBox),
      Label1(new QLabel(QStringLiteral("Loading...."))),
      cmdDone(new QPushButton(QStringLiteral("Done"))) {
    setObjectName(kFrmHelp);
    setWindowTitle(QStringLiteral("Veldmoran Online Help"));
    setAttribute(Qt::WA_DeleteOnClose);
    treTables->setObjectName(QStringLiteral("treTables"));
    rtbFile->setObjectName(QStringLiteral("rtbFile"));
    Label1->setObjectName(QStringLiteral("Label1"));
    cmdDone->setObjectName(QStringLiteral("cmdDone"));

    treTables->setHeaderHidden(true);
    treTables->setMinimumWidth(Px(2535));
    auto* frameLayout = new QVBoxLayout(Frame2);
    frameLayout->addWidget(treTables);
    rtbFile->setReadOnly(true);

    QFont big(QStringLiteral("MS Sans Serif"));
    big.setPointSize(12);
    big.setBold(true);
    Label1->setFont(big);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // The status caption lies under the text: it shows while the text is hidden.
    auto* right = new QGridLayout;
    right->addWidget(Label1, 0, 0);
    right->addWidget(rtbFile, 0, 0);
    right->setRowStretch(0, 1);
    right->addWidget(cmdDone, 1, 0, Qt::AlignRight);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(Frame2);
    layout->addLayout(right, 1);
    resize(Px(9570), Px(6705));
    move(Px(60), Px(345));

    connect(treTables, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* node) { treTables_NodeClick(node); });
    connect(cmdDone, &QPushButton::clicked, this, &frmHelp::cmdDone_Click);
    veld::WindowRegistry::Instance().Add(this);
    Form_Load();
}

void frmHelp::Form_Load() {
    sHelpIndex = {{QString(), QString()}};
    veld::FillReferenceTree(treTables, g_sHelpPath + QStringLiteral("Index.DAT"), g_sHelpPath,
                            QStringLiteral("frmHelp.Form_Load"),
                            [this](const veld::ReferenceTreeNode& node, QTreeWidgetItem*) {
                                sHelpIndex.back() = {node.text,
                                                     node.fileExists ? node.file : QString()};
                                sHelpIndex.append({QString(), QString()});
                            });
}

void frmHelp::treTables_NodeClick(QTreeWidgetItem* node) {
    veld::Trap(QStringLiteral("frmHelp.treTables_NodeClick"), [&] {
        if (!node)
            return;
        rtbFile->hide();
        Label1->setText(QStringLiteral("Loading..."));
        // Topics that share a name show the one listed last.
        for (qsizetype i = 0; i + 1 < sHelpIndex.size(); ++i) {
            const auto& [name, file] = sHelpIndex[i];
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
