// Main of the widget suites: a QApplication on the offscreen platform, then GoogleTest.
// The application object goes with everything the tests made before the process ends.
#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>

#include "support/local_service.h"

int main(int argc, char** argv) {
    support::keepServiceLocal();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int result = 1;
    {
        QApplication app(argc, argv);
        // Every window writes its last list; a test's lists never reach the user's.
        QStandardPaths::setTestModeEnabled(true);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
