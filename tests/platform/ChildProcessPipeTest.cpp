// Two programs joined by a pipe: the feeder's output is the program's input, both end together,
// and a failure on either side is the run's failure.
#include "platform/ChildProcess.h"
#include "platform/ProcessControl.h"
#include "support/SmallTmpfs.h"
#include "support/TempFolder.h"
#include "support/TreeSnapshot.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace child_process_pipe_tests {

namespace {

using platform::ChildProcess;

struct PipeRun {
    bool started = false;
    int exitCode = -1;
    int feederExitCode = -1;
    std::string output;
};

PipeRun RunPipe(const std::vector<std::string>& feeder, const std::vector<std::string>& program,
                const std::string& input = {}) {
    ChildProcess process;
    process.feeder = feeder;
    process.executable = program.front();
    process.parameters.assign(program.begin() + 1, program.end());
    process.inputPipe = !input.empty();
    PipeRun run;
    run.started = process.Start();
    if (run.started && !input.empty()) {
        process.WriteInput(input);
        process.CloseInput();
    }
    run.exitCode = process.WaitForExit(&run.output);
    run.feederExitCode = process.FeederExitCode();
    return run;
}

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

} // namespace

TEST(ChildProcessPipe, EachSideDecidesTheRunsEnd) {
    testing_support::TempFolder folder;
    // Larger than a pipe holds, so that a reader that stops early cuts its feeder off.
    const std::string big = folder.Write("big.bin", std::string(4 << 20, 'x'));
    const std::string small = folder.Write("small.txt", "hello");
    const struct {
        const char* name;
        std::vector<std::string> feeder, program;
        int exitCode, feederExitCode;
        std::string output;
    } cases[] = {
        {"both succeed", {"cat", small}, {"wc", "-c"}, 0, 0, "5"},
        {"the feeder fails", {"cat", folder.path() + "missing"}, {"wc", "-c"}, 1, 1, ""},
        {"the program fails", {"cat", big}, {"false"}, 1, 128 + SIGPIPE, ""},
        {"the program had all it needed", {"cat", big}, {"head", "-c", "3"}, 0, 0, "xxx"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const PipeRun run = RunPipe(test.feeder, test.program);
        ASSERT_TRUE(run.started);
        EXPECT_EQ(run.exitCode, test.exitCode);
        EXPECT_EQ(run.feederExitCode, test.feederExitCode);
        // The feeder's messages come with the program's output.
        if (!test.output.empty()) {
            EXPECT_EQ(Trimmed(run.output), test.output);
        }
        if (test.feederExitCode == 1) {
            EXPECT_NE(run.output.find("missing"), std::string::npos);
        }
    }
}

TEST(ChildProcessPipe, InputGoesToTheFeeder) {
    const PipeRun run = RunPipe({"tr", "a-z", "A-Z"}, {"cat"}, "secret\n");
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "SECRET\n");
}

TEST(ChildProcessPipe, AMissingFeederStartsNothing) {
    testing_support::TempFolder folder;
    const std::string marker = folder.path() + "touched";
    ChildProcess process;
    process.feeder = {"/nonexistent/tessaro-no-such-feeder"};
    process.executable = "touch";
    process.parameters = {marker};
    EXPECT_FALSE(process.Start());
    EXPECT_EQ(process.ExitCode(), platform::kExitCannotStart);
    EXPECT_FALSE(std::filesystem::exists(marker));
}

// A real compressing pipe: 7z writes a TAR to its output and zstd compresses what it reads; a
// compressor that cannot write fails the run although the TAR stage ended well.
TEST(ChildProcessPipe, TarIntoZstdAndAFailingCompressor) {
    testing_support::TempFolder folder;
    folder.Write("d/a.txt", "alpha\n");
    folder.Write("d/sub/b.txt", std::string(70000, 'b'));
    const std::vector<std::string> tar = {
        "7zz", "a", "-ttar", "-bb0", "-bse2", "-bsp0", "dummy", "-so", folder.path() + "d"};
    const PipeRun good = RunPipe(tar, {"zstd", "-q", "-o", folder.path() + "d.tar.zst"});
    ASSERT_TRUE(good.started);
    EXPECT_EQ(good.exitCode, 0) << good.output;
    EXPECT_EQ(good.feederExitCode, 0);
    const PipeRun listed =
        RunPipe({"zstd", "-dc", folder.path() + "d.tar.zst"}, {"7zz", "l", "-ba", "-si", "-ttar"});
    EXPECT_EQ(listed.exitCode, 0) << listed.output;
    EXPECT_NE(listed.output.find("d/sub/b.txt"), std::string::npos) << listed.output;

    const PipeRun failed =
        RunPipe(tar, {"zstd", "-q", "-o", folder.path() + "no such folder/d.tar.zst"});
    ASSERT_TRUE(failed.started);
    EXPECT_NE(failed.exitCode, 0);
    EXPECT_FALSE(std::filesystem::exists(folder.path() + "no such folder"));
}

