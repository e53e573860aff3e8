// The drop-extraction instance checked from outside: the real program started with its switches,
// the real 7-Zip, the markers it leaves in the work folder.
#include "AppTestSupport.h"
#include "platform/ChildProcess.h"
#include "support/ProcFiles.h"
#include "support/TreeSnapshot.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace drop_instance_tests {

namespace {

// The build folder macro has to expand to a string literal, since it is joined to the path at
// compile time. This 7z both makes the archives in SetUp and is the command the instance is given
// to run.
const std::string kSevenZip = TESSARO_BUILD_DIR "/res/bin/7z/7z";
const std::string kProgram = TESSARO_BUILD_DIR "/tessaro";

using testing_support::ReadWholeFile;

// The stream is a temporary, closed at the end of the statement, so the content is written out
// before a process started next reads the file. An existing file is replaced whole.
void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

class DropInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = user.root().path() + "d/";
        std::filesystem::create_directories(dir + "src/sub");
        WriteFile(dir + "src/a.txt", "alpha");
        WriteFile(dir + "src/sub/b.txt", std::string(5000, 'b'));
        // Run inside dir with a relative name, so the entries are stored as src/...; that is why
        // the tests compare out/src with dir's src. A failed assertion here keeps the test body
        // from running.
        ASSERT_EQ(platform::RunAndCapture({kSevenZip, "a", "-bd", "t.7z", "src"}, {}, dir).exitCode,
                  0);
        // With -mhe=on the names are encrypted too, so the archive cannot even be listed without
        // the password. The password holds a space and still stays one argument, as no shell
        // splits it.
        ASSERT_EQ(platform::RunAndCapture(
                      {kSevenZip, "a", "-bd", "-p" + password, "-mhe=on", "enc.7z", "src"}, {}, dir)
                      .exitCode,
                  0);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }

    // Starts the program; the password line goes to its standard input when given.
    int Run(const std::vector<std::string>& arguments, const std::string& input = {},
            bool sample = false) {
        platform::ChildProcess child;
        child.executable = kProgram;
        child.parameters = arguments;
        child.output = platform::OutputMode::Discard;
        child.inputPipe = true;
        // -1000 lies outside the exit codes a process can have, so a program that did not start
        // cannot pass for one that ended with an expected code.
        if (!child.Start()) return -1000;
        if (!input.empty()) child.WriteInput(input);
        // Closed with or without a password line, so a child that reads its input meets the end
        // instead of waiting for more.
        child.CloseInput();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (child.Running() && std::chrono::steady_clock::now() < deadline) {
            // Every round, about 10 ms apart, looks at the processes running at that moment, the
            // extracting tool included while it lives. leaked is only ever set, so one finding in
            // any round decides.
            if (sample) {
                for (pid_t pid : testing_support::ProcessTree(child.Pid())) {
                    ++samples;
                    for (const char* part : {"cmdline", "environ"}) {
                        const std::string text = testing_support::ReadProcFile(pid, part);
                        if (text.find(password) != std::string::npos) leaked = true;
                    }
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (child.Running()) child.Terminate();
        return child.ExitCode();
    }

    bool Marker() const { return std::filesystem::exists(user.WorkFolder() + ".qdropqtmp"); }

    app_test::ScratchUser user;
    std::string dir;
    const std::string password = "Zq9-Pass word";
    // Counts the processes looked at; leaked being false says nothing while this is 0.
    int samples = 0;
    bool leaked = false;
};

TEST_F(DropInstanceTest, ExtractsTheTreeAndLeavesNoMarker) {
    const std::string out = dir + "out";
    EXPECT_EQ(Run({"-qdrop", "UN7Z", "0", "5005", dir + "t.7z", kSevenZip, "x", "-y", "-o" + out,
                   dir + "t.7z"}),
              0);
    EXPECT_EQ(testing_support::TreeSnapshot(out + "/src"),
              testing_support::TreeSnapshot(dir + "src"));
    EXPECT_FALSE(Marker());
}

TEST_F(DropInstanceTest, PasswordArrivesOnStandardInputOnly) {
    std::string codes;
    // The password travels as decimal byte values, each followed by an underscore: "Zq9" becomes
    // "90_113_57_". The unsigned char keeps bytes above 127 from turning negative.
    for (unsigned char c : password)
        codes += std::to_string(int(c)) + "_";
    const std::string out = dir + "out";
    EXPECT_EQ(Run({"-qdropp", "UN7Z", "0", "5005", dir + "enc.7z", kSevenZip, "x", "-y", "-o" + out,
                   dir + "enc.7z"},
                  codes + "\r\n", true),
              0);
    EXPECT_EQ(testing_support::TreeSnapshot(out + "/src"),
              testing_support::TreeSnapshot(dir + "src"));
    EXPECT_GT(samples, 0);
    EXPECT_FALSE(leaked);
    EXPECT_FALSE(Marker());
}

TEST_F(DropInstanceTest, RefusedAndFailedTasksLeaveTheMarker) {
    // Five arguments: no command at all, refused before any task.
    EXPECT_EQ(Run({"-qdrop", "UN7Z", "0", "5005", dir + "t.7z"}), 2);
    EXPECT_TRUE(Marker());
    // Removed so that the last check sees the second run's marker, not this one.
    std::filesystem::remove(user.WorkFolder() + ".qdropqtmp");

    // A cut archive fails; at reporting level 4 the window never waits for the user.
    const std::string conf = ReadWholeFile(user.ConfFile());
    const std::string header = "[reporting: ";
    size_t at = conf.find(header);
    ASSERT_NE(at, std::string::npos);
    // at moves to the first character of the line below the header and end to its line break, so
    // only the value between them is replaced by 4. That line must end in a line break: substr
    // throws when end is npos.
    at = conf.find('\n', at) + 1;
    const size_t end = conf.find('\n', at);
    WriteFile(user.ConfFile(), conf.substr(0, at) + "4" + conf.substr(end));
    const std::string whole = ReadWholeFile(dir + "t.7z");
    // 7z keeps its directory at the end of the file, so the first half has none and the tool gives
    // up with code 2.
    WriteFile(dir + "cut.7z", whole.substr(0, whole.size() / 2));
    // The instance ends with the tool's code, so a script sees the failure too.
    EXPECT_EQ(Run({"-qdrop", "UN7Z", "0", "5005", dir + "cut.7z", kSevenZip, "x", "-y",
                   "-o" + dir + "cutout", dir + "cut.7z"}),
              2);
    EXPECT_TRUE(Marker());
}

} // namespace

} // namespace drop_instance_tests
