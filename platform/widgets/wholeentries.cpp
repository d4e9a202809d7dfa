#include "platform/widgets/wholeentries.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QTableView>

namespace veld {

namespace {

// Calls `fit` now and whenever the entries of `model` change.
template <typename Fit> void FitOnChanges(QAbstractItemModel* model, QObject* owner, Fit fit) {
    QObject::connect(model, &QAbstractItemModel::rowsInserted, owner, fit);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, owner, fit);
    QObject::connect(model, &QAbstractItemModel::dataChanged, owner, fit);
    QObject::connect(model, &QAbstractItemModel::modelReset, owner, fit);
    fit();
}

// Each entry of the first column carries its whole text as its tool tip (set
// only where it differs, so that setting it changes nothing more).
void TipWholeTexts(QAbstractItemModel* model) {
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        const QVariant text = index.data(Qt::DisplayRole);
        if (index.data(Qt::ToolTipRole) != text)
            model->setData(index, text, Qt::ToolTipRole);
    }
}

// Draws a combo box's current entry shortened with "…" where the field is
// narrower than it; the box's tool tip holds the whole text then.
class ElidedComboLabel : public QObject {
public:
    explicit ElidedComboLabel(QComboBox* combo) : QObject(combo) {
        combo->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint)
            return false;
        auto* combo = static_cast<QComboBox*>(watched);
        if (combo->isEditable())
            return false;
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = false;
        option.frame = combo->hasFrame();
        option.currentText = combo->currentText();
        option.currentIcon = combo->itemIcon(combo->currentIndex());
        option.iconSize = combo->iconSize();
        if (combo->view() && combo->view()->isVisible())
            option.state |= QStyle::State_On;
        const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                           QStyle::SC_ComboBoxEditField, combo);
        const QString whole = option.currentText;
        option.currentText =
            combo->fontMetrics().elidedText(whole, Qt::ElideRight, field.width() - 4);
        if (combo->toolTip() != m_tipSet)
            m_designedTip = combo->toolTip(); // set by the window, not here
        const QString tip = option.currentText == whole ? QString() : whole;
        m_tipSet = tip.isEmpty() || m_designedTip.isEmpty() ? tip + m_designedTip
                                                            : tip + u'\n' + m_designedTip;
        combo->setToolTip(m_tipSet);
        QStylePainter painter(combo);
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
        return true;
    }

private:
    QString m_designedTip; // what the window's tool tip says of the box
    QString m_tipSet;      // the tool tip last set here
};

} // namespace

int LongestNameWidth(const QWidget* widget) {
    return 30 * widget->fontMetrics().averageCharWidth();
}

void KeepEntriesWhole(QComboBox* combo) {
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    new ElidedComboLabel(combo);
    // The field is as wide as a long name, whatever the entries are: the box
    // neither grows nor shrinks with them.
    QStyleOptionComboBox option;
    option.initFrom(combo);
    const QSize box = combo->style()->sizeFromContents(
        QStyle::CT_ComboBox, &option,
        QSize(LongestNameWidth(combo) + 4, combo->fontMetrics().height()), combo);
    combo->setMinimumWidth(std::max(combo->minimumWidth(), box.width()));
    FitOnChanges(combo->model(), combo, [model = combo->model()] { TipWholeTexts(model); });
    // A box the user may type in shows the start of a long name, not its end.
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [combo] {
        if (QLineEdit* edit = combo->lineEdit(); edit && !edit->hasFocus())
            edit->setCursorPosition(0);
    });
}

void ElideLongEntries(QListView* list) {
    list->setTextElideMode(Qt::ElideRight);
    FitOnChanges(list->model(), list, [model = list->model()] { TipWholeTexts(model); });
}

void KeepEntriesWhole(QListView* list) {
    ElideLongEntries(list);
    // As wide as a long name and a scroll bar, whatever the entries are.
    list->setMinimumWidth(
        std::max(list->minimumWidth(),
                 LongestNameWidth(list) + 2 * list->frameWidth() +
                     list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list)));
}

void KeepRowsOneLine(QTableView* table) {
    const int line = table->fontMetrics().height() + 4;
    table->verticalHeader()->setMinimumSectionSize(line);
    table->verticalHeader()->setDefaultSectionSize(line);
}

} // namespace veld
