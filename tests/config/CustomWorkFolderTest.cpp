/*
 * Tests moving the work area into a folder the user chose, starting the configure tool, and the
 * warning about quotes in passwords. The fixture begins with a default work area and an odd
 * command length limit; after SetCustomWorkFolder the tests check the folder paths, the limit and
 * what is on disk. A refusal has to leave the paths at their defaults. The tool is replaced by a
 * small shell script that writes down the arguments it receives, so quoting is checked by what
 * really arrives.
 */
#include "config/CustomWorkFolder.h"

#include "config/SessionState.h"
#include "i18n/LanguageTexts.h"
#include "platform/FileSystem.h"
#include "support/TempFolder.h"
#include "tools/Deletion.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace custom_work_folder_tests {

namespace fs = std::filesystem;
using testing_support::TempFolder;

namespace {

// Answers mrOk at once and keeps title and text, so a test can check what was shown and also that
// nothing was.
struct RecordingDialogs : MessageDialogs {
    std::vector<std::string> messages;
    int Show(const MessageDialogRequest& request) override {
        messages.push_back(request.title + ": " + request.message);
        return mrOk;
    }
};

class CustomWorkFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        folders.TempFolder = scratch.path() + "default/";
        folders.WorkFolder = folders.TempFolder + "tessaro-tmp/.tqtmp/";
        folders.DefaultWorkFolder = folders.WorkFolder;
        // The marker folder is a separate field from TempFolder, so it can keep the default place
        // when the work area moves.
        folders.StopAllMarkerFolder = folders.TempFolder;
        // A value that cannot be mistaken for the result: 32768 is expected afterwards, even when
        // the custom folder is refused.
        options.commandLengthLimit = 1234;
        fs::create_directories(custom);
    }

    void ExpectDefaults() {
        EXPECT_EQ(folders.TempFolder, scratch.path() + "default/");
        EXPECT_EQ(folders.WorkFolder, folders.DefaultWorkFolder);
        EXPECT_EQ(StopAllMarkerPath(folders), scratch.path() + "default/.qstopalltmp");
        EXPECT_EQ(options.commandLengthLimit, 32768);
    }

    TempFolder scratch;
    // Must be declared after scratch, because members are initialised in declaration order and
    // this one reads scratch.path(). The space in the name also puts such paths to the test.
    std::string custom = scratch.path() + "my work";
    ProgramFolders folders;
    Settings settings;
    ProcessOptions options;
};

} // namespace

