/*
 * Collects the test settings into one static value on the first call of TakeTestVariables: the
 * values are copied, then the names with the prefix are gathered from environ and unset.
 * NewInstanceTestEnvironment goes through the same call, so it does that work itself when it comes
 * first.
 */
#include "platform/TestEnvironment.h"

#include "platform/Environment.h"

#include <cstdlib>

extern char** environ;

namespace platform {

namespace {

constexpr const char* kPrefix = "TESSARO_TEST_";

TestVariables ReadAndRemove() {
    TestVariables variables;
    variables.screenshot = GetEnvironmentValue("TESSARO_TEST_SCREENSHOT");
    variables.closeAfterShow = !GetEnvironmentValue("TESSARO_TEST_CLOSE_AFTER_SHOW").empty();
    variables.steps = GetEnvironmentValue("TESSARO_TEST_STEPS");
    // Names are gathered first: unsetenv changes the table being walked.
    std::vector<std::string> names;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string text = *entry;
        // The name ends at the first "=": "TESSARO_TEST_STEPS=a=b" gives "TESSARO_TEST_STEPS".
        if (text.rfind(kPrefix, 0) == 0) names.push_back(text.substr(0, text.find('=')));
    }
    variables.any = !names.empty();
    for (const std::string& name : names)
        ::unsetenv(name.c_str());
    return variables;
}

} // namespace

const TestVariables& TakeTestVariables() {
    static const TestVariables variables = ReadAndRemove();
    return variables;
}

std::vector<std::pair<std::string, std::string>> NewInstanceTestEnvironment() {
    if (!TakeTestVariables().any) return {};
    return {{"TESSARO_TEST_CLOSE_AFTER_SHOW", "1"}};
}

} // namespace platform
