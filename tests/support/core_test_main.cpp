// Main of the core suites that play sound or run Qt's event loop: the application object
// lives in main, not as a static, and goes with everything the tests made before the
// process ends.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "support/local_service.h"

int main(int argc, char** argv) {
    support::keepServiceLocal();
    int result = 1;
    {
        QCoreApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