TEST_F(CustomWorkFolderTest, MovesTheWorkAreaIntoAPrivateFolder) {
    // Mode 3 selects the custom folder; the next test shows that mode 1 is refused with the very
    // same folder.
    settings.WorkingDirectoryMode = 3;
    settings.CustomWorkFolder = custom; // no trailing separator
    ASSERT_TRUE(SetCustomWorkFolder(folders, settings, options));
    EXPECT_EQ(folders.TempFolder, custom + "/");
    EXPECT_EQ(folders.WorkFolder, custom + "/tessaro-tmp/.tqtmp/");
    // The markers stay where every instance looks for them.
    EXPECT_EQ(StopAllMarkerPath(folders), scratch.path() + "default/.qstopalltmp");
    EXPECT_EQ(options.commandLengthLimit, 32768);
    EXPECT_TRUE(fs::is_directory(folders.WorkFolder));
    struct stat info {};
    // lstat looks at the entry itself, so a link would not pass on the strength of its target. The
    // mask 0777 removes the file type bits, which leaves 0700: access for the owner alone.
    ASSERT_EQ(::lstat((custom + "/tessaro-tmp").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // Closing takes the work area away and leaves the user's folder.
    RecordingDialogs dialogs;
    LanguageState language;
    DeletionContext deletion{folders, options, dialogs, language};
    // The folders passed in are the moved ones, and the whole "tessaro-tmp" level goes, not just
    // ".tqtmp" inside it.
    CleanTempFolders(deletion, 0);
    EXPECT_FALSE(fs::exists(custom + "/tessaro-tmp"));
    EXPECT_TRUE(fs::is_directory(custom));
}

TEST_F(CustomWorkFolderTest, KeepsTheDefaultsWhenTheCustomFolderIsUnusable) {
    struct Case {
        const char* what;
        int mode;
        std::string folder;
    };
    // Each case breaks one condition. The first has a usable folder and only the mode is wrong;
    // the last names something that exists but is not a folder.
    const std::vector<Case> cases = {
        {"another working directory mode", 1, custom},
        {"no custom folder", 3, ""},
        {"a missing custom folder", 3, scratch.path() + "missing"},
        {"a file in place of the folder", 3, scratch.Write("file", "x")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings.WorkingDirectoryMode = c.mode;
        settings.CustomWorkFolder = c.folder;
        // The cases share one set of folders, so a case that moved them would make later ones fail
        // too; the trace names the case. Only the first starts with the limit 1234, as it is 32768
        // from then on.
        EXPECT_FALSE(SetCustomWorkFolder(folders, settings, options));
        ExpectDefaults();
    }
    // The first case did name this usable folder, so nothing may be created in it before the mode
    // has been checked.
    EXPECT_FALSE(fs::exists(custom + "/tessaro-tmp"));
}

TEST_F(CustomWorkFolderTest, RefusesAWorkAreaThatOthersControl) {
    settings.WorkingDirectoryMode = 3;
    settings.CustomWorkFolder = custom;
    // A link planted in place of "tessaro-tmp" would send extracted files elsewhere.
    const std::string elsewhere = scratch.path() + "elsewhere";
    fs::create_directories(elsewhere);
    fs::create_directory_symlink(elsewhere, custom + "/tessaro-tmp");
    EXPECT_FALSE(SetCustomWorkFolder(folders, settings, options));
    ExpectDefaults();
    // Still empty, so ".tqtmp" was not created through the link.
    EXPECT_TRUE(fs::is_empty(elsewhere));

    // A "tessaro-tmp" that others may read or enter is no private work area either.
    fs::remove(custom + "/tessaro-tmp");
    // The call before removed only the link, not its target. The mode is set by a separate chmod
    // because create_directories leaves it subject to the umask; 0755 lets group and others read
    // and enter.
    fs::create_directories(custom + "/tessaro-tmp");
    ::chmod((custom + "/tessaro-tmp").c_str(), 0755);
    EXPECT_FALSE(SetCustomWorkFolder(folders, settings, options));
    ExpectDefaults();
}

TEST(ConfigureTool, StartsWithTheQuotedProgramFolder) {
    TempFolder scratch;
    ProgramFolders folders;
    // The space and the dollar sign both mean something to a shell: without proper quoting the
    // path would be split in two or "$dir" replaced.
    InitProgramFolders(folders, scratch.path() + "prog $dir/");
    // The script writes each argument on a line of its own, into a file named after itself plus
    // ".args". A path split at its space would show as two lines.
    const std::string tool = scratch.Write("prog $dir/res/bin/configure-tessaro",
                                           "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n");
    ::chmod(tool.c_str(), 0755);
    EXPECT_EQ(ConfigureToolCommand(folders, 0), "\"" + folders.BinFolder +
                                                    "configure-tessaro\" /DIR=\"" +
                                                    folders.ProgramFolder + "\"");

    ProcessOptions options;
    RecordingDialogs dialogs;
    EXPECT_EQ(RunConfigureTool(folders, 0, options, dialogs, "refused:", true), 0);
    // The quotes of the command text are gone by now, and the folder arrives as part of one
    // argument. If the script never ran, the read gives no value and the comparison fails.
    EXPECT_EQ(platform::ReadRegularFile(tool + ".args"), "/DIR=" + folders.ProgramFolder + "\n");
    EXPECT_TRUE(dialogs.messages.empty());

    // A quote in the program folder is a name like any other: the tool gets the folder whole.
    InitProgramFolders(folders, scratch.path() + "a\"b/");
    const std::string quoted = scratch.Write("a\"b/res/bin/configure-tessaro",
                                             "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n");
    ::chmod(quoted.c_str(), 0755);
    EXPECT_EQ(RunConfigureTool(folders, 0, options, dialogs, "refused:", true), 0);
    EXPECT_EQ(platform::ReadRegularFile(quoted + ".args"), "/DIR=" + folders.ProgramFolder + "\n");
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST(QuoteWarning, NamesTheQuoteCharacterAndNeverThePassword) {
    RecordingDialogs dialogs;
    WarnQuoteInPassword(dialogs, "quote character is not recommended");
    // Comparing the whole list also proves that there was exactly one message. "Warning" is the
    // title, joined to the text by the recorder.
    EXPECT_EQ(dialogs.messages,
              std::vector<std::string>{"Warning: \" quote character is not recommended"});
}

} // namespace custom_work_folder_tests
