#include "platform/InstanceLock.h"

#include "platform/LockFiles.h"
#include "platform/RunJournal.h"
#include "support/FakePrograms.h"
#include "support/ScopedVariable.h"
#include "support/ScratchTree.h"
#include "support/TempFolder.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace instance_lock_tests {

namespace fs = std::filesystem;

// Another start looks at every instance's lock by taking it for a moment. An instance that takes
// its own lock in that moment waits for the look to end and holds its lock still: another start
// then finds it held.
TEST(InstanceLock, ALookOfAnotherStartWhileItIsTakenDoesNotCostTheLock) {
    testing_support::TempFolder runtime;
    ::chmod(runtime.path().c_str(), 0700);
    const testing_support::ScopedVariable variable("XDG_RUNTIME_DIR", runtime.path());
    const testing_support::ScopedVariable cache("XDG_CACHE_HOME", runtime.path());
    const std::string run = platform::OwnRunName();
    const std::string work = runtime.path() + "tessaro-tmp/.tqtmp/";
    const std::string instances = runtime.path() + "tessaro-tmp/instances/";
    EXPECT_EQ(platform::InstancesFolderOf(work), instances);
    fs::create_directories(instances);
    for (const std::string& folder : {runtime.path() + "tessaro-tmp", instances})
        ::chmod(folder.c_str(), 0700);

    // The look, drawn out: another process holds the instance's lock file as a look does.
    const std::string looking = runtime.path() + "looking";
    const pid_t look = ::fork();
    ASSERT_GE(look, 0);
    if (look == 0) {
        if (platform::TakeLockFile(instances + run, LOCK_EX) < 0) ::_exit(1);
        testing_support::WriteScratchFile(looking, "");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::_exit(0);
    }
    ASSERT_TRUE(testing_support::WaitUntil([&] { return fs::exists(looking); }));
    EXPECT_TRUE(platform::HoldOwnInstance(work));
    int status = 0;
    ::waitpid(look, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);

    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    // Another environment's start (another cache folder) looks by the work folder alone.
    if (other == 0) {
        ::setenv("XDG_CACHE_HOME", (runtime.path() + "elsewhere").c_str(), 1);
        ::_exit(platform::InstanceState(run, work) == platform::LockState::Held ? 0 : 1);
    }
    ::waitpid(other, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "another start does not find the lock held";
}

} // namespace instance_lock_tests
