// Every test program runs with a headless QApplication, so windows, fonts and
// event loops work without a display.
#include <QApplication>
#include <gtest/gtest.h>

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
    return RUN_ALL_TESTS();
}
