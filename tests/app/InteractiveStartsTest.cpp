// A single path on the command line (an associated file opened from the desktop) and the
// "-ext2open"/"-ext2openasarchive" starts, run on the built program with real archives: the
// start-up action decides between the browser, the browser forced to list an archive, and an
// extraction whose folder options stay out of conf.txt.
#include "ProgramRunSupport.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace interactive_starts_tests {

namespace {

namespace fs = std::filesystem;
using namespace app_test;

const std::string kActionHeader = "[default action on start-up for single input";
const std::string kNewFolderHeader = "[extract to new folder]";

class SinglePathStart : public ::testing::Test {
protected:
    void SetUp() override {
        FirstRun(user);
        dir = user.root().path() + "d/";
        fs::create_directories(dir + "src/top");
        std::ofstream(dir + "src/top/inside.txt") << "packed content";
        ASSERT_EQ(platform::RunAndCapture({"7zz", "a", "-bd", dir + "s.7z", "top"}, {}, dir + "src")
                      .exitCode,
                  0);
        // The same archive under a name no archiver claims.
        fs::copy_file(dir + "s.7z", dir + "s.dat");
    }

    void SetConf(const std::string& header, const std::string& value) {
        const std::string conf = ReadText(user.ConfFile());
        std::ofstream(user.ConfFile(), std::ios::binary) << WithConfValue(conf, header, value);
    }

    // The rows of the browser list once the row "top" that every case looks for is listed.
    std::string BrowserRows(const std::vector<std::string>& arguments) {
        const std::string dumpFile = user.root().path() + "dump.txt";
        fs::remove(dumpFile);
        auto outcome = RunProgramWith(
            "waitfor ListViewBrowser[0]=top; dump " + dumpFile + "; close", arguments);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
        std::string rows;
        for (const std::string& line : Split(ReadText(dumpFile), '\n'))
            if (line.rfind("ListViewBrowser[", 0) == 0) rows += line + "\n";
        return rows;
    }

    ScratchUser user;
    std::string dir;
};

TEST_F(SinglePathStart, OpenAsArchiveListsAFileOfAnyExtension) {
    // The action "Open as archive", and the switch that asks for it.
    SetConf(kActionHeader, "1");
    EXPECT_NE(BrowserRows({dir + "s.dat"}).find("top"), std::string::npos);
    SetConf(kActionHeader, "0");
    EXPECT_NE(BrowserRows({"-ext2openasarchive", dir + "s.dat"}).find("top"), std::string::npos);
    // A plain open of a folder browses it.
    EXPECT_NE(BrowserRows({dir + "src"}).find("top"), std::string::npos);
}

TEST_F(SinglePathStart, ExtractActionsExtractAndKeepTheFolderOptionsOfConf) {
    struct Case {
        int action;
        std::string extracted; // where inside.txt lands, below d/
    };
    // 3 "Extract here", 4 "here smart" (the lone top folder is the new folder), 5 "to new folder".
    const Case cases[] = {{3, "top/inside.txt"}, {4, "top/inside.txt"}, {5, "s/top/inside.txt"}};
    for (const Case& c : cases) {
        SetConf(kActionHeader, std::to_string(c.action));
        SetConf(kNewFolderHeader, "0");
        auto outcome = RunProgramWith("", {dir + "s.7z"});
        EXPECT_EQ(outcome.exitCode, 0) << c.action << outcome.output;
        EXPECT_TRUE(fs::exists(dir + c.extracted)) << c.action;
        EXPECT_EQ(ConfValue(ReadText(user.ConfFile()), kNewFolderHeader), "0") << c.action;
        fs::remove_all(dir + "top");
        fs::remove_all(dir + "s");
    }
}

} // namespace

} // namespace interactive_starts_tests
