// A job list given "/" walks the whole file system: the walk runs beside the window, which keeps
// answering, shows that it is busy and stops when asked. The built program, read from its dumps.
#include "AppTestSupport.h"
#include "ProgramRunSupport.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

namespace job_list_walk_program_tests {

using app_test::DumpLine;
using app_test::ReadText;

TEST(JobListWalkProgram, TheWholeFileSystemIsWalkedBesideALiveWindowUntilStopped) {
    for (const std::string page : {"archive", "extract"}) {
        SCOPED_TRACE(page);
        app_test::ScratchUser user;
        const std::string during = user.root().path() + "during.txt";
        const std::string after = user.root().path() + "after.txt";
        const app_test::ProgramEnd ended = app_test::RunToEnd(
            {.steps = "page " + page + "; file /; click pmAddFolder; during waitfor FormBusy; " +
                      "during dump " + during + "; during click ButtonBusyStop; dump " + after +
                      "; close",
             .limitSeconds = 120});
        ASSERT_TRUE(ended.byItself) << ended.errors;
        EXPECT_EQ(ended.code, 0) << ended.errors;
        // While the walk ran the window answered: the busy window was up with its Stop.
        const std::string seen = ReadText(during);
        const auto busy = DumpLine(seen, "FormBusy");
        ASSERT_EQ(busy.size(), 11u) << seen.substr(0, 200);
        EXPECT_EQ(busy[1], "1");
        EXPECT_EQ(DumpLine(seen, "FormBusy/ButtonBusyStop").at(1), "1");
        // The stop ended it: the steps after it ran once the walk was over.
        const std::string left = ReadText(after);
        const auto gone = DumpLine(left, "FormBusy");
        EXPECT_TRUE(gone.empty() || gone.at(1) == "0") << "the busy window is closed";
        if (page == "archive") {
            const auto root = DumpLine(left, "StringGridAdd[1]");
            EXPECT_NE(std::find(root.begin(), root.end(), "/"), root.end()) << left.size();
        }
    }
}

} // namespace job_list_walk_program_tests
