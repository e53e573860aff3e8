/*
 * Runs commands for the kiv tests in three ways: the engine inside this process, the built program
 * as a child, or a system tool in a given folder. Each returns an Outcome with the exit code and
 * captured text. A global test environment first redirects reports through environment variables,
 * which in-process runs read directly and children inherit unless overridden.
 */
#include "KivTestSupport.h"

#include "platform/ChildProcess.h"
#include "support/TempFolder.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>

namespace kiv_test {

namespace {

// Reports go to a scratch runtime folder and to an opener that does nothing, so no test opens a
// window on a developer's desktop.
class KivTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        runtime_ = std::make_unique<testing_support::TempFolder>();
        ::setenv("XDG_RUNTIME_DIR", runtime_->path().c_str(), 1);
        ::setenv("TESSARO_OPENER", "true", 1);
    }
    void TearDown() override { runtime_.reset(); }

private:
    std::unique_ptr<testing_support::TempFolder> runtime_;
};

// The initialiser registers the environment before the tests run; googletest then owns the object,
// so nothing here deletes it.
const auto* const registered = ::testing::AddGlobalTestEnvironment(new KivTestEnvironment);

} // namespace

Outcome Kiv(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    kiv::Streams streams{out, err};
    // Runs share one process, so a stop request left by an earlier one must be cleared first.
    kiv::ClearStopRequest();
    Outcome outcome;
    outcome.code = kiv::RunKiv(args, streams);
    outcome.out = out.str();
    outcome.err = err.str();
    return outcome;
}

Outcome RunProgram(const std::vector<std::string>& args,
                   const std::vector<std::pair<std::string, std::string>>& environment) {
    platform::ChildProcess process;
    process.executable = std::string(TESSARO_BUILD_DIR) + "/kiv";
    process.parameters = args;
    process.output = platform::OutputMode::CaptureSeparately;
    process.extraEnvironment = environment;
    Outcome outcome;
    // If the start fails, the code stays at its default of -1 and both texts are empty.
    if (!process.Start()) return outcome;
    outcome.code = process.WaitForExit(&outcome.out, &outcome.err);
    return outcome;
}

Outcome RunTool(const std::vector<std::string>& command, const std::string& folder) {
    platform::ProcessOutcome result = platform::RunAndCapture(command, {}, folder);
    // The tool's two streams arrive merged in out, so err stays empty.
    return {result.exitCode, result.output, {}};
}

} // namespace kiv_test
