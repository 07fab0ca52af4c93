#pragma once
// A sound test with no sound server to play to: on a developer's machine it skips, saying
// why; in CI (CI=true), where the server is part of the machine, it fails, so that a
// broken setup never passes as a run of skipped tests.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>

namespace sound_test {

inline bool inCi() {
    return qgetenv("CI").compare("true", Qt::CaseInsensitive) == 0;
}

}  // namespace sound_test

// Ends the test: SKIP_WITHOUT_SOUND_SERVER("no null sink " << name); the reason may be
// a chain of << operands.
#define SKIP_WITHOUT_SOUND_SERVER(why)                                                        \
    do {                                                                                      \
        if (::sound_test::inCi()) {                                                           \
            GTEST_FAIL() << "in CI a sound test must not skip for want of a server: " << why; \
        } else {                                                                              \
            GTEST_SKIP() << why;                                                              \
        }                                                                                     \
    } while (false)
