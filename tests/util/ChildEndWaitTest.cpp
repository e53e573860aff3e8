#include "util/ChildEndWait.h"

#include "platform/ChildProcess.h"
#include "support/QtApp.h"

#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>

namespace child_end_wait_tests {

// The window goes on with its events while it waits, and the end is noticed by itself: the
// clock given here would look only after a minute.
TEST(WaitForEndWithEvents, HandlesEventsAndNoticesTheEndWithoutTheClock) {
    testing_support::EnsureQApplication();
    platform::ChildProcess child;
    child.executable = "/bin/sh";
    // A program it leaves behind holds the pipes: only the program's own end counts.
    child.parameters = {"-c", "sleep 0.2; sleep 30 & exit 4"};
    child.output = platform::OutputMode::CaptureSeparately;
    ASSERT_TRUE(child.Start());
    if (child.ExitFd() < 0) {
        child.Terminate();
        GTEST_SKIP() << "this system gives no notice of a program's end";
    }
    bool eventHandled = false;
    QTimer::singleShot(0, [&] { eventHandled = true; });
    WaitForEndWithEvents(child, 60000);
    EXPECT_TRUE(eventHandled);
    EXPECT_FALSE(child.Running());
    EXPECT_EQ(child.ExitCode(), 4);
    ::kill(-child.Pid(), SIGKILL);
    child.WaitForExit();
}

} // namespace child_end_wait_tests
