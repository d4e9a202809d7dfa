/*
 * Measures the text of each visible widget with its own font and style and reports the texts that
 * got less room than they need. ClippedTexts first settles the layouts, since sizes read before
 * that would be stale, then hands each widget to the check for its kind. Each check works out a
 * needed and an available size, the latter mostly from the style so that frames, arrows and
 * indicators don't count as room. All the checks write to one Report, which keeps a line only
 * where the need is larger.
 */
#include "tests/support/clippedtext.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QToolButton>

namespace veldtest {
namespace {

// Text as painted: "&" marks a mnemonic and takes no room.
QString Shown(QString text) {
    // The doubled "&" is parked as \x01 first, or removing the single ones would take it as well:
    // "Save && &Close" becomes "Save & Close".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text;
}

// Mnemonic markers are not counted in the width, and line breaks in the text make the size taller.
QSize TextSize(const QFontMetrics& fm, const QString& text) {
    return fm.size(Qt::TextShowMnemonic, text);
}

// Shared by all the checks of one run, so its lines stand in the order in which the widgets were
// visited.
class Report {
public:
    // An exact fit passes, and one dimension too small is enough for a line: 40x17 in 40x16 is
    // reported. A caller that cares about one dimension only passes 0 for the other on both sides.
    void Check(const QWidget* w, const QString& text, QSize needs, QSize has) {
        if (needs.width() <= has.width() && needs.height() <= has.height())
            return;
        QString who = QString::fromLatin1(w->metaObject()->className());
        if (!w->objectName().isEmpty())
            who += u' ' + w->objectName();
        m_lines << QStringLiteral("%1 \"%2\": text needs %3x%4, has %5x%6")
                       .arg(who, text)
                       .arg(needs.width())
                       .arg(needs.height())
                       .arg(has.width())
                       .arg(has.height());
    }
    QStringList Lines() const { return m_lines; }

private:
    QStringList m_lines;
};

// A label that shows a pixmap, or no text at all, has nothing to measure.
void CheckLabel(const QLabel* label, Report& report) {
    if (label->text().isEmpty() || !label->pixmap().isNull())
        return;
    // The contents rectangle already lies inside the frame; the label's margin comes off on each
    // side as well, so 100 pixels with a margin of 2 leave 96.
    const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(),
                                                      -label->margin(), -label->margin());
    if (label->wordWrap()) {
        // A wrapping label is cut only when its lines need more height than it has.
        const int needs = label->heightForWidth(label->width());
        // The height for a width includes the label's margins, so it is compared with the full
        // height and not with the room computed above.
        report.Check(label, label->text(), {0, needs}, {0, label->height()});
        return;
    }
    // Plain font metrics would count the tags of rich text as letters, so there the label's own
    // hint is used, less the margin that the room leaves out too.
    const bool rich = Qt::mightBeRichText(label->text()) && label->textFormat() != Qt::PlainText;
    const QSize needs =
        rich ? label->minimumSizeHint() - QSize(2 * label->margin(), 2 * label->margin())
             : TextSize(label->fontMetrics(), label->text());
    report.Check(label, Shown(label->text()), needs, room.size());
}

// What counts as room depends on the kind of button: the style's contents rectangle for push
// buttons, check boxes and radio buttons, the whole widget for the others.
void CheckButton(const QAbstractButton* button, Report& report) {
    if (button->text().isEmpty())
        return;
    QSize needs = TextSize(button->fontMetrics(), Shown(button->text()));
    QRect room = button->rect();
    if (const auto* push = qobject_cast<const QPushButton*>(button)) {
        QStyleOptionButton opt;
        opt.initFrom(push);
        opt.text = push->text();
        opt.icon = push->icon();
        opt.iconSize = push->iconSize();
        // A style may draw an extra frame around the default button, which leaves less room for
        // its text.
        if (push->isDefault())
            opt.features |= QStyleOptionButton::DefaultButton;
        room = push->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, push);
        // The icon shares the contents rectangle with the text: a text of 50 with an icon of 16
        // needs 50 + 16 + 4 = 70.
        if (!push->icon().isNull())
            needs.rwidth() += push->iconSize().width() + 4;
    } else if (qobject_cast<const QCheckBox*>(button) ||
               qobject_cast<const QRadioButton*>(button)) {
        QStyleOptionButton opt;
        opt.initFrom(button);
        opt.text = button->text();
        // The style has a separate contents rectangle for each of the two kinds; it leaves out the
        // indicator beside the text.
        const bool check = qobject_cast<const QCheckBox*>(button) != nullptr;
        room = button->style()->subElementRect(
            check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &opt, button);
    } else {
        // Tool buttons and others: their own hint is what the text needs.
        needs = button->sizeHint();
    }
    report.Check(button, Shown(button->text()), needs, room.size());
}

// Tabs are measured one by one, so a single bar can give several lines.
void CheckTabs(const QTabBar* bar, Report& report) {
    const int pad = 2 * bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar) / 2;
    for (int i = 0; i < bar->count(); ++i) {
        if (!bar->isTabVisible(i))
            continue;
        QSize needs = TextSize(bar->fontMetrics(), Shown(bar->tabText(i)));
        needs.rwidth() += pad / 2;
        // An icon takes its width and a gap of 4 from the tab's text.
        if (!bar->tabIcon(i).isNull())
            needs.rwidth() += bar->iconSize().width() + 4;
        report.Check(bar, Shown(bar->tabText(i)), needs, bar->tabRect(i).size());
    }
}

