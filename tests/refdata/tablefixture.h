/*
 * Gives each test its own folder on disk and redirects the program's global paths there, so table
 * code runs unchanged on files the test has written. A derived fixture must call this SetUp before
 * writing, and write before the table is first requested, because loaded tables stay cached.
 */
#pragma once
// A scratch Data folder for the reference-table tests: files are written into
// it, g_sDataPath and g_sAppPath point at it, and the global cache starts over.

#include "core/globals.h"
#include "platform/dialogs.h"
#include "platform/teskerrorhandler.h"
#include "platform/textfile.h"
#include "refdata/clstables.h"

#include <QDir>
#include <gtest/gtest.h>

class TableFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_folder = QStringLiteral(VELD_TEST_SCRATCH) +
                   QString::fromLatin1(info->test_suite_name()) + u'_' +
                   QString::fromLatin1(info->name()) + u'/';
        // Clears what an earlier run left, such as an old Error.OUT that ErrorLog would read.
        QDir(m_folder).removeRecursively();
        QDir().mkpath(m_folder + QStringLiteral("Data"));
        m_savedApp = g_sAppPath;
        m_savedData = g_sDataPath;
        g_sAppPath = m_folder;
        g_sDataPath = m_folder + QStringLiteral("Data/");
        g_oTables.Reset();
        // Lets tests compare error counts with absolute numbers.
        TeskErrorHandler::ResetCounters();
    }
    void TearDown() override {
        g_oTables.Reset();
        g_sAppPath = m_savedApp;
        g_sDataPath = m_savedData;
    }
    void WriteData(const QString& name, const QString& text) {
        // A failed assertion here leaves only WriteData; the calling test runs on.
        ASSERT_TRUE(veld::WriteTextFile(g_sDataPath + name, text));
    }
    QString ErrorLog() const { return veld::ReadTextFile(m_folder + QStringLiteral("Error.OUT")); }

    veld::ScopedScriptedDialogs m_dialogs;

private:
    QString m_folder;
    QString m_savedApp;
    QString m_savedData;
};
