/*
 * Shows the program's modal dialogs with Qt widgets and translates between Basic's conventions and
 * Qt's: style numbers, bar-separated file filters and colour numbers. Message boxes take their
 * buttons and their answer from the same list, so what is shown and what is returned agree. The
 * input, file, font and colour dialogs return nothing when the user cancels. The free helpers do
 * the translating without opening a window, and the QtDialogs methods put them around a blocking
 * call.
 */
#include "platform/widgets/qtdialogs.h"
#include "platform/colors.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace veld {

// The low three bits of the style choose the set, and each entry pairs Qt's button with the answer
// the caller gets. The list must never be empty, since MsgBox and MsgBoxAnswer take its last entry
// without asking. Its order also matters: default buttons are counted by it.
QList<MsgBoxButton> MsgBoxButtons(int style) {
    using B = QMessageBox;
    switch (style & 7) {
    case vbOKCancel:
        return {{B::Ok, vbOK}, {B::Cancel, vbCancel}};
    case vbAbortRetryIgnore:
        return {{B::Abort, vbAbort}, {B::Retry, vbRetry}, {B::Ignore, vbIgnore}};
    case vbYesNoCancel:
        return {{B::Yes, vbYes}, {B::No, vbNo}, {B::Cancel, vbCancel}};
    case vbYesNo:
        return {{B::Yes, vbYes}, {B::No, vbNo}};
    case vbRetryCancel:
        return {{B::Retry, vbRetry}, {B::Cancel, vbCancel}};
    default:
        return {{B::Ok, vbOK}};
    }
}

