// What the engine (kiv) finds or refuses on a window road is shown in the window: joining volumes
// beside a checksum of the whole file, joining from a later volume, a checksum, comparison,
// Mark-of-the-Web or environment report that no application opens. The built program on real files
// in a scratch home, read from its dialogs.
#include "AppTestSupport.h"
#include "ProgramRunSupport.h"
#include "support/RandomBytes.h"
#include "support/TreeSnapshot.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace engine_reports_program_tests {

namespace fs = std::filesystem;

namespace {

using testing_support::ReadWholeFile;

class EngineReports : public ::testing::Test {
protected:
    void SetUp() override {
        dir = user.root().path() + "d/";
        fs::create_directories(dir);
        data = testing_support::RandomBytes(5000, 9);
        std::ofstream(dir + "big.bin", std::ios::binary) << data;
    }

    void Tool(const std::vector<std::string>& arguments) {
        const platform::ProcessOutcome done = platform::RunAndCapture(arguments, {}, dir);
        ASSERT_EQ(done.exitCode, 0) << arguments[0] << done.output;
    }

    // big.bin.001 to .003 and, saved before the cut, big.bin.sha256; big.bin itself is gone.
    void CutWithAChecksumOfTheWhole() {
        Tool({"sh", "-c", "sha256sum big.bin > big.bin.sha256"});
        Tool({app_test::BuildProgramFolder() + "kiv", "RFS", dir + "big.bin", "2000", "NOALGO",
              "BATCH", dir + "big.bin"});
        fs::remove(dir + "big.bin");
    }

    // The program on the folder: row row (by name: .001, .002, .003, .sha256) chosen, then the
    // item clicked and each message answered.
    app_test::ProgramEnd ClickOnRow(int row, const std::string& item,
                                    std::vector<std::pair<std::string, std::string>> env = {}) {
        const std::string rowName = "ListViewBrowser[" + std::to_string(row) + "]";
        return app_test::RunToEnd({.arguments = {"-ext2open", dir},
                                   .folder = dir,
                                   .steps = "waitfor ListViewBrowser[3]; click " + rowName +
                                            "; click " + item +
                                            "; waitfor FormDlg/bok; click bok; close",
                                   .environment = std::move(env),
                                   .limitSeconds = 120});
    }

    app_test::ScratchUser user;
    std::string dir;
    std::string data;
};

} // namespace

TEST_F(EngineReports, JoinChecksTheJoinedFileAgainstTheChecksumBesideAndSaysWhatItFound) {
    CutWithAChecksumOfTheWhole();
    app_test::ProgramEnd ended = ClickOnRow(0, "po_join");
    EXPECT_TRUE(ended.byItself);
    EXPECT_EQ(ended.code, 0) << ended.errors;
    EXPECT_EQ(ReadWholeFile(dir + "big.bin"), data);
    EXPECT_NE(ended.errors.find("dialog: "), std::string::npos) << ended.errors;
    EXPECT_NE(ended.errors.find("big.bin: OK, matches " + dir + "big.bin.sha256"),
              std::string::npos)
        << ended.errors;

    // A damaged volume: the joined file is there to look at, and the window says it differs.
    fs::remove(dir + "big.bin");
    std::string second = ReadWholeFile(dir + "big.bin.002");
    second[3] ^= 1;
    std::ofstream(dir + "big.bin.002", std::ios::binary | std::ios::trunc) << second;
    ended = ClickOnRow(0, "po_join");
    EXPECT_TRUE(ended.byItself);
    EXPECT_NE(ended.errors.find("big.bin does not match " + dir + "big.bin.sha256"),
              std::string::npos)
        << ended.errors;
}

TEST_F(EngineReports, JoinFromALaterVolumeIsRefusedInTheWindow) {
    CutWithAChecksumOfTheWhole();
    const app_test::ProgramEnd ended = ClickOnRow(1, "po_join");
    EXPECT_TRUE(ended.byItself);
    EXPECT_FALSE(fs::exists(dir + "big.bin"));
    EXPECT_NE(ended.errors.find("is not the first volume: join from " + dir + "big.bin.001"),
              std::string::npos)
        << ended.errors;
}

