/*
 * Exercises the custom application tables through a CustomAppsState, whose grids hold the
 * displayed cells while its apps arrays hold values that must agree with them. Programs are looked
 * up through a findProgram callback built by Installed, apart from one test that goes through the
 * real PATH. Each test makes its own temporary folder, so a file saved by one cannot turn up as
 * loaded settings in another.
 */
#include "tools/CustomApps.h"

#include "platform/FileSystem.h"
#include "support/TempFolder.h"
#include "util/PathTextHelpers.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace custom_apps_tests {

namespace {

const std::string kBom = "\xEF\xBB\xBF";

// The map is captured by copy because the callback outlives this call's parameter. A name that is
// not in the map gives an empty string, which stands for a program that is not installed.
DefaultAppsContext Installed(std::map<std::string, std::string> programs) {
    DefaultAppsContext context;
    context.findProgram = [programs](const std::string& name) {
        auto found = programs.find(name);
        return found == programs.end() ? std::string() : found->second;
    };
    return context;
}

std::string Read(const std::string& path) {
    return platform::ReadRegularFile(path).value_or("<none>");
}

} // namespace

// Row 3 has two installed candidates, totem and vlc, and the later one wins. Row 1 is a web
// address and needs no program, and firefox serves both row 13 and row 15.
TEST(CustomApps, DefaultsTakeTheLastInstalledCandidateOfEachRowAndWriteNoFile) {
    testing_support::TempFolder conf;
    CustomAppsState state;
    const auto context = Installed({{"totem", "/usr/bin/totem"},
                                    {"vlc", "/opt/bin/vlc"},
                                    {"kate", "/usr/bin/kate"},
                                    {"localc", "/usr/bin/localc"},
                                    {"firefox", "/usr/bin/firefox"}});
    EXPECT_EQ(LoadCustomEditors(state, conf.path(), context), CustomEditorsLoad::Defaults);
    EXPECT_FALSE(std::filesystem::exists(conf.path() + kCustomEditorsFileName));
    const StringGrid& grid = state.StringGridCustEdit;
    EXPECT_EQ(grid.Cell(1, 1), "Google");
    EXPECT_EQ(state.apps.commands[1], kDefaultSearchAddress);
    EXPECT_EQ(grid.Cell(1, 2), "Kate");
    EXPECT_EQ(grid.Cell(1, 3), "VLC Media Player");
    EXPECT_EQ(state.apps.commands[3], "/opt/bin/vlc");
    EXPECT_EQ(grid.Cell(2, 3), "/opt/bin/vlc");
    EXPECT_EQ(grid.Cell(1, 8), "Calc");
    EXPECT_EQ(grid.Cell(1, 13), "Mozilla Firefox");
    EXPECT_EQ(grid.Cell(1, 15), "Mozilla Firefox");
    for (size_t row : {4, 5, 6, 7, 9, 10, 11, 12, 14, 16}) {
        EXPECT_EQ(grid.Cell(1, row), "") << row;
        EXPECT_EQ(state.apps.commands[row], "") << row;
    }
    for (size_t row = 1; row <= kAdvancedAppCount; ++row)
        EXPECT_EQ(state.StringGridCustEditAdv.Cell(1, row), "");
}

TEST(CustomApps, ProgramsAreFoundOnPathByTheirFullPath) {
    testing_support::TempFolder bin;
    const std::string vlc = bin.Write("vlc", "#!/bin/sh\n");
    ::chmod(vlc.c_str(), 0755);
    // The value is copied before setenv, because the pointer from getenv may no longer be valid
    // once the variable changes.
    const char* old = std::getenv("PATH");
    const std::string saved = old ? old : "";
    ::setenv("PATH", bin.path().c_str(), 1);
    CustomAppsState state;
    // A context without a findProgram callback falls back to searching PATH, which now names a
    // single folder.
    SetDefaultCustomEditors(state, DefaultAppsContext{});
    ::setenv("PATH", saved.c_str(), 1);
    EXPECT_EQ(state.StringGridCustEdit.Cell(1, 3), "VLC Media Player");
    EXPECT_EQ(state.apps.commands[3], vlc);
    EXPECT_EQ(state.StringGridCustEdit.Cell(1, 2), "") << "nothing else on that PATH";
}

