// The one-shot switches checked from outside: the built program started with its switches under
// the offscreen platform, archives made by the real tools, the trees, files and exit codes it
// leaves.
#include "AppTestSupport.h"
#include "ProgramRunSupport.h"
#include "options/JobListOps.h"
#include "platform/ChildProcess.h"
#include "support/TreeSnapshot.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <thread>

namespace one_shot_command_line_tests {

namespace {

namespace fs = std::filesystem;

using testing_support::ReadWholeFile;
using testing_support::TreeSnapshot;

void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

using Ended = app_test::ProgramEnd;

class OneShotCommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        dir = user.root().path() + "d/";
        fs::create_directories(dir + "d/sub");
        fs::create_directories(dir + "t");
        WriteFile(dir + "d/a.txt", "alpha");
        WriteFile(dir + "d/sub/b.bin", std::string(5000, '\x01'));
        Tool({"7zz", "a", "-bd", "t/s.7z", "d"});
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }

    void Tool(const std::vector<std::string>& arguments) {
        platform::ProcessOutcome made = platform::RunAndCapture(arguments, {}, dir);
        ASSERT_EQ(made.exitCode, 0) << arguments[0] << made.output;
    }

    // Runs the program in the scratch folder; steps answer its windows, input goes to its
    // standard input.
    Ended Run(const std::vector<std::string>& arguments, const std::string& steps = "",
              const std::string& input = "",
              const std::vector<std::pair<std::string, std::string>>& environment = {}) {
        return app_test::RunToEnd({.arguments = arguments,
                                   .folder = dir,
                                   .steps = steps,
                                   .environment = environment,
                                   .input = input});
    }

    // conf.txt with value n (from 0) of the entry whose header begins with header.
    void SetSetting(const std::string& header, const std::string& value, int n = 0) {
        const std::string conf = ReadWholeFile(user.ConfFile());
        size_t at = conf.find(header);
        ASSERT_NE(at, std::string::npos) << header;
        at = conf.find('\n', at) + 1;
        for (int skipped = 0; skipped < n; ++skipped)
            at = conf.find('\n', at) + 1;
        const size_t end = conf.find('\n', at);
        WriteFile(user.ConfFile(), conf.substr(0, at) + value + conf.substr(end));
    }

    // The user's files, which a one-shot run never writes.
    std::map<std::string, std::string> UserFiles() {
        std::map<std::string, std::string> files;
        for (const char* name : {"conf.txt", "bookmarks.txt", "tabs.txt"})
            files[name] = fs::exists(user.ConfFolder() + name)
                              ? ReadWholeFile(user.ConfFolder() + name)
                              : "<none>";
        return files;
    }

    app_test::ScratchUser user;
    std::string dir;
};

TEST_F(OneShotCommandLine, ExtractHereEndsByItselfAndWritesNoUserFile) {
    // A first run leaves the user's configuration, as any start does.
    ASSERT_EQ(Run({"-ext2herei", dir + "t/missing.7z"}).code, 2);
    ASSERT_TRUE(fs::exists(user.ConfFile()));
    const auto before = UserFiles();

    const Ended here = Run({"-ext2here_", "t/s.7z"});
    EXPECT_EQ(here.code, 0) << here.errors;
    EXPECT_LT(here.seconds, 60); // before the helper's deadline, which stops a waiting run
    EXPECT_EQ(TreeSnapshot(dir + "t/d"), TreeSnapshot(dir + "d"));
    EXPECT_TRUE(fs::exists(dir + "t/s.7z"));
    EXPECT_EQ(UserFiles(), before);

    fs::remove_all(dir + "t/d");
    const Ended upper = Run({"-EXT2HERE_", "t/s.7z"});
    EXPECT_EQ(upper.code, 0) << upper.errors;
    EXPECT_EQ(TreeSnapshot(dir + "t/d"), TreeSnapshot(dir + "d"));
    EXPECT_EQ(UserFiles(), before);

    // New folder: the archive's own folder; smart: its lone top folder takes that place.
    const Ended newFolder = Run({"-ext2newfolder_", "t/s.7z"});
    EXPECT_EQ(newFolder.code, 0) << newFolder.errors;
    EXPECT_EQ(TreeSnapshot(dir + "t/s/d"), TreeSnapshot(dir + "d"));
    fs::remove_all(dir + "t/s");
    fs::remove_all(dir + "t/d");
    EXPECT_EQ(Run({"-ext2smart_", "t/s.7z"}).code, 0);
    EXPECT_EQ(TreeSnapshot(dir + "t/d"), TreeSnapshot(dir + "d"));
    EXPECT_FALSE(fs::exists(dir + "t/s"));
}