TEST_F(EngineReports, AChecksumReportNoApplicationOpensIsToldWithItsPlace) {
    Tool({"sh", "-c", "cp big.bin a.bin; cp big.bin b.bin; cp big.bin c.bin"});
    const std::string failing = user.root().path() + "failing-opener";
    std::ofstream(failing) << "#!/bin/sh\nexit 3\n";
    ::chmod(failing.c_str(), 0755);
    for (const std::string& opener : {failing, user.root().path() + "no-such-opener"}) {
        SCOPED_TRACE(opener);
        const app_test::ProgramEnd ended = ClickOnRow(0, "po_check", {{"TESSARO_OPENER", opener}});
        EXPECT_TRUE(ended.byItself);
        const std::string told = "no application opens the report; it is in ";
        const size_t at = ended.errors.find("dialog: ");
        ASSERT_NE(at, std::string::npos) << ended.errors;
        const size_t place = ended.errors.find(told, at);
        ASSERT_NE(place, std::string::npos) << ended.errors;
        std::string report = ended.errors.substr(place + told.size());
        report = report.substr(0, report.find_first_of("\n\\"));
        EXPECT_NE(ReadWholeFile(report).find("a.bin"), std::string::npos) << report;
    }
}

// Each report road of the engine on two files that differ: with an opener that fails the window
// says where the report is; with one that takes it, nothing is said (a difference is no fault).
TEST_F(EngineReports, EveryReportRoadTellsWhenNoApplicationOpensItsReport) {
    data[7] ^= 1;
    std::ofstream(dir + "other.bin", std::ios::binary) << data;
    const std::string failing = user.root().path() + "failing-opener";
    const std::string taking = user.root().path() + "taking-opener";
    const std::string taken = user.root().path() + "taken";
    std::ofstream(failing) << "#!/bin/sh\nexit 3\n";
    std::ofstream(taking) << "#!/bin/sh\ncp \"$1\" '" + taken + ".part' && mv '" + taken +
                                 ".part' '" + taken + "'\n";
    for (const std::string& opener : {failing, taking})
        ::chmod(opener.c_str(), 0755);
    struct Road {
        const char* what;
        std::string steps; // after the folder's two rows are listed and big.bin chosen
        const char* reportHolds;
    };
    const std::vector<Road> roads = {
        {"compare", "file " + dir + "other.bin; click po_compare", "differ"},
        {"Mark of the Web", "click po_checkmotw", "big.bin"},
        {"environment strings", "click po_dispenvstrlin", "HOME="},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        fs::remove(taken);
        const std::string start =
            "waitfor ListViewBrowser[1]=other.bin; click ListViewBrowser[0]; ";
        app_test::ProgramEnd ended = app_test::RunToEnd(
            {.arguments = {"-ext2open", dir},
             .folder = dir,
             .steps = start + road.steps + "; waitfor FormDlg/bok; click bok; close",
             .environment = {{"TESSARO_OPENER", failing}},
             .limitSeconds = 120});
        EXPECT_TRUE(ended.byItself);
        const std::string told = "no application opens the report; it is in ";
        const size_t place = ended.errors.find(told, ended.errors.find("dialog: "));
        ASSERT_NE(place, std::string::npos) << ended.errors;
        std::string report = ended.errors.substr(place + told.size());
        report = report.substr(0, report.find_first_of("\n\\"));
        EXPECT_NE(ReadWholeFile(report).find(road.reportHolds), std::string::npos) << report;

        ended =
            app_test::RunToEnd({.arguments = {"-ext2open", dir},
                                .folder = dir,
                                .steps = start + road.steps + "; waitfor file " + taken + "; close",
                                .environment = {{"TESSARO_OPENER", taking}},
                                .limitSeconds = 120});
        EXPECT_TRUE(ended.byItself);
        EXPECT_EQ(("\n" + ended.errors).find("\ndialog: "), std::string::npos) << ended.errors;
        EXPECT_NE(ReadWholeFile(taken).find(road.reportHolds), std::string::npos);
    }
}

} // namespace engine_reports_program_tests
