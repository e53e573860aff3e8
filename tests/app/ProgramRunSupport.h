#pragma once

// The built program run with test steps in a scratch user's home, and what it leaves: the dump
// of its controls and conf.txt.
#include "AppTestSupport.h"
#include "platform/ChildProcess.h"
#include "platform/FileSystem.h"
#include "support/ProcFiles.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace app_test {

inline platform::ProcessOutcome RunProgramWith(const std::string& steps,
                                               std::vector<std::string> arguments = {}) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!steps.empty()) ::setenv("TESSARO_TEST_STEPS", steps.c_str(), 1);
    arguments.insert(arguments.begin(), BuildProgramFolder() + "tessaro");
    auto outcome = platform::RunAndCapture(arguments);
    ::unsetenv("TESSARO_TEST_STEPS");
    return outcome;
}

// A program folder of its own (named name, below root): the programs (hard links, or copies where
// the build lies on another file system), the shared files and the links of two tools, laid out
// as the build lays them out; a test places its stand-in tools in its res/bin.
inline std::string CopyProgramFolder(const testing_support::TempFolder& root,
                                     const std::string& name = "program") {
    namespace fs = std::filesystem;
    const std::string build = BuildProgramFolder();
    const std::string copy = root / (name + "/");
    fs::create_directories(copy + "res/bin/7z");
    fs::create_directories(copy + "res/bin/zstd");
    for (const char* name : {"tessaro", "tessaro-gui", "kiv", "res/bin/configure-tessaro"}) {
        std::error_code linked;
        fs::create_hard_link(build + name, copy + name, linked);
        if (linked == std::errc::cross_device_link)
            fs::copy_file(build + name, copy + name);
        else if (linked)
            throw fs::filesystem_error("hard link", build + name, copy + name, linked);
    }
    for (const char* link : {"res/share", "res/bin/7z/7z", "res/bin/zstd/zstd"})
        fs::copy_symlink(build + link, copy + link);
    return copy;
}

// An ordinary user of the machine: root reads and removes every file, whatever its permissions.
inline constexpr int kOrdinaryUser = 65534;

// The scratch user's whole tree given to the user id, for runs as that user (ProgramRun::asUser).
inline void GiveScratchTo(const ScratchUser& user, int id) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(user.root().path()))
        ASSERT_EQ(::lchown(entry.path().c_str(), uid_t(id), gid_t(id)), 0) << entry.path();
    ASSERT_EQ(::chown(user.root().path().c_str(), uid_t(id), gid_t(id)), 0);
}

// A run of the built program as a user starts it: in a folder, with test steps answering its
// windows, extra environment and, when given, standard input written and closed.
struct ProgramRun {
    std::vector<std::string> arguments = {};
    std::string folder = {}; // empty: the test's own working folder
    std::string steps = {};
    std::vector<std::pair<std::string, std::string>> environment = {};
    std::optional<std::string> input = {};
    int limitSeconds = 60;    // then the run is ended
    std::string program = {}; // empty: the built program; else a copy's (CopyProgramFolder)
    // An ordinary user's id (-1: this process's user): the program runs as that user, through
    // setpriv, as root reads everything. The test gives the user the scratch home.
    int asUser = -1;
    // With asUser: the groups the user is a member of besides its own ("61000,61001"); empty:
    // none.
    std::string groups = {};
};

// How it ended: the exit code, what it wrote on standard error, whether it ended before the
// limit, and how long it took.
struct ProgramEnd {
    int code = -1000;
    std::string errors;
    bool byItself = false;
    double seconds = 0;
};

inline ProgramEnd RunToEnd(const ProgramRun& run) {
    ProgramEnd ended;
    platform::ChildProcess child;
    child.executable = run.program.empty() ? BuildProgramFolder() + "tessaro" : run.program;
    child.parameters = run.arguments;
    if (run.asUser >= 0) {
        const std::string id = std::to_string(run.asUser);
        child.parameters.insert(child.parameters.begin(),
                                {"--reuid=" + id, "--regid=" + id,
                                 run.groups.empty() ? "--clear-groups" : "--groups=" + run.groups,
                                 child.executable});
        child.executable = "/usr/bin/setpriv";
    }
    child.workingFolder = run.folder;
    child.output = platform::OutputMode::CaptureSeparately;
    child.inputPipe = run.input.has_value();
    child.extraEnvironment = run.environment;
    if (!run.steps.empty()) child.extraEnvironment.push_back({"TESSARO_TEST_STEPS", run.steps});
    const auto start = std::chrono::steady_clock::now();
    if (!child.Start()) return ended;
    if (run.input) {
        if (!run.input->empty()) child.WriteInput(*run.input);
        child.CloseInput();
    }
    std::string output;
    const auto deadline = start + std::chrono::seconds(run.limitSeconds);
    while (child.Running() && std::chrono::steady_clock::now() < deadline) {
        child.WaitForOutput(20);
        child.ReadAvailable(output);
        child.ReadAvailableErrors(ended.errors);
    }
    ended.byItself = !child.Running();
    if (child.Running()) child.Terminate();
    child.WaitForExit(&output, &ended.errors);
    ended.code = child.ExitCode();
    ended.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return ended;
}

