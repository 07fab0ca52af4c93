// Main of the widget suites: a QApplication on the offscreen platform, then GoogleTest.
// They end without taking Qt down, as the core sound suites do (core_test_main.cpp): Qt
// Multimedia 6.4's PulseAudio backend now and then crashes in its own teardown at exit,
// after every test has passed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Every window writes its last list; a test's lists never reach the user's.
    QStandardPaths::setTestModeEnabled(true);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::fflush(nullptr);
    std::_Exit(result);
}