// The displayed text is measured, so a password field counts its mask characters and not what was
// typed.
void CheckLineEdit(const QLineEdit* edit, Report& report) {
    const QString text = edit->displayText();
    if (text.isEmpty())
        return;
    // The text area: inside the frame and the line edit's own margins.
    const QMargins margins = edit->textMargins();
    const int frame = edit->hasFrame()
                          ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit)
                          : 0;
    // A further 4 pixels come off the width: an edit 100 wide with a frame of 2 and no margins has
    // 100 - 4 - 4 = 92 for its text.
    const QSize room(edit->width() - 2 * frame - margins.left() - margins.right() - 4,
                     edit->height() - 2 * frame - margins.top() - margins.bottom());
    const QSize needs(edit->fontMetrics().horizontalAdvance(text), edit->fontMetrics().height());
    report.Check(edit, text, needs, room);
}

void CheckCombo(const QComboBox* combo, Report& report) {
    QStyleOptionComboBox opt;
    opt.initFrom(combo);
    opt.editable = combo->isEditable();
    opt.frame = combo->hasFrame();
    // The edit field is the part left of the combo once the frame and the arrow button are taken
    // off; the options set above must match the widget for this to be right.
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &opt,
                                                       QStyle::SC_ComboBoxEditField, combo);
    const QFontMetrics& fm = combo->fontMetrics();
    // Every entry, since any of them can be the one shown.
    for (int i = 0; i < combo->count(); ++i) {
        const QString text = combo->itemText(i);
        if (text.isEmpty())
            continue;
        // A long name may show shortened with "…", its whole text a tool tip.
        if (combo->itemData(i, Qt::ToolTipRole).toString() == text)
            continue;
        const QSize needs(fm.horizontalAdvance(text) + (combo->isEditable() ? 4 : 0), fm.height());
        report.Check(combo, text, needs, field.size());
    }
}

// Only the width is compared; both heights are passed as 0.
void CheckGroupBox(const QGroupBox* box, Report& report) {
    if (box->title().isEmpty())
        return;
    QStyleOptionGroupBox opt;
    opt.initFrom(box);
    opt.text = box->title();
    opt.lineWidth = 1;
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    // The check box stands before the title and pushes it to the right, so the style has to know
    // about it.
    if (box->isCheckable())
        opt.subControls |= QStyle::SC_GroupBoxCheckBox;
    const QRect label =
        box->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, box);
    // The title must fit the box; the label's own rectangle is sized to the text, so compare
    // its right edge with the box's.
    const QSize needs(label.right() + 1, 0);
    report.Check(box, Shown(box->title()), needs, {box->width(), 0});
}

// A header without a model has no captions, and a hidden one shows none.
void CheckHeader(const QHeaderView* header, Report& report) {
    const QAbstractItemModel* model = header->model();
    if (!model || !header->isVisible())
        return;
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    QFont bold = header->font();
    for (int i = 0; i < header->count(); ++i) {
        if (header->isSectionHidden(i))
            continue;
        const QString text = model->headerData(i, header->orientation()).toString();
        if (text.isEmpty())
            continue;
        // The style's margin is needed on both sides of the caption: 60 of text with a margin of 4
        // needs a section of 68.
        const QSize needs(header->fontMetrics().horizontalAdvance(text) + 2 * margin, 0);
        if (header->orientation() == Qt::Horizontal &&
            !(header->stretchLastSection() && i == header->count() - 1 &&
              header->sectionSize(i) >= needs.width()))
            report.Check(header, text, needs, {header->sectionSize(i), 0});
    }
}

} // namespace

// The window stays shown afterwards.
QStringList ClippedTexts(QWidget* window) {
    if (!window->isVisible())
        window->show();
    // Pending events, such as layout requests, go out first; activating the layouts then sets the
    // final sizes, and the second round delivers what that posted.
    QApplication::sendPostedEvents();
    for (QLayout* layout : window->findChildren<QLayout*>())
        layout->activate();
    QApplication::sendPostedEvents();

    Report report;
    // findChildren goes through all levels but leaves out the window itself, which may be a widget
    // to check too.
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (const QWidget* w : widgets) {
        // Widgets on a hidden page are skipped, as their layout may never have been given its real
        // size.
        if (!w->isVisibleTo(window) && w != window)
            continue;
        if (const auto* label = qobject_cast<const QLabel*>(w))
            CheckLabel(label, report);
        else if (const auto* button = qobject_cast<const QAbstractButton*>(w))
            CheckButton(button, report);
        else if (const auto* bar = qobject_cast<const QTabBar*>(w))
            CheckTabs(bar, report);
        else if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
            // A combo's own edit is checked with the combo's entries.
            if (!qobject_cast<const QComboBox*>(edit->parentWidget()))
                CheckLineEdit(edit, report);
        } else if (const auto* combo = qobject_cast<const QComboBox*>(w))
            CheckCombo(combo, report);
        else if (const auto* box = qobject_cast<const QGroupBox*>(w))
            CheckGroupBox(box, report);
        else if (const auto* header = qobject_cast<const QHeaderView*>(w))
            CheckHeader(header, report);
    }
    return report.Lines();
}

} // namespace veldtest
