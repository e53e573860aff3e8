#include "platform/ChildProcess.h"

#include <gtest/gtest.h>

// The built program starts, shows its main window and closes cleanly.
TEST(ProgramStart, StartsAndClosesOffscreen) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("TESSARO_QUIT_AFTER_SHOW", "1", 1);
    auto outcome = platform::RunAndCapture({std::string(TESSARO_BUILD_DIR) + "/tessaro"});
    unsetenv("TESSARO_QUIT_AFTER_SHOW");
    EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
}
