// libcdio's messages as the program prints them: on standard error, with its name, once.
#include "backends/cdio_log.h"

#include <cdio/logging.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using cdaudio::CdioLogLevel;

TEST(CdioLog, WarningsAndErrorsBecomeOneLineDebugAndInfoNothing) {
    struct Case {
        CdioLogLevel level;
        const char* message;
        std::string line;
    };
    const Case cases[] = {
        {CdioLogLevel::Warn, "can't open /dev/sr0", "grabeta: can't open /dev/sr0\n"},
        {CdioLogLevel::Error, "bad cue sheet", "grabeta: bad cue sheet\n"},
        {CdioLogLevel::Assert, "x != 0", "grabeta: x != 0\n"},
        {CdioLogLevel::Warn, "ends in a newline\n", "grabeta: ends in a newline\n"},
        {CdioLogLevel::Warn, "", ""},
        {CdioLogLevel::Debug, "opening", ""},
        {CdioLogLevel::Info, "found 12 tracks", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(cdaudio::cdioLogLine(c.level, c.message), c.line);
    }
}

TEST(CdioLog, LibcdiosOwnCallsPrintOnStandardErrorOnceAndNothingOnStandardOutput) {
    cdaudio::installCdioLog();
    cdaudio::installCdioLog();  // a second install changes nothing
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    cdio_warn("no medium in %s", "/dev/sr9");
    cdio_warn("no medium in %s", "/dev/sr9");
    cdio_info("drive %d ready", 1);
    cdio_debug("reading toc");
    cdio_error("cannot read %s", "disc.cue");  // libcdio's own handler would end the program here
    std::fflush(stdout);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(err, "grabeta: no medium in /dev/sr9\ngrabeta: cannot read disc.cue\n");
    EXPECT_EQ(out, "");
}

}  // namespace