TEST(ChildProcessPipe, TerminateEndsBothStages) {
    ChildProcess process;
    process.feeder = {"sleep", "30"};
    process.executable = "sleep";
    process.parameters = {"30"};
    ASSERT_TRUE(process.Start());
    EXPECT_EQ(platform::ProcessesOfGroup(process.Pid()).size(), 2u);
    process.Terminate();
    EXPECT_FALSE(process.Running());
    EXPECT_EQ(process.ExitCode(), platform::kExitStoppedByUser);
    EXPECT_EQ(process.FeederExitCode(), platform::kExitStoppedByUser);
    EXPECT_TRUE(platform::ProcessesOfGroup(process.Pid()).empty());
}

// The feeder's output kept as a file too: whole when the program reads all of it, and when it
// stops reading early; given up (the file removed) when its disk would keep less room than asked,
// or when a write of it fails; the program gets every byte either way.
TEST(ChildProcessPipe, FeederCopyKeepsTheStreamOrGivesItsRoomBack) {
    testing_support::TempFolder folder;
    const std::string big = folder.Write("big.bin", std::string(3 << 20, 'y'));
    testing_support::SmallTmpfs full("1m");
    const struct {
        const char* name;
        std::vector<std::string> program;
        std::string copyFolder;
        uint64_t roomKept;
        bool whole;
        std::string output; // the program's
    } cases[] = {
        {"read whole", {"wc", "-c"}, folder.path(), 0, true, "3145728"},
        {"read in part", {"head", "-c", "3"}, folder.path(), 0, true, "yyy"},
        {"no room kept", {"wc", "-c"}, folder.path(), UINT64_MAX / 2, false, "3145728"},
        {"write fails", {"wc", "-c"}, full.Mounted() ? full.path() : "", 0, false, "3145728"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.copyFolder.empty()) continue; // no small disk without root
        const std::string copy = c.copyFolder + "copy.bin";
        ChildProcess process;
        process.feeder = {"cat", big};
        process.executable = c.program.front();
        process.parameters.assign(c.program.begin() + 1, c.program.end());
        process.feederCopyFile = copy;
        process.feederCopyRoomKept = c.roomKept;
        ASSERT_TRUE(process.Start());
        std::string output;
        EXPECT_EQ(process.WaitForExit(&output), 0);
        EXPECT_EQ(process.FeederExitCode(), 0);
        EXPECT_EQ(Trimmed(output), c.output);
        const platform::FeederCopyEnd end = process.FeederCopyResult();
        EXPECT_EQ(end.whole, c.whole);
        struct stat info {};
        EXPECT_EQ(::lstat(copy.c_str(), &info) == 0, c.whole);
        if (c.whole) {
            EXPECT_EQ(uint64_t(info.st_size), 3u << 20);
            EXPECT_EQ(end.bytes, 3u << 20);
            EXPECT_EQ(info.st_mode & 0777, 0600u);
        } else {
            EXPECT_TRUE(end.lowRoom || end.error == ENOSPC) << end.error;
        }
        ::unlink(copy.c_str());
    }
}

} // namespace child_process_pipe_tests

namespace child_process_pipe_tests {

namespace {

// Waits (at most 10 s) for a condition, then says whether it holds.
template <typename Condition> bool WaitFor(Condition condition) {
    for (int i = 0; i < 1000 && !condition(); ++i)
        ::usleep(10000);
    return condition();
}

// A shell line that waits (at most 20 s) until test holds before it goes on.
std::string ShellWaitUntil(const std::string& test) {
    return "i=0; until " + test + " || [ $i -ge 2000 ]; do sleep 0.01; i=$((i+1)); done; ";
}

// Bytes that tell their order apart.
std::string Pattern(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 4093) % 251);
    return bytes;
}

} // namespace

