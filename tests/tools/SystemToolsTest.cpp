#include "tools/SystemTools.h"

#include "platform/ChildProcess.h"
#include "support/TempFolder.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// PATH set for one test, put back afterwards.
class ScopedPath {
public:
    explicit ScopedPath(const std::string& path) {
        if (const char* old = std::getenv("PATH")) old_ = old;
        ::setenv("PATH", path.c_str(), 1);
    }
    ~ScopedPath() { ::setenv("PATH", old_.c_str(), 1); }

private:
    std::string old_;
};

// A fake program that records its working folder and its argument count in record.
void WriteRecordingProgram(const std::string& path, const std::string& record) {
    std::ofstream(path) << "#!/bin/sh\npwd > '" << record << ".part'\necho \"$#\" >> '" << record
                        << ".part'\n/bin/mv '" << record << ".part' '" << record << "'\n";
    fs::permissions(path, fs::perms::owner_all);
}

std::string WaitForFile(const std::string& path) {
    for (int i = 0; i < 500 && !fs::exists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(SystemTools, TerminalStartsInTheFolderWithNoCommandText) {
    testing_support::TempFolder temp;
    const std::string bin = temp.path() + "bin";
    fs::create_directories(bin);
    const std::string record = temp.path() + "record.txt";
    WriteRecordingProgram(bin + "/x-terminal-emulator", record);
    const std::string folder = temp.path() + "a $(touch x) folder";
    fs::create_directories(folder);

    ScopedPath path(bin + ":/usr/bin:/bin");
    ASSERT_EQ(tools::OpenTerminalAt(folder), 0);
    EXPECT_EQ(WaitForFile(record), folder + "\n0\n");
    EXPECT_FALSE(fs::exists(folder + "/x"));
    EXPECT_FALSE(fs::exists(temp.path() + "x"));
}

TEST(SystemTools, AnotherTerminalServesWhenTheDefaultIsMissing) {
    testing_support::TempFolder temp;
    const std::string bin = temp.path() + "bin";
    fs::create_directories(bin);
    const std::string record = temp.path() + "record.txt";
    WriteRecordingProgram(bin + "/xterm", record);
    ScopedPath path(bin);
    ASSERT_EQ(tools::OpenTerminalAt(temp.path()), 0);
    EXPECT_EQ(WaitForFile(record), fs::path(temp.path()).parent_path().string() + "\n0\n");
}

TEST(SystemTools, NoTerminalCannotBeStarted) {
    testing_support::TempFolder temp;
    ScopedPath path(temp.path());
    EXPECT_EQ(tools::OpenTerminalAt(temp.path()), platform::kExitCannotStart);
}
