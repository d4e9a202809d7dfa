/*
 * Puts a copy of the player database into a dated zip archive. MakeValidSaveToPath supplies
 * today's date, BackupPlayerDatabase checks the setting and derives the archive name, and
 * AddFileToArchive does the work. The archive is read into memory, rebuilt there by libzip, read
 * back through SourceBytes, and only then put on disk. A failure at any of these steps is thrown,
 * shown to the user in BackupPlayerDatabase and passed on to its Trap.
 */
#include "core/backup.h"

#include "core/globals.h"
#include "core/settings.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/trap.h"
#include "platform/wholefile.h"

#include <QDir>
#include <QFileInfo>
#include <memory>
#include <zip.h>

namespace {

const QString kTraceName = QStringLiteral("GlobalFunctions.MakeValidSaveToPath");
const QString kErrorSource = QStringLiteral("Veldmoran.MakeValidSaveToPath");

// Does not return, so callers can go on using a pointer or index after the check without an else
// branch.
[[noreturn]] void RaiseZipError(const QString& what, zip_error_t* error) {
    veld::RaiseError(what + QStringLiteral(": ") + QString::fromUtf8(zip_error_strerror(error)),
                     kErrorSource);
}

// Frees an archive handle without writing its changes, so an exception raised before zip_close
// drops the half-made archive.
struct ZipDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

struct SourceFree {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};

// The whole content of a zip source that holds an archive.
QByteArray SourceBytes(zip_source_t* source, const QString& archivePath) {
    // The error is read from the source itself, as by now the archive handle is closed and gone.
    const auto fail = [&] {
        RaiseZipError(QStringLiteral("Unable to write backup archive <") + archivePath + u'>',
                      zip_source_error(source));
    };
    if (zip_source_open(source) < 0)
        fail();
    QByteArray bytes;
    // Seeking to the end and asking for the position gives the size. The second seek goes back to
    // the start, without which the read would find nothing.
    if (zip_source_seek(source, 0, SEEK_END) < 0)
        fail();
    const zip_int64_t size = zip_source_tell(source);
    if (size < 0 || zip_source_seek(source, 0, SEEK_SET) < 0)
        fail();
    bytes.resize(static_cast<qsizetype>(size));
    // A short read counts as a failure too, so a truncated archive is never handed on to replace
    // the good one.
    if (zip_source_read(source, bytes.data(), static_cast<zip_uint64_t>(size)) != size)
        fail();
    zip_source_close(source);
    return bytes;
}

// Adds (or replaces) the file under its own name in the archive, created when
// missing, with the strongest deflate level. The archive is made in memory and
// then replaces the file whole: a full disk or a stop on the way leaves the
// archive as it was (or none), never a part of one.
void AddFileToArchive(const QString& archivePath, const QString& filePath) {
    // Checked before any zip work, because libzip reads the file's content only during zip_close,
    // where the cause would be harder to tell.
    if (!QFileInfo(filePath).isFile())
        throw veld::VeldError(veld::kErrFileNotFound,
                              QStringLiteral("File not found <") + filePath + u'>', kErrorSource);
    QByteArray old;
    if (QFileInfo::exists(archivePath)) {
        QFile f(archivePath);
        if (!f.open(QIODevice::ReadOnly))
            veld::RaiseError(QStringLiteral("Unable to open backup archive <") + archivePath +
                                 QStringLiteral(">: ") + f.errorString(),
                             kErrorSource);
        old = f.readAll();
    }
    zip_error_t error;
    zip_error_init(&error);
    // The 0 means libzip borrows the bytes of old and does not free them. So old must stay
    // unchanged and outlive this source, which its earlier declaration ensures.
    std::unique_ptr<zip_source_t, SourceFree> memory(
        zip_source_buffer_create(old.isEmpty() ? nullptr : old.constData(),
                                 static_cast<zip_uint64_t>(old.size()), 0, &error));
    if (!memory)
        RaiseZipError(QStringLiteral("Unable to open backup archive <") + archivePath + u'>',
                      &error);
    // A missing archive and one of zero bytes both leave old empty and start a new archive;
    // otherwise the existing entries are loaded and kept.
    std::unique_ptr<zip_t, ZipDiscard> archive(
        zip_open_from_source(memory.get(), old.isEmpty() ? ZIP_CREATE | ZIP_TRUNCATE : 0, &error));
    if (!archive) {
        // The text belongs to the error object, so it is copied before zip_error_fini releases it.
        const QString text = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        veld::RaiseError(QStringLiteral("Unable to open backup archive <") + archivePath +
                             QStringLiteral(">: ") + text,
                         kErrorSource);
    }
    zip_error_fini(&error);
    // A successful open took over the reference that memory holds. Without this extra one, closing
    // the archive would free the source and memory would free it again.
    zip_source_keep(memory.get()); // the archive holds it too; read back once it is closed
    zip_source_t* source =
        zip_source_file(archive.get(), QFile::encodeName(filePath).constData(), 0, -1);
    if (!source)
        RaiseZipError(QStringLiteral("Unable to read <") + filePath + u'>',
                      zip_get_error(archive.get()));
    // The entry carries the full file name, so "hero.v1.db" and "hero.v2.db" share a day's archive
    // but remain separate entries.
    const QByteArray entryName = QFileInfo(filePath).fileName().toUtf8();
    const zip_int64_t index = zip_file_add(archive.get(), entryName.constData(), source,
                                           ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    // The archive owns the source only once the add has succeeded; until then it must be freed
    // here.
    if (index < 0) {
        zip_source_free(source);
        RaiseZipError(QStringLiteral("Unable to add <") + filePath + u'>',
                      zip_get_error(archive.get()));
    }
    zip_set_file_compression(archive.get(), static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9);
    // Compression happens here, with the result going to the memory source. On failure the handle
    // remains open, and ZipDiscard disposes of it.
    if (zip_close(archive.get()) != 0)
        RaiseZipError(QStringLiteral("Unable to write backup archive <") + archivePath + u'>',
                      zip_get_error(archive.get()));
    archive.release(); // closed: nothing left to discard
    const QByteArray bytes = SourceBytes(memory.get(), archivePath);
    QString why;
    if (!veld::ReplaceFileWhole(archivePath, bytes, &why))
        veld::RaiseError(QStringLiteral("Unable to write backup archive <") + archivePath +
                             QStringLiteral(">: ") + why,
                         kErrorSource);
}

} // namespace

namespace veld {

// With "D:/data/hero.v2.db", "D:/backups/" and 5 March 2024 the result is
// "D:/backups/hero_20240305.Zip". No separator is added, so backupsFolder must end with one. Only
// "/" counts as a separator in databasePath, and a path without it raises an error.
QString DatabaseBackupPath(const QString& databasePath, const QString& backupsFolder,
                           const QDate& day) {
    const qsizetype slash = databasePath.lastIndexOf(u'/');
    if (slash < 0)
        RaiseError(QStringLiteral("Unable to process backup file name, no / found in <") +
                       databasePath + u'>',
                   kErrorSource);
    const QString fileName = databasePath.mid(slash + 1);
    const qsizetype dot = fileName.indexOf(u'.');
    const QString base = dot >= 0 ? fileName.left(dot) : fileName;
    return backupsFolder + base + u'_' + day.toString(QStringLiteral("yyyyMMdd")) +
           QStringLiteral(".Zip");
}

void BackupPlayerDatabase(const QDate& day) {
    if (!g_bBackupDB)
        return;
    QDir().mkpath(g_sBackupsPath); // an existing folder is fine; a failure shows below
    Trap(kTraceName, [&] {
        try {
            AddFileToArchive(DatabaseBackupPath(g_sPlayerDBPath, g_sBackupsPath, day),
                             g_sPlayerDBPath);
        } catch (const VeldError& error) {
            // Said while the copy still runs: a backup that failed is no
            // backup the user may count on.
            Dialogs().MsgBox(QStringLiteral("The daily backup of ") + g_sPlayerDBPath +
                                 QStringLiteral(" could not be made: ") + error.description(),
                             vbExclamation | vbOKOnly, QStringLiteral("Backup Error"));
            // Rethrown so that Trap still sees the failure after the user has been told.
            throw;
        }
    });
}

} // namespace veld

namespace GlobalFunctions {

void MakeValidSaveToPath() {
    veld::BackupPlayerDatabase(QDate::currentDate());
}

} // namespace GlobalFunctions
