// Every test program runs with a headless QApplication, so windows, fonts and
// event loops work without a display.
#include <QApplication>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The program folder of the copy under test, where a program that links the
// logs has one (weak: a test program without them leaves it unresolved).
extern QString g_sAppPath __attribute__((weak));

namespace {

// Every test starts in a program folder that exists: a test that made a
// folder of its own and removed it leaves no stale folder to the next test
// of the same process (CI runs several tests in one process), where the
// error log could not be written and a box would come that the test never
// asked for.
class ProgramFolderForEachTest : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { restore(); }
    void OnTestEnd(const ::testing::TestInfo&) override { restore(); }

private:
    void restore() {
        if (&g_sAppPath && m_folder.isValid())
            g_sAppPath = m_folder.path() + u'/';
    }
    QTemporaryDir m_folder;
};

} // namespace

#ifdef VELD_LSAN_SUPPRESSIONS
// The sanitizer build's settings, built into every test program so that a test
// run by hand, by CTest or by the test discovery reports alike.
extern "C" const char* __lsan_default_options() {
    return "suppressions=" VELD_LSAN_SUPPRESSIONS ":print_suppressions=0";
}
extern "C" const char* __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1";
}
#endif

int main(int argc, char** argv) {
    // Headless, unless the run asks for an offscreen screen of its own (a desktop's
    // size and scale) or for pictures of windows on a real display.
    if (!qEnvironmentVariable("QT_QPA_PLATFORM").startsWith(QLatin1StringView("offscreen")) &&
        qEnvironmentVariableIsEmpty("VELD_WINDOW_SHOTS"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ProgramFolderForEachTest);
    return RUN_ALL_TESTS();
}
