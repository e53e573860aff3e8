#pragma once

#include "Kiv.h"
#include "platform/FileSystem.h"

#include <string>
#include <vector>

namespace kiv_test {

struct Outcome {
    int code = -1;
    std::string out, err;
};

// Runs the engine's command line in this process.
Outcome Kiv(const std::vector<std::string>& args);

// Runs the built kiv program with extra environment variables; waits for its end.
Outcome RunProgram(const std::vector<std::string>& args,
                   const std::vector<std::pair<std::string, std::string>>& environment = {});

// Runs a system tool in folder and returns its exit code and merged output.
Outcome RunTool(const std::vector<std::string>& command, const std::string& folder);

inline std::string Slurp(const std::string& path) {
    return platform::ReadRegularFile(path).value_or("<unreadable>");
}

} // namespace kiv_test