TEST(CustomApps, SavedCellsReadBackAndOtherHeadersGiveTheDefaults) {
    testing_support::TempFolder conf;
    CustomAppsState state;
    for (size_t row = 1; row <= kCustomAppCount; ++row) {
        state.StringGridCustEdit.Cell(1, row) = "name " + std::to_string(row);
        state.StringGridCustEdit.Cell(2, row) = "/bin/cmd" + std::to_string(row);
    }
    for (size_t row = 1; row <= kAdvancedAppCount; ++row)
        for (size_t column = 1; column <= 4; ++column)
            state.StringGridCustEditAdv.Cell(column, row) =
                "adv " + std::to_string(column) + "." + std::to_string(row);
    // Cells are stored one per line, so a break inside this one would shift the cells after it.
    state.StringGridCustEdit.Cell(1, 5) = "two\nlines";
    ASSERT_TRUE(SaveCustomEditors(state, conf.path()));
    const std::string text = Read(conf.path() + kCustomEditorsFileName);
    ASSERT_EQ(text.rfind(kBom + kCustomEditorsHeader + "\n", 0), 0u);
    const auto lines = SplitTextLines(SkipUtf8Bom(text));
    // One header, 16 names, 16 commands and 4 * 8 advanced cells: 1 + 16 + 16 + 32 = 65. Row n of
    // the names is therefore lines[n], and the commands begin at lines[17].
    ASSERT_EQ(lines.size(), 65u);
    EXPECT_EQ(lines[5], "") << "a cell with a line break is an empty line";
    EXPECT_EQ(lines[17], "/bin/cmd1");
    EXPECT_EQ(lines[64], "adv 4.8");

    CustomAppsState read;
    ASSERT_EQ(LoadCustomEditors(read, conf.path(), Installed({})), CustomEditorsLoad::File);
    EXPECT_EQ(read.StringGridCustEdit.Cell(1, 16), "name 16");
    EXPECT_EQ(read.StringGridCustEdit.Cell(1, 5), "");
    EXPECT_EQ(read.apps.commands[2], "/bin/cmd2");
    EXPECT_EQ(read.StringGridCustEdit.Cell(2, 2), "/bin/cmd2");
    EXPECT_EQ(read.StringGridCustEditAdv.Cell(3, 7), "adv 3.7");
    EXPECT_EQ(read.apps.after[7], "adv 3.7");

    // The header must match to the last character: a trailing blank or another version number is
    // enough to have the file passed over.
    for (const std::string& header :
         {std::string(kCustomEditorsHeader) + " ", std::string("[custom editors, 3.0]")}) {
        conf.Write(kCustomEditorsFileName, kBom + header + "\nmine\n");
        CustomAppsState other;
        EXPECT_EQ(LoadCustomEditors(other, conf.path(), Installed({})),
                  CustomEditorsLoad::Defaults);
        EXPECT_EQ(other.StringGridCustEdit.Cell(1, 1), "Google");
    }
}

TEST(CustomApps, ShortCrLfFilesWithoutMarkReadTheMissingCellsAsEmpty) {
    testing_support::TempFolder conf;
    std::string text = std::string(kCustomEditorsHeader) + "\r\n";
    for (int line = 2; line <= 20; ++line)
        text += "cell" + std::to_string(line) + "\r\n";
    conf.Write(kCustomEditorsFileName, text);
    CustomAppsState state;
    ASSERT_EQ(LoadCustomEditors(state, conf.path(), Installed({})), CustomEditorsLoad::File);
    EXPECT_EQ(state.StringGridCustEdit.Cell(1, 1), "cell2");
    EXPECT_EQ(state.StringGridCustEdit.Cell(1, 16), "cell17");
    EXPECT_EQ(state.apps.commands[3], "cell20");
    EXPECT_EQ(state.apps.commands[4], "");
    EXPECT_EQ(state.StringGridCustEditAdv.Cell(1, 1), "");
}

TEST(CustomApps, AFailedSaveIsReportedAndLeavesTheOldFile) {
    testing_support::TempFolder conf;
    CustomAppsState state;
    EXPECT_FALSE(SaveCustomEditors(state, conf.path() + "missing/"));
    conf.Write(kCustomEditorsFileName, "old");
    ::chmod(conf.path().c_str(), 0500);
    // The folder, not the file, has lost its write permission, so replacing the file through a new
    // one beside it fails and the old content has to survive. The permission returns before the
    // checks so that the folder can be emptied again.
    const bool saved = SaveCustomEditors(state, conf.path());
    ::chmod(conf.path().c_str(), 0700);
    // Root is not bound by permission bits, so for root the save may succeed.
    if (::geteuid() != 0) {
        EXPECT_FALSE(saved);
    }
    if (!saved) {
        EXPECT_EQ(Read(conf.path() + kCustomEditorsFileName), "old");
    }
}

} // namespace custom_apps_tests
