#pragma once

#include <optional>
#include <string>
#include <vector>

// The text of the test steps (see TestSteps.md): splitting, words, control names and values.
// Plain text only; the driver that runs them is TestStepsDriver.

struct TestStep {
    std::string text;     // the whole step, trimmed, "\;" given back as ";" (for messages)
    std::string word;     // "click", "set", "key", "file", "wait", "screenshot", "close", "dump"
    std::string argument; // the rest, trimmed
};

// Splits on ";" outside "\;", trims blanks around each step and drops empty ones.
std::vector<TestStep> ParseTestSteps(const std::string& text);

// A control as a step names it: "NAME", "WINDOW/NAME", either with "[i]" for item i.
struct ControlPath {
    std::string window; // empty: a bare name
    std::string name;
    int item = -1; // -1: the control itself
};
std::optional<ControlPath> ParseControlPath(const std::string& text);

// "NAME=VALUE", split at the first "="; none without one or with an empty name.
struct Assignment {
    ControlPath control;
    std::string value;
};
std::optional<Assignment> ParseAssignment(const std::string& text);

// A whole decimal number (an optional minus sign, digits only); none otherwise.
std::optional<long long> ParseWholeNumber(const std::string& text);
