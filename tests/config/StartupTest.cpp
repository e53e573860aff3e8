#include "config/Startup.h"

#include "config/ConfFile.h"
#include "config/SessionState.h"
#include "i18n/LanguageTexts.h"
#include "platform/FileSystem.h"
#include "support/TempFolder.h"
#include "tools/Deletion.h"
#include "util/MessageDialog.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace startup_tests {

namespace fs = std::filesystem;
using testing_support::TempFolder;

namespace {

// A program folder with its res/ folder and a scratch configuration home, and the state the
// configuration sequence works on.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(program / "res/share");
        setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    }
    void TearDown() override {
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_RUNTIME_DIR");
    }

    // One start of the program: fresh state, as a new process has.
    ConfigurationOutcome Start(const std::string& firstArgument = {}) {
        folders = {};
        settings = {};
        theme = {};
        processOptions = {};
        InitProgramFolders(folders, program.path());
        InitTempFolders(folders);
        return LoadConfiguration(context, firstArgument);
    }

    std::string Conf(const char* name) const { return home.path() + "config/tessaro/" + name; }
    std::string Read(const std::string& path) const {
        return platform::ReadRegularFile(path).value_or("<missing>");
    }

    TempFolder program, home, runtime;
    ProgramFolders folders;
    Settings settings;
    ThemeSettings theme;
    ProcessOptions processOptions;
    StartupHooks hooks;
    ConfigurationContext context{folders, settings, theme, processOptions, hooks, {}, {}};
};

// Saving the state with the program's removal of its work folders.
struct CleaningHooks : SessionHooks {
    struct QuietDialogs : MessageDialogs {
        int Show(const MessageDialogRequest&) override { return mrCancel; }
    };
    CleaningHooks(const ProgramFolders& folders, ProcessOptions& options)
        : folders(folders), options(options) {}
    void CleanTempFolders() override {
        DeletionContext deletion{folders, options, dialogs, language};
        ::CleanTempFolders(deletion, 0);
    }
    const ProgramFolders& folders;
    ProcessOptions& options;
    QuietDialogs dialogs;
    LanguageState language;
};

} // namespace

TEST_F(StartupTest, FreshStartWritesDefaultsAndSecondStartKeepsALastGoodCopy) {
    ConfigurationOutcome first = Start();
    EXPECT_EQ(folders.ConfFolder, home.path() + "config/tessaro/");
    EXPECT_TRUE(first.wroteDefaults);
    EXPECT_EQ(first.confStatus, "2b");
    EXPECT_TRUE(fs::exists(Conf("conf.txt")));
    EXPECT_FALSE(fs::exists(Conf("conf-lastgood.txt")));
    EXPECT_TRUE(ConfAccepted(settings));
    EXPECT_EQ(fs::status(folders.ConfFolder).permissions() & fs::perms::all, fs::perms::owner_all);

    ConfigurationOutcome second = Start();
    EXPECT_TRUE(second.acceptedAsRead);
    EXPECT_EQ(Read(Conf("conf-lastgood.txt")), Read(Conf("conf.txt")));
}

TEST_F(StartupTest, WrongCheckValueIsReplacedByTheLastGoodCopy) {
    Start();
    settings.WindowLeft = 321;
    ASSERT_TRUE(SaveConf(context));
    Start(); // accepted: the copy now holds WindowLeft 321
    std::string good = Read(Conf("conf.txt"));
    std::string broken = good;
    broken.replace(broken.find("\nTessaro\n"), 9, "\ntessaro\n");
    ASSERT_TRUE(platform::WriteFileAtomically(Conf("conf.txt"), broken));

    ConfigurationOutcome outcome = Start();
    EXPECT_TRUE(outcome.restoredLastGood);
    EXPECT_EQ(settings.WindowLeft, 321);
    EXPECT_EQ(Read(Conf("conf.txt")), good);
}

TEST_F(StartupTest, BothFilesBrokenGivesTheDefaults) {
    Start();
    fs::create_directories(folders.ConfFolder);
    platform::WriteFileAtomically(Conf("conf.txt"), "garbage\n");
    platform::WriteFileAtomically(Conf("conf-lastgood.txt"), "garbage too\n");
    ConfigurationOutcome outcome = Start();
    EXPECT_FALSE(outcome.restoredLastGood);
    EXPECT_TRUE(outcome.wroteDefaults);
    EXPECT_TRUE(ConfAccepted(settings));
    EXPECT_NE(Read(Conf("conf.txt")), "garbage\n");
}

