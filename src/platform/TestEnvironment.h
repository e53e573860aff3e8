#pragma once

#include <string>
#include <utility>
#include <vector>

// The variables that check a started program from outside ("TESSARO_TEST_..."). They are read
// once, at the very start, and removed from the process's environment at once, so that no
// program started later (an archiver, kiv, the opener, a second instance) inherits them.
namespace platform {

struct TestVariables {
    std::string screenshot;      // TESSARO_TEST_SCREENSHOT: PNG of the main window after its show
    bool closeAfterShow = false; // TESSARO_TEST_CLOSE_AFTER_SHOW: not empty
    std::string steps;           // TESSARO_TEST_STEPS: the steps, unparsed
    bool any = false;            // one of the TESSARO_TEST_ variables was set
};

// Reads the variables and removes every "TESSARO_TEST_" variable from the environment. The first
// call does the work; later calls give the same values.
const TestVariables& TakeTestVariables();

// What a new instance of the program gets in addition to the (scrubbed) environment: when this
// run was started under test, only TESSARO_TEST_CLOSE_AFTER_SHOW=1, so that it ends by itself.
std::vector<std::pair<std::string, std::string>> NewInstanceTestEnvironment();

} // namespace platform
