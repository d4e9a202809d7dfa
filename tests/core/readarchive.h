#pragma once
// Reads a zip archive back in tests: every entry's name with its content.

#include <QByteArray>
#include <QFile>
#include <QMap>
#include <QString>
#include <zip.h>

// The entries of a zip archive with their contents.
inline QMap<QString, QByteArray> ReadArchive(const QString& path) {
    QMap<QString, QByteArray> out;
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st);
        QByteArray data(static_cast<qsizetype>(st.size), '\0');
        zip_file_t* f = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        out.insert(QString::fromUtf8(st.name), data);
    }
    zip_discard(archive);
    return out;
}
