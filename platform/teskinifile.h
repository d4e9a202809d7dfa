#pragma once
// The settings file: flat "Key=Value" lines under one "[Veldmoran]" heading.
// Keys keep their order and compare without regard to letter case; every key
// that was loaded or set is written back, so keys this version does not know
// survive a save.

#include <QHash>
#include <QString>
#include <QStringList>

class TeskIniFile {
public:
    // Raises an error ending "was not a valid Tesk INI file, it was empty" for a
    // file with no content, and a file-not-found error when it cannot be read.
    void Load(const QString& path);
    QString GetValue(const QString& key, const QString& defaultText) const;
    void SetValue(const QString& key, const QString& value);
    // Writes every key; the heading line means a saved file is never empty.
    void Save(const QString& path) const;
    QStringList Keys() const { return m_keys; }

private:
    qsizetype indexOf(const QString& key) const;
    QStringList m_keys;
    QStringList m_values;
    QHash<QString, qsizetype> m_index; // case-folded key -> position, so a load stays linear
};