// A .zst reached through a symbolic link is extracted beside the link, as a linked 7z is; a
// damaged one ends the run by itself with the tool's failure (no screen and no steps: nobody to
// close the task window) and leaves no staging folder behind.
// Every refused run ends with 2 and says why in one line on standard error, naming the item.
TEST_F(OneShotCommandLine, ARefusedRunNamesWhatIsMissingInOneLine) {
    const struct {
        std::vector<std::string> arguments;
        std::string said; // what the line holds
    } cases[] = {
        {{"-ext2here_", "missing.7z"}, dir + "missing.7z"},
        {{"-ext2simple", "OUT", "missing.7z"}, dir + "missing.7z"},
        {{"-ext2list", "gone.zip"}, dir + "gone.zip"},
        {{"-ext2test", "gone.zip"}, dir + "gone.zip"},
        {{"-ext2browse", "missing.7z"}, dir + "missing.7z"},
        {{"-ext2commandprompt", "nowhere"}, dir + "nowhere"},
        {{"-add2wipe", "gone"}, dir + "gone"},
        {{"-add2compare", "gone", "gone2"}, dir + "gone"},
        {{"-setcommentf", "no-comment.txt", "t/s.7z"}, "no-comment.txt"},
        {{"-ext2here_"}, "no item given"},
    };
    for (const auto& c : cases) {
        const Ended ended = Run(c.arguments);
        EXPECT_EQ(ended.code, 2) << c.arguments[0];
        std::vector<std::string> lines;
        std::istringstream errors(ended.errors);
        for (std::string line; std::getline(errors, line);)
            if (line.rfind("tessaro: ", 0) == 0) lines.push_back(line);
        ASSERT_EQ(lines.size(), 1u) << c.arguments[0] << ": " << ended.errors;
        EXPECT_EQ(lines[0].rfind("tessaro: " + c.arguments[0] + ": ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(c.said), std::string::npos) << lines[0];
    }
    // A run that is not refused says nothing of the kind.
    const Ended here = Run({"-ext2here_", "t/s.7z"});
    EXPECT_EQ(here.code, 0) << here.errors;
    EXPECT_EQ(here.errors.find("tessaro: "), std::string::npos) << here.errors;
}

TEST_F(OneShotCommandLine, ZstdThroughALinkAndADamagedZstdEndByThemselves) {
    fs::create_directories(dir + "store");
    fs::create_directories(dir + "z");
    WriteFile(dir + "store/note.txt", "zstd content\n");
    Tool({"zstd", "-q", "store/note.txt", "-o", "store/note.txt.zst"});
    fs::remove(dir + "store/note.txt");
    fs::create_symlink("../store/note.txt.zst", dir + "z/note.txt.zst");
    WriteFile(dir + "z/bad.txt.zst", std::string(100, 'x'));

    const Ended linked = Run({"-ext2here_", "z/note.txt.zst"});
    EXPECT_EQ(linked.code, 0) << linked.errors;
    EXPECT_EQ(ReadWholeFile(dir + "z/note.txt"), "zstd content\n");
    EXPECT_TRUE(fs::is_symlink(dir + "z/note.txt.zst"));

    const Ended damaged = Run({"-ext2here_", "z/bad.txt.zst"});
    EXPECT_NE(damaged.code, 0) << damaged.errors;
    EXPECT_LT(damaged.seconds, 60); // before the helper's deadline, which stops a waiting run
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir + "z"))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"bad.txt.zst", "note.txt", "note.txt.zst"}));
}

TEST_F(OneShotCommandLine, SimpleFormAndAMissingItemInTheMiddle) {
    const Ended simple = Run({"-ext2simple", "OUT", "t/s.7z", "t/s.7z"});
    EXPECT_EQ(simple.code, 0) << simple.errors;
    EXPECT_EQ(TreeSnapshot(dir + "OUT/d"), TreeSnapshot(dir + "d"));
    // Once: a second pass would have met the overwrite question or left renamed copies.
    EXPECT_EQ(TreeSnapshot(dir + "OUT").size(), TreeSnapshot(dir + "d").size() + 1);

    fs::create_directories(dir + "z");
    Tool({"7zz", "a", "-bd", "-tzip", "z/a.zip", "d/a.txt"});
    Tool({"7zz", "a", "-bd", "-tzip", "z/b.zip", "d/sub"});
    const Ended stopped = Run({"-ext2here_", "z/a.zip", "z/MISSING", "z/b.zip"});
    EXPECT_NE(stopped.code, 0);
    EXPECT_EQ(ReadWholeFile(dir + "z/d/a.txt"), "alpha");
    EXPECT_FALSE(fs::exists(dir + "z/sub"));
    EXPECT_FALSE(fs::exists(dir + "z/d/sub"));
}

