#include "base/process_end.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace process {
namespace {

struct TellsWhenDestroyed {
    ~TellsWhenDestroyed() { std::fputs(" static destructor", stderr); }
};

// What is still in a buffer comes out; what the libraries left to the end of the process
// (a static's destructor, an atexit function) does not run.
[[noreturn]] void endWithBufferedOutput() {
    static char buffer[4096];
    std::setvbuf(stderr, buffer, _IOFBF, sizeof buffer);
    static TellsWhenDestroyed staticObject;
    std::atexit([] { std::fputs(" atexit", stderr); });
    std::fputs("written before the end", stderr);
    endSkippingStatics(7);
}

TEST(ProcessEnd, FlushesWhatWasWrittenPassesTheCodeAndSkipsTheStatics) {
    EXPECT_EXIT(endWithBufferedOutput(), ::testing::ExitedWithCode(7), "^written before the end$");
}

}  // namespace
}  // namespace process