// The copy leads: it is whole, and its check has run, while the program has read nothing yet;
// the program then reads every byte from the file behind it.
TEST(ChildProcessPipe, FeederCopyLeadsASlowReaderAndChecksTheWholeFile) {
    testing_support::TempFolder folder;
    const std::string big = folder.Write("big.bin", Pattern(8 << 20)); // more than the pipes hold
    const std::string copy = folder.path() + "copy.bin";
    const std::string checked = folder.path() + "checked.txt";
    ChildProcess process;
    process.feeder = {"cat", big};
    process.executable = "sh";
    process.parameters = {"-c", ShellWaitUntil("[ -s '" + checked + "' ]") + "cat '" + checked +
                                    "'; cksum"};
    process.feederCopyFile = copy;
    process.feederCopyCheck = {"sh", "-c", "wc -c < '" + copy + "' > '" + checked + "'"};
    ASSERT_TRUE(process.Start());
    std::string output;
    EXPECT_EQ(process.WaitForExit(&output), 0);
    const std::string sum = platform::RunAndCapture({"cksum", big}).output;
    EXPECT_EQ(Trimmed(output), "8388608\n" + sum.substr(0, sum.find(" /")));
    const platform::FeederCopyEnd end = process.FeederCopyResult();
    EXPECT_TRUE(end.whole);
    EXPECT_EQ(end.bytes, 8u << 20);
    EXPECT_TRUE(end.checked);
    EXPECT_EQ(end.checkExitCode, 0);
    EXPECT_EQ(platform::RunAndCapture({"cmp", big, copy}).exitCode, 0);
}

// A copy given up half-way while the program has not read what the file took: the program still
// gets every byte, in order, from the file's descriptor and then straight from the pipe; no
// check runs on a copy that is not whole.
TEST(ChildProcessPipe, FeederCopyGivenUpMidwayStillFeedsEveryByte) {
    testing_support::SmallTmpfs fails("1m");
    testing_support::SmallTmpfs lowRoom("8m");
    if (!fails.Mounted() || !lowRoom.Mounted()) GTEST_SKIP() << fails.WhyNotMounted();
    testing_support::TempFolder folder;
    const std::string big = folder.Write("big.bin", Pattern(4 << 20));
    const std::string sum = platform::RunAndCapture({"cksum", big}).output;
    const struct {
        const char* name;
        std::string copyFolder;
        uint64_t roomKept;
        bool lowRoom;
    } cases[] = {
        {"a write fails", fails.path(), 0, false},
        {"the room runs low", lowRoom.path(), 6u << 20, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string copy = c.copyFolder + "copy.bin";
        ChildProcess process;
        process.feeder = {"cat", big};
        process.executable = "sh";
        // Nothing is read before the copy is given up (its name removed).
        process.parameters = {"-c", ShellWaitUntil("[ ! -e '" + copy + "' ]") + "cksum"};
        process.feederCopyFile = copy;
        process.feederCopyRoomKept = c.roomKept;
        process.feederCopyCheck = {"true"};
        ASSERT_TRUE(process.Start());
        std::string output;
        EXPECT_EQ(process.WaitForExit(&output), 0);
        EXPECT_EQ(process.FeederExitCode(), 0);
        EXPECT_EQ(Trimmed(output), sum.substr(0, sum.find(" /")));
        const platform::FeederCopyEnd end = process.FeederCopyResult();
        EXPECT_FALSE(end.whole);
        EXPECT_FALSE(end.checked);
        EXPECT_EQ(end.lowRoom, c.lowRoom);
        if (!c.lowRoom) {
            EXPECT_EQ(end.error, ENOSPC);
        }
        EXPECT_GT(end.bytes, 0u);
        EXPECT_LT(end.bytes, 4u << 20);
        EXPECT_FALSE(std::filesystem::exists(copy));
    }
}

// A stop ends the check of the whole copy with the run: nothing of it goes on.
TEST(ChildProcessPipe, TerminateEndsTheCopysCheck) {
    testing_support::TempFolder folder;
    const std::string small = folder.Write("small.txt", "hello");
    const std::string copy = folder.path() + "copy.bin";
    const std::string pidFile = folder.path() + "check.pid";
    ChildProcess process;
    process.feeder = {"cat", small};
    process.executable = "sleep";
    process.parameters = {"30"};
    process.feederCopyFile = copy;
    process.feederCopyCheck = {"sh", "-c", "echo $$ > '" + pidFile + "'; exec sleep 30"};
    ASSERT_TRUE(process.Start());
    std::error_code ignored;
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::file_size(pidFile, ignored) + 1 > 1; }));
    std::ifstream pidText(pidFile);
    long checkPid = 0;
    ASSERT_TRUE(pidText >> checkPid);
    const pid_t check = pid_t(checkPid);
    process.Terminate();
    EXPECT_FALSE(process.Running());
    EXPECT_EQ(process.ExitCode(), platform::kExitStoppedByUser);
    EXPECT_FALSE(process.FeederCopyResult().checked);
    EXPECT_TRUE(WaitFor([&] { return ::kill(check, 0) != 0 && errno == ESRCH; }));
}

} // namespace child_process_pipe_tests