TEST_F(OneShotCommandLine, DeleteAfterOnlyWhenThatExtractionSucceeded) {
    ASSERT_EQ(Run({"-ext2herei", dir + "t/none.7z"}).code, 2);
    SetSetting("[delete originals after archival, extraction", "1", 1);
    SetSetting("[reporting: ", "4");
    // "ignore" keeps the archive.
    EXPECT_EQ(Run({"-ext2herei", "t/s.7z"}, "click byes").code, 0);
    EXPECT_TRUE(fs::exists(dir + "t/s.7z"));
    // A cut archive fails and stays.
    const std::string whole = ReadWholeFile(dir + "t/s.7z");
    WriteFile(dir + "t/cut.7z", whole.substr(0, whole.size() / 2));
    const Ended cut = Run({"-ext2newfolder_", "t/cut.7z"}, "waitfor FormDlg/bok; click bok");
    EXPECT_NE(cut.code, 0);
    EXPECT_TRUE(fs::exists(dir + "t/cut.7z"));
    // A good one goes after the question.
    const Ended good = Run({"-ext2newfolder_", "t/s.7z"}, "click byes");
    EXPECT_EQ(good.code, 0) << good.errors;
    EXPECT_EQ(TreeSnapshot(dir + "t/s/d"), TreeSnapshot(dir + "d"));
    EXPECT_FALSE(fs::exists(dir + "t/s.7z"));
}

TEST_F(OneShotCommandLine, ListAndTestByTheirToolsAndExitCodes) {
    ASSERT_EQ(Run({"-ext2test", dir + "none.zst"}).code, 2);
    SetSetting("[reporting: ", "3");
    WriteFile(dir + "f", std::string(200000, 'f') + "tail");
    Tool({"zstd", "-q", "f", "-o", "f.zst"});
    Tool({"brotli", "f", "-o", "f.br"});
    Tool({"zpaq", "a", "a.zpaq", "d"});
    const std::string zst = ReadWholeFile(dir + "f.zst");
    WriteFile(dir + "cut.zst", zst.substr(0, zst.size() / 2));

    for (const char* item : {"f.zst", "f.br", "a.zpaq", "t/s.7z"}) {
        const Ended tested = Run({"-ext2test", item});
        EXPECT_EQ(tested.code, 0) << item << tested.errors;
    }
    // A failed test keeps the task window open at this level, until the user closes it.
    EXPECT_NE(
        Run({"-ext2test", "cut.zst"}, "waitfor FormGwrap/ButtonOK; click FormGwrap/ButtonOK").code,
        0);
    // A listing always waits for its reader below level 4.
    SetSetting("[reporting: ", "4");
    EXPECT_EQ(Run({"-ext2list", "a.zpaq"}).code, 0);
    EXPECT_EQ(Run({"-ext2list", "t/s.7z", "f.zst"}).code, 0);

    // A format that cannot be listed: the warning, no tool, and the items behind it are not read.
    WriteFile(dir + "x.paq8o", "paq");
    const Ended paq = Run({"-ext2list", "x.paq8o", "f.zst"}, "waitfor FormDlg/bok; click bok");
    EXPECT_EQ(paq.code, 2);
    EXPECT_NE(paq.errors.find(
                  "dialog: Warning: .PAQ8O sorry, list/test operation is not yet implemented for "
                  "this format"),
              std::string::npos)
        << paq.errors;
}

TEST_F(OneShotCommandLine, WipeAsksAndHandsTheEngineOnlyExistingItems) {
    WriteFile(dir + "w1", "one");
    WriteFile(dir + "w2", "two");
    EXPECT_EQ(Run({"-add2wipe", "w1", "w2"}, "click bno").code, 0);
    EXPECT_TRUE(fs::exists(dir + "w1"));
    EXPECT_TRUE(fs::exists(dir + "w2"));
    const Ended wiped = Run({"-add2wipe", "w1", "gone", "w2"}, "click byes");
    EXPECT_EQ(wiped.code, 0) << wiped.errors;
    EXPECT_FALSE(fs::exists(dir + "w1"));
    EXPECT_FALSE(fs::exists(dir + "w2"));
    EXPECT_EQ(Run({"-add2wipe", "gone"}).code, 2);
}

