// A TAR whose long name is cut (its long-name record's size says less than the name holds),
// plain and compressed, checked from outside on every road that reads it: extracting it with
// "-ext2here_" and with the extract page, testing it and listing it. A compressed TAR, whose TAR
// 7-Zip reads from a pipe, says the damage as the plain TAR does: the run ends as failed, its
// status names the damage.
#include "AppTestSupport.h"
#include "ProgramRunSupport.h"
#include "support/DamagedArchives.h"
#include "support/TreeSnapshot.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace cut_long_name_program_tests {

namespace {

namespace fs = std::filesystem;

using app_test::DumpLine;
using app_test::ReadText;

void Tool(const std::vector<std::string>& arguments, const std::string& folder) {
    const platform::ProcessOutcome outcome = platform::RunAndCapture(arguments, {}, folder);
    ASSERT_EQ(outcome.exitCode, 0) << arguments[0] << ": " << outcome.output;
}

} // namespace

TEST(CutLongName, CompressedTarsSayTheDamageAsThePlainTarDoes) {
    app_test::ScratchUser user;
    const std::string root = user.root().path();
    const std::string made = root + "made/";
    fs::create_directories(made);
    testing_support::MakeTarWithCutLongName(made + "L.tar");
    Tool({"7zz", "a", "-bd", "-tgzip", "L.tar.gz", "L.tar"}, made);
    Tool({"zstd", "-q", "L.tar", "-o", "L.tar.zst"}, made);

    struct Road {
        const char* name;
        const char* word;
        bool page;     // the extract page, its output folder given, then OK
        bool extracts; // items are written
    };
    const Road roads[] = {
        {"here", "-ext2here_", false, true},
        {"page", "-ext2main", true, true},
        {"test", "-ext2test", false, false},
        {"list", "-ext2list", false, false},
    };
    for (const Road& road : roads) {
        int plainCode = 0;
        std::map<std::string, std::string> plainWritten;
        for (const char* archive : {"L.tar", "L.tar.gz", "L.tar.zst"}) {
            SCOPED_TRACE(std::string(road.name) + " " + archive);
            const std::string w = root + "w/" + road.name + "/" + archive + "/";
            fs::create_directories(w);
            fs::copy_file(made + archive, w + archive);
            const std::string report = w + "report.txt";
            std::string steps;
            if (road.page) steps = "set EditOutExtract=" + w + "; click ButtonExtOk; ";
            // A compressed TAR's run ends once its TAR is read: its end is the failure's.
            steps += "waitfor FormGwrap=Error; dump " + report + "; click FormGwrap/ButtonOK";
            const app_test::ProgramEnd ended = app_test::RunToEnd(
                {.arguments = {road.word, w + archive}, .folder = w, .steps = steps});
            EXPECT_TRUE(ended.byItself) << ended.errors;
            // The run ends as failed, the task's status naming the damage.
            EXPECT_NE(ended.code, 0) << ended.errors;
            if (std::string(archive) == "L.tar")
                plainCode = ended.code;
            else
                EXPECT_EQ(ended.code, plainCode) << ended.errors;
            const std::vector<std::string> status = DumpLine(ReadText(report), "FormGwrap/l6");
            ASSERT_EQ(status.size(), 11u) << ReadText(report);
            EXPECT_NE(status[8].find("Headers Error"), std::string::npos) << status[8];
            // What 7-Zip wrote of the damaged TAR comes in, as the plain TAR's does.
            std::map<std::string, std::string> written = testing_support::TreeSnapshot(w);
            written.erase(archive);
            written.erase("report.txt");
            if (std::string(archive) == "L.tar")
                plainWritten = written;
            else
                EXPECT_EQ(written, plainWritten);
            if (road.extracts) {
                EXPECT_EQ(written["L/short.txt"], "file:short\n");
            }
            EXPECT_EQ(ended.errors.find("not extracted"), std::string::npos) << ended.errors;
        }
    }
}

} // namespace cut_long_name_program_tests