namespace child_process_pipe_tests {

// The watch of a stream the program reads without a whole copy sees every byte, in order: with
// no copy at all, and with a copy given up half-way (what the file fed before is seen first); a
// whole copy leaves it nothing to see.
TEST(ChildProcessPipe, FeederWatchSeesEveryByteOfAStreamNotCopiedWhole) {
    testing_support::SmallTmpfs fails("1m");
    if (!fails.Mounted()) GTEST_SKIP() << fails.WhyNotMounted();
    testing_support::TempFolder folder;
    const std::string bytes = Pattern(5 << 20);
    const std::string big = folder.Write("big.bin", bytes);
    const std::string sum = platform::RunAndCapture({"cksum", big}).output;
    const struct {
        const char* name;
        std::string copy;
        bool seen;
    } cases[] = {
        {"no copy", "", true},
        {"copy given up", fails.path() + "copy.bin", true},
        {"whole copy", folder.path() + "copy.bin", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto seen = std::make_shared<std::string>();
        ChildProcess process;
        process.feeder = {"cat", big};
        process.executable = "cksum";
        process.feederCopyFile = c.copy;
        process.feederWatch = [seen](std::string_view more) {
            seen->append(more);
            return true;
        };
        ASSERT_TRUE(process.Start());
        std::string output;
        EXPECT_EQ(process.WaitForExit(&output), 0);
        EXPECT_EQ(Trimmed(output), sum.substr(0, sum.find(" /")));
        EXPECT_TRUE(*seen == (c.seen ? bytes : std::string())) << seen->size();
        ::unlink(c.copy.c_str());
    }
}

// A program that writes what it reads onto the copy's disk: the bytes the copy holds ahead of it
// count as taken, so the copy is given up while both still fit; the room it took comes back as
// the program reads on.
TEST(ChildProcessPipe, FeederCopyAheadOfItsReaderCountsAsTakenAndGivesItsRoomBack) {
    testing_support::SmallTmpfs disk("8m");
    if (!disk.Mounted()) GTEST_SKIP() << disk.WhyNotMounted();
    testing_support::TempFolder folder;
    const std::string big = folder.Write("big.bin", Pattern(6 << 20));
    const std::string copy = disk.path() + "copy.bin";
    ChildProcess process;
    process.feeder = {"cat", big};
    process.executable = "sh";
    // Nothing is read before the copy is given up; the room is read once the program has read
    // more than the copy held.
    process.parameters = {"-c", ShellWaitUntil("[ ! -e '" + copy + "' ]") +
                                    "head -c 5000000 > /dev/null; df --output=avail -B1 '" +
                                    disk.path() + "' | tail -1; cat > /dev/null"};
    process.feederCopyFile = copy;
    process.feederCopyRoomKept = 2u << 20;
    process.feederCopyLeadTaken = true;
    ASSERT_TRUE(process.Start());
    std::string output;
    EXPECT_EQ(process.WaitForExit(&output), 0);
    const platform::FeederCopyEnd end = process.FeederCopyResult();
    EXPECT_FALSE(end.whole);
    EXPECT_TRUE(end.lowRoom);
    // Given up before the copy and what the program writes of it could not both fit.
    EXPECT_LT(end.bytes, 6u << 20);
    EXPECT_GT(std::stoull(Trimmed(output)), 7u << 20) << output;
}

} // namespace child_process_pipe_tests
