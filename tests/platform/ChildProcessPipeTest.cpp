// Two programs joined by a pipe: the feeder's output is the program's input, both end together,
// and a failure on either side is the run's failure.
#include "platform/ChildProcess.h"
#include "platform/ProcessControl.h"
#include "support/FakePrograms.h"
#include "support/TempFolder.h"
#include "support/TreeSnapshot.h"

#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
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

// What a watch of the stream saw: its bytes, and whether the feeder's end came.
struct RecordingWatch : platform::StreamWatch {
    void Seen(std::string_view bytes) override {
        const std::lock_guard<std::mutex> lock(mutex);
        seen.append(bytes);
    }
    void Ended() override {
        const std::lock_guard<std::mutex> lock(mutex);
        ended = true;
    }
    platform::StreamFault Fault() const override { return {}; }
    std::string Seen() {
        const std::lock_guard<std::mutex> lock(mutex);
        return seen;
    }
    bool HasEnded() {
        const std::lock_guard<std::mutex> lock(mutex);
        return ended;
    }

    std::mutex mutex;
    std::string seen;
    bool ended = false;
};

PipeRun RunPipe(const std::vector<std::string>& feeder, const std::vector<std::string>& program,
                const std::string& input = {},
                std::shared_ptr<platform::StreamWatch> watch = nullptr) {
    ChildProcess process;
    process.feeder = feeder;
    process.feederWatch = std::move(watch);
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
    for (const auto& test : cases)
        for (const bool watched : {false, true}) {
            SCOPED_TRACE(std::string(test.name) + (watched ? ", watched" : ""));
            // A watched stream passes through this process: the run ends as without the watch.
            const auto watch = std::make_shared<RecordingWatch>();
            const PipeRun run = RunPipe(test.feeder, test.program, {}, watched ? watch : nullptr);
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
            if (!watched) continue;
            // The watch saw what passed: all of it, ended, when the program read it all.
            const std::string seen = watch->Seen();
            if (test.program.front() == "wc") {
                EXPECT_EQ(seen, test.exitCode == 0 ? "hello" : "");
                EXPECT_TRUE(watch->HasEnded());
            } else {
                EXPECT_LT(seen.size(), size_t(4 << 20));
                EXPECT_EQ(seen, std::string(seen.size(), 'x'));
            }
        }
}

TEST(ChildProcessPipe, AWatchedStreamReachesTheProgramWhole) {
    testing_support::TempFolder folder;
    std::string bytes;
    for (int i = 0; i < (3 << 20); ++i)
        bytes += char(i * 7 + (i >> 11));
    const std::string file = folder.Write("bytes.bin", bytes);
    const auto watch = std::make_shared<RecordingWatch>();
    const PipeRun run = RunPipe({"cat", file}, {"sha256sum"}, {}, watch);
    const PipeRun plain = RunPipe({"cat", file}, {"sha256sum"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, plain.output);
    EXPECT_EQ(watch->Seen(), bytes);
    EXPECT_TRUE(watch->HasEnded());

    const auto input = std::make_shared<RecordingWatch>();
    const PipeRun fed = RunPipe({"tr", "a-z", "A-Z"}, {"cat"}, "secret\n", input);
    EXPECT_EQ(fed.output, "SECRET\n");
    EXPECT_EQ(input->Seen(), "SECRET\n");
}

// Stages that outlive their owner go on: the stream keeps passing through the watch.
TEST(ChildProcessPipe, AWatchedPipeLeftRunningGoesOn) {
    testing_support::TempFolder folder;
    const std::string marker = folder.path() + "go";
    const auto watch = std::make_shared<RecordingWatch>();
    {
        ChildProcess process;
        // Bounded: a test that fails leaves no loop behind.
        process.feeder = {"sh", "-c",
                          "i=0; while [ ! -e \"$0\" ] && [ $i -lt 6000 ]; do sleep 0.01; "
                          "i=$((i+1)); done; printf late",
                          marker};
        process.feederWatch = watch;
        process.executable = "cat";
        process.output = platform::OutputMode::Discard;
        ASSERT_TRUE(process.Start());
    }
    folder.Write("go", "");
    EXPECT_TRUE(testing_support::WaitUntil([&] { return watch->HasEnded(); }));
    EXPECT_EQ(watch->Seen(), "late");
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
    for (const bool watched : {false, true}) {
        SCOPED_TRACE(watched ? "watched" : "joined directly");
        ChildProcess process;
        process.feeder = {"sleep", "30"};
        if (watched) process.feederWatch = std::make_shared<RecordingWatch>();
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
}

} // namespace child_process_pipe_tests