QMessageBox::Icon MsgBoxIcon(int style) {
    // These bits hold one number, not separate flags, so the masked value is compared as a whole.
    switch (style & 0x70) {
    case vbCritical:
        return QMessageBox::Critical;
    case vbQuestion:
        return QMessageBox::Question;
    case vbExclamation:
        return QMessageBox::Warning;
    case vbInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// The style must be the one the box was built from, because the button list is rebuilt from it to
// look up the click.
int MsgBoxAnswer(int style, QMessageBox::StandardButton clicked) {
    const QList<MsgBoxButton> buttons = MsgBoxButtons(style);
    for (const MsgBoxButton& b : buttons)
        if (b.button == clicked)
            return b.answer;
    // Closed without a button: Cancel where the box has one, else its last button
    // (No, Ignore or OK), never the first (a Yes nobody gave).
    for (const MsgBoxButton& b : buttons)
        if (b.answer == vbCancel)
            return vbCancel;
    return buttons.last().answer;
}

int QtDialogs::MsgBox(const QString& prompt, int buttons, const QString& title) {
    QMessageBox box(MsgBoxIcon(buttons), title, prompt);
    const QList<MsgBoxButton> list = MsgBoxButtons(buttons);
    for (const MsgBoxButton& b : list)
        box.addButton(b.button);
    // Bits 8 and 9 hold the default button's index, counted from 0: 256 gives 1, the second
    // button. An index past the end falls back to the last button, so 512 on a Yes/No box gives
    // min(2, 1) = 1, which is No.
    const int defaultIndex = std::min<int>((buttons >> 8) & 3, list.size() - 1);
    box.setDefaultButton(list[defaultIndex].button);
    // Only standard buttons were added, so the result of exec() can be cast back to one.
    return MsgBoxAnswer(buttons, static_cast<QMessageBox::StandardButton>(box.exec()));
}

namespace {

// An empty text confirmed with OK comes back as an empty string and only a cancelled box as
// nothing, so a caller can tell the two apart.
std::optional<QString> AskForText(const QString& prompt, const QString& title,
                                  QLineEdit::EchoMode echo, const QString& defaultText) {
    bool ok = false;
    const QString text = QInputDialog::getText(nullptr, title, prompt, echo, defaultText, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

} // namespace

std::optional<QString> QtDialogs::InputBox(const QString& prompt, const QString& title,
                                           const QString& defaultText) {
    return AskForText(prompt, title, QLineEdit::Normal, defaultText);
}

std::optional<QString> QtDialogs::PasswordBox(const QString& prompt, const QString& title) {
    return AskForText(prompt, title, QLineEdit::Password, QString());
}

// Descriptions and patterns alternate between the bars: "Maps (*.map)|*.map" loses its own
// parentheses and becomes "Maps (*.map *.MAP)", the lower-case variant being dropped as a
// duplicate.
QString QtFileFilter(const QString& basicFilter) {
    const QStringList parts = basicFilter.split(u'|');
    QStringList filters;
    // Steps by pairs; a last description without patterns is left out.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        // Qt reads the patterns from the last parentheses: drop any the
        // description already carries and give the real ones.
        if (description.endsWith(u')') && description.contains(u'('))
            description = description.left(description.lastIndexOf(u'(')).trimmed();
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(u';', Qt::SkipEmptyParts)) {
            // Files from Windows come in any letter case.
            for (const QString& variant :
                 {p.trimmed(), p.trimmed().toLower(), p.trimmed().toUpper()})
                if (!patterns.contains(variant))
                    patterns << variant;
        }
        filters << description + QStringLiteral(" (") + patterns.join(u' ') + u')';
    }
    return filters.join(QStringLiteral(";;"));
}

std::optional<QString> QtDialogs::FileDialog(const FileRequest& request) {
    QFileDialog dialog(nullptr, request.title, request.initialDir);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving may name a file that does not exist yet, while opening requires one that does.
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!request.filter.isEmpty())
        dialog.setNameFilters(QtFileFilter(request.filter).split(QStringLiteral(";;")));
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    // The details' columns (size, kind, date) as wide as what they show, the
    // name taking the rest.
    // A name too long for its column shows its start, as the user reads it.
    for (QAbstractItemView* view : dialog.findChildren<QAbstractItemView*>())
        view->setTextElideMode(Qt::ElideRight);
    // This is the object name of a view inside Qt's own dialog. A native dialog may have no such
    // child, and the columns are then left alone.
    if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = details->header();
        // The last column would otherwise take spare width that is meant for the name column.
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<FontChoice> QtDialogs::FontDialog(const FontChoice& initial) {
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Font"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* fonts = new QFontDialog(initial.font, &dialog);
    // Qt's own version is needed because a native dialog could not be embedded here, nor its parts
    // found and changed below. Its buttons give way to the box added further down.
    fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    // A QDialog is a window of its own even with a parent; this flag makes it an ordinary child
    // that the layout can place.
    fonts->setWindowFlags(Qt::Widget);
    // Screen fonts only: the dialog's effects group (underline, strikeout) is
    // not offered, so those come back as given.
    for (QCheckBox* effect : fonts->findChildren<QCheckBox*>())
        if (auto* group = qobject_cast<QGroupBox*>(effect->parentWidget()))
            group->hide();
    // The sample beside it kept its height from the group's row: it keeps a
    // line of text high.
    for (QLineEdit* sample :
         fonts->findChildren<QLineEdit*>(QStringLiteral("qt_fontDialog_sampleEdit")))
        sample->setMinimumHeight(sample->sizeHint().height());
    layout->addWidget(fonts);
    // What the dialog shows at first: a face this machine lacks shows as a
    // substitute, which must not replace the stored face unless the user
    // picks another.
    const QFont shown = fonts->currentFont();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    QFont picked = fonts->currentFont();
    // Both effects are set to what was shown, so ChangedFont sees no difference and keeps the
    // given font's own.
    picked.setUnderline(shown.underline());
    picked.setStrikeOut(shown.strikeOut());
    return FontChoice{ChangedFont(initial.font, shown, picked)};
}

// Carries over only what the user changed, by comparing picked with shown and not with given. If a
// missing face is shown as a substitute and the user only turns on bold, the families of shown and
// picked are equal, so the result keeps the given face and gains bold.
QFont ChangedFont(const QFont& given, const QFont& shown, const QFont& picked) {
    QFont result = given;
    if (picked.family() != shown.family())
        result.setFamily(picked.family());
    // A font sized in pixels reports a point size of -1, which must not be set.
    if (picked.pointSizeF() != shown.pointSizeF() && picked.pointSizeF() > 0)
        result.setPointSizeF(picked.pointSizeF());
    if (picked.bold() != shown.bold())
        result.setBold(picked.bold());
    if (picked.italic() != shown.italic())
        result.setItalic(picked.italic());
    if (picked.underline() != shown.underline())
        result.setUnderline(picked.underline());
    if (picked.strikeOut() != shown.strikeOut())
        result.setStrikeOut(picked.strikeOut());
    return result;
}

std::optional<long> QtDialogs::ColorDialog(long initial) {
    const QColor chosen = QColorDialog::getColor(ColorFromNumber(initial));
    // A cancelled dialog answers with an invalid colour.
    if (!chosen.isValid())
        return std::nullopt;
    return NumberFromColor(chosen);
}

// Nothing means that the debug setting stays as it was; a value is the new setting to apply.
std::optional<bool> QtDialogs::AboutBox(const QString& title, bool debugOn, const QString& text) {
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(QStringLiteral("About"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* heading = new QLabel(title, &dialog);
    QFont bigger = heading->font();
    bigger.setBold(true);
    bigger.setPointSizeF(bigger.pointSizeF() * 1.4);
    heading->setFont(bigger);
    layout->addWidget(heading);
    if (!text.isEmpty())
        layout->addWidget(new QLabel(text, &dialog));
    auto* debug = new QCheckBox(QStringLiteral("Write the debug log"), &dialog);
    debug->setChecked(debugOn);
    layout->addWidget(debug);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    dialog.exec();
    // How the dialog was closed is not asked, so a changed tick counts after Escape or the close
    // box too.
    if (debug->isChecked() == debugOn)
        return std::nullopt;
    return debug->isChecked();
}

} // namespace veld
