/*
 * Holds settings in two parallel lists, keys and values, with a hash from the folded key to the
 * position in both. Load passes each usable line to SetValue, so it merges into what is already
 * held instead of clearing it first. Save writes the lists back in order.
 */
#include "platform/teskinifile.h"
#include "platform/errors.h"
#include "platform/keyedcollection.h"
#include "platform/textfile.h"
#include "platform/writefailure.h"

#include <QFile>
#include <QRegularExpression>

namespace {
const QString kHeading = QStringLiteral("[Veldmoran]");
}

qsizetype TeskIniFile::indexOf(const QString& key) const {
    return m_index.value(veld::FoldCase(key), -1);
}

void TeskIniFile::Load(const QString& path) {
    bool ok = false;
    const QString text = veld::ReadTextFile(path, &ok);
    if (!ok)
        throw veld::VeldError(veld::kErrFileNotFound, QStringLiteral("File not found: ") + path,
                              QStringLiteral("TeskIniFile.Load"));
    // Both checks come before the first SetValue, so a refused file leaves the held settings as
    // they were.
    if (text.trimmed().isEmpty())
        throw veld::VeldError(-1,
                              path + QStringLiteral(" was not a valid Tesk INI file, it was empty"),
                              QStringLiteral("TeskIniFile.Load"));
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (const QString& line : lines) {
        // Headings and ";" lines are not stored, so a later Save does not write them back.
        if (line.isEmpty() || line.startsWith(u'[') || line.startsWith(u';'))
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        // Only the first "=" splits: "A=b=c" gives key "A" and value "b=c". The key is trimmed,
        // the value keeps its spaces.
        SetValue(line.left(eq).trimmed(), line.mid(eq + 1));
    }
}

QString TeskIniFile::GetValue(const QString& key, const QString& defaultText) const {
    const qsizetype i = indexOf(key);
    return i < 0 ? defaultText : m_values[i];
}

void TeskIniFile::SetValue(const QString& key, const QString& value) {
    QString clean = value;
    clean.replace(u'\r', u' ').replace(u'\n', u' '); // one line per key
    const qsizetype i = indexOf(key);
    if (i < 0) {
        // The size is taken before the key is appended, which makes it the new key's position.
        m_index.insert(veld::FoldCase(key), m_keys.size());
        m_keys << key;
        m_values << clean;
    } else {
        // The key keeps the spelling it was first stored with; only the value changes.
        m_values[i] = clean;
    }
}

void TeskIniFile::Save(const QString& path) const {
    QString text = kHeading + QStringLiteral("\r\n");
    for (qsizetype i = 0; i < m_keys.size(); ++i)
        text += m_keys[i] + u'=' + m_values[i] + QStringLiteral("\r\n");
    // Written whole or not at all; a failure is told once (the settings are
    // saved without the user asking) and raised with its reason.
    QString why;
    if (!veld::SaveFileWhole(path, text.toUtf8(), veld::WriteKind::Background, &why))
        throw veld::VeldError(
            75, QStringLiteral("Path/File access error: ") + path + QStringLiteral(": ") + why,
            QStringLiteral("TeskIniFile.Save"));
}