TEST_F(OneShotCommandLine, CompareOfOneItemIsRefused) {
    WriteFile(dir + "a", "a");
    const Ended compared = Run({"-add2compare", "a"}, "waitfor FormDlg/bok; click bok");
    EXPECT_EQ(compared.code, 2);
    EXPECT_NE(compared.errors.find("dialog: Warning: Operation stopped, potentially dangerous "
                                   "command detected"),
              std::string::npos)
        << compared.errors;
    // The refused command names the missing second item by the rejected name.
    EXPECT_NE(compared.errors.find(" COMPARE \"" + dir + "a\" \"*rejected_string*\""),
              std::string::npos)
        << compared.errors;
}

TEST_F(OneShotCommandLine, DropInstanceMarkerAndPassword) {
    ASSERT_EQ(Run({"-ext2herei", dir + "t/none.7z"}).code, 2);
    const std::string marker = user.WorkFolder() + ".qdropqtmp";
    const Ended refused = Run({"-qdrop", "UN7Z", "0", "100", dir + "t/s.7z"});
    EXPECT_NE(refused.code, 0);
    EXPECT_TRUE(fs::exists(marker));
    fs::remove(marker);

    SetSetting("[reporting: ", "4");
    Tool({"7zz", "a", "-bd", "-ppw", "-mhe=on", "t/enc.7z", "d"});
    const std::string sevenZip = TESSARO_BUILD_DIR "/res/bin/7z/7z";
    const Ended extracted = Run({"-qdropp", "UN7Z", "0", "100", dir + "t/enc.7z", sevenZip, "x",
                                 "-y", "-o" + dir + "E", dir + "t/enc.7z"},
                                "", "112_119_\r\n");
    EXPECT_EQ(extracted.code, 0) << extracted.errors;
    EXPECT_EQ(TreeSnapshot(dir + "E/d"), TreeSnapshot(dir + "d"));
    EXPECT_FALSE(fs::exists(marker));
}

TEST_F(OneShotCommandLine, BrowseAsksForUnsupportedFilesAndThePromptNeedsATerminal) {
    WriteFile(dir + "notes.txt", "text");
    const Ended declined = Run({"-ext2browse", "notes.txt"}, "click bno");
    EXPECT_EQ(declined.code, 0);
    EXPECT_NE(declined.errors.find("dialog: Info: notes.txt is not directly supported"),
              std::string::npos)
        << declined.errors;
    EXPECT_EQ(Run({"-ext2browse", "missing.7z"}).code, 2);

    // No terminal emulator on the path: reported, and the run says the program cannot start.
    const Ended prompt = Run({"-ext2commandprompt", "notes.txt"}, "waitfor FormDlg/bok; click bok",
                             "", {{"PATH", user.root().path() + "empty-path"}});
    EXPECT_EQ(prompt.code, 127);
    EXPECT_NE(prompt.errors.find("dialog: Warning: " + dir), std::string::npos) << prompt.errors;
}

// The preset starts show the archiving page with the items and the settings file applied; a
// preset is a name in the presets folder, never a path.
TEST(PresetStart, ArchivePageWithTheItemsAndNoPresetOutsideItsFolder) {
    app_test::ScratchUser user;
    const std::string dir = user.root().path();
    WriteFile(dir + "item.txt", "x");
    WriteFile(dir + "custom.txt", "settings");

    auto preset = app_test::ShownProgram(
        {"tessaro", "-ADD2PRESET", "../../" + dir + "custom", dir + "item.txt", dir + "gone"});
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(preset->state.pages.CurrentPage, "archive");
    EXPECT_FALSE(preset->state.flags.InteractiveSession);
    EXPECT_FALSE(preset->state.flags.SaveStateOnClose);
    EXPECT_EQ(JobListPaths(preset->state.jobLists.add, false),
              std::vector<std::string>{dir + "item.txt"});
    EXPECT_EQ(preset->state.options.controls.ItemText("cbType"), "7Z");
    preset.reset();

    // A shipped preset copied as the user's own file: ZIP at "Fast".
    std::filesystem::copy_file(app_test::BuildProgramFolder() + "res/share/presets/10.txt",
                               dir + "fast-zip.txt");
    auto custom = app_test::ShownProgram({"tessaro", "-add2custom", dir + "fast-zip.txt", dir});
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(custom->state.options.controls.ItemText("cbType"), "ZIP");
    EXPECT_EQ(custom->state.options.controls.ItemText("ComboBox7zLevel"), "Fast");
}

} // namespace

} // namespace one_shot_command_line_tests
