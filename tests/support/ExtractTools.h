#pragma once

// What the extraction tests hand the builders and the tools they run to make their archives.

#include "extract/ExtractRequest.h"
#include "platform/ChildProcess.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace testing_support {

// The builders' inputs with the tools of this build.
inline extract::ExtractInputs BuiltToolInputs() {
    extract::ExtractInputs in;
    in.tools.BinFolder = std::string(TESSARO_BUILD_DIR) + "/res/bin/";
    in.tools.ProgramFolder = std::string(TESSARO_BUILD_DIR) + "/";
    in.consoleInterface = 2;
    return in;
}

// Runs a tool that must succeed in folder; its exit code.
inline int Tool(const std::vector<std::string>& arguments, const std::string& folder = "") {
    const platform::ProcessOutcome outcome = platform::RunAndCapture(arguments, {}, folder);
    EXPECT_EQ(outcome.exitCode, 0) << arguments[0] << ": " << outcome.output;
    return outcome.exitCode;
}

} // namespace testing_support
