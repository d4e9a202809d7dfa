#include "core/backup.h"

#include "core/globals.h"
#include "core/settings.h"
#include "platform/errors.h"
#include "platform/trap.h"

#include <QDir>
#include <QFileInfo>
#include <memory>
#include <zip.h>

namespace {

const QString kTraceName = QStringLiteral("GlobalFunctions.MakeValidSaveToPath");
const QString kErrorSource = QStringLiteral("Veldmoran.MakeValidSaveToPath");

[[noreturn]] void RaiseZipError(const QString& what, zip_error_t* error) {
    veld::RaiseError(what + QStringLiteral(": ") + QString::fromUtf8(zip_error_strerror(error)),
                     kErrorSource);
}

struct ZipDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

// Adds (or replaces) the file under its own name in the archive, created when
// missing, with the strongest deflate level.
void AddFileToArchive(const QString& archivePath, const QString& filePath) {
    if (!QFileInfo(filePath).isFile())
        throw veld::VeldError(veld::kErrFileNotFound,
                              QStringLiteral("File not found <") + filePath + u'>', kErrorSource);
    int openError = 0;
    std::unique_ptr<zip_t, ZipDiscard> archive(
        zip_open(QFile::encodeName(archivePath).constData(), ZIP_CREATE, &openError));
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, openError);
        const QString text = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        veld::RaiseError(QStringLiteral("Unable to open backup archive <") + archivePath +
                             QStringLiteral(">: ") + text,
                         kErrorSource);
    }
    zip_source_t* source =
        zip_source_file(archive.get(), QFile::encodeName(filePath).constData(), 0, -1);
    if (!source)
        RaiseZipError(QStringLiteral("Unable to read <") + filePath + u'>',
                      zip_get_error(archive.get()));
    const QByteArray entryName = QFileInfo(filePath).fileName().toUtf8();
    const zip_int64_t index = zip_file_add(archive.get(), entryName.constData(), source,
                                           ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        RaiseZipError(QStringLiteral("Unable to add <") + filePath + u'>',
                      zip_get_error(archive.get()));
    }
    zip_set_file_compression(archive.get(), static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9);
    if (zip_close(archive.get()) != 0)
        RaiseZipError(QStringLiteral("Unable to write backup archive <") + archivePath + u'>',
                      zip_get_error(archive.get()));
    archive.release(); // closed: nothing left to discard
}

} // namespace

namespace veld {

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
        AddFileToArchive(DatabaseBackupPath(g_sPlayerDBPath, g_sBackupsPath, day), g_sPlayerDBPath);
    });
}

} // namespace veld

namespace GlobalFunctions {

void MakeValidSaveToPath() {
    veld::BackupPlayerDatabase(QDate::currentDate());
}

} // namespace GlobalFunctions
