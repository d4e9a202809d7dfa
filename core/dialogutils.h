#pragma once
// Small dialog and picture helpers that windows all over the program share: the
// font dialog on a font object, the file dialog with an optional folder
// restriction, forcing a text field to a number, and loading a picture with a
// not-found fallback.

#include <QFont>
#include <QImage>
#include <QString>
#include <cstdint>

class QObject;

namespace GlobalFunctions {

// Lets the user pick a face, size, bold and italic for the font; underline,
// strikethrough and the colour are not offered. Cancel leaves it unchanged.
void ComDlgForNewFont(QFont& font);

// Where the user keeps files: the documents folder, else the home folder.
QString UserFilesFolder();

// Asks for a file to open (or save) starting at defaultPath (a folder ending in
// "/" and/or a file name; a bare name to save starts in UserFilesFolder()). With
// onlyFromDefaultFolder the answer is the bare name of a file in that folder and other folders are
// refused until the user picks one there or cancels. "" when cancelled.
QString GetFile(const QString& defaultPath, bool save, const QString& filter,
                bool onlyFromDefaultFolder);

// An item's picture: the open dialog in the reference-picture folder with the
// current name proposed; the bare name of the chosen file there, "" when
// cancelled.
QString ChooseItemPicture(const QString& currentName);

// True when the control's "text" property reads as a number; otherwise the
// text becomes "0" (after the message, when asked for) and the answer is false.
bool ValidateTxtNum(QObject* control, bool showMessage);

// The picture file name inside folder (a bare name: a name from a record or a
// peer never leaves its folder); for a missing file the program's not-found
// picture when useNotFound is set, else an empty picture. A blank name gives an
// empty picture.
QImage LoadAPicture(const QString& folder, const QString& fileName, bool useNotFound);

} // namespace GlobalFunctions
