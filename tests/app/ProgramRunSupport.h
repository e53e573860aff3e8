#pragma once

// The built program run with test steps in a scratch user's home, and what it leaves: the dump
// of its controls and conf.txt.
#include "AppTestSupport.h"
#include "platform/ChildProcess.h"
#include "platform/FileSystem.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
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

inline std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    return parts;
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

} // namespace app_test
