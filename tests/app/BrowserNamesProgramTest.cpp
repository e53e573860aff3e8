// The browser on names a user can have on this disk, checked from outside: the built program
// started on real folders and archives made in the test, its window read from a dump.
#include "AppTestSupport.h"
#include "ProgramRunSupport.h"
#include "platform/ChildProcess.h"
#include "support/CaseNames.h"
#include "support/TreeSnapshot.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace browser_names_program_tests {

namespace {

namespace fs = std::filesystem;

using testing_support::ReadWholeFile;

using Ended = app_test::ProgramEnd;

// The program started as a user starts it; steps act on its window.
Ended RunProgram(const std::vector<std::string>& arguments, const std::string& steps) {
    return app_test::RunToEnd({.arguments = arguments, .steps = steps, .limitSeconds = 150});
}

// The dump line of NAME (up to its tab), empty when there is none.
std::string DumpLine(const std::string& dump, const std::string& name) {
    const std::string start = "\n" + name + "\t";
    const size_t at = dump.find(start);
    if (at == std::string::npos) return {};
    return dump.substr(at + 1, dump.find('\n', at + 1) - at - 1);
}

// Field i (from 0) of a dump line.
std::string Field(const std::string& line, size_t i) {
    size_t start = 0;
    for (size_t k = 0; k < i; ++k) {
        start = line.find('\t', start);
        if (start == std::string::npos) return {};
        ++start;
    }
    return line.substr(start, line.find('\t', start) - start);
}

class BrowserNames : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        dir = user.root().path() + "d/";
        dump = user.root().path() + "dump.txt";
        fs::create_directories(dir);
    }
    void Touch(const std::string& path) { std::ofstream(path, std::ios::binary) << "x"; }
    std::string Dumped() const { return "\n" + ReadWholeFile(dump); }

    app_test::ScratchUser user;
    std::string dir, dump;
};

TEST_F(BrowserNames, BackslashIsPartOfTheName) {
    fs::create_directories(dir + "ba\\ck");
    Touch(dir + "x\\y.txt");
    Touch(dir + "m.bin");
    const Ended run =
        RunProgram({"-ext2open", dir}, "waitfor ListViewBrowser[2]; dump " + dump + "; close");
    ASSERT_EQ(run.code, 0) << run.errors;
    const std::string listed = Dumped();
    // The dump writes "\" as "\\": the whole name, its type from its own extension.
    EXPECT_EQ(Field(DumpLine(listed, "ListViewBrowser[0]"), 1), "ba\\\\ck") << listed;
    EXPECT_EQ(Field(DumpLine(listed, "ListViewBrowser[1]"), 1), "m.bin");
    EXPECT_EQ(Field(DumpLine(listed, "ListViewBrowser[2]"), 1), "x\\\\y.txt");
    EXPECT_EQ(Field(DumpLine(listed, "ListViewBrowser[2]"), 2), ".txt");
}

struct FolderCase {
    const char* what;
    const char* name;
};

