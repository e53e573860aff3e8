#pragma once

#include "app/frame/MainWindow.h"
#include "app/window/ProgramStart.h"
#include "platform/ChildProcess.h"
#include "support/QtApp.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <utility>
#include <vector>

namespace app_test {

// A user of their own for one test: home, configuration home and runtime folder in a fresh
// temporary folder, the previous environment restored at the end.
class ScratchUser {
public:
    ScratchUser() {
        Set("HOME", root_.path() + "home");
        Set("XDG_CONFIG_HOME", root_.path() + "config");
        Set("XDG_RUNTIME_DIR", root_.path() + "run");
        Set("XDG_STATE_HOME", root_.path() + "state");
        Set("XDG_CACHE_HOME", root_.path() + "cache");
        std::filesystem::create_directories(root_.path() + "home");
        std::filesystem::create_directories(root_.path() + "run");
        ::chmod((root_.path() + "run").c_str(), 0700);
    }
    ~ScratchUser() {
        for (auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    ScratchUser(const ScratchUser&) = delete;
    ScratchUser& operator=(const ScratchUser&) = delete;

    const testing_support::TempFolder& root() const { return root_; }
    std::string ConfFolder() const { return root_.path() + "config/tessaro/"; }
    std::string ConfFile() const { return ConfFolder() + "conf.txt"; }
    // The program's private temporary folder, and its work folder in the private cache folder.
    std::string TempFolder() const { return root_.path() + "run/tessaro/"; }
    std::string WorkFolder() const { return root_.path() + "cache/tessaro/tessaro-tmp/.tqtmp/"; }
    // The work folder made as the program makes it, each folder the user's alone; its path.
    std::string MadeWorkFolder() const {
        for (const char* part : {"cache", "cache/tessaro", "cache/tessaro/tessaro-tmp",
                                 "cache/tessaro/tessaro-tmp/.tqtmp"}) {
            std::filesystem::create_directories(root_.path() + part);
            ::chmod((root_.path() + part).c_str(), 0700);
        }
        return WorkFolder();
    }
    // The records that undo a killed run: they outlast the runtime folder.
    std::string JournalFolder() const { return root_.path() + "state/tessaro/journal/"; }

private:
    void Set(const std::string& name, const std::string& value) {
        const char* old = std::getenv(name.c_str());
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        ::setenv(name.c_str(), value.c_str(), 1);
    }

    testing_support::TempFolder root_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The build folder holds the program's res folder, as an installed program does.
inline std::string BuildProgramFolder() {
    return std::string(TESSARO_BUILD_DIR) + "/";
}

// The program started in this process up to, but not including, its first show.
inline ProgramSession CreatedProgram(std::vector<std::string> arguments = {"tessaro"}) {
    testing_support::EnsureQApplication();
    StartOptions options;
    options.arguments = std::move(arguments);
    options.programFolder = BuildProgramFolder();
    return StartProgram(options);
}

// The program started and shown, as after its first show.
inline std::unique_ptr<TFormKivch> ShownProgram(std::vector<std::string> arguments = {"tessaro"}) {
    ProgramSession session = CreatedProgram(std::move(arguments));
    if (session.ended) return nullptr;
    session.mainWindow->FormShow();
    QApplication::processEvents();
    return std::move(session.mainWindow);
}

// The built program started as a user starts it, in folder, with extra environment (test steps,
// PATH); waited for up to a minute. Its exit code; -1000 when it could not start.
inline int RunBuiltProgram(const std::vector<std::string>& arguments, const std::string& folder,
                           std::vector<std::pair<std::string, std::string>> environment = {}) {
    platform::ChildProcess child;
    child.executable = BuildProgramFolder() + "tessaro";
    child.parameters = arguments;
    child.workingFolder = folder;
    child.output = platform::OutputMode::Discard;
    child.extraEnvironment = std::move(environment);
    if (!child.Start()) return -1000;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (child.Running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (child.Running()) child.Terminate();
    return child.ExitCode();
}

} // namespace app_test
