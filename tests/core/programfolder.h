/*
 * Gives each test its own folder on disk and points the program's global paths and settings at it,
 * with helpers that read and write files there by relative name. The helpers build on g_sAppPath,
 * so they work only after SetUp has run; a derived fixture calls this SetUp first and this
 * TearDown last.
 */
#pragma once
// A throw-away program folder for one test: the folder globals point into it,
// the per-user store is a file inside it, and debugging starts off.

#include "core/globals.h"
#include "platform/teskerrorhandler.h"
#include "platform/teskutility.h"
#include "platform/textfile.h"
#include "tests/support/qtprinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class ProgramFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        BuildFolderPaths(m_dir.path());
        TeskUtility::SetUserSettingsFile(m_dir.filePath(QStringLiteral("user-settings.ini")));
        TeskErrorHandler::ResetCounters();
        g_bDebugOn = false;
    }
    void TearDown() override {
        TeskUtility::SetUserSettingsFile({});
        g_bDebugOn = false;
    }

    QString path(const QString& name) const { return g_sAppPath + name; }
    QString read(const QString& name) const { return veld::ReadTextFile(path(name)); }
    // Parent folders are created first, so a name may contain subfolders.
    void write(const QString& name, const QString& text) const {
        QDir().mkpath(QFileInfo(path(name)).path());
        ASSERT_TRUE(veld::WriteTextFile(path(name), text));
    }
    bool exists(const QString& name) const { return QFile::exists(path(name)); }
    // Skipping empty parts drops the piece after a final line end, so the list size equals the
    // number of non-empty lines.
    QStringList errorLines() const {
        return read(QStringLiteral("Error.OUT")).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

    QTemporaryDir m_dir;
};
