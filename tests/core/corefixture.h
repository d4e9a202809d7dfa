#pragma once
// A program folder of its own for each test (scratch), so Error.OUT and the
// backups land there, and fresh error-handler counters.

#include "core/globals.h"
#include "platform/teskerrorhandler.h"
#include "platform/textfile.h"

#include <QDir>
#include <QString>
#include <gtest/gtest.h>

class CoreFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const QString folder = QStringLiteral(VELD_TEST_SCRATCH) +
                               QString::fromUtf8(info->test_suite_name()).replace(u'/', u'_') +
                               u'_' + QString::fromUtf8(info->name()).replace(u'/', u'_') + u'/';
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        BuildFolderPaths(folder);
        TeskErrorHandler::ResetCounters();
    }

    QString ErrorLog() const { return veld::ReadTextFile(g_sAppPath + veld::kErrorLogName); }
};
