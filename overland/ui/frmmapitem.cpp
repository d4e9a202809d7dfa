/*
 * Shows one place of the current map for reading or editing and writes the fields back into it.
 * DisplayMe and closing the window both call Save, so changes are kept without a save button.
 * m_oMapItem is a plain pointer to a place the map owns; the maps window must call Forget before
 * that place goes away. Edits reach the database here only for a place that already has a row, and
 * an open maps window is redrawn after the write.
 */
#include "overland/ui/frmmapitem.h"

#include "core/dialogutils.h"
#include "core/globals.h"
#include "core/windowinterfaces.h"
#include "overland/clsmapitem.h"
#include "overland/ui/frmmaps.h"
#include "platform/database.h"
#include "platform/trap.h"
#include "platform/windowregistry.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {
const QString kFrmMapItem = QStringLiteral("frmMapItem");
const QString kPictureFilter = QStringLiteral("BitMaps (*.BMP)|*.BMP|All Files (*.*)|*.*");

// Null when no maps window is found, so callers test the answer.
frmMaps* MapsWindow() {
    return qobject_cast<frmMaps*>(veld::WindowRegistry::Instance().Find(veld::kFrmMaps));
}
} // namespace

frmMapItem::frmMapItem(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint), txtName(new QLineEdit),
      SSTab1(new QTabWidget), rtbDesc(new QTextEdit), rtbHistory(new QTextEdit),
      picItem(new QLabel), txtPicture(new QLineEdit),
      cmdFindPic(new QPushButton(QStringLiteral("..."))),
      cmdDone(new QPushButton(QStringLiteral("Done"))) {
    setObjectName(kFrmMapItem);
    setWindowTitle(QStringLiteral("Map Item"));
    setAttribute(Qt::WA_DeleteOnClose);
    txtName->setObjectName(QStringLiteral("txtName"));
    rtbDesc->setObjectName(QStringLiteral("rtbDesc"));
    rtbHistory->setObjectName(QStringLiteral("rtbHistory"));
    picItem->setObjectName(QStringLiteral("picItem"));
    txtPicture->setObjectName(QStringLiteral("txtPicture"));
    cmdFindPic->setObjectName(QStringLiteral("cmdFindPic"));
    cmdDone->setObjectName(QStringLiteral("cmdDone"));
    rtbDesc->setAcceptRichText(false);
    rtbHistory->setAcceptRichText(false);
    txtPicture->setReadOnly(true);
    picItem->setFixedSize(73, 73);
    picItem->setScaledContents(true);

    auto* graphic = new QWidget;
    auto* g = new QGridLayout(graphic);
    g->addWidget(picItem, 0, 0, 2, 1);
    g->addWidget(txtPicture, 0, 1);
    g->addWidget(cmdFindPic, 0, 2);
    g->setRowStretch(1, 1);
    g->setColumnStretch(1, 1);
    SSTab1->addTab(rtbDesc, QStringLiteral("Description"));
    SSTab1->addTab(rtbHistory, QStringLiteral("History"));
    SSTab1->addTab(graphic, QStringLiteral("Graphic"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(txtName);
    layout->addWidget(SSTab1, 1);
    layout->addWidget(cmdDone, 0, Qt::AlignRight);
    resize(5265 / 15, 4185 / 15);

    connect(txtName, &QLineEdit::textChanged, this, &frmMapItem::txtName_Change);
    connect(cmdFindPic, &QPushButton::clicked, this, &frmMapItem::cmdFindPic_Click);
    connect(cmdDone, &QPushButton::clicked, this, &QWidget::close);
    // The fields start locked; DisplayMe unlocks them when the maps window is editing.
    SetEditable(false);
    veld::WindowRegistry::Instance().Add(this);
}

void frmMapItem::SetEditable(bool editable) {
    txtName->setReadOnly(!editable);
    // Save reads this enabled state as the sign that editing is allowed, so it must change
    // together with the read-only flags.
    txtName->setEnabled(editable);
    rtbDesc->setReadOnly(!editable);
    rtbHistory->setReadOnly(!editable);
}

void frmMapItem::DisplayMe(clsMapItem* oMapItem) {
    veld::Trap(QStringLiteral("frmMapItem.DisplayMe"), [&] {
        Save();
        // The pointer moves before the texts are set: setText runs txtName_Change, which would
        // otherwise write the new name on the old place's label.
        m_oMapItem = oMapItem;
        if (!m_oMapItem)
            return;
        txtName->setText(m_oMapItem->m_sName);
        rtbDesc->setPlainText(m_oMapItem->m_sDescription);
        rtbHistory->setPlainText(m_oMapItem->m_sHistory);
        txtPicture->setText(m_oMapItem->m_sPicture);
        ShowPicture(m_oMapItem->m_sPicture);
        const frmMaps* maps = MapsWindow();
        SetEditable(maps && maps->IsEditing());
    });
}

void frmMapItem::Save() {
    veld::Trap(QStringLiteral("frmMapItem.Save"), [&] {
        if (!m_oMapItem || !txtName->isEnabled())
            return;
        m_oMapItem->m_sName = txtName->text();
        m_oMapItem->m_sDescription = rtbDesc->toPlainText();
        m_oMapItem->m_sHistory = rtbHistory->toPlainText();
        m_oMapItem->m_sPicture = txtPicture->text();
        if (m_oMapItem->IsStored())
            m_oMapItem->Save(g_oDB);
        // The redraw picks up a changed picture or name; during an edit the maps window also takes
        // its own fields into the map first.
        if (frmMaps* maps = MapsWindow())
            maps->ReloadGUI();
    });
}

void frmMapItem::Forget(const clsMapItem* oMapItem) {
    // After this, Save and txtName_Change do nothing, though the texts stay on screen.
    if (!oMapItem || oMapItem == m_oMapItem)
        m_oMapItem = nullptr;
}

void frmMapItem::txtName_Change() {
    if (!m_oMapItem)
        return;
    if (frmMaps* maps = MapsWindow()) {
        QLabel* label = maps->Label(*m_oMapItem);
        // Only the label follows the typing; the place's own name changes in Save.
        label->setText(u' ' + txtName->text() + u' ');
        label->adjustSize();
    }
}

void frmMapItem::cmdFindPic_Click() {
    veld::Trap(QStringLiteral("frmMapItem.cmdFindPic_Click"), [&] {
        const QString answer =
            GlobalFunctions::GetFile(g_sMapsPath + txtPicture->text(), false, kPictureFilter, true);
        if (answer.trimmed().isEmpty())
            return;
        // The name waits in txtPicture until Save copies it into the place.
        txtPicture->setText(answer);
        ShowPicture(answer);
    });
}

void frmMapItem::ShowPicture(const QString& name) {
    picItem->setPixmap(QPixmap::fromImage(GlobalFunctions::LoadAPicture(g_sMapsPath, name, true)));
}

void frmMapItem::closeEvent(QCloseEvent* event) {
    // Save must come before the window goes: WA_DeleteOnClose destroys it and its fields once the
    // close is accepted.
    Save();
    event->accept();
}

frmMapItem& MapItemWindow() {
    // An open window is reused together with the place it shows; a new one has no place until
    // DisplayMe gives it one.
    auto* open = qobject_cast<frmMapItem*>(veld::WindowRegistry::Instance().Find(kFrmMapItem));
    if (!open)
        open = new frmMapItem;
    open->show();
    return *open;
}
