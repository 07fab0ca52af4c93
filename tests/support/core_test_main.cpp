// Main of the core suites that play sound or run Qt's event loop: the application object
// lives in main and is taken down when the tests are over, before the program's statics.
// Qt Multimedia's connection to the sound server is one of those statics, with a thread of
// its own that calls back into its streams; an application object that is itself a
// static goes after it, at a moment that thread may still be calling.
#include <gtest/gtest.h>

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
