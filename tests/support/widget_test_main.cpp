// Main of the widget suites: a QApplication on the offscreen platform, then GoogleTest.
// They end as the core sound suites do (core_test_main.cpp): the application object goes
// first, then the process ends without the libraries' static destructors.
#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>

#include "base/process_end.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int result = 1;
    {
        QApplication app(argc, argv);
        // Every window writes its last list; a test's lists never reach the user's.
        QStandardPaths::setTestModeEnabled(true);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    process::endSkippingStatics(result);
}
