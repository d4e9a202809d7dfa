/*
 * Lets the user pick fonts and files, forces a field to a number and loads pictures. The work that
 * can fail runs inside a trap, with the answer preset to its failure value (empty text, false or
 * an empty image), so an error ends in that value. The file picker compares folders by splitting
 * paths at the last slash, and the item picture chooser is that picker tied to one folder.
 */
#include "core/dialogutils.h"

#include "core/globals.h"
#include "platform/basic.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/textfile.h"
#include "platform/trap.h"
#include "platform/typednumber.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QObject>
#include <QStandardPaths>
#include <QVariant>

namespace GlobalFunctions {
namespace {

const QString kNotFoundPicture = QStringLiteral("PictureNotFoundPicture.bmp");

// A path in two parts. The folder is empty both for a bare name and for a file directly under the
// root.
struct SplitPath {
    QString folder; // without the trailing separator
    QString file;
};

// "pics/axe.bmp" gives "pics" and "axe.bmp"; "pics/" gives "pics" and an empty file name. Only the
// forward slash counts as a separator.
SplitPath SplitAtLastSeparator(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return {QString(), path};
    return {path.left(slash), path.mid(slash + 1)};
}

bool IsFile(const QString& path) {
    return QFileInfo(path).isFile();
}

} // namespace

void ComDlgForNewFont(QFont& font) {
    veld::Trap(QStringLiteral("GlobalFunctions.ComDlgForNewFont"), [&] {
        // Screen fonts only, with no effects group and no colour: underline and
        // strikethrough come back as they were given.
        const std::optional<veld::FontChoice> chosen = veld::Dialogs().FontDialog({font});
        if (!chosen)
            return;
        // Set one by one instead of assigning the whole font, so attributes outside the dialog,
        // such as letter spacing, stay as they were.
        font.setBold(chosen->font.bold());
        font.setItalic(chosen->font.italic());
        font.setFamily(chosen->font.family());
        // Qt reports -1 here for a font sized in pixels; such a size is not taken over.
        if (chosen->font.pointSizeF() > 0)
            font.setPointSizeF(chosen->font.pointSizeF());
        font.setStrikeOut(chosen->font.strikeOut());
        font.setUnderline(chosen->font.underline());
    });
}

QString UserFilesFolder() {
    // Qt may name a folder that does not exist yet, hence the extra test.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

QString GetFile(const QString& defaultPath, bool save, const QString& filter,
                bool onlyFromDefaultFolder) {
    QString result;
    veld::Trap(QStringLiteral("GlobalFunctions.GetFile"), [&] {
        const SplitPath defaults = SplitAtLastSeparator(defaultPath);
        // Each refusal asks again from the same starting folder; the loop ends with a choice, a
        // cancel or an error.
        for (;;) {
            veld::FileRequest request;
            request.filter = filter;
            request.fileName = defaults.file;
            request.initialDir = defaults.folder;
            // A file saved under a bare name goes where the user keeps files,
            // not into the program folder.
            if (save && request.initialDir.isEmpty())
                request.initialDir = UserFilesFolder();
            request.save = save;
            const QString chosen = veld::Dialogs().FileDialog(request).value_or(QString());
            if (chosen.isEmpty())
                return;
            if (!onlyFromDefaultFolder) {
                result = chosen;
                return;
            }
            const SplitPath picked = SplitAtLastSeparator(chosen);
            if (!chosen.contains(u'/')) {
                result = chosen;
                return;
            }
            // The folders are compared as plain text. With "ref/" as the default path,
            // "ref/axe.bmp" returns "axe.bmp", while "ref/old/axe.bmp" is refused because
            // "ref/old" differs from "ref".
            if (picked.folder == defaults.folder) {
                result = picked.file;
                return;
            }
            veld::Dialogs().MsgBox(
                QStringLiteral("Only files in the selected directory can be choosen"),
                veld::vbCritical, QStringLiteral("File Error"));
        }
    });
    return result;
}

QString ChooseItemPicture(const QString& currentName) {
    // The folder path has to end in a slash, or its last part would be taken for the beginning of
    // the file name. An empty current name just opens the folder with nothing proposed.
    return GetFile(g_sOnlineRefPath + currentName, false,
                   QStringLiteral("BitMaps (*.BMP)|*.BMP|All Files (*.*)|*.*"), true);
}

bool ValidateTxtNum(QObject* control, bool showMessage) {
    bool result = false;
    veld::Trap(QStringLiteral("GlobalFunctions.ValidateTxtNum"), [&] {
        // Raised inside the trap, so a null control gives the answer false instead of being
        // dereferenced below.
        if (!control)
            veld::RaiseError(QStringLiteral("No control to validate"),
                             QStringLiteral("Veldmoran.GlobalFunctions.ValidateTxtNum"));
        if (veld::ReadTypedNumber(control->property("text").toString())) {
            result = true;
            return;
        }
        if (showMessage)
            veld::Dialogs().MsgBox(
                QStringLiteral("I'm sorry this field can only contain a number."),
                veld::vbInformation, QString());
        control->setProperty("text", QStringLiteral("0"));
    });
    return result;
}

QImage LoadAPicture(const QString& folder, const QString& fileName, bool useNotFound) {
    QImage picture;
    veld::Trap(QStringLiteral("GlobalFunctions.LoadAPicture"), [&] {
        // Returns before the fallback, so a blank name stays without a picture even when
        // useNotFound is set.
        if (vb::Trim(fileName).isEmpty())
            return;
        QString path;
        const QString bare = veld::BareFileName(fileName);
        // The folder is joined without a separator, so it must already end in one. A name with no
        // bare part leaves the path empty and counts as a missing file.
        if (!bare.isEmpty())
            path = veld::ResolvePath(folder + bare);
        if (path.isEmpty() || !IsFile(path)) {
            const QString notFound = veld::ResolvePath(g_sGraphicsPath + kNotFoundPicture);
            if (!useNotFound || !IsFile(notFound))
                return;
            path = notFound;
        }
        QImageReader reader(path);
        QImage loaded = reader.read();
        if (loaded.isNull()) // a file that is no picture: Basic's "Invalid picture"
            throw veld::VeldError(481, QStringLiteral("Invalid picture"),
                                  QStringLiteral("Veldmoran.GlobalFunctions.LoadAPicture"));
        // Assigned only once the image has been read, so an unreadable file gives an empty
        // picture. The not-found picture stands in for missing files only.
        picture = std::move(loaded);
    });
    return picture;
}

} // namespace GlobalFunctions