TEST_F(StartupTest, DefaultsThatCannotBeWrittenLeaveTheErrorFile) {
    fs::create_directories(Conf("conf.txt"));        // a folder where the file should be
    fs::permissions(Conf(""), fs::perms::owner_all); // private, as the program leaves it
    ConfigurationOutcome outcome = Start();
    EXPECT_TRUE(outcome.builtInDefaultsOnly);
    EXPECT_EQ(outcome.confStatus, "2b");
    EXPECT_EQ(Read(Conf("tessaro-error.txt")), "2b\n");
    EXPECT_FALSE(ConfAccepted(settings));
    // The user hears which file could not be read, why, and what the session runs with.
    EXPECT_EQ(outcome.unreadableReason, "it is a folder");
    EXPECT_EQ(ConfigurationProblemText(outcome, folders.ConfFolder),
              Conf("conf.txt") + " cannot be read: it is a folder; the default settings are "
                                 "used, and the settings of this session cannot be saved there");
}

// A build with one setting fewer writes its file whole, its end line after its last setting:
// this build keeps every value of it and gives the setting it lacks its default, and does not
// take it for a cut file. A file as older builds wrote it, without the end line, still loads;
// one cut where the shorter file ends, with no end line, is still replaced by the last good copy.
TEST_F(StartupTest, AFileOfABuildWithOneSettingFewerKeepsItsValues) {
    Start();
    settings.WindowLeft = 111;
    ASSERT_TRUE(SaveConf(context));
    Start(); // conf-lastgood.txt now holds WindowLeft 111
    const std::string lastGood = Read(Conf("conf-lastgood.txt"));
    settings.WindowLeft = 321; // the last session's values
    settings.TaskWindowCompact = 1;
    settings.SevenZipCipher = 2; // the last setting, which the shorter build lacks
    ASSERT_TRUE(SaveConf(context));
    const std::string whole = Read(Conf("conf.txt"));
    const std::string end = std::string(kConfEndLine) + "\n";
    ASSERT_TRUE(whole.ends_with("\n2\n" + end));
    // Without the empty line, the header and the value of the last entry, and the end line.
    size_t cut = whole.size() - end.size();
    for (int line = 0; line < 3; ++line)
        cut = whole.rfind('\n', cut - 2) + 1;
    const std::string shorter = whole.substr(0, cut - 1) + "\n";
    ASSERT_TRUE(shorter.ends_with("\n0\n")) << shorter.substr(shorter.size() - 40);

    struct Case {
        const char* what;
        std::string conf;
        bool keptAsRead;
        int32_t windowLeft, cipher;
    };
    const Case cases[] = {
        {"one setting fewer, with its end line", shorter + end, true, 321, 0},
        {"written before the end line", whole.substr(0, whole.size() - end.size()), true, 321, 2},
        {"cut where the shorter file ends", shorter, false, 111, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(platform::WriteFileAtomically(Conf("conf.txt"), c.conf));
        ASSERT_TRUE(platform::WriteFileAtomically(Conf("conf-lastgood.txt"), lastGood));
        const ConfigurationOutcome outcome = Start();
        EXPECT_EQ(outcome.acceptedAsRead, c.keptAsRead);
        EXPECT_EQ(outcome.restoredLastGood, !c.keptAsRead);
        EXPECT_EQ(ConfigurationProblemText(outcome, folders.ConfFolder).empty(), c.keptAsRead);
        EXPECT_EQ(settings.WindowLeft, c.windowLeft);
        EXPECT_EQ(settings.TaskWindowCompact, c.keptAsRead ? 1 : 0);
        EXPECT_EQ(settings.SevenZipCipher, c.cipher);
        EXPECT_EQ(Read(Conf("conf.txt")), c.keptAsRead ? c.conf : lastGood);
    }
}

TEST_F(StartupTest, FolderThatCannotBeSetUpLeavesTheErrorFileBesideTheProgram) {
    home.Write("blocker", "a file where the configuration home should be");
    setenv("XDG_CONFIG_HOME", (home / "blocker/config").c_str(), 1);
    ConfigurationOutcome outcome = Start();
    EXPECT_TRUE(outcome.builtInDefaultsOnly);
    EXPECT_EQ(outcome.confStatus, "1");
    EXPECT_EQ(folders.ConfFolder, program.path() + "res/conf/");
    EXPECT_EQ(Read(program.path() + "res/conf/tessaro-error.txt"), "1\n");
    EXPECT_FALSE(fs::exists(program / "res/conf/conf.txt"));
    EXPECT_EQ(settings.KivLevel, Settings{}.KivLevel);
}

TEST_F(StartupTest, ResetMarkerSkipsTheRestoreAndIsGoneAfterStartUp) {
    Start();
    Start(); // conf-lastgood.txt now exists
    settings.WindowTop = 77;
    ASSERT_TRUE(SaveConf(context));

    // A valid file: the marker is written, the file accepted, the marker deleted.
    Start("-tessaroreset");
    EXPECT_EQ(settings.WindowTop, 77);
    EXPECT_FALSE(fs::exists(Conf("tessaro-reset.txt")));

    // A reset deleted the files and left the marker: no restore, the defaults are written.
    fs::remove(Conf("conf.txt"));
    platform::WriteFileAtomically(Conf("tessaro-reset.txt"), " \n");
    ConfigurationOutcome outcome = Start();
    EXPECT_FALSE(outcome.restoredLastGood);
    EXPECT_TRUE(outcome.wroteDefaults);
    EXPECT_NE(settings.WindowTop, 77);
    EXPECT_FALSE(fs::exists(Conf("tessaro-reset.txt")));
}

// A file read only in part (cut after the check value, or a bad value after it) would reset every
// later setting: the last good copy takes its place, and stays the last good copy.
TEST_F(StartupTest, FileReadOnlyInPartIsReplacedByTheLastGoodCopy) {
    Start();
    settings.WindowLeft = 321;      // written before the check value
    settings.TaskWindowCompact = 1; // written after it
    ASSERT_TRUE(SaveConf(context));
    Start(); // accepted: the copy now holds both
    const std::string whole = Read(Conf("conf.txt"));
    const std::string lastGood = Read(Conf("conf-lastgood.txt"));
    ASSERT_EQ(lastGood, whole);
    const size_t check = whole.find("\nTessaro\n");
    ASSERT_NE(check, std::string::npos);
    const std::string compact = "[compact mode for task window 0 no (default), 1 yes]\n1\n";
    const size_t later = whole.find(compact);
    ASSERT_GT(later, check);
    const std::string broken[] = {
        whole.substr(0, check + 9), // cut right after the check value
        whole.substr(0, later + compact.size() - 2) + "x" +
            whole.substr(later + compact.size() - 1),
    };
    for (const std::string& conf : broken) {
        ASSERT_TRUE(platform::WriteFileAtomically(Conf("conf.txt"), conf));
        const ConfigurationOutcome outcome = Start();
        EXPECT_FALSE(outcome.acceptedAsRead);
        EXPECT_TRUE(outcome.restoredLastGood);
        EXPECT_FALSE(outcome.wroteDefaults);
        EXPECT_EQ(settings.WindowLeft, 321);
        EXPECT_EQ(settings.TaskWindowCompact, 1);
        EXPECT_EQ(Read(Conf("conf.txt")), whole);
        EXPECT_EQ(Read(Conf("conf-lastgood.txt")), lastGood);
    }
}

// Without a last good copy a file cut after its check value is still taken as far as it goes.
TEST_F(StartupTest, FileCutAfterTheCheckValueWithoutACopyIsAccepted) {
    Start();
    settings.WindowLeft = 321;
    ASSERT_TRUE(SaveConf(context));
    const std::string whole = Read(Conf("conf.txt"));
    const size_t check = whole.find("\nTessaro\n");
    ASSERT_NE(check, std::string::npos);
    ASSERT_TRUE(platform::WriteFileAtomically(Conf("conf.txt"), whole.substr(0, check + 9)));
    ASSERT_FALSE(fs::exists(Conf("conf-lastgood.txt")));
    const ConfigurationOutcome outcome = Start();
    EXPECT_TRUE(outcome.acceptedAsRead);
    EXPECT_FALSE(outcome.wroteDefaults);
    EXPECT_EQ(settings.WindowLeft, 321);
    EXPECT_FALSE(fs::exists(Conf("conf-lastgood.txt")));
}

TEST_F(StartupTest, PortableMarkerKeepsTheConfigurationBesideTheProgram) {
    program.Write("res/portable", "");
    fs::create_directories(program / "res/conf");
    Start();
    EXPECT_EQ(folders.ConfFolder, program.path() + "res/conf/");
    EXPECT_TRUE(fs::exists(program / "res/conf/conf.txt"));
    EXPECT_FALSE(fs::exists(home / "config/tessaro"));
}

TEST_F(StartupTest, SavingTheSessionTakesBoundsAndRemovesTheWorkFolder) {
    Start();
    fs::create_directories(folders.WorkFolder + "job");
    settings.ArchiveBrowserStyle = 21;
    CleaningHooks sessionHooks(folders, processOptions);

    MainWindowState window{true, WindowShowState::Normal, 10, 20, 800, 500};
    EXPECT_TRUE(SaveSessionState(context, window, sessionHooks));
    EXPECT_EQ(settings.WindowMaximized, 0);
    EXPECT_EQ(settings.WindowWidth, 800);
    EXPECT_EQ(settings.ArchiveBrowserStyle, 20); // the browse view was shown
    EXPECT_FALSE(fs::exists(folders.WorkFolder));

    window.state = WindowShowState::Maximized;
    window.width = 1920;
    SaveSessionState(context, window, sessionHooks);
    EXPECT_EQ(settings.WindowMaximized, 1);
    EXPECT_EQ(settings.WindowWidth, 800);

    settings.ImmersiveMode = 1;
    window.state = WindowShowState::Normal;
    SaveSessionState(context, window, sessionHooks);
    EXPECT_EQ(settings.WindowMaximized, 1);

    std::string saved = Read(Conf("conf.txt"));
    Start();
    EXPECT_EQ(settings.WindowWidth, 800);
    EXPECT_EQ(Read(Conf("conf.txt")), saved);
}

TEST(StopAllMarker, OnePathForWriterAndReaders) {
    TempFolder temp;
    ProgramFolders folders;
    folders.TempFolder = temp.path();
    EXPECT_EQ(StopAllMarkerPath(folders), temp.path() + ".qstopalltmp");
    EXPECT_FALSE(StopAllMarkerExists(folders));
    temp.Write(".qstopalltmp", "");
    EXPECT_TRUE(StopAllMarkerExists(folders));
    DeleteStopAllMarker(folders);
    EXPECT_FALSE(StopAllMarkerExists(folders));
    folders.StopAllMarkerFolder = temp.path() + "custom/";
    EXPECT_EQ(StopAllMarkerPath(folders), temp.path() + "custom/.qstopalltmp");
}

TEST(ShutdownCommand, OfferedOnlyWhenTheSystemHasIt) {
    std::string command = ShutdownCommand();
    EXPECT_TRUE(command.empty() || command == "systemctl poweroff");
}

TEST_F(StartupTest, SettingsAreValidatedAfterTheRead) {
    Start();
    settings.RarRecoveryPercent = 0;
    settings.SevenZipMethod = "lzma2";
    ASSERT_TRUE(SaveConf(context));
    Start();
    EXPECT_EQ(settings.RarRecoveryPercent, 3);
    EXPECT_EQ(settings.SevenZipMethod, "LZMA2");
}

} // namespace startup_tests

namespace startup_tests {

// The program's own folder is said to be unusable only when it is no folder on disk: a name that
// is not UTF-8 is a folder like any other.
TEST(ProgramFolderProblem, SaidOnlyForAFolderThatIsNotOnDisk) {
    TempFolder root;
    fs::create_directories(root.path() + "inst\xfe");
    ProgramFolders folders;
    InitProgramFolders(folders, root.path() + "inst\xfe/");
    EXPECT_EQ(ProgramFolderProblemText(folders), "");
    InitProgramFolders(folders, root.path() + "inst\xef\xbf\xbd/");
    const std::string said = ProgramFolderProblemText(folders);
    EXPECT_NE(said.find("cannot find its own folder"), std::string::npos) << said;
    EXPECT_NE(said.find(root.path() + "inst\xef\xbf\xbd/"), std::string::npos) << said;
}

} // namespace startup_tests
