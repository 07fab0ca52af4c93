// Main of the core suites that play sound or run Qt's event loop: the application object
// lives in main, not as a static taken down after Qt Multimedia's own statics.
//
// The suites end without taking Qt down: Qt Multimedia 6.4's PulseAudio backend now and
// then crashes in its own teardown at exit, after every test has passed (its mainloop
// thread calls back into a stream that is going). The result is known by then; it is
// flushed and returned as it is.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::fflush(nullptr);
    std::_Exit(result);
}