inline std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    return parts;
}

// How many times part occurs in text (overlapping ones too).
inline size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// text with every key replaced by value (the placeholders of a table of steps).
inline std::string Replaced(std::string text, const std::string& key, const std::string& value) {
    for (size_t at = text.find(key); at != std::string::npos;
         at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
    return text;
}

inline std::string ReadText(const std::string& path) {
    return platform::ReadRegularFile(path).value_or("<none>");
}

// The dump line of name, split into its fields; none when there is none.
inline std::vector<std::string> DumpLine(const std::string& dump, const std::string& name) {
    for (const std::string& line : Split(dump, '\n'))
        if (line.rfind(name + "\t", 0) == 0) return Split(line, '\t');
    return {};
}

// The names of the browser list's rows in a dump, in the order shown.
inline std::vector<std::string> BrowserRowNames(const std::string& dump) {
    std::vector<std::string> rows;
    for (const std::string& line : Split(dump, '\n'))
        if (line.rfind("ListViewBrowser[", 0) == 0) {
            const std::string cells = line.substr(line.find('\t') + 1);
            rows.push_back(cells.substr(0, cells.find('\t')));
        }
    return rows;
}

// The value line after the conf.txt header that starts with header.
inline std::string WithConfValue(const std::string& conf, const std::string& header,
                                 const std::string& value, size_t valueLine = 1) {
    std::vector<std::string> lines = Split(conf, '\n');
    for (size_t i = 0; i + valueLine < lines.size(); ++i)
        if (lines[i].rfind(header, 0) == 0) {
            lines[i + valueLine] = value;
            std::string out;
            for (const std::string& line : lines)
                out += line + "\n";
            return out;
        }
    ADD_FAILURE() << "no header " << header;
    return conf;
}

inline std::string ConfValue(const std::string& conf, const std::string& header) {
    const std::vector<std::string> lines = Split(conf, '\n');
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i] == header) return lines[i + 1];
    return "<none>";
}

// A first start and close writes the user's files.
inline void FirstRun(const ScratchUser& user) {
    auto outcome = RunProgramWith("close");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    ASSERT_TRUE(std::filesystem::exists(user.ConfFile()));
}

// The user's settings take 7-Zip and the other tools by their bare names from PATH, so that a
// test can put its own in front.
inline void UseToolsFromPath(const ScratchUser& user) {
    std::ifstream in(user.ConfFile(), std::ios::binary);
    ASSERT_TRUE(in.good());
    std::ostringstream out;
    std::string line;
    bool next = false;
    while (std::getline(in, line)) {
        if (next) line = "2";
        next = line == "[use system 7z]";
        out << line << "\n";
    }
    in.close();
    std::ofstream(user.ConfFile(), std::ios::binary) << out.str();
}

// The instances of the built program that run for this scratch user (a restart started them).
inline std::vector<pid_t> InstancesOf(const ScratchUser& user) {
    std::vector<pid_t> found;
    const std::filesystem::path program =
        std::filesystem::canonical(BuildProgramFolder() + "tessaro");
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code linkError;
        const std::filesystem::path exe =
            std::filesystem::read_symlink(entry.path() / "exe", linkError);
        if (linkError || exe != program) continue;
        const std::string environment =
            testing_support::ReadProcFile(entry.path().string() + "/environ");
        if (environment.find("XDG_CONFIG_HOME=" + user.root().path() + "config") !=
            std::string::npos)
            found.push_back(pid_t(std::stol(name)));
    }
    return found;
}

// Waits for the restarted instances to close by themselves; ends them by their id after 60 s.
inline void AwaitRestartedInstances(const ScratchUser& user) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!InstancesOf(user).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (pid_t pid : InstancesOf(user)) {
        ADD_FAILURE() << "the restarted instance did not close: " << pid;
        ::kill(pid, SIGKILL);
    }
}

} // namespace app_test