class EnterFolder : public BrowserNames, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(EnterFolder, OpensWhatExistsOnDisk) {
    fs::create_directories(dir + GetParam().name);
    Touch(dir + GetParam().name + "/in.txt");
    const Ended run =
        RunProgram({"-ext2open", dir}, "waitfor ListViewBrowser[0]; click ListViewBrowser[0]; "
                                       "key Return; waitfor ListViewBrowser[0]=in.txt; dump " +
                                           dump + "; close");
    EXPECT_EQ(run.code, 0) << run.errors;
    EXPECT_EQ(run.errors.find("dialog:"), std::string::npos) << run.errors;
    EXPECT_NE(Dumped().find("\nListViewBrowser[0]\tin.txt\t"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Names, EnterFolder,
    ::testing::Values(FolderCase{"double quote", "q\"x"}, FolderCase{"bar", "a|b"},
                      FolderCase{"angle brackets", "l<g>"}, FolderCase{"star", "s*t"},
                      FolderCase{"question mark", "w?h"}, FolderCase{"line break", "nl\nx"}),
    testing_support::CaseName<FolderCase>);

TEST_F(BrowserNames, AmpersandShowsInPathCaptions) {
    const std::string folder = dir + "R&D/";
    fs::create_directories(folder);
    Touch(folder + "f.txt");
    const Ended run = RunProgram({"-ext2open", folder},
                                 "waitfor ListViewBrowser[0]=f.txt; dump " + dump + "; close");
    ASSERT_EQ(run.code, 0) << run.errors;
    const std::string listed = Dumped();
    // A menu caption shows "&" only when it is written "&&"; the tooltip shows what is seen.
    for (const char* item : {"pmbc1", "mexttoc1", "mhistory1"}) {
        const std::string line = DumpLine(listed, item);
        EXPECT_NE(Field(line, 8).find(dir + "R&&D/"), std::string::npos) << line;
        EXPECT_NE(Field(line, 9).find(dir + "R&D/"), std::string::npos) << line;
    }
}

TEST_F(BrowserNames, MissingFolderListsItsNearestParent) {
    Touch(dir + "here.txt");
    const std::string nowhere = user.root().path() + "nowhere/x";
    const Ended run = RunProgram(
        {"-ext2open", dir + "gone/deeper/"},
        "waitfor ListViewBrowser[0]=here.txt; dump " + dump +
            "; click PanelClickAddress; set EditOpenInInteractive=" + nowhere +
            "; key Return; waitfor LabelStatusdisplayed=" + nowhere + "; dump " + dump + "; close");
    ASSERT_EQ(run.code, 0) << run.errors;
    const std::string listed = Dumped();
    EXPECT_EQ(Field(DumpLine(listed, "EditOpenIn"), 8), dir) << listed;
    // The typed address that names nothing leaves the list where it was.
    const std::string after = listed.substr(listed.rfind("\nscreen\t"));
    EXPECT_EQ(Field(DumpLine(after, "EditOpenIn"), 8), dir);
    EXPECT_EQ(Field(DumpLine(after, "LabelStatusdisplayed"), 8), "File not found: " + nowhere);
}

TEST_F(BrowserNames, TypedAddressNamingNothingGivesTheWholeListBack) {
    Touch(dir + "here.txt");
    Touch(dir + "other.txt");
    const std::string nowhere = dir + "nothere";
    // The last letter is typed as a key: its release filters the list by the typed name.
    const Ended run = RunProgram(
        {"-ext2open", dir}, "waitfor ListViewBrowser[1]=other.txt; click PanelClickAddress; set "
                            "EditOpenInInteractive=" +
                                nowhere.substr(0, nowhere.size() - 1) + "; key e; dump " + dump +
                                "; key Return; waitfor LabelStatusdisplayed=" + nowhere +
                                "; dump " + dump + "; close");
    ASSERT_EQ(run.code, 0) << run.errors;
    const std::string listed = Dumped();
    const size_t second = listed.rfind("\nscreen\t");
    const std::string typing = listed.substr(0, second);
    const std::string after = listed.substr(second);
    // While typing, nothing is called "nothere".
    EXPECT_EQ(Field(DumpLine(typing, "EditOpenInInteractive"), 8), nowhere) << typing;
    EXPECT_EQ(DumpLine(typing, "ListViewBrowser[0]"), "") << typing;
    // Enter: the place does not exist, said in the status line, and the list is whole again.
    EXPECT_EQ(Field(DumpLine(after, "LabelStatusdisplayed"), 8), "File not found: " + nowhere);
    EXPECT_EQ(Field(DumpLine(after, "EditOpenIn"), 8), dir);
    EXPECT_EQ(Field(DumpLine(after, "ListViewBrowser[0]"), 1), "here.txt") << after;
    EXPECT_EQ(Field(DumpLine(after, "ListViewBrowser[1]"), 1), "other.txt") << after;
    EXPECT_EQ(Field(DumpLine(after, "ImageListResetSearch"), 1), "0") << after;
}

TEST_F(BrowserNames, DefaultBookmarksAndBytesOfAFolderName) {
    ASSERT_EQ(RunProgram({}, "close").code, 0);
    const std::string file = user.ConfFolder() + "bookmarks.txt";
    const std::string defaults = ReadWholeFile(file);
    const std::string home = user.root().path() + "home/";
    // Without user folders: the computer and the home folder, once, and no empty place.
    EXPECT_EQ(defaults.find("\n" + home + "\n"), defaults.rfind("\n" + home + "\n")) << defaults;
    EXPECT_NE(defaults.find("\n" + home + "\n"), std::string::npos) << defaults;
    EXPECT_EQ(defaults.find("\n0\n\n*\n"), std::string::npos) << defaults;

    const std::string folder = dir + "\xff\xfe/";
    fs::create_directories(folder);
    Touch(folder + "in.txt");
    const Ended added =
        RunProgram({"-ext2open", folder}, "waitfor ListViewBrowser[0]=in.txt; click "
                                          "MenuItemOpen_addtobookmarks; close");
    ASSERT_EQ(added.code, 0) << added.errors;
    EXPECT_NE(ReadWholeFile(file).find("\n" + folder + "\n"), std::string::npos);

    const Ended opened = RunProgram({}, "waitfor Formkivch; dump " + dump +
                                            "; click mb3; waitfor ListViewBrowser[0]=in.txt; "
                                            "close");
    EXPECT_EQ(opened.code, 0) << opened.errors;
    const std::string listed = Dumped();
    EXPECT_EQ(Field(DumpLine(listed, "mb2"), 8), "Home") << listed;
}

struct TarCase {
    const char* extension;
    std::vector<std::string> compress; // run on m.tar
};

class InnerTar : public BrowserNames, public ::testing::WithParamInterface<TarCase> {};

TEST_P(InnerTar, ListsTheFilesOfTheTarInside) {
    fs::create_directories(dir + "in");
    Touch(dir + "in/a.txt");
    Touch(dir + "in/b.txt");
    ASSERT_EQ(
        platform::RunAndCapture({"tar", "cf", "m.tar", "in/a.txt", "in/b.txt"}, {}, dir).exitCode,
        0);
    std::vector<std::string> compress = GetParam().compress;
    compress.push_back("m.tar");
    ASSERT_EQ(platform::RunAndCapture(compress, {}, dir).exitCode, 0);
    fs::remove(dir + "m.tar");
    const std::string archive = dir + "m.tar." + GetParam().extension;
    ASSERT_TRUE(fs::is_regular_file(archive));
    const Ended run = RunProgram({"-ext2open", archive},
                                 "waitfor Formkivch=| .tar; waitfor ListViewBrowser[0]=in; "
                                 "click ListViewBrowser[0]; key Return; "
                                 "waitfor ListViewBrowser[1]=b.txt; dump " +
                                     dump + "; close");
    ASSERT_EQ(run.code, 0) << run.errors;
    EXPECT_EQ(run.errors.find("dialog:"), std::string::npos) << run.errors;
    const std::string listed = Dumped();
    EXPECT_NE(listed.find("\nListViewBrowser[0]\ta.txt\t"), std::string::npos) << listed;
    // The TAR is listed in this window, from the copy its opening made.
    EXPECT_EQ(fs::path(Field(DumpLine(listed, "EditOpenIn"), 8)).filename(), "m.tar");
}

// The TAR listed in place of the compressed archive is never a trip into the program's work
// folder: the address shows the compressed archive, extraction goes beside it, and Up leads to
// the folder that holds it.
TEST_P(InnerTar, IsShownAndLeftAsTheCompressedArchive) {
    fs::create_directories(dir + "in");
    Touch(dir + "in/a.txt");
    ASSERT_EQ(platform::RunAndCapture({"tar", "cf", "m.tar", "in/a.txt"}, {}, dir).exitCode, 0);
    std::vector<std::string> compress = GetParam().compress;
    compress.push_back("m.tar");
    ASSERT_EQ(platform::RunAndCapture(compress, {}, dir).exitCode, 0);
    fs::remove(dir + "m.tar");
    const std::string name = std::string("m.tar.") + GetParam().extension;
    const std::string archive = dir + name;
    const std::string up = user.root().path() + "up.txt";
    const Ended run = RunProgram({"-ext2open", archive},
                                 "waitfor Formkivch=| .tar; waitfor ListViewBrowser[0]=in; "
                                 "dump " +
                                     dump + "; click ctrlup; waitfor ListViewBrowser[1]=" + name +
                                     "; dump " + up + "; close");
    ASSERT_EQ(run.code, 0) << run.errors;
    const std::string inside = Dumped();
    // The copy is what is listed; the user sees the compressed archive.
    ASSERT_EQ(fs::path(Field(DumpLine(inside, "EditOpenIn"), 8)).filename(), "m.tar");
    EXPECT_EQ(Field(DumpLine(inside, "EditOpenInInteractive"), 8), archive);
    EXPECT_EQ(Field(DumpLine(inside, "EditOutExtract"), 8).rfind(dir, 0), 0u) << inside;
    bool named = false;
    for (int k = 1; k <= 8; ++k) {
        const std::string label =
            Field(DumpLine(inside, "LabelClickAddress" + std::to_string(k)), 8);
        EXPECT_EQ(label.find("tessaro-tmp"), std::string::npos) << label;
        EXPECT_EQ(label.find(".tqtmp"), std::string::npos) << label;
        named = named || label.find(name) != std::string::npos;
    }
    EXPECT_TRUE(named) << inside;
    // Only the hidden location itself names the copy: no caption, menu item, tree or history row.
    std::istringstream lines(inside);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("EditOpenIn\t", 0) != 0) {
            EXPECT_EQ(line.find(".tqtmp"), std::string::npos) << line;
        }
    // Up: the folder that holds the compressed archive.
    const std::string after = "\n" + ReadWholeFile(up);
    EXPECT_EQ(Field(DumpLine(after, "EditOpenIn"), 8), dir) << after;
}

INSTANTIATE_TEST_SUITE_P(Compressed, InnerTar,
                         ::testing::Values(TarCase{"gz", {"gzip"}}, TarCase{"xz", {"xz"}},
                                           TarCase{"zst", {"zstd", "-q", "--rm"}},
                                           TarCase{"bz2", {"bzip2"}}),
                         [](const ::testing::TestParamInfo<TarCase>& info) {
                             return std::string(info.param.extension);
                         });

} // namespace

} // namespace browser_names_program_tests
