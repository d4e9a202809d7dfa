// The built program folder itself, as a user starts it: the start-up's check
// for missing installation files finds every one, and the help index names
// topics whose files are there.
#include "core/globals.h"
#include "core/startup.h"
#include "platform/dialogs.h"
#include "platform/textfile.h"
#include "refdata/referenceindex.h"
#include "tests/support/qtprinters.h"

#include <gtest/gtest.h>

namespace {

class BuiltProgramFolder : public ::testing::Test {
protected:
    void SetUp() override {
        BuildFolderPaths(QStringLiteral(VELD_BUILT_PROGRAM_FOLDER));
        g_bDebugOn = false;
    }
};

TEST_F(BuiltProgramFolder, TheMissingFilesCheckFindsEveryInstallationFile) {
    veld::ScopedScriptedDialogs dialogs;
    GlobalFunctions::MissingFilesCheck();
    ASSERT_TRUE(dialogs->asked().empty()) << dialogs->asked().front().prompt.toStdString();
}

TEST_F(BuiltProgramFolder, TheHelpIndexNamesTopicsThatAreShipped) {
    int topics = 0;
    veld::ReadReferenceIndex(g_sHelpPath + QStringLiteral("Index.DAT"),
                             [&](const ReferenceIndexRecord& record) {
                                 if (record.IsTable()) {
                                     ++topics;
                                     EXPECT_TRUE(veld::PathExists(g_sHelpPath + record.file))
                                         << record.file.toStdString();
                                 }
                                 return true;
                             });
    EXPECT_GE(topics, 1);
}

} // namespace
