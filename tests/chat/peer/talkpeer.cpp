/*
 * Reads and drives the conversation boxes of chat rooms and message windows as a reader would, and
 * answers in lines of text fields. TalkCommand finds a room by name through RoomNamed, or a
 * message window by its position among the open ones, and InSight works out from the text layout
 * and the scroll bars whether the end of the conversation can be seen. Nothing is remembered
 * between calls, so each answer shows the state at that moment.
 */
#include "tests/chat/peer/talkpeer.h"

#include "chat/ui/frmchatroom.h"
#include "chat/ui/frmmessage.h"
#include "core/openwindows.h"
#include "platform/widgets/teskcombobox.h"
#include "platform/widgets/teskrichtextbox.h"
#include "tests/chat/peer/combatpeer.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace veldtest {
namespace {

QString Flag(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// Whether the last line of text stands whole inside the box's viewport, as
// the reader sees it now; then the scroll bar and that line's text.
QStringList InSight(const QTextEdit& box) {
    const QTextDocument& doc = *box.document();
    QTextBlock block = doc.lastBlock();
    // Blank paragraphs at the end do not count as the last line. When the whole text is blank the
    // block ends up invalid, and the answer is "0" with an empty text.
    while (block.isValid() && block.text().trimmed().isEmpty())
        block = block.previous();
    const QScrollBar& bar = *box.verticalScrollBar();
    bool inside = false;
    // Without a laid-out line there is no rectangle to test, and the text then counts as out of
    // sight.
    if (block.isValid() && block.layout() && block.layout()->lineCount() > 0) {
        const QRectF where = doc.documentLayout()->blockBoundingRect(block);
        QRectF line = block.layout()->lineAt(block.layout()->lineCount() - 1).rect();
        line.translate(where.topLeft() - QPointF(box.horizontalScrollBar()->value(), bar.value()));
        inside = QRectF(box.viewport()->rect()).contains(line);
    }
    return {Flag(inside), QString::number(bar.value()), QString::number(bar.maximum()),
            block.isValid() ? block.text() : QString()};
}

QString Entries(const TeskComboBox& list) {
    QStringList out;
    for (int i = 0; i < list.ListCount(); ++i)
        out << list.ItemKey(i) + u'=' + list.List(i);
    return out.join(u'|');
}

QList<QStringList> Error(const QString& text) {
    return {{QStringLiteral("talk-error"), text}};
}

} // namespace

QList<QStringList> TalkCommand(const QStringList& args) {
    const QString& verb = args.value(0);
    if (verb == u"view" || verb == u"up") {
        frmChatRoom_3_0_0* room = RoomNamed(args.value(1));
        if (!room)
            return Error(QStringLiteral("no room ") + args.value(1));
        if (verb == u"up") {
            room->rtbChat->verticalScrollBar()->setValue(0);
            return {{QStringLiteral("talk-done")}};
        }
        return {QStringList{QStringLiteral("view"), args.value(1)} + InSight(*room->rtbChat)};
    }
    if (verb == u"ims") {
        QList<QStringList> out;
        // mid(0, 3) keeps the flag and the two scroll numbers and drops the last line's text,
        // which this answer does not carry.
        for (auto* w : veld::OpenWindows<frmMessage_3_2_0>(veld::kFrmMessage))
            out << QStringList{QStringLiteral("imview")} + InSight(*w->rtbMsg).mid(0, 3) +
                       QStringList{w->cboMyCharList->GetCurrentSelectedItemsKey(),
                                   w->cboTheirCharList->GetCurrentSelectedItemsKey(),
                                   Entries(*w->cboTheirCharList)};
        out << QStringList{QStringLiteral("ims-end")};
        return out;
    }
    if (verb == u"imto" || verb == u"imsay" || verb == u"imshown") {
        // Windows are counted from 0, and a position past the last one gives a null pointer.
        frmMessage_3_2_0* w =
            veld::OpenWindows<frmMessage_3_2_0>(veld::kFrmMessage).value(args.value(1).toInt());
        // Answered before the null test, so a window that is not open gives an empty text and no
        // error; a caller can ask repeatedly until one appears.
        if (verb == u"imshown")
            return {{QStringLiteral("imshown"), w ? w->rtbMsg->toPlainText() : QString()}};
        if (!w)
            return Error(QStringLiteral("no message window ") + args.value(1));
        if (verb == u"imto") {
            w->cboTheirCharList->SetListIndex(w->cboTheirCharList->findText(args.value(2)));
        } else {
            // Replaces whatever draft the box held, so exactly the given text is there when Send
            // is pressed.
            w->txtSendString->setPlainText(args.value(2));
            w->cmdSend->click();
        }
        return {{QStringLiteral("talk-done")}};
    }
    return Error(QStringLiteral("unknown talk command ") + verb);
}

} // namespace veldtest
