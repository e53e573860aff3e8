// Opening a file for which the system has no application, on the started program: the opener
// that fails, and no opener at all, are reported; an opener that takes the file says nothing.
#include "AppTestSupport.h"
#include "ProgramRunSupport.h"
#include "support/ScopedVariable.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace no_application_program_tests {

using namespace app_test;

namespace {

std::string Script(testing_support::TempFolder& temp, const std::string& name,
                   const std::string& body) {
    const std::string path = temp.Write(name, "#!/bin/sh\n" + body);
    ::chmod(path.c_str(), 0755);
    return path;
}

} // namespace

TEST(NoApplicationFromOutside, OpeningAFileNoApplicationTakesSaysSo) {
    ScratchUser user;
    testing_support::TempFolder temp;
    temp.Write("dir/data.qqzz", "data");
    const std::string taken = temp.path() + "taken";
    const std::string noMethod = Script(temp, "bin/no-method", "exit 3\n");
    const std::string opens = Script(temp, "bin/opens", ": > '" + taken + "'\n");
    const std::string message = "No application opens files of this type.";
    const struct {
        const char* name;
        std::string opener;
        std::string steps; // after Enter on the file
        bool reported;
    } cases[] = {
        {"the opener finds no application", noMethod, "waitfor FormDlg/bok; click bok", true},
        // Neither the opener nor "gio" is found on the path.
        {"no opener starts", temp.path() + "bin/none", "waitfor FormDlg/bok; click bok", true},
        {"the opener takes the file", opens, "waitfor file " + taken, false},
    };
    for (const auto& c : cases) {
        testing_support::ScopedVariable opener("TESSARO_OPENER", c.opener);
        testing_support::ScopedVariable path("PATH", temp.path() + "bin");
        const auto outcome =
            RunProgramWith("click ListViewBrowser[0]; key Return; " + c.steps + "; close",
                           {"-ext2open", temp.path() + "dir/"});
        EXPECT_EQ(outcome.exitCode, 0) << c.name << ": " << outcome.output;
        const size_t said = outcome.output.find("dialog: Warning: ");
        EXPECT_EQ(said != std::string::npos, c.reported) << c.name << ": " << outcome.output;
        if (!c.reported) continue;
        const std::string line =
            outcome.output.substr(said, outcome.output.find('\n', said) - said);
        EXPECT_NE(line.find(temp.path() + "dir/data.qqzz"), std::string::npos) << line;
        EXPECT_NE(line.find(message), std::string::npos) << line;
    }
}

} // namespace no_application_program_tests
