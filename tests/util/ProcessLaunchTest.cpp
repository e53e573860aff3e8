/*
 * Starts real child processes and checks what arguments and environment reach them and what the
 * command log keeps. LaunchProcess takes one command line and splits it; LaunchPreparedProcess
 * takes an executable and parameters already set on the ChildProcess. Both return 0 on success and
 * append to options.commandLog when logFlag is set, with passwords replaced by stars. The tests
 * wait for each started child, collecting its output where they need it.
 */
#include "util/ProcessLaunch.h"

#include "support/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace process_launch_tests {

namespace {

// The script prints each argument it receives in square brackets, which makes the borders between
// arguments visible. Its folder and its file name both contain a blank, so a command line that
// loses its quotes can't start it.
std::string ArgumentPrinter(const testing_support::TempFolder& folder) {
    std::string path = folder.Write("a folder/print args.sh",
                                    "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done\n");
    ::chmod(path.c_str(), 0755);
    return path;
}

} // namespace

TEST(LaunchProcess, BothStartModesKeepArgumentsWhole) {
    testing_support::TempFolder folder;
    std::string script = ArgumentPrinter(folder);
    for (int mode : {0, 1}) {
        ProcessOptions options;
        options.startMode = mode;
        platform::ChildProcess process;
        ASSERT_EQ(LaunchProcess(process, "\"" + script + "\" a \"b c\" d", options), 0);
        std::string output;
        EXPECT_EQ(process.WaitForExit(&output), 0);
        EXPECT_EQ(output, "[a][b c][d]") << "mode " << mode;
    }
}

TEST(LaunchProcess, StartModeOneSplitsSingleQuotesToo) {
    testing_support::TempFolder folder;
    std::string script = ArgumentPrinter(folder);
    ProcessOptions options;
    options.startMode = 1;
    platform::ChildProcess process;
    // The single quotes around the path and around x y are removed in splitting, whereas the
    // apostrophe inside the double quotes is ordinary text and reaches the script.
    ASSERT_EQ(LaunchProcess(process, "'" + script + "' 'x y' \"it's\"", options), 0);
    EXPECT_EQ(process.executable, script);
    std::string output;
    process.WaitForExit(&output);
    EXPECT_EQ(output, "[x y][it's]");
}

TEST(LaunchProcess, LogKeepsOrderMasksPasswordsAndSkipsFailures) {
    ProcessOptions options;
    options.logFlag = 1;
    for (int i = 0; i < 2; ++i) {
        platform::ChildProcess process;
        ASSERT_EQ(LaunchProcess(process, "/bin/true", options), 0);
        process.WaitForExit();
    }
    platform::ChildProcess missing;
    // The program does not exist: the call gives -1, the exit code is 127, as shells report for a
    // command not found, and nothing is logged, so this password can't turn up in the log either.
    EXPECT_EQ(LaunchProcess(missing, "\"/nonexistent/7z/7z\" a \"-psecret\" x", options), -1);
    EXPECT_EQ(missing.ExitCode(), 127);

    platform::ChildProcess withPassword;
    ASSERT_EQ(LaunchProcess(withPassword, "7zz i \"-pTopSecret\"", options), 0);
    withPassword.WaitForExit();
    // Two runs of /bin/true and the one with a password make three entries. Equal commands are
    // kept twice, and the failed start is left out.
    ASSERT_EQ(options.commandLog.size(), 3u);
    EXPECT_EQ(options.commandLog[0], "/bin/true");
    EXPECT_EQ(options.commandLog[1], "/bin/true");
    // The mask has one star per character, nine for TopSecret, and the quotes of the command line
    // stay as given.
    EXPECT_EQ(options.commandLog[2], "7zz i \"-p*********\"");

    options.logFlag = 0;
    platform::ChildProcess notLogged;
    ASSERT_EQ(LaunchProcess(notLogged, "/bin/true", options), 0);
    notLogged.WaitForExit();
    EXPECT_EQ(options.commandLog.size(), 3u);
}

TEST(LaunchPreparedProcess, LogsExecutableAndParametersJoinedByBlanks) {
    ProcessOptions options;
    options.logFlag = 1;
    platform::ChildProcess process;
    process.executable = "/bin/echo";
    // The first parameter holds a blank but reaches echo as one argument. The log joins parameters
    // without quoting them, so its text can't be split back reliably.
    process.parameters = {"one two", "three"};
    ASSERT_EQ(LaunchPreparedProcess(process, options), 0);
    std::string output;
    process.WaitForExit(&output);
    EXPECT_EQ(output, "one two three\n");
    EXPECT_EQ(options.commandLog, std::vector<std::string>{"/bin/echo one two three"});
}

