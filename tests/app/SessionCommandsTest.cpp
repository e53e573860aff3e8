/*
 * Runs the restart, save-and-restart and shutdown commands of a started window against the
 * conf.txt of a scratch user. Small shell scripts take the place of the new instance and of the
 * power-off command; each one touches a marker next to itself, and the tests poll for that marker
 * because the script runs as a separate process. What reached the disk is then checked either as
 * raw text or parsed into fresh settings, so it can be told apart from the values held in the
 * window's state. The user is declared before the window in each test and is therefore destroyed
 * after it.
 */
#include "app/places/SessionCommands.h"

#include "AppTestSupport.h"
#include "config/ConfFile.h"
#include "platform/FileSystem.h"

#include <QCoreApplication>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace session_commands_tests {

using namespace app_test;

namespace {

// A stand-in for the program or the shut-down command: it leaves a file when it runs.
std::string FakeProgram(const ScratchUser& user, const std::string& name) {
    // RanWithinSeconds builds the same name by adding ".ran" to the program's path, so the two
    // must agree: "new-instance" leaves "new-instance.ran".
    std::string marker = user.root().path() + name + ".ran";
    std::string path = user.root().Write(name, "#!/bin/sh\ntouch '" + marker + "'\n");
    ::chmod(path.c_str(), 0755);
    return path;
}

// Looks every 10 ms and returns at the first sight of the marker, so a long limit costs time only
// on failure. The steady clock keeps the limit right when the system time is changed.
bool RanWithinSeconds(const std::string& program, int seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (platform::Exists(program + ".ran")) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

Settings SavedSettings(const ScratchUser& user) {
    Settings saved;
    ThemeSettings theme;
    ConfHooks hooks;
    ProcessOptions options;
    ConfReadContext context{hooks, options};
    ReadConfFile(user.ConfFile(), saved, theme, context, false);
    return saved;
}

std::string ConfText(const ScratchUser& user) {
    return platform::ReadRegularFile(user.ConfFile()).value_or("<missing>");
}

} // namespace

TEST(SessionCommands, RestartLeavesConfTxtAsItIsOnDisk) {
    ScratchUser user;
    auto form = ShownProgram();
    ASSERT_TRUE(form);
    const std::string before = ConfText(user);
    form->state.programPath = FakeProgram(user, "new-instance");
    // A change held in memory only. A restart that saved the settings would write it to conf.txt
    // and break the comparison with the earlier text.
    form->state.settings.WindowLeft = 4321;
    RestartProgram(*form);
    EXPECT_TRUE(RanWithinSeconds(form->state.programPath, 5));
    EXPECT_EQ(ConfText(user), before);
}

TEST(SessionCommands, RestartUsesTheProgramsOwnPath) {
    ScratchUser user;
    auto form = ShownProgram();
    ASSERT_TRUE(form);
    // With no path in the state, the path Qt reports for the running executable is used.
    form->state.programPath.clear();
    EXPECT_EQ(ProgramPathForRestart(form->state),
              QCoreApplication::applicationFilePath().toStdString());
    form->state.programPath = "/opt/tessaro/tessaro";
    EXPECT_EQ(ProgramPathForRestart(form->state), "/opt/tessaro/tessaro");
}

TEST(SessionCommands, SaveAndRestartSavesFirst) {
    ScratchUser user;
    auto form = ShownProgram();
    ASSERT_TRUE(form);
    form->state.programPath = FakeProgram(user, "new-instance");
    form->state.settings.TaskWindowKeepOpenMode = 3;
    SaveAndRestart(*form);
    EXPECT_TRUE(RanWithinSeconds(form->state.programPath, 5));
    EXPECT_EQ(SavedSettings(user).TaskWindowKeepOpenMode, 3);
}

TEST(SessionCommands, ClosingPutsBackTheExtractOptionsOfACommandLineRun) {
    ScratchUser user;
    auto form = ShownProgram();
    ASSERT_TRUE(form);
    AppState& state = form->state;
    // The settings below hold the opposite of the last two values, so that putting them back
    // shows: 0 becomes 1 and 1 becomes 0.
    state.commandLineExtract = {true, true, 0};
    state.settings.ExtractToNewFolder = 0;
    state.settings.RemoveLoneTopFolder = 1;
    ShutdownAfterTask(*form, false); // not ticked: nothing happens
    EXPECT_EQ(state.settings.ExtractToNewFolder, 0);
    // The stand-in for the power-off keeps the conf.txt it finds when it runs.
    std::string seen = user.root().path() + "conf-at-poweroff.txt";
    std::string command = user.root().path() + "poweroff";
    user.root().Write("poweroff", "#!/bin/sh\ncp '" + user.ConfFile() + "' '" + seen +
                                      "'\ntouch '" + command + ".ran'\n");
    ::chmod(command.c_str(), 0755);
    ShutdownComputer(*form, "\"" + command + "\"");
    EXPECT_TRUE(RanWithinSeconds(command, 5));
    // The state was saved before the system was asked to go down.
    EXPECT_EQ(platform::ReadRegularFile(seen).value_or("<missing>"), ConfText(user));
    EXPECT_EQ(state.settings.ExtractToNewFolder, 1);
    EXPECT_EQ(state.settings.RemoveLoneTopFolder, 0);

    Settings saved = SavedSettings(user);
    EXPECT_EQ(saved.ExtractToNewFolder, 1);
    EXPECT_EQ(saved.RemoveLoneTopFolder, 0);
}

} // namespace session_commands_tests