TEST(LaunchPreparedProcess, LogShowsNoPasswordInTheClear) {
    testing_support::TempFolder folder;
    // Stand-ins that the recognisers take for 7z, zpaq and the Kiv engine; zpaq under another
    // name and a terminal that runs it.
    for (const char* tool : {"bin/7z/7z", "bin/zpaq/zpaq", "kiv", "tools/zp", "xterm"}) {
        std::filesystem::create_directories(std::filesystem::path(folder / tool).parent_path());
        std::filesystem::create_symlink("/bin/true", folder / tool);
    }
    struct Case {
        const char* tool;
        std::vector<std::string> parameters;
        const char* logged;
    };
    // What counts as the password depends on the tool: the rest of a -p switch for 7z, the
    // parameter after -key for zpaq, and the one after BATCH for kiv. Stars match its length,
    // blanks and quotes included: "my secret" gives nine, and k "3y gives five. Masking the
    // finished text instead would stumble over such blanks and quotes, as the log adds no quotes
    // to mark where a parameter ends.
    const Case cases[] = {
        {"bin/7z/7z", {"a", "-pmy secret", "out.7z"}, " a -p********* out.7z"},
        {"bin/7z/7z", {"a", "-psecret", "out 1.7z"}, " a -p****** out 1.7z"},
        {"bin/7z/7z", {"a", "-pa\"b", "out.7z"}, " a -p*** out.7z"},
        {"bin/zpaq/zpaq", {"a", "o.zpaq", "in", "-key", "k3y"}, " a o.zpaq in -key ***"},
        {"tools/zp", {"x", "a\"b.zpaq", "-key", "k \"3y"}, " x a\"b.zpaq -key *****"},
        {"xterm", {"-e", "zpaq", "x", "a.zpaq", "-key", "k3y"}, " -e zpaq x a.zpaq -key ***"},
        {"kiv",
         {"X", "BATCH", "my pw", "NOKEYFILE", "FROMCL", "/in"},
         " X BATCH ***** NOKEYFILE FROMCL /in"},
    };
    for (const Case& c : cases) {
        ProcessOptions options;
        options.logFlag = 1;
        platform::ChildProcess process;
        process.executable = folder / c.tool;
        process.parameters = c.parameters;
        ASSERT_EQ(LaunchPreparedProcess(process, options), 0) << c.tool;
        process.WaitForExit();
        EXPECT_EQ(options.commandLog, std::vector<std::string>{process.executable + c.logged});
    }
}

TEST(MakeRandomToken, SixFileNameSafeCharacters) {
    std::set<std::string> seen;
    const std::regex allowed("[A-Za-z0-9_-]{6}");
    for (int i = 0; i < 200; ++i) {
        std::string token = MakeRandomToken();
        EXPECT_TRUE(std::regex_match(token, allowed)) << token;
        seen.insert(token);
    }
    // Tokens are random, so a few repeats among 200 are tolerated; a generator stuck on a few
    // values still fails.
    EXPECT_GT(seen.size(), 190u);
}

TEST(LaunchProcess, ToolsGetTheZoneFileUnlessTheUserSetTz) {
    const char* saved = std::getenv("TZ");
    // The text is copied at once because the pointer from getenv may no longer be valid after
    // setenv or unsetenv. Later the pointer is just tested for null, to tell an unset TZ from an
    // empty one when restoring it.
    const std::string savedValue = saved ? saved : "";
    const auto tzOfChild = [] {
        ProcessOptions options;
        platform::ChildProcess process;
        EXPECT_EQ(LaunchProcess(process, "printenv TZ", options), 0);
        std::string output;
        process.WaitForExit(&output);
        return output;
    };
    ::unsetenv("TZ");
    const bool zoneFile = ::access("/etc/localtime", R_OK) == 0;
    // printenv prints nothing for a variable that is not set, which is what is expected when there
    // is no readable zone file.
    EXPECT_EQ(tzOfChild(), zoneFile ? ":/etc/localtime\n" : "");
    ::setenv("TZ", "UTC0", 1);
    EXPECT_EQ(tzOfChild(), "UTC0\n");
    if (saved)
        ::setenv("TZ", savedValue.c_str(), 1);
    else
        ::unsetenv("TZ");
}

} // namespace process_launch_tests
